// The window skin's files in the run directory, the skin it gives the application,
// and the start-up clip: its WAVE layout, its decoding and its single playback.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <dlfcn.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "app/Skin.h"
#include "app/StartupSound.h"
#include "app/WindowLayout.h"
#include "assets/EmbeddedAssets.h"
#include "tests/faults/SmallDisk.h"
#include "text/Paths.h"

using namespace vorlane;
using faults::SmallDisk;

namespace {

// Frame count the embedded start-up clip must report, both in its fact chunk and after decoding.
constexpr int kClipFrames = 46806;
// Samples per block and block size in bytes that the clip's fmt chunk must state; 47 blocks of 512
// bytes cover 47 × 1012 = 47564 samples, enough for 46806.
constexpr int kSamplesPerBlock = 1012;
constexpr int kBlockAlign = 512;

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Identifies one version of a file: a rewrite in place changes the modification time and a
// replacement changes the inode, so equal stamps mean the file was left alone.
struct FileStamp {
    ino_t inode = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    struct stat info {};
    // A failed stat returns a default-constructed stamp rather than failing the test here.
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    // Seconds and nanoseconds are folded into one 64-bit nanosecond count, so the comparison is
    // exact.
    return {info.st_ino, std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Backdates a file so that any rewrite, however quick, shows in its modification time.
void backdate(const std::string& path) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
}

// What the application's style sheet is once our skin file has been applied.
QString ourStyleSheet() {
    const std::string_view skin = assets::skinFile();
    // The embedded skin file starts with the four bytes ".SHE", which the application sheet does
    // not contain; the rest is the sheet, so ".SHE QWidget {…}" gives " QWidget {…}".
    return QString::fromUtf8(skin.data() + 4, qsizetype(skin.size() - 4));
}

// The shared object this process loaded libsndfile from: a real library without
// SkinH_Attach.
std::string libraryWithoutEntry() {
    Dl_info info{};
    // dladdr on a libsndfile symbol yields the path of the object it was loaded from. A failure
    // gives an empty string, which the test using it rejects, so that row cannot pass as the
    // empty-file case.
    if (::dladdr(reinterpret_cast<void*>(&sf_version_string), &info) == 0) {
        return {};
    }
    return readBytes(info.dli_fname);
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // The top byte is widened before the 24-bit shift so it cannot overflow a signed int; bytes 01
    // 02 03 04 read as 0x04030201.
    return u[0] | (u[1] << 8) | (u[2] << 16) | (std::uint32_t(u[3]) << 24);
}

std::uint16_t le16(std::string_view bytes, std::size_t at) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint16_t(u[0] | (u[1] << 8));
}

// Top-level chunks of a RIFF WAVE file: id -> (payload offset, payload size).
std::map<std::string, std::pair<std::size_t, std::size_t>> chunksOf(std::string_view wave) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> chunks;
    // Skips the 12-byte RIFF header: "RIFF", the file size and "WAVE".
    std::size_t at = 12;
    while (at + 8 <= wave.size()) {
        const std::size_t size = le32(wave, at + 4);
        // Each chunk header is a 4-byte id and a 4-byte size. A repeated id keeps the later chunk,
        // and sizes are not checked against the end of the file.
        chunks[std::string(wave.substr(at, 4))] = {at + 8, size};
        // Odd-sized payloads carry one pad byte: a 51-byte chunk advances 8 + 51 + 1 = 60 bytes.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

std::string withFactCount(std::string wave, std::uint32_t count) {
    // Overwrites the first four payload bytes of the fact chunk, the frame count, little-endian;
    // at throws when the clip has no fact chunk.
    const std::size_t at = chunksOf(wave).at("fact").first;
    for (int i = 0; i < 4; ++i) {
        wave[at + i] = char((count >> (8 * i)) & 0xFF);
    }
    return wave;
}

std::string withoutFact(std::string wave) {
    // Renames the chunk id, eight bytes before its payload, so chunksOf and the decoder no longer
    // see a fact chunk while the file keeps its size.
    const std::size_t at = chunksOf(wave).at("fact").first - 8;
    wave.replace(at, 4, "JUNK");
    return wave;
}

// Stands in for the audio output, counting calls and keeping the last clip and format in a record
// the test owns. The test must replace it before the record goes out of scope.
class CountingPlayer : public SoundPlayer {
  public:
    struct Record {
        int plays = 0;
        QByteArray pcm;
        QAudioFormat format;
    };
    explicit CountingPlayer(Record& record) : record_(record) {}
    void play(const QByteArray& pcm, const QAudioFormat& format) override {
        ++record_.plays;
        record_.pcm = pcm;
        record_.format = format;
    }

  private:
    Record& record_;
};

// Where each named control of the window sits and how it draws its text.
struct ControlLook {
    QRect inWindow;
    QFont font;
    QColor text;
    QColor background;
    bool operator==(const ControlLook&) const = default;
};

QMap<QString, ControlLook> looksOf(QWidget* window) {
    // Two controls are named here in addition to every non-timer row of the control table.
    QStringList names = {QStringLiteral("分组框3"), QStringLiteral("选择夹1")};
    for (const ControlSpec& row : controlTable()) {
        if (row.kind != ControlKind::Timer) {
            names << QString::fromUtf8(row.name);
        }
    }
    QMap<QString, ControlLook> looks;
    for (const QString& name : names) {
        const QWidget* w = control<QWidget>(window, name.toUtf8().constData());
        // The position is mapped into window coordinates, so a shift of any parent also shows as a
        // change.
        looks.insert(
            name, {QRect(w->mapTo(window, QPoint(0, 0)), w->size()), w->font(),
                   w->palette().color(QPalette::WindowText), w->palette().color(QPalette::Window)});
    }
    return looks;
}

}  // namespace

// Lets std::string serve as a QTest data column type.
Q_DECLARE_METATYPE(std::string)

class SkinAndSoundTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::string runDir_;
    // Paths the skin code uses in the run directory: the library it writes and loads, and the skin
    // file it must not leave behind.
    std::string library() const { return runDir_ + "/pifu.dll"; }
    std::string skinFile() const { return runDir_ + "/skinh.she"; }

