// The same bad file given to the command line and to the window: both refuse it or both
// take it, neither writes an output for a file it refuses (an older one stays as it was),
// and both name the file with the same words. Each row makes the file twice, in a folder
// of its own for each side, runs the command line in process (cliMain) and the real
// window (offscreen, its real worker threads, scripted dialogs only), and checks each.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "WindowFixture.h"
#include "cli/CliMain.h"
#include "jobs/ConvertJob.h"
#include "jobs/CryptPages.h"
#include "jobs/MergeJob.h"
#include "jobs/ReplaceJob.h"
#include "tests/cli/CliInProcess.h"
#include "text/Scrambler.h"

using namespace vorlane;

namespace {

// What is wrong with the input.
enum class Bad {
    Missing,        // no such file
    Folder,         // a folder where the file should be
    Fifo,           // a named pipe, nobody writing to it
    Nul,            // a NUL byte in its third place
    Utf16,          // a UTF-16 mark (and no NUL: 中文 little-endian)
    WrongEncoding,  // GBK bytes on line 2, taken as UTF-8 by request
    TooLarge,       // a pair that grows the text past the bound (replace only)
    ReadFails,      // opens as a regular file, but reading it fails (EIO)
    NotScrambled,   // a plain text to decrypt
};

enum class Operation { Replace, Convert, Merge, Encrypt, Decrypt, Chapters };

const std::string kNul("ab\0cd", 5);
const std::string kUtf16 = "\xFF\xFE\x2D\x4E\x87\x65";
const std::string kGbkLines = "ok a\n\xD6\xD0\xCE\xC4 a\n";  // 中文 in GBK on line 2
const std::string kOlder = "older output";
const std::string kGoodPart = "good part\n";  // merged before the input

using CliRun = vorlane::testing::InProcessRun;

// The command line in this process: standard input empty, what it says kept.
CliRun runCli(const std::vector<std::string>& args) {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    CliRun run = vorlane::testing::runCliInProcess(args, in);
    ::close(in);
    return run;
}

QStringList linesOf(const QString& text) {
    return text.split(QLatin1Char('\n'));
}

QStringList linesOf(const std::string& text) {
    return linesOf(QString::fromStdString(text));
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool bytesOnly(Operation operation) {
    return operation == Operation::Merge || operation == Operation::Encrypt ||
           operation == Operation::Decrypt;
}

}  // namespace

Q_DECLARE_METATYPE(Bad)
Q_DECLARE_METATYPE(Operation)

class SameWordsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    // The folder of one side ("cli" or "window").
    std::string folder(const char* side) const { return dir_->path().toStdString() + "/" + side; }

    // The bytes a file that goes through is made of: what the output must give back.
    static std::string contentOf(Bad bad) {
        switch (bad) {
            case Bad::Nul:
                return kNul;
            case Bad::Utf16:
                return kUtf16;
            case Bad::WrongEncoding:
                return kGbkLines;
            case Bad::TooLarge:
                return std::string(40, 'x');
            case Bad::NotScrambled:
                return "plain text";
            default:
                return {};
        }
    }

    // Makes the input in `at` ("…/in.txt") and, where the operation writes one beside it,
    // an older output. Decryption takes the encoding rows' bytes encrypted, so that they
    // meet the decryption rather than its refusal of a plain text.
    static void makeInput(const std::string& at, Bad bad, Operation operation) {
        switch (bad) {
            case Bad::Missing:
                break;
            case Bad::Folder:
                QVERIFY(std::filesystem::create_directory(at));
                break;
            case Bad::Fifo:
                QCOMPARE(::mkfifo(at.c_str(), 0644), 0);
                break;
            case Bad::ReadFails:
                // A regular file by its look; reading its first byte fails with EIO.
                QCOMPARE(::symlink("/proc/self/mem", at.c_str()), 0);
                break;
            case Bad::Utf16:
            case Bad::WrongEncoding:
                writeBytes(at, operation == Operation::Decrypt
                                   ? std::string(scrambleText(contentOf(bad), filePass).view())
                                   : contentOf(bad));
                break;
            default:
                writeBytes(at, contentOf(bad));
        }
        const std::string folderPath = std::filesystem::path(at).parent_path().string();
        if (operation == Operation::Merge) {
            writeBytes(folderPath + "/good.txt", kGoodPart);
            writeBytes(folderPath + "/merged.txt", kOlder);
        } else if (operation != Operation::Chapters) {
            writeBytes(at + ".bak.txt", kOlder);
        }
    }

