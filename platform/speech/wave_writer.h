#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>

#include "wave_format.h"

/**
 * A WAV file being written from the synthesizer's 22050 Hz 16-bit mono
 * speech: resampled with libsoxr (high quality) to the file's rate, doubled
 * for stereo, written by libsndfile as 8-bit unsigned or 16-bit signed PCM.
 *
 * The file is written beside its final name and put in place only once it is
 * complete, so an existing file is never lost to a failed export and a failed
 * one leaves nothing behind. A file beyond WAV's 4 GiB limit becomes RF64.
 * All calls may come from any thread; they are serialised inside.
 */
namespace speech {

class WaveWriter {
public:
    /** Starts the file for @p path in @p format; nullptr when it cannot be created. */
    static std::unique_ptr<WaveWriter> Create(const std::filesystem::path& path, WaveFormat format);
    ~WaveWriter();

    /** Adds speech; false once anything could not be written (later speech is dropped). */
    bool Write(std::span<const std::int16_t> samples);

    /** Completes the file and puts it in place: true only when all of it was written. Once only. */
    bool Finish();

private:
    struct Impl;
    explicit WaveWriter(std::unique_ptr<Impl> impl);
    std::mutex mutex_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace speech
