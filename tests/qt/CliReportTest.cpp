// vorlane-cli replace for scripts: the JSON-lines report, the dry run and long path
// lists. The report is read back with the toolkit's JSON parser, as a script would.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Run runCli(const QString& dir, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral(VORLANE_CLI), args);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Each line of `report` as a JSON object; a line that does not parse fails the test.
std::vector<QJsonObject> parseLines(const QByteArray& report) {
    std::vector<QJsonObject> objects;
    const QList<QByteArray> lines = report.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty()) {
            break;  // after the last line break
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning() << "line" << i << "is not a JSON object:" << lines[i];
            return {};
        }
        objects.push_back(document.object());
    }
    return objects;
}

// Names are bytes here: some are not UTF-8, which a QString cannot carry.
void writeFile(const std::string& path, const QByteArray& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}
void writeFile(const QString& path, const QByteArray& bytes) {
    writeFile(path.toStdString(), bytes);
}

// Every name under `dir` with its bytes and its modification time.
std::vector<std::string> snapshot(const QString& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(dir.toStdString())) {
        std::string line = entry.path().string() + " " +
                           std::to_string(entry.last_write_time().time_since_epoch().count());
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        seen.push_back(line);
    }
    std::sort(seen.begin(), seen.end());
    return seen;
}

}  // namespace

class CliReportTest : public QObject {
    Q_OBJECT

  private:
    // A folder of the cases a report must describe, the pairs file beside it, and the
    // list of inputs (names as bytes) in the order given.
    QTemporaryDir dir_;
    QString folder_;
    QList<QByteArray> inputs_;

    void makeCorpus() {
        folder_ = dir_.path() + "/texts";
        QVERIFY(QDir().mkpath(folder_));
        writeFile(dir_.path() + "/pairs.tsv", "的\t地\nba\tab\nx\txx\n");
        const QByteArray gbkName = "章 一.txt";                           // a space
        const QByteArray breakName = "line\nbreak.txt";                   // a line break
        const QByteArray badName = QByteArray("\xFF\xFE bad \"q\".txt");  // not UTF-8
        struct File {
            QByteArray name;
            QByteArray bytes;  // empty name: not written (missing)
            bool write;
        };
        const File files[] = {
            {gbkName, "\xB5\xC4\xB5\xC4 bba", true},  // GBK 的的 bba: 2 + 1 (bba → bab)
            {breakName, "nothing here", true},
            {badName, "\xE7\x9A\x84", true},  // UTF-8 的
            {"utf16.txt", QByteArray("\xFF\xFEh\0i\0", 6), true},
            {"missing.txt", "", false},
            {"grows.txt", QByteArray(40, 'x'), true},
            // a.txt's output is the listed a.txt.bak.txt, not read yet: skipped.
            {"a.txt", "ba", true},
            {"a.txt.bak.txt", "ba", true},
        };
        for (const File& file : files) {
            if (file.write) {
                writeFile(folder_.toStdString() + "/" + file.name.toStdString(), file.bytes);
            }
            inputs_ << "texts/" + file.name;
        }
        // The names go in through a NUL-separated list: one holds a line break, and a
        // command line argument could not carry the bytes that are not UTF-8.
        writeFile(dir_.path() + "/inputs.lst", inputs_.join('\0') + '\0');
    }

    static QStringList listArgs() { return {"--files-from", "inputs.lst", "-0"}; }

  private slots:
    void initTestCase() { makeCorpus(); }
    // The toolkit cannot name the file whose name is not UTF-8; the standard library can.
    void cleanupTestCase() { std::filesystem::remove_all(dir_.path().toStdString()); }