    static std::vector<std::string> cliArgs(Operation operation, Bad bad, const std::string& in) {
        const std::string folderPath = std::filesystem::path(in).parent_path().string();
        const bool forced = bad == Bad::WrongEncoding;
        std::vector<std::string> args;
        switch (operation) {
            case Operation::Replace:
                args = {"replace", "--pair", bad == Bad::TooLarge ? "x" : "a",
                        bad == Bad::TooLarge ? "xx" : "b"};
                if (forced) {
                    args.insert(args.end(), {"-e", "utf-8"});
                }
                break;
            case Operation::Convert:
                args = {"convert", "--to", "utf-8"};
                if (forced) {
                    args.insert(args.end(), {"--from", "utf-8"});
                }
                break;
            case Operation::Merge:
                args = {"merge", "-o", folderPath + "/merged.txt", folderPath + "/good.txt"};
                break;
            case Operation::Encrypt:
                args = {"encrypt"};
                break;
            case Operation::Decrypt:
                args = {"decrypt"};
                break;
            case Operation::Chapters:
                args = {"chapters"};
                if (forced) {
                    args.insert(args.end(), {"-e", "utf-8"});
                }
                break;
        }
        // A folder given as an argument stands for the files in it: named as a file, it
        // comes through a list of paths, as the window's list names it (chapters takes
        // one file, never a folder's).
        if (bad == Bad::Folder && operation != Operation::Chapters) {
            writeBytes(folderPath + "/inputs.lst", in + "\n");
            args.insert(args.end(), {"--files-from", folderPath + "/inputs.lst"});
        } else {
            args.push_back(in);
        }
        return args;
    }

    // Runs the operation in the window on `in`; what the window said last (the message,
    // and for replace and convert its details after a line break).
    static QString runWindow(WindowFixture& w, Operation operation, Bad bad,
                             const std::string& in) {
        if (bad == Bad::WrongEncoding) {
            w.window->findChild<QAction*>(QStringLiteral("UTF-8"))->trigger();
        }
        const auto list = [&w](const char* box, const std::vector<std::string>& paths) {
            for (const std::string& p : paths) {
                w.find<ListBox>(box)->addEntry(Text(p));
            }
        };
        switch (operation) {
            case Operation::Replace: {
                list("列表框1", {in});
                w.find<ListBox>("列表框2")->addEntry(Text(bad == Bad::TooLarge ? "x" : "a"));
                w.find<ListBox>("列表框6")->addEntry(Text(bad == Bad::TooLarge ? "xx" : "b"));
                QSignalSpy done(w.window->findChild<ReplaceJob*>(), &ReplaceJob::finished);
                w.click("按钮1");
                if (!done.wait(60000)) {
                    return QStringLiteral("(the replace did not end)");
                }
                return w.dialogs.messages().last() + QStringLiteral("\n") +
                       w.dialogs.details.last();
            }
            case Operation::Convert: {
                list("列表框1", {in});
                w.dialogs.choices.push_back(std::vector<int>{0, 0});  // UTF-8, line ends kept
                QSignalSpy done(w.window->findChild<ConvertJob*>(), &ConvertJob::finished);
                w.window->findChild<QAction*>(QStringLiteral("转换编码…"))->trigger();
                if (!done.wait(20000)) {
                    return QStringLiteral("(the conversion did not end)");
                }
                return w.dialogs.messages().last() + QStringLiteral("\n") +
                       w.dialogs.details.last();
            }
            case Operation::Merge: {
                const std::string folderPath = std::filesystem::path(in).parent_path().string();
                list("列表框3", {folderPath + "/good.txt", in});
                QSignalSpy done(w.window->findChild<MergeJob*>(), &MergeJob::finished);
                w.click("按钮15");
                if (!done.wait(20000)) {
                    return QStringLiteral("(the merge did not end)");
                }
                return w.dialogs.messages().last();
            }
            case Operation::Encrypt:
            case Operation::Decrypt: {
                const bool encrypt = operation == Operation::Encrypt;
                list(encrypt ? "列表框4" : "列表框5", {in});
                w.find<QRadioButton>(encrypt ? "单选框5" : "单选框6")->click();
                QSignalSpy done(w.window->findChild<CryptPages*>(), &CryptPages::finished);
                w.click(encrypt ? "按钮18" : "按钮23");
                if (!done.wait(20000)) {
                    return QStringLiteral("(the run did not end)");
                }
                return w.dialogs.messages().last();
            }
            case Operation::Chapters:
                w.dialogs.filePaths.push_back(in);
                w.dialogs.choices.push_back(std::vector<int>{});
                w.dialogs.answers.push_back(QuestionAnswer::Yes);
                w.window->findChild<QAction*>(QStringLiteral("按章节分割…"))->trigger();
                return w.dialogs.messages().isEmpty() ? QString() : w.dialogs.messages().last();
        }
        return {};
    }

