/*
 * Turns a FileProblem into one Chinese sentence. errno values map to fixed phrases, and each Kind
 * builds its reason from the fields it uses: place, pair, character, encoding or detail.
 * describe() may then append what the run did not do as a result. The static makers set only kind,
 * path, detail and, for read and write failures, the error number.
 */
#include "FileProblem.h"

#include <cerrno>
#include <cstring>

#include "text/FileRead.h"

#include "text/Scrambler.h"
#include "text/TextCodec.h"

// Every word the program says about a file it could not take, change or write stands
// here: the window's lists and boxes and the command line's standard error and reports
// all come through describe().
namespace vorlane {

// kNotRegularFile sits among the errno cases, so it must differ from each of them or the switch
// does not compile; unlisted numbers fall back to strerror's text.
std::string describeFileError(int error) {
    switch (error) {
        case ENOENT:
            return "文件或文件夹不存在";
        case EACCES:
        case EPERM:
            return "没有访问权限";
        case EROFS:
            return "磁盘是只读的";
        case ENOSPC:
        case EDQUOT:
            return "磁盘空间不足";
        case EISDIR:
            return "这是一个文件夹，不是文件";
        case ENOTDIR:
            return "路径中有一段不是文件夹";
        case ENAMETOOLONG:
            return "路径太长";
        case EIO:
            return "读写出错";
        case EMFILE:
        case ENFILE:
            return "打开的文件太多";
        case ENOMEM:
            return "内存不足";
        case EFBIG:
            return "文件太大";
        case kNotRegularFile:
            return "不是普通文件";
        default:
            return std::string("系统错误：") + std::strerror(error);
    }
}

std::string cannotRead(int error) {
    return "无法读取（" + describeFileError(error) + "）";
}

std::string cannotWrite(int error) {
    return "无法写入（" + describeFileError(error) + "）";
}

namespace {

std::string number(std::uint64_t n) {
    return std::to_string(n);
}

std::string label(Encoding encoding) {
    return std::string(encodingLabel(encoding));
}

// Pairs are counted from 0 and shown from 1: pair 0 reads "第 1 对".
std::string pairName(int pair) {
    return "第 " + number(static_cast<std::uint64_t>(pair) + 1) + " 对";
}

std::string lineAndColumn(const FilePlace& place) {
    return "第 " + number(place.line) + " 行第 " + number(place.column) + " 列";
}

std::string reason(const FileProblem& problem) {
    using Kind = FileProblem::Kind;
    switch (problem.kind) {
        case Kind::CannotRead:
            return cannotRead(problem.error);
        case Kind::NulByte:
            // The byte offset is 0-based: byte 0 is reported as the first.
            return "第 " + number(problem.place.byte + 1) + " 个字节是 NUL，这不是文本文件";
        case Kind::NotText:
            return "这是 " + problem.detail +
                   " 编码的文件，本程序只处理 GBK、GB18030 和 UTF-8 文本";
        case Kind::NotOfEncoding:
            return "按 " + label(problem.encoding) + " 读取时第 " + number(problem.place.line) +
                   " 行有不成字的字节，这个文件大概是别的编码：请选择自动识别";
        case Kind::BadBytes:
            return lineAndColumn(problem.place) + "的字节 " + problem.detail + " 不是 " +
                   label(problem.encoding) + " 的字";
        case Kind::NotInTarget:
            return lineAndColumn(problem.place) + "的字" + characterName(problem.character) +
                   "在 " + label(problem.encoding) + " 编码中没有";
        case Kind::RoundTrip:
            return "转换后读回的文字与原文不同";
        case Kind::TooLarge:
            // The bound in bytes is shifted down to whole megabytes, rounding down: 64 MiB plus 5
            // bytes shows 64.
            return pairName(problem.pair) + "替换使结果超过 " + number(problem.bound >> 20) +
                   " MB，已放弃";
        case Kind::NotHeld:
            return pairName(problem.pair) + "的替换内容含有" + characterName(problem.character) +
                   "，" + label(problem.encoding) + " 编码中没有这个字符";
        case Kind::PatternFailed:
            return pairName(problem.pair) + "（正则表达式）" + problem.detail;
        case Kind::ListCannotRun:
            return problem.detail;
        case Kind::WouldReplace:
            // This reason reads whole only with a consequence after it, as NoOutput adds
            // "，没有写出结果".
            return "输出 " + problem.detail + " 是列表里还没有读取的文件，为了不覆盖它";
        case Kind::CannotWrite:
            return cannotWrite(problem.error);
        case Kind::Stopped:
            return "已停止";
        case Kind::OutOfMemory:
            return "内存不足，无法处理";
        case Kind::NotScrambled:
            return std::string(kNotScrambledMessage);
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

}  // namespace

FileProblem FileProblem::cannotRead(std::string path, int error) {
    FileProblem problem = of(Kind::CannotRead, std::move(path));
    problem.error = error;
    return problem;
}

FileProblem FileProblem::cannotWrite(std::string path, int error) {
    FileProblem problem = of(Kind::CannotWrite, std::move(path));
    problem.error = error;
    return problem;
}

// The other fields keep their defaults; callers set place, character, encoding or pair afterwards.
FileProblem FileProblem::of(Kind kind, std::string path, std::string detail) {
    FileProblem problem;
    problem.kind = kind;
    problem.path = std::move(path);
    problem.detail = std::move(detail);
    return problem;
}

std::string describe(const FileProblem& problem, Consequence consequence) {
    // A write failure's sentence already says it could not write, so it gets no consequence
    // either.
    std::string words = reason(problem);
    // Decrypting a plain file changes nothing: its sentence is whole as it stands.
    if (problem.kind == FileProblem::Kind::CannotWrite ||
        problem.kind == FileProblem::Kind::NotScrambled) {
        return words;
    }
    // None leaves the reason as it is.
    switch (consequence) {
        case Consequence::None:
            break;
        case Consequence::NoOutput:
            words += "，没有写出结果";
            break;
        case Consequence::NoSplit:
            words += "，没有分割";
            break;
    }
    return words;
}

ProblemLine problemLine(const FileProblem& problem, Consequence consequence) {
    // Pairs the problem's path with the described sentence.
    return {problem.path, describe(problem, consequence)};
}

}  // namespace vorlane
