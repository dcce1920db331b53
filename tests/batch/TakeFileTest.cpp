/*
 * Tests how takeFile refuses or accepts files, how lineEndKind names line endings, and how
 * describe words each problem. Each file test writes its bytes into a fresh temporary folder that
 * is removed afterwards. It then takes the file whole and again in small pieces, and checks which
 * problem is reported, at which line, and with which wording.
 */
#include "batch/TakeFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestFiles.h"

using namespace vorlane;
namespace fs = std::filesystem;

using vorlane::testing::spit;

namespace {

class TakeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorlane-take-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable buffer; each
        // test gets its own folder.
        folder_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }
    // Writing the same name again replaces that file, which the row loop relies on when it reuses
    // in.txt.
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        spit(path, bytes);
        return path.string();
    }

    fs::path folder_;
};

TEST(LineEndKindTest, NamesHowTheLinesEnd) {
    struct Row {
        std::string text;
        LineEndKind kind;
    };
    // A text with no line end at all gives None. A CR directly before LF belongs to one CRLF, so
    // "a\r\n\r\n" is CrLf, while "a\r\r\n" has a lone CR next to a CRLF and is Mixed.
    const std::vector<Row> rows = {
        {"", LineEndKind::None},          {"one line", LineEndKind::None},
        {"a\nb\n", LineEndKind::Lf},      {"a\r\nb\r\n", LineEndKind::CrLf},
        {"a\rb\r", LineEndKind::Cr},      {"a\r\nb\n", LineEndKind::Mixed},
        {"a\rb\n", LineEndKind::Mixed},   {"a\r\r\n", LineEndKind::Mixed},
        {"a\r\n\r\n", LineEndKind::CrLf}, {"\r", LineEndKind::Cr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(lineEndKind(row.text), row.kind) << row.text;
    }
}

// Whole and in pieces, the same checks in the same order: a wide mark before a NUL, a NUL
// before a chosen encoding, the first line the chosen encoding cannot read.
TEST_F(TakeFileTest, RefusesInOneOrderWholeAndInPieces) {
    struct Row {
        const char* what;
        std::string bytes;
        std::optional<Encoding> forced;
        bool asBytes;
        std::optional<FileProblem::Kind> refused;
        std::size_t line;  // NotOfEncoding
    };
    const std::vector<Row> rows = {
        {"utf-16 with a NUL",
         std::string("\xFF\xFEh\0i\0", 6),
         {},
         false,
         FileProblem::Kind::NotText,
         0},
        {"utf-16 as bytes",
         std::string("\xFF\xFEh\0i\0", 6),
         {},
         true,
         FileProblem::Kind::NulByte,
         0},
        {"NUL under a wrong encoding", std::string("\xD6\xD0\n\0", 4), Encoding::Utf8, false,
         FileProblem::Kind::NulByte, 0},
        {"gbk forced to utf-8", "ab\ncd\n\xD6\xD0\n", Encoding::Utf8, false,
         FileProblem::Kind::NotOfEncoding, 3},
        {"gbk as bytes", "ab\ncd\n\xD6\xD0\n", Encoding::Utf8, true, std::nullopt, 0},
        {"utf-8 with a mark, forced", "\xEF\xBB\xBF\xE4\xB8\xAD\n", Encoding::Utf8, false,
         std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = file("in.txt", row.bytes);
        for (const bool pieces : {false, true}) {
            SCOPED_TRACE(pieces ? "in pieces" : "whole");
            TakeOptions options =
                row.asBytes ? TakeOptions::asBytes() : TakeOptions::text(row.forced);
            // The pieces run sets piecesAbove to 0 so these few bytes are not taken whole, and a
            // pieceSize of 2 makes the checks cross piece boundaries.
            options.piecesAbove = pieces ? 0 : options.piecesAbove;
            options.pieceSize = 2;
            Taken taken = takeFile(path, options);
            std::optional<FileProblem> problem = taken.problem;
            // A file taken in pieces has not been checked to its end yet, so readWhole is called
            // to report any later problem, and both runs then compare the same outcome.
            if (taken && !taken.file->whole()) {
                problem = taken.file->readWhole();
            }
            ASSERT_EQ(problem.has_value(), row.refused.has_value())
                << (problem ? describe(*problem) : std::string("taken"));
            if (row.refused) {
                EXPECT_EQ(problem->kind, *row.refused) << describe(*problem);
                EXPECT_EQ(problem->path, path);
                EXPECT_EQ(problem->place.line, row.line);
            } else {
                // An accepted file's text is compared with all of its bytes, including a leading
                // mark.
                EXPECT_EQ(taken.file->text().view(), row.bytes);
            }
        }
    }
}

// Going through in pieces, the mark stands apart and the pieces are the rest; a chosen
// encoding is checked piece by piece with the lines counted across them.
TEST_F(TakeFileTest, PiecesLeaveTheMarkOutAndCountLinesAcross) {
    const std::string path = file("mark.txt",
                                  "\xEF\xBB\xBF"
                                  "a\nb\nc\n\xD6\xD0\n");
    TakeOptions options = TakeOptions::text(Encoding::Utf8);
    options.piecesAbove = 0;
    Taken taken = takeFile(path, options);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken.file->mark(), "\xEF\xBB\xBF");
    PieceBreaks breaks{};
    breaks['\n'] = true;
    std::string seen;
    std::string_view piece;
    std::optional<FileProblem> problem;
    // The loop stops at a false return or an empty piece, and problem is set when a line fails the
    // forced encoding.
    while (taken.file->next(piece, 1, breaks, problem) && !piece.empty()) {
        seen += piece;
    }
    // Only the three good lines are handed out, and the refused line is numbered 4 because lines
    // in earlier pieces are counted too.
    EXPECT_EQ(seen, "a\nb\nc\n");
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, FileProblem::Kind::NotOfEncoding);
    EXPECT_EQ(problem->place.line, 4u);
    EXPECT_EQ(describe(*problem, Consequence::NoOutput),
              "按 UTF-8 读取时第 4 行有不成字的字节，这个文件大概是别的编码：请选择自动识别，"
              "没有写出结果");
}