    // The output an operation writes for `in`.
    static std::string outputOf(Operation operation, const std::string& in) {
        const std::string folderPath = std::filesystem::path(in).parent_path().string();
        switch (operation) {
            case Operation::Merge:
                return folderPath + "/merged.txt";
            case Operation::Chapters:
                return in.substr(0, in.size() - 4);  // the chapter folder
            default:
                return in + ".bak.txt";
        }
    }

    // What a run that took the file wrote, given back as the input's bytes.
    static std::string writtenBack(Operation operation, const std::string& output) {
        const std::string bytes = readBytes(output);
        if (operation == Operation::Encrypt) {
            return std::string(unscrambleText(bytes, filePass).view());
        }
        if (operation == Operation::Merge) {
            return bytes.starts_with(kGoodPart) ? bytes.substr(kGoodPart.size()) : "(no good part)";
        }
        return bytes;
    }

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(std::filesystem::create_directory(folder("cli")));
        QVERIFY(std::filesystem::create_directory(folder("window")));
    }

    void sameFileSameAnswerSameWords_data() {
        QTest::addColumn<Bad>("bad");
        QTest::addColumn<Operation>("operation");
        // The words both sides give for the file; empty: the file goes through.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("status");  // the command line's exit status

        using enum Bad;
        using enum Operation;
        struct Row {
            const char* name;
            Bad bad;
            Operation operation;
            QString reason;
            int status;
        };
        const Row rows[] = {
            {"missing × replace", Missing, Replace,
             QStringLiteral("无法读取（文件或文件夹不存在）"), 1},
            {"missing × convert", Missing, Convert,
             QStringLiteral("无法读取（文件或文件夹不存在）"), 1},
            {"missing × merge", Missing, Merge, QStringLiteral("无法读取（文件或文件夹不存在）"),
             1},
            {"missing × encrypt", Missing, Encrypt,
             QStringLiteral("无法读取（文件或文件夹不存在）"), 1},
            {"missing × decrypt", Missing, Decrypt,
             QStringLiteral("无法读取（文件或文件夹不存在）"), 1},
            {"missing × chapters", Missing, Chapters,
             QStringLiteral("无法读取（文件或文件夹不存在）"), 1},

            // Merge, encrypt and decrypt take no list of paths, and a folder among their
            // arguments stands for the files in it: they have no way to be given a folder
            // as one of their files.
            {"folder × replace", Folder, Replace,
             QStringLiteral("无法读取（这是一个文件夹，不是文件）"), 1},
            {"folder × convert", Folder, Convert,
             QStringLiteral("无法读取（这是一个文件夹，不是文件）"), 1},
            {"folder × chapters", Folder, Chapters,
             QStringLiteral("无法读取（这是一个文件夹，不是文件）"), 1},

            {"fifo × replace", Fifo, Replace, QStringLiteral("无法读取（不是普通文件）"), 1},
            {"fifo × convert", Fifo, Convert, QStringLiteral("无法读取（不是普通文件）"), 1},
            {"fifo × merge", Fifo, Merge, QStringLiteral("无法读取（不是普通文件）"), 1},
            {"fifo × encrypt", Fifo, Encrypt, QStringLiteral("无法读取（不是普通文件）"), 1},
            {"fifo × decrypt", Fifo, Decrypt, QStringLiteral("无法读取（不是普通文件）"), 1},
            {"fifo × chapters", Fifo, Chapters, QStringLiteral("无法读取（不是普通文件）"), 1},

            {"read fails × replace", ReadFails, Replace, QStringLiteral("无法读取（读写出错）"), 1},
            {"read fails × convert", ReadFails, Convert, QStringLiteral("无法读取（读写出错）"), 1},
            {"read fails × merge", ReadFails, Merge, QStringLiteral("无法读取（读写出错）"), 1},
            {"read fails × encrypt", ReadFails, Encrypt, QStringLiteral("无法读取（读写出错）"), 1},
            {"read fails × decrypt", ReadFails, Decrypt, QStringLiteral("无法读取（读写出错）"), 1},
            {"read fails × chapters", ReadFails, Chapters, QStringLiteral("无法读取（读写出错）"),
             1},

            {"nul × replace", Nul, Replace, QStringLiteral("第 3 个字节是 NUL，这不是文本文件"), 1},
            {"nul × convert", Nul, Convert, QStringLiteral("第 3 个字节是 NUL，这不是文本文件"), 1},
            {"nul × merge", Nul, Merge, QStringLiteral("第 3 个字节是 NUL，这不是文本文件"), 1},
            {"nul × encrypt", Nul, Encrypt, QStringLiteral("第 3 个字节是 NUL，这不是文本文件"), 1},
            {"nul × decrypt", Nul, Decrypt, QStringLiteral("第 3 个字节是 NUL，这不是文本文件"), 1},
            {"nul × chapters", Nul, Chapters, QStringLiteral("第 3 个字节是 NUL，这不是文本文件"),
             1},

            {"utf-16 × replace", Utf16, Replace,
             QStringLiteral("这是 UTF-16 编码的文件，本程序只处理 GBK、GB18030 和 UTF-8 文本"), 1},
            {"utf-16 × convert", Utf16, Convert,
             QStringLiteral("这是 UTF-16 编码的文件，本程序只处理 GBK、GB18030 和 UTF-8 文本"), 1},
            {"utf-16 × chapters", Utf16, Chapters,
             QStringLiteral("这是 UTF-16 编码的文件，本程序只处理 GBK、GB18030 和 UTF-8 文本"), 1},
            // Bytes are bytes to these: the file goes through.
            {"utf-16 × merge", Utf16, Merge, QString(), 0},
            {"utf-16 × encrypt", Utf16, Encrypt, QString(), 0},
            {"utf-16 × decrypt", Utf16, Decrypt, QString(), 0},

            {"gbk as utf-8 × replace", WrongEncoding, Replace,
             QStringLiteral(
                 "按 UTF-8 读取时第 2 行有不成字的字节，这个文件大概是别的编码：请选择自动识别"),
             1},
            {"gbk as utf-8 × convert", WrongEncoding, Convert,
             QStringLiteral(
                 "按 UTF-8 读取时第 2 行有不成字的字节，这个文件大概是别的编码：请选择自动识别"),
             1},
            {"gbk as utf-8 × chapters", WrongEncoding, Chapters,
             QStringLiteral(
                 "按 UTF-8 读取时第 2 行有不成字的字节，这个文件大概是别的编码：请选择自动识别"),
             1},
            {"gbk as utf-8 × merge", WrongEncoding, Merge, QString(), 0},
            {"gbk as utf-8 × encrypt", WrongEncoding, Encrypt, QString(), 0},
            {"gbk as utf-8 × decrypt", WrongEncoding, Decrypt, QString(), 0},

            {"past the growth bound × replace", TooLarge, Replace,
             QStringLiteral("第 1 对替换使结果超过 64 MB，已放弃"), 3},

            {"not encrypted × decrypt", NotScrambled, Decrypt,
             QStringLiteral("这段文字没有加密过，无法解密"), 1},
        };
        for (const Row& row : rows) {
            QTest::newRow(row.name) << row.bad << row.operation << row.reason << row.status;
        }
    }

    void sameFileSameAnswerSameWords() {
        QFETCH(Bad, bad);
        QFETCH(Operation, operation);
        QFETCH(QString, reason);
        QFETCH(int, status);
        const bool refused = !reason.isEmpty();
        QVERIFY(refused || bytesOnly(operation));

        // What each side adds to the reason about what it did instead.
        QString consequence;
        if (operation == Operation::Chapters) {
            consequence = QStringLiteral("，没有分割");
        } else if (operation != Operation::Merge) {
            consequence = QStringLiteral("，没有写出结果");
        }
        // Decrypting a plain file changes nothing: its sentence is whole.
        if (bad == Bad::NotScrambled) {
            consequence.clear();
        }

        // The command line.
        const std::string cliIn = folder("cli") + "/in.txt";
        makeInput(cliIn, bad, operation);
        if (QTest::currentTestFailed()) {
            return;
        }
        const CliRun cli = runCli(cliArgs(operation, bad, cliIn));
        const QString cliSaid = QString::fromStdString(cli.err);
        QVERIFY2(cli.status == status,
                 qPrintable(QStringLiteral("status %1: ").arg(cli.status) + cliSaid));
        const std::string cliOut = outputOf(operation, cliIn);
        if (refused) {
            const QString line = QStringLiteral("vorlane-cli: %1: %2%3")
                                     .arg(QString::fromStdString(cliIn), reason, consequence);
            QVERIFY2(linesOf(cli.err).contains(line), qPrintable(cliSaid));
            if (operation == Operation::Chapters) {
                QVERIFY2(!exists(cliOut), cliOut.c_str());
            } else {
                QCOMPARE(readBytes(cliOut), kOlder);
            }
        } else {
            QVERIFY2(cli.err.empty(), qPrintable(cliSaid));
            QCOMPARE(writtenBack(operation, cliOut), contentOf(bad));
        }

        // The window.
        const std::string windowIn = folder("window") + "/in.txt";
        makeInput(windowIn, bad, operation);
        if (QTest::currentTestFailed()) {
            return;
        }
        WindowFixture w;
        const QString said = runWindow(w, operation, bad, windowIn);
        const QString path = QString::fromStdString(windowIn);
        const std::string windowOut = outputOf(operation, windowIn);
        auto* merge = w.window->findChild<MergeJob*>();
        if (!refused) {
            if (operation == Operation::Merge) {
                // Said whole; the parts are named only by the encodings they were found in.
                QVERIFY2(said.startsWith(QStringLiteral("合并完成！请保存出去！")),
                         qPrintable(said));
                QVERIFY2(!said.contains(path + QStringLiteral("：")), qPrintable(said));
                QCOMPARE(std::string(merge->mergedText().view()), kGoodPart + contentOf(bad));
            } else {
                QCOMPARE(said, operation == Operation::Encrypt ? QStringLiteral("加密完成！")
                                                               : QStringLiteral("解密完成！"));
                QCOMPARE(writtenBack(operation, windowOut), contentOf(bad));
            }
            return;
        }
        switch (operation) {
            case Operation::Chapters: {
                // The one-file box: a read that failed says its cause on a line of its own.
                const QString unread = QStringLiteral("无法读取（");
                const QString box = reason.startsWith(unread)
                                        ? QStringLiteral("无法读取文件：%1\n原因：%2")
                                              .arg(path, reason.mid(unread.size()).chopped(1))
                                        : QStringLiteral("无法分割：%1\n%2").arg(path, reason);
                QCOMPARE(said, box);
                QVERIFY2(!exists(windowOut), windowOut.c_str());
                break;
            }
            case Operation::Merge:
                QCOMPARE(said,
                         QStringLiteral("合并没有完成：有 1 个文件无法读取，没有合并结果。\n") +
                             path + QStringLiteral("：") + reason);
                QVERIFY(merge->mergedText().empty());
                // Nothing to save over the older result.
                w.dialogs.filePaths.push_back(windowOut);
                w.click("按钮17");
                QCOMPARE(w.dialogs.messages().last(),
                         QStringLiteral("上次合并有文件无法读取，没有合并结果可以保存。"));
                QCOMPARE(readBytes(windowOut), kOlder);
                break;
            default: {
                const QString line = path + QStringLiteral("：") + reason + consequence;
                QVERIFY2(linesOf(said).contains(line), qPrintable(said));
                QCOMPARE(readBytes(windowOut), kOlder);
            }
        }
    }

    // A merge with several bad parts names each of them, in list order, on both sides:
    // the parts after the first failure are still taken, not only opened.
    void aMergeNamesEveryBadPartOnBothSides() {
        const char* names[] = {"good.txt", "missing.txt", "nul.txt", "fifo.txt", "last.txt"};
        const QString reasons[] = {
            QStringLiteral("无法读取（文件或文件夹不存在）"),
            QStringLiteral("第 3 个字节是 NUL，这不是文本文件"),
            QStringLiteral("无法读取（不是普通文件）"),
        };
        auto make = [&names](const std::string& at) -> std::vector<std::string> {
            writeBytes(at + "/good.txt", kGoodPart);
            writeBytes(at + "/nul.txt", kNul);
            if (::mkfifo((at + "/fifo.txt").c_str(), 0644) != 0) {
                return {};
            }
            writeBytes(at + "/last.txt", "last");
            writeBytes(at + "/merged.txt", kOlder);
            std::vector<std::string> parts;
            for (const char* name : names) {
                parts.push_back(at + "/" + name);
            }
            return parts;
        };

        const std::vector<std::string> cliParts = make(folder("cli"));
        QCOMPARE(cliParts.size(), std::size(names));
        std::vector<std::string> args = {"merge", "-o", folder("cli") + "/merged.txt"};
        args.insert(args.end(), cliParts.begin(), cliParts.end());
        const CliRun cli = runCli(args);
        QCOMPARE(cli.status, 1);
        QStringList expected;
        for (int k = 0; k < 3; ++k) {
            expected << QStringLiteral("vorlane-cli: %1: %2")
                            .arg(QString::fromStdString(cliParts[k + 1]), reasons[k]);
        }
        expected << QStringLiteral("vorlane-cli: %1: 有文件读不了，没有写出合并结果")
                        .arg(QString::fromStdString(folder("cli") + "/merged.txt"))
                 << QString();
        QCOMPARE(linesOf(cli.err), expected);
        QCOMPARE(readBytes(folder("cli") + "/merged.txt"), kOlder);

        const std::vector<std::string> windowParts = make(folder("window"));
        QCOMPARE(windowParts.size(), std::size(names));
        WindowFixture w;
        for (const std::string& part : windowParts) {
            w.find<ListBox>("列表框3")->addEntry(Text(part));
        }
        QSignalSpy done(w.window->findChild<MergeJob*>(), &MergeJob::finished);
        w.click("按钮15");
        QVERIFY(done.wait(20000));
        QString message = QStringLiteral("合并没有完成：有 3 个文件无法读取，没有合并结果。");
        for (int k = 0; k < 3; ++k) {
            message += QStringLiteral("\n%1：%2")
                           .arg(QString::fromStdString(windowParts[k + 1]), reasons[k]);
        }
        QCOMPARE(w.dialogs.messages().last(), message);
        QVERIFY(w.window->findChild<MergeJob*>()->mergedText().empty());
    }
};

QTEST_MAIN(SameWordsTest)
#include "SameWordsTest.moc"