    void reportIsOneObjectALinePerInputInListOrder() {
        const Run run = runCli(dir_.path(), QStringList{"replace", "--pairs", "pairs.tsv", "--jobs",
                                                        "3", "--report", "-"} +
                                                listArgs());
        QCOMPARE(run.status, 3);  // a result grew past the bound
        const std::vector<QJsonObject> lines = parseLines(run.out);
        QCOMPARE(lines.size(), std::size_t(inputs_.size()));
        struct Expected {
            const char* encoding;  // nullptr: null
            int replacements;
            const char* status;
        };
        const Expected expected[] = {
            {"gbk", 3, "written"},   {"gbk", 0, "unchanged"}, {"utf-8", 1, "written"},
            {nullptr, 0, "failed"},  {nullptr, 0, "failed"},   {"gbk", 0, "too-large"},
            {nullptr, 0, "skipped"}, {"gbk", 1, "written"},
        };
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const QJsonObject& line = lines[i];
            const QByteArray& input = inputs_[static_cast<qsizetype>(i)];
            const QString where = QString::fromLocal8Bit(input);
            const bool utf8 = QString::fromUtf8(input).toUtf8() == input;
            QVERIFY2(line.contains("input") && line.contains("output") &&
                         line.contains("encoding") && line.contains("replacements") &&
                         line.contains("status"),
                     qPrintable(where));
            if (utf8) {
                QCOMPARE(line["input"].toString().toUtf8(), input);
                QCOMPARE(line["output"].toString().toUtf8(), input + ".bak.txt");
                QVERIFY(!line.contains("input_hex"));
            } else {
                QCOMPARE(QByteArray::fromHex(line["input_hex"].toString().toLatin1()), input);
                QCOMPARE(QByteArray::fromHex(line["output_hex"].toString().toLatin1()),
                         input + ".bak.txt");
            }
            if (expected[i].encoding == nullptr) {
                QVERIFY2(line["encoding"].isNull(), qPrintable(where));
            } else {
                QCOMPARE(line["encoding"].toString(), QString(expected[i].encoding));
            }
            QCOMPARE(line["replacements"].toInt(), expected[i].replacements);
            QCOMPARE(line["status"].toString(), QString(expected[i].status));
            const bool wentWell = line["status"] == "written" || line["status"] == "unchanged";
            QCOMPARE(line.contains("message"), !wentWell);
        }
        // Nothing but the report on standard output; messages on standard error.
        QVERIFY(run.err.contains("utf16.txt"));
        for (const QByteArray& input : inputs_) {
            if (!inputs_.contains(input + ".bak.txt")) {
                std::filesystem::remove(dir_.path().toStdString() + "/" + input.toStdString() +
                                        ".bak.txt");
            }
        }
    }

    // A dry run reports what a real run does, counts included, and changes nothing.
    void dryRunChangesNothingAndCountsAsTheRealRun() {
        const std::vector<std::string> before = snapshot(dir_.path());
        const QStringList common = QStringList{"replace", "--pairs", "pairs.tsv", "--jobs", "2"};
        const Run dry =
            runCli(dir_.path(), common + QStringList{"--dry-run", "--report", "-"} + listArgs());
        QVERIFY(snapshot(dir_.path()) == before);
        const Run real = runCli(dir_.path(), common + QStringList{"--report", "-"} + listArgs());
        QCOMPARE(dry.status, real.status);
        const std::vector<QJsonObject> dryLines = parseLines(dry.out);
        const std::vector<QJsonObject> realLines = parseLines(real.out);
        QCOMPARE(dryLines.size(), realLines.size());
        for (std::size_t i = 0; i < dryLines.size(); ++i) {
            QCOMPARE(dryLines[i]["replacements"], realLines[i]["replacements"]);
            QCOMPARE(dryLines[i]["encoding"], realLines[i]["encoding"]);
            const QString realStatus = realLines[i]["status"].toString();
            const bool wouldWrite = realStatus == "written" || realStatus == "unchanged";
            QCOMPARE(dryLines[i]["status"].toString(),
                     wouldWrite ? QStringLiteral("dry-run") : realStatus);
        }
    }

    // 300,000 listed paths, repeats and all, in a dry run: one line each, in list order.
    // The paths after --files-from come first, then those on the command line; -0 lists.
    void filesFromTakesLongListsInOrder() {
        QTemporaryDir dir;
        const int distinct = 500;
        for (int k = 0; k < distinct; ++k) {
            writeFile(dir.path() + QStringLiteral("/第%1章.txt").arg(k), "的 ba\n");
        }
        writeFile(dir.path() + "/pairs.tsv", "的\t地\nba\tab\n");
        const int count = 300000;
        QByteArray list;
        for (int k = 0; k < count; ++k) {
            list += QStringLiteral("第%1章.txt\n").arg(k * 7 % distinct).toUtf8();
        }
        writeFile(dir.path() + "/list.txt", list);
        const Run run =
            runCli(dir.path(), {"replace", "--pairs", "pairs.tsv", "--dry-run", "--files-from",
                                "list.txt", "--report", "report.jsonl", "第1章.txt"});
        QCOMPARE(run.status, 0);
        QFile report(dir.path() + "/report.jsonl");
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = report.readAll().split('\n');
        QCOMPARE(lines.size(), count + 2);  // the command line's one, and after the last break
        const QList<QByteArray> listed = list.split('\n');
        for (int k : {0, 1, 2, 999, count / 2, count - 1}) {
            const QJsonObject line = QJsonDocument::fromJson(lines[k]).object();
            QCOMPARE(line["input"].toString().toUtf8(), listed[k]);
            QCOMPARE(line["status"].toString(), QStringLiteral("dry-run"));
            QCOMPARE(line["replacements"].toInt(), 2);
        }
        QCOMPARE(QJsonDocument::fromJson(lines[count]).object()["input"].toString(),
                 QStringLiteral("第1章.txt"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), distinct + 3);

        // NUL-separated, from standard input.
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(VORLANE_CLI), {"replace", "--pairs", "pairs.tsv", "--dry-run",
                                                    "--files-from", "-", "-0", "--report", "-"});
        process.write(QByteArray("第2章.txt") + '\0' + QByteArray("第3章.txt") + '\0');
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        const std::vector<QJsonObject> nul = parseLines(process.readAllStandardOutput());
        QCOMPARE(nul.size(), std::size_t(2));
        QCOMPARE(nul[1]["input"].toString(), QStringLiteral("第3章.txt"));
    }
};

QTEST_MAIN(CliReportTest)
#include "CliReportTest.moc"
