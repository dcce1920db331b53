/*
 * Decodes the embedded start-up clip with libsndfile and hands the resulting 16-bit PCM to a
 * SoundPlayer. decodeWaveClip wraps the bytes in a MemoryFile and opens them through virtual I/O
 * callbacks. It caps the frame count at a "fact" chunk's sample count when there is one, and reads
 * the frames in steps into a QByteArray. playStartupSound and installSoundPlayer share one
 * process-wide state, a player and a played flag. The default AudioDevicePlayer is created only
 * when no player was installed before the first playing call.
 */
#include "StartupSound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "assets/EmbeddedAssets.h"

namespace vorlane {

namespace {

// libsndfile reads through these callbacks straight from the embedded bytes.
struct MemoryFile {
    // The whole file; memorySeek keeps position within 0..size, which memoryRead relies on when it
    // computes what remains.
    std::string_view bytes;
    sf_count_t position = 0;
};

// libsndfile's file-length callback: the size of the embedded bytes.
sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// Picks the base from whence and rejects an unknown whence or any target outside 0..size with -1,
// leaving position as it was. Example: size 100, position 40, SEEK_CUR with -50 fails because -50
// < -40.
sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) {
        base = file->position;
    } else if (whence == SEEK_END) {
        base = size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (offset < -base || offset > size - base) {
        return -1;
    }
    file->position = base + offset;
    return file->position;
}

// Copies at most what remains after position, and a negative count copies nothing. Example: size
// 100, position 96, count 10 copies 4 bytes and leaves position at 100; the next read returns 0,
// which libsndfile takes as the end.
sf_count_t memoryRead(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file->position);
    std::memcpy(destination, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

// The file is opened SFM_READ, so writes report zero bytes.
sf_count_t memoryWrite(const void* /*source*/, sf_count_t /*count*/, void* /*user*/) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// Least significant byte first; the top byte is widened to uint32 before its 24-bit shift.
// Example: bytes 01 02 00 00 give 513.
std::uint32_t littleEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}

// The sample count of a RIFF WAVE file's "fact" chunk, if it has one.
std::optional<std::uint32_t> factSampleCount(std::string_view bytes) {
    // The 12-byte header must read "RIFF", a size, then "WAVE"; anything shorter or different has
    // no fact count.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::uint64_t offset = 12;
    // Each chunk is a 4-byte id, a 4-byte size and data padded to an even length. Example: "fmt "
    // with size 20 at offset 12 puts the next chunk at 40, and so does size 19 with its pad byte.
    // The 64-bit offset keeps a size near 4 GiB from wrapping.
    while (offset + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(offset, 4);
        const std::uint64_t size = littleEndian32(bytes.data() + offset + 4);
        // A fact chunk whose four count bytes are not all inside the buffer is skipped like any
        // other chunk.
        if (id == "fact" && size >= 4 && offset + 12 <= bytes.size()) {
            return littleEndian32(bytes.data() + offset + 8);
        }
        offset += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// Plays on the default audio output through QAudioSink, reading from a buffer. The
// sink and buffer belong to the application object and go away when the clip ends,
// when the sink fails, or at the latest a few seconds after the clip's length.
class AudioDevicePlayer : public SoundPlayer {
  public:
    // Returns silently without an application object, PCM data, a valid format or a default
    // output. The buffer and sink are parented to the application, and finish tears them down from
    // whichever comes first: a state change, the timer, or a start error.
    void play(const QByteArray& pcm, const QAudioFormat& format) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || pcm.isEmpty() || !format.isValid()) {
            return;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            return;
        }
        auto* buffer = new QBuffer(app);
        buffer->setData(pcm);
        buffer->open(QIODevice::ReadOnly);
        auto* sink = new QAudioSink(device, format, app);
        // Shared by every copy of finish, so only the first caller stops and deletes the sink and
        // buffer.
        auto finished = std::make_shared<bool>(false);
        auto finish = [sink, buffer, finished] {
            if (*finished) {
                return;
            }
            *finished = true;
            // Dropping the sink's connections first keeps the state change caused by stop from
            // reaching the handler again.
            QObject::disconnect(sink, nullptr, nullptr, nullptr);
            sink->stop();
            sink->deleteLater();
            buffer->deleteLater();
        };
        QObject::connect(sink, &QAudioSink::stateChanged, sink,
                         [sink, finish](QAudio::State state) {
                             if (state == QAudio::IdleState || state == QAudio::StoppedState ||
                                 sink->error() != QAudio::NoError) {
                                 finish();
                             }
                         });
        // durationForBytes gives microseconds. Example: 88200 bytes of 44100 Hz mono Int16 is 1000
        // ms, so the timer fires at 4000 ms.
        const qint64 clipMs = format.durationForBytes(static_cast<qint32>(pcm.size())) / 1000;
        // The sink is the timer's context: if the sink is already deleted, the timer never calls
        // finish.
        QTimer::singleShot(clipMs + 3000, sink, finish);
        sink->start(buffer);
        // A sink that fails at once is cleaned up now rather than when the timer fires.
        if (sink->error() != QAudio::NoError) {
            finish();
        }
    }
};

// One per process; played stays set until installSoundPlayer clears it.
struct StartupSoundState {
    std::unique_ptr<SoundPlayer> player;
    bool played = false;
};

// A function-local static, built on first use.
StartupSoundState& startupSound() {
    static StartupSoundState state;
    return state;
}

}  // namespace