  private slots:
    void init() {
        // Next to the test program rather than in /tmp, which may forbid mapping
        // code from its files.
        dir_ = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/skin-XXXXXX"));
        QVERIFY(dir_->isValid());
        // The run directory is overridden for each test so applySkin writes only into this fresh
        // folder; the style sheet starts empty so a result cannot come from an earlier test.
        runDir_ = QFile::encodeName(dir_->path()).toStdString();
        overrideRunDirectory(runDir_);
        qApp->setStyleSheet(QString());
    }
    void cleanup() {
        // The override is undone before the folder is removed.
        overrideRunDirectory("");
        qApp->setStyleSheet(QString());
        dir_.reset();
    }

    void firstStartWritesLibraryAndAttachesSkin() {
        QVERIFY(!assets::skinLibrary().empty());
        QCOMPARE(assets::skinLibrary().substr(0, 4), std::string_view("\x7f"
                                                                      "ELF",
                                                                      4));
        QCOMPARE(assets::skinFile().substr(0, 4), std::string_view(".SHE"));

        applySkin();

        // applySkin must write the embedded library byte for byte, remove the skin file it used
        // and leave our sheet on the application.
        QVERIFY(readBytes(library()) == assets::skinLibrary());
        QVERIFY(!exists(skinFile()));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(qApp->styleSheet(), ourStyleSheet());
    }

    void secondStartKeepsLibraryUntouched() {
        applySkin();
        backdate(library());
        const FileStamp before = stampOf(library());
        // The sheet is cleared so the second call must apply it again itself.
        qApp->setStyleSheet(QString());

        applySkin();

        // An unchanged inode and modification time show the second start did not rewrite the
        // library.
        QVERIFY(stampOf(library()) == before);
        QVERIFY(readBytes(library()) == assets::skinLibrary());
        QVERIFY(!exists(skinFile()));
        QCOMPARE(qApp->styleSheet(), ourStyleSheet());
    }

    // A skin file left in the run directory is replaced before the library reads it.
    void staleSkinFileIsReplacedThenRemoved_data() {
        QTest::addColumn<bool>("libraryThere");
        QTest::newRow("first start") << false;
        QTest::newRow("later start") << true;
    }
    void staleSkinFileIsReplacedThenRemoved() {
        QFETCH(bool, libraryThere);
        if (libraryThere) {
            applySkin();
            qApp->setStyleSheet(QString());
        }
        // The stale file's sheet differs from ours, so a matching result shows it was replaced
        // before being read.
        writeBytes(skinFile(), ".SHE QWidget { background: red; } /* stale */");

        applySkin();

        QVERIFY(!exists(skinFile()));
        QCOMPARE(qApp->styleSheet(), ourStyleSheet());
    }