TEST(FileProblemTest, WordsEachProblemOnce) {
    FileProblem nul = FileProblem::of(FileProblem::Kind::NulByte, "a.txt");
    // place.byte counts from zero, so byte 2 is worded as the third byte.
    nul.place.byte = 2;
    EXPECT_EQ(describe(nul), "第 3 个字节是 NUL，这不是文本文件");
    EXPECT_EQ(describe(nul, Consequence::NoSplit), "第 3 个字节是 NUL，这不是文本文件，没有分割");
    // The output's own problem and a plain text to decrypt say nothing more.
    EXPECT_EQ(describe(FileProblem::cannotWrite("a.txt.bak.txt", ENOSPC), Consequence::NoOutput),
              "无法写入（磁盘空间不足）");
    EXPECT_EQ(
        describe(FileProblem::of(FileProblem::Kind::NotScrambled, "a"), Consequence::NoOutput),
        "这段文字没有加密过，无法解密");
    EXPECT_EQ(describe(FileProblem::cannotRead("a", kNotRegularFile)), "无法读取（不是普通文件）");
    // For each of these errors, cannotRead puts describeFileError's words inside the same frame.
    for (const int error : {EROFS, EFBIG, ENOMEM, EISDIR, ENOENT}) {
        EXPECT_EQ(cannotRead(error), "无法读取（" + describeFileError(error) + "）");
    }
    EXPECT_EQ(describeFileError(EROFS), "磁盘是只读的");
    EXPECT_EQ(describeFileError(EFBIG), "文件太大");
    EXPECT_EQ(describeFileError(ENOMEM), "内存不足");
    EXPECT_EQ(describeFileError(EISDIR), "这是一个文件夹，不是文件");
}

}  // namespace