// Returns ok false when libsndfile cannot open the bytes or reports no channels or sample rate.
// Samples are requested as shorts whatever the file holds, so libsndfile converts them to Int16.
DecodedClip decodeWaveClip(std::string_view bytes) {
    DecodedClip clip;
    MemoryFile file{bytes, 0};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sound == nullptr) {
        return clip;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(sound);
        return clip;
    }
    // The header's frame count, lowered to the fact count when the two differ; a header that
    // claims more frames than the data holds just ends the loop early.
    sf_count_t wanted = info.frames;
    if (const auto fact = factSampleCount(bytes)) {
        wanted = std::min<sf_count_t>(wanted, *fact);
    }
    // Read in steps rather than sizing one buffer from the header's frame count.
    constexpr sf_count_t kStep = 4096;
    // Two bytes per sample per channel, so stereo frames take 4 bytes.
    const qsizetype frameBytes = static_cast<qsizetype>(info.channels) * 2;
    sf_count_t frames = 0;
    while (frames < wanted) {
        const sf_count_t step = std::min(kStep, wanted - frames);
        // The buffer grows one step at a time. Example: 10000 wanted frames are read as 4096, 4096
        // and 1808.
        clip.pcm.resize(static_cast<qsizetype>(frames + step) * frameBytes);
        // Points at the first frame not yet filled.
        auto* samples = reinterpret_cast<short*>(clip.pcm.data()) + frames * info.channels;
        const sf_count_t got = sf_readf_short(sound, samples, step);
        // An error or an early end keeps the frames read so far.
        if (got <= 0) {
            break;
        }
        frames += got;
    }
    sf_close(sound);
    // Trims space reserved for a step that returned fewer frames than asked.
    clip.pcm.resize(static_cast<qsizetype>(frames) * frameBytes);
    clip.frames = frames;
    clip.format.setSampleRate(info.samplerate);
    clip.format.setChannelCount(info.channels);
    clip.format.setSampleFormat(QAudioFormat::Int16);
    clip.ok = frames > 0;
    return clip;
}

// A null player is replaced with the default one by the next playStartupSound.
void installSoundPlayer(std::unique_ptr<SoundPlayer> player) {
    StartupSoundState& state = startupSound();
    state.player = std::move(player);
    state.played = false;
}

void playStartupSound() {
    StartupSoundState& state = startupSound();
    if (state.played) {
        return;
    }
    // Marked first: a clip that cannot be decoded or played is not tried again on
    // the next activation either.
    state.played = true;
    if (!state.player) {
        state.player = std::make_unique<AudioDevicePlayer>();
    }
    // Decoding happens only on a call that actually plays, so at most once per arming.
    const DecodedClip clip = decodeWaveClip(assets::startupSound());
    if (clip.ok) {
        state.player->play(clip.pcm, clip.format);
    }
}

}  // namespace vorlane