    // Whatever "pifu.dll" already holds stays as it is and is the library loaded.
    void foreignLibraryIsLeftAlone_data() {
        QTest::addColumn<std::string>("foreign");
        QTest::addColumn<bool>("skinned");
        // Five rows: four files the skin cannot attach from, which must leave the sheet empty, and
        // the embedded library with bytes appended, which still loads and skins.
        QTest::newRow("garbage") << std::string("not a library\0\x01\x02", 16) << false;
        QTest::newRow("empty file") << std::string() << false;
        QTest::newRow("looks like a DLL") << std::string("MZ\x90\0\x03\0\0\0", 8) << false;
        QTest::newRow("library without SkinH_Attach") << libraryWithoutEntry() << false;
        QTest::newRow("other build of the skin library")
            << std::string(assets::skinLibrary()) + "older build" << true;
    }
    void foreignLibraryIsLeftAlone() {
        QFETCH(std::string, foreign);
        QFETCH(bool, skinned);
        // Guards the row whose bytes come from dladdr: an empty result would only repeat the
        // empty-file row.
        if (QByteArray(QTest::currentDataTag()).startsWith("library without")) {
            QVERIFY(!foreign.empty());
        }
        writeBytes(library(), foreign);
        backdate(library());
        const FileStamp before = stampOf(library());

        applySkin();

        // The library is neither rewritten nor replaced, whatever its content.
        QVERIFY(stampOf(library()) == before);
        QVERIFY(readBytes(library()) == foreign);
        QVERIFY(!exists(skinFile()));
        QCOMPARE(qApp->styleSheet(), skinned ? ourStyleSheet() : QString());
    }

