#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <memory>
#include <string_view>

namespace vorlane {

// Plays a block of 16-bit PCM samples. The start-up sound goes through the installed
// player, so tests can count playbacks without an audio device.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts playback and returns at once; a player that cannot play stays silent and
    // says nothing.
    virtual void play(const QByteArray& pcm, const QAudioFormat& format) = 0;
};

struct DecodedClip {
    QByteArray pcm;  // interleaved 16-bit samples in the machine's byte order
    QAudioFormat format;
    qint64 frames = 0;
    bool ok = false;  // false: the bytes are not a clip libsndfile can read
};

// Decodes a sound file held in memory. A "fact" chunk's sample count is honoured:
// compressed WAVE data comes in whole blocks, and the samples past that count are
// only the filling of the last block.
DecodedClip decodeWaveClip(std::string_view bytes);

// Installs the player of the start-up sound (nullptr: the default audio output) and
// arms it again, so the next playStartupSound plays.
void installSoundPlayer(std::unique_ptr<SoundPlayer> player);

// The main window's activation hook: the first call of a run hands the start-up clip
// to the player, later calls do nothing. Nothing is reported, and without an audio
// device nothing plays.
void playStartupSound();

}  // namespace vorlane
