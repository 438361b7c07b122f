#pragma once

#include <optional>

/**
 * The PCM formats a voice can speak into a file, by audio format type:
 * 4..39 are the 36 formats, rate by rate (8000, 11025, 12000, 16000, 22050,
 * 24000, 32000, 44100, 48000 Hz), 8 bit before 16 bit, mono before stereo:
 * type = 4 + 4 × rate index + 2 × (16 bit) + (stereo). 0 (none assigned) and
 * -1 (default) are the synthesizer's own 22050 Hz 16-bit mono.
 */
namespace speech {

struct WaveFormat {
    int rate;
    int bits;
    int channels;
};

/** The format of @p type, or nothing for a type that is none of the above. */
std::optional<WaveFormat> WaveFormatOfType(int type);

/**
 * The kinds of sound file speech can be written into: PCM in WAV, the
 * compressed kinds libsndfile encodes (FLAC, Ogg Vorbis, Ogg Opus), and
 * those FFmpeg's libraries encode with chapters (MP3; M4B, AAC in MP4).
 * The compressed kinds take the WaveFormat's rate and channels; its bits
 * matter only to WAV and FLAC.
 */
enum class SoundFileKind { Wav, Flac, Vorbis, Opus, Mp3, M4b };

/**
 * The highest level speech reaches in a file of @p kind (full scale 1):
 * -1 dBFS in WAV and FLAC; a lossy kind's decoder overshoots the peaks it
 * was given, so those keep -2 dBFS.
 */
float PeakCeiling(SoundFileKind kind);

/** Whether a file of @p kind can have @p rate (Opus takes only 8, 12, 16, 24 and 48 kHz; MP3 and M4B the nine). */
bool KindTakesRate(SoundFileKind kind, int rate);

}  // namespace speech