    // An installed copy: the library in <prefix>/bin, its skin file as the package puts
    // it in <prefix>/share/vorlane. A skin file beside the library comes first; without
    // a usable one there, the installed one applies.
    void installedSkinFileAppliesWithoutOneBesideTheLibrary_data() {
        QTest::addColumn<std::string>("beside");     // "" for no file
        QTest::addColumn<std::string>("installed");  // "" for no file
        QTest::addColumn<QString>("applied");
        const std::string ours(assets::skinFile());
        const std::string other = ".SHE QWidget { color: #123456; }";
        QTest::newRow("none beside") << std::string() << ours << ourStyleSheet();
        QTest::newRow("no skin file beside")
            << std::string("not a skin") << ours << ourStyleSheet();
        QTest::newRow("one beside comes first")
            << other << ours << QStringLiteral(" QWidget { color: #123456; }");
        QTest::newRow("none anywhere") << std::string() << std::string() << QString();
    }
    void installedSkinFileAppliesWithoutOneBesideTheLibrary() {
        QFETCH(std::string, beside);
        QFETCH(std::string, installed);
        QFETCH(QString, applied);
        // Builds an installed layout inside the run directory: prefix/bin with the library, and
        // prefix/share/vorlane for the packaged skin file.
        const std::string bin = runDir_ + "/usr/bin";
        const std::string share = runDir_ + "/usr/share/vorlane";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(share);
        writeBytes(bin + "/pifu.dll", std::string(assets::skinLibrary()));
        if (!beside.empty()) {
            writeBytes(bin + "/skinh.she", beside);
        }
        if (!installed.empty()) {
            writeBytes(share + "/skinh.she", installed);
        }

        // Loads the library directly and calls its entry without applySkin; the test expects 1
        // when a sheet applies and 0 when none is found, as in the last row.
        void* library = ::dlopen((bin + "/pifu.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library != nullptr, ::dlerror());
        auto attach = reinterpret_cast<int (*)()>(::dlsym(library, "SkinH_Attach"));
        QVERIFY(attach != nullptr);
        QCOMPARE(attach(), applied.isEmpty() ? 0 : 1);
        QCOMPARE(qApp->styleSheet(), applied);
    }

    // The same through applySkin, in a program folder that nobody can write, root
    // included: the library is there, the skin file cannot be, the installed one applies.
    void readOnlyProgramFolderTakesTheInstalledSkin() {
        // A small mounted file system that can be made read-only for everyone; where it cannot be
        // mounted, the test is skipped.
        SmallDisk disk(1024);
        if (!disk.mounted()) {
            QSKIP(disk.whyNot().c_str());
        }
        std::filesystem::create_directories(disk.file("usr/bin"));
        std::filesystem::create_directories(disk.file("usr/share/vorlane"));
        writeBytes(disk.file("usr/bin/pifu.dll"), std::string(assets::skinLibrary()));
        writeBytes(disk.file("usr/share/vorlane/skinh.she"), std::string(assets::skinFile()));
        QVERIFY(disk.makeReadOnly());
        // Points the run directory at the read-only bin, so applySkin cannot write a skin file
        // beside the library.
        overrideRunDirectory(disk.file("usr/bin"));

        applySkin();

        QCOMPARE(qApp->styleSheet(), ourStyleSheet());
        QVERIFY(!exists(disk.file("usr/bin/skinh.she")));
    }

    void missingRunDirectoryChangesNothing() {
        const std::string missing = runDir_ + "/missing";
        overrideRunDirectory(missing);

        applySkin();

        // applySkin neither creates the missing folder nor sets a sheet.
        QVERIFY(!exists(missing));
        QVERIFY(qApp->styleSheet().isEmpty());
    }

    // The skin changes how controls are drawn, never where they are, their fonts or
    // the colours the layout gives the labels.
    void skinKeepsTheLayout() {
        WindowFixture fixture;
        fixture.find<QTimer>("时钟1")->stop();  // the greeting must not scroll in between
        QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
        // Clears any sheet and lets pending events run, so the plain measurements come from the
        // unskinned window.
        qApp->setStyleSheet(QString());
        QCoreApplication::processEvents();
        const QMap<QString, ControlLook> plain = looksOf(fixture.window.get());
        // The count is the table's rows plus the two extra names less the timer rows, which equals
        // size + 1 when the table has exactly one timer.
        QCOMPARE(plain.size(),
                 qsizetype(controlTable().size()) + 1);  // + 分组框3, 选择夹1, - 时钟1

        applySkin();
        // Lets the style change reach every widget before they are measured again.
        QCoreApplication::processEvents();

        QCOMPARE(qApp->styleSheet(), ourStyleSheet());
        const QMap<QString, ControlLook> skinned = looksOf(fixture.window.get());
        QCOMPARE(skinned.keys(), plain.keys());
        for (const QString& name : plain.keys()) {
            const ControlLook& before = plain[name];
            const ControlLook& after = skinned[name];
            // The message gives both rectangles, so a failure shows how the control moved.
            const QString moved = name + QStringLiteral(": (%1,%2 %3x%4) became (%5,%6 %7x%8)")
                                             .arg(before.inWindow.x())
                                             .arg(before.inWindow.y())
                                             .arg(before.inWindow.width())
                                             .arg(before.inWindow.height())
                                             .arg(after.inWindow.x())
                                             .arg(after.inWindow.y())
                                             .arg(after.inWindow.width())
                                             .arg(after.inWindow.height());
            QVERIFY2(after.inWindow == before.inWindow, qPrintable(moved));
            QVERIFY2(after.font == before.font, qPrintable(name));
            // Colours are compared for labels only; other controls may take the skin's colours.
            if (qobject_cast<const QLabel*>(fixture.find(name.toUtf8().constData()))) {
                QVERIFY2(after.text == before.text, qPrintable(name));
                QVERIFY2(after.background == before.background, qPrintable(name));
            }
        }
    }

    void clipHasTheWaveLayout() {
        const std::string_view wave = assets::startupSound();
        QVERIFY(wave.size() > 44);
        QCOMPARE(wave.substr(0, 4), std::string_view("RIFF"));
        QCOMPARE(wave.substr(8, 4), std::string_view("WAVE"));
        // The RIFF size counts everything after its own eight bytes.
        QCOMPARE(std::size_t(le32(wave, 4)), wave.size() - 8);

        const auto chunks = chunksOf(wave);
        QVERIFY(chunks.count("fmt ") && chunks.count("fact") && chunks.count("data"));
        const std::size_t fmt = chunks.at("fmt ").first;
        // A 50-byte fmt chunk: 22 bytes of fields, then seven coefficient pairs of 4 bytes each,
        // 22 + 28 = 50.
        QCOMPARE(chunks.at("fmt ").second, std::size_t(50));
        QCOMPARE(le16(wave, fmt + 0), std::uint16_t(2));  // Microsoft ADPCM
        // Channel count at +2 and sample rate at +4; the byte rate at +8 is not checked.
        QCOMPARE(le16(wave, fmt + 2), std::uint16_t(1));
        QCOMPARE(le32(wave, fmt + 4), std::uint32_t(22050));
        QCOMPARE(le16(wave, fmt + 12), std::uint16_t(kBlockAlign));
        // Bits per sample, then the extra-field size of 32: samples per block, coefficient count
        // and the 28 bytes of coefficients.
        QCOMPARE(le16(wave, fmt + 14), std::uint16_t(4));
        QCOMPARE(le16(wave, fmt + 16), std::uint16_t(32));
        QCOMPARE(le16(wave, fmt + 18), std::uint16_t(kSamplesPerBlock));
        QCOMPARE(le16(wave, fmt + 20), std::uint16_t(7));
        const int coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                        {240, 0}, {460, -208}, {392, -232}};
        for (int i = 0; i < 7; ++i) {
            // Each coefficient is a signed 16-bit value, so the unsigned read is cast back before
            // comparing.
            QCOMPARE(std::int16_t(le16(wave, fmt + 22 + 4 * i)), coefficients[i][0]);
            QCOMPARE(std::int16_t(le16(wave, fmt + 24 + 4 * i)), coefficients[i][1]);
        }

        QCOMPARE(le32(wave, chunks.at("fact").first), std::uint32_t(kClipFrames));
        // Whole blocks, just enough of them for every sample.
        const std::size_t dataSize = chunks.at("data").second;
        QCOMPARE(dataSize % kBlockAlign, std::size_t(0));
        // Rounds up: (46806 + 1011) / 1012 = 47 blocks, so the data chunk holds 47 × 512 = 24064
        // bytes.
        QCOMPARE(dataSize / kBlockAlign,
                 std::size_t((kClipFrames + kSamplesPerBlock - 1) / kSamplesPerBlock));

        QVERIFY(chunks.count("LIST"));
        const auto [list, listSize] = chunks.at("LIST");
        const std::string_view info = wave.substr(list, listSize);
        QCOMPARE(info.substr(0, 4), std::string_view("INFO"));
        for (std::string_view tag : {"INAM", "ISFT", "ICMT"}) {
            QVERIFY2(info.find(tag) != std::string_view::npos, std::string(tag).c_str());
        }
        // The ISFT entry: its id, a size of 8, then seven letters and a terminating NUL.
        QVERIFY(info.find(std::string_view("ISFT\x08\0\0\0Vorlane\0", 16)) !=
                std::string_view::npos);
    }

    void clipDecodesToAQuietChime() {
        const DecodedClip clip = decodeWaveClip(assets::startupSound());
        QVERIFY(clip.ok);
        QCOMPARE(clip.frames, qint64(kClipFrames));
        // Two bytes per frame for 16-bit mono samples.
        QCOMPARE(clip.pcm.size(), qsizetype(kClipFrames) * 2);
        QCOMPARE(clip.format.sampleRate(), 22050);
        QCOMPARE(clip.format.channelCount(), 1);
        QCOMPARE(clip.format.sampleFormat(), QAudioFormat::Int16);

        const auto* samples = reinterpret_cast<const qint16*>(clip.pcm.constData());
        int peak = 0;
        double energy = 0;
        for (int i = 0; i < kClipFrames; ++i) {
            peak = std::max(peak, std::abs(int(samples[i])));
            energy += double(samples[i]) * samples[i];
        }
        const double rms = std::sqrt(energy / kClipFrames);
        QVERIFY2(rms > 1000, qPrintable(QString::number(rms)));     // not silent
        // The peak must stay under half of the 16-bit full scale.
        QVERIFY2(peak < 16384, qPrintable(QString::number(peak)));  // no clipping, not loud
        // No click at either end.
        QVERIFY(std::abs(int(samples[0])) < 500);
        // The last 64 samples must all be near zero.
        for (int i = kClipFrames - 64; i < kClipFrames; ++i) {
            QVERIFY(std::abs(int(samples[i])) < 200);
        }
    }

    // The decoder takes the "fact" count and stays within what the blocks hold.
    void decodeHonoursFactCount_data() {
        const std::string wave(assets::startupSound());
        // All samples the 47 blocks hold, 47 × 1012 = 47564: what the decoder gives when the fact
        // count is missing or too large.
        const qint64 inBlocks = 47 * kSamplesPerBlock;
        QTest::addColumn<std::string>("wave");
        QTest::addColumn<qint64>("frames");
        QTest::newRow("as embedded") << wave << qint64(kClipFrames);
        QTest::newRow("shorter fact") << withFactCount(wave, 1000) << qint64(1000);
        QTest::newRow("fact past the blocks") << withFactCount(wave, 100000) << inBlocks;
        QTest::newRow("no fact chunk") << withoutFact(wave) << inBlocks;
    }
    void decodeHonoursFactCount() {
        QFETCH(std::string, wave);
        QFETCH(qint64, frames);
        const DecodedClip clip = decodeWaveClip(wave);
        QVERIFY(clip.ok);
        QCOMPARE(clip.frames, frames);
        QCOMPARE(clip.pcm.size(), qsizetype(frames * 2));
    }

    void decodeRefusesWhatIsNoClip_data() {
        const std::string wave(assets::startupSound());
        QTest::addColumn<std::string>("bytes");
        QTest::newRow("empty") << std::string();
        QTest::newRow("RIFF header only") << wave.substr(0, 12);
        // Sixty bytes keep the RIFF header but end long before the data chunk is complete.
        QTest::newRow("cut inside the header") << wave.substr(0, 60);
        QTest::newRow("text") << std::string("RIFF but not really a sound file at all");
        QTest::newRow("zeros") << std::string(4096, '\0');
    }
    void decodeRefusesWhatIsNoClip() {
        QFETCH(std::string, bytes);
        const DecodedClip clip = decodeWaveClip(bytes);
        QVERIFY(!clip.ok);
        QVERIFY(clip.pcm.isEmpty());
    }

    void truncatedClipDecodesWhatIsThere() {
        const std::string wave(assets::startupSound());
        // Half the file keeps the header but loses blocks. ok is not checked, only that frames and
        // PCM agree and fall short of the full clip.
        const DecodedClip clip = decodeWaveClip(wave.substr(0, wave.size() / 2));
        QVERIFY(clip.frames < kClipFrames);
        QCOMPARE(clip.pcm.size(), qsizetype(clip.frames * 2));
    }

    void startupSoundPlaysOnceForRepeatedActivations() {
        CountingPlayer::Record record;
        installSoundPlayer(std::make_unique<CountingPlayer>(record));

        playStartupSound();
        playStartupSound();
        playStartupSound();

        // Three calls give one play, and the recorded PCM and format match the decoded clip.
        QCOMPARE(record.plays, 1);
        QCOMPARE(record.pcm.size(), qsizetype(kClipFrames) * 2);
        QCOMPARE(record.format.sampleRate(), 22050);
        QCOMPARE(record.format.channelCount(), 1);
        QCOMPARE(record.format.sampleFormat(), QAudioFormat::Int16);
        // Removes the counting player before record leaves scope, since the player holds a
        // reference to it.
        installSoundPlayer(nullptr);
    }

    // The audio-device player without a device: nothing plays and the call returns.
    void defaultPlayerWithoutDeviceCarriesOn() {
        installSoundPlayer(nullptr);
        playStartupSound();
        playStartupSound();
        // Lets any queued work of the default player run before the test ends.
        QTest::qWait(50);
    }

    void windowActivationPlaysOnce() {
        // Dialogs are scripted so the window cannot open a real box.
        ScriptedDialogs& dialogs = ScriptedDialogs::install();
        CountingPlayer::Record record;
        installSoundPlayer(std::make_unique<CountingPlayer>(record));
        auto window = std::make_unique<MainWindow>();
        for (int i = 0; i < 2; ++i) {
            // Two activations of the same window must still give a single play.
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(window.get(), &activate);
        }
        QCOMPARE(record.plays, 1);
        // Queued before the window is destroyed, so a question asked while it closes gets Yes
        // rather than Failed.
        dialogs.answers.push_back(QuestionAnswer::Yes);
        window.reset();
        installSoundPlayer(nullptr);
    }
};

QTEST_MAIN(SkinAndSoundTest)
#include "SkinAndSoundTest.moc"
