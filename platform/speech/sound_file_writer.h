#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>
#include <span>
#include <system_error>

#include "platform/speech/file_underway.h"
#include "platform/speech/sound_file_tags.h"
#include "platform/threads/mutex.h"
#include "speech_destination.h"
#include "wave_format.h"

/**
 * A sound file being written from the synthesizer's 22050 Hz 16-bit mono
 * speech: resampled with libsoxr (high quality, 16-bit precision) to the
 * file's rate, kept from clipping by a peak limiter (peak_limiter.h),
 * doubled for stereo, written by libsndfile: a WAV file as 8-bit
 * unsigned or 16-bit signed PCM, or FLAC; MP3, M4B, Ogg Vorbis and Opus
 * files are written by FFmpeg's libraries with their chapters
 * (chaptered_sound_file.h), and by libsndfile as streams into a pipe.
 * Compressed files carry the tags they are given.
 *
 * The file is written as an unnamed file in the target's folder and put in
 * place only once it is complete, so an existing file is never lost to a
 * failed export, and a failed one, or a process that dies on the way (even
 * by kill -9), leaves nothing behind. A WAV file has the plain PCM header
 * (format tag 1) that every reader takes; one that outgrows its 4 GiB
 * becomes RF64 at that moment (its speech so far copied once).
 *
 * Resampling and writing run on a thread of the writer's own, beside the
 * synthesis that feeds it; at most a few seconds of speech wait for it.
 * Write may be called from any one thread at a time, Finish from any other.
 */
namespace speech {

/** Why a sound file was not written, besides the system's errors: its speech did not all come. */
enum class UnwrittenSpeech {
    NoVoice = 1,    /**< there was no voice to speak with */
    Unfinished = 2, /**< the synthesizer could not finish the speech */
};
std::error_code make_error_code(UnwrittenSpeech why);

class SoundFileWriter final : public SpeechDestination {
public:
    /**
     * Starts the file for @p path, named @p by the user or a document, in
     * @p format, of @p kind, tagged with @p tags; nullptr when it cannot be
     * created (also when the kind cannot have the format's rate), with the
     * reason in @p error where one is given.
     */
    static std::unique_ptr<SoundFileWriter> Create(const std::filesystem::path& path, WaveFormat format,
                                                   SoundFileKind kind = SoundFileKind::Wav,
                                                   std::error_code* error = nullptr, const SoundFileTags& tags = {},
                                                   NamedBy by = NamedBy::User);
    /**
     * Starts a file written into the open @p descriptor (standard output, a
     * pipe) as the speech comes, not put in place: a WAV stream's header
     * cannot count what follows where the descriptor cannot seek, and says
     * so as sox does; MP3 goes without chapters, and M4B cannot be written
     * (ESPIPE). The descriptor stays the caller's.
     */
    static std::unique_ptr<SoundFileWriter> CreateOn(int descriptor, WaveFormat format, SoundFileKind kind,
                                                     std::error_code* error = nullptr, const SoundFileTags& tags = {});
    ~SoundFileWriter() override;

    /** Adds speech, handed over; false once anything could not be written (later speech is dropped). */
    bool Write(std::vector<std::int16_t> samples) EXCLUDES(mutex_);

    /** Write, for a voice speaking into the file; the words are of no use to a sound file. */
    bool Take(std::vector<std::int16_t> samples, std::span<const TextMark>) override {
        return Write(std::move(samples));
    }
    /**
     * A chapter begins at @p mark, counted in the speech written so far and
     * still to come; marks come in order. Kept by MP3, M4B, Vorbis and Opus
     * files (not streams).
     */
    void MarkChapter(ChapterMark mark) EXCLUDES(mutex_);
    /** Counts a stretch of the text that could not be spoken into the file. */
    void Skipped() override { ++skipped_; }
    /** How many stretches of the text could not be spoken into the file. */
    int SkippedStretches() const { return skipped_; }
    /** The speech for the file cannot be finished: nothing more is written, and Finish puts nothing in place. */
    void Failed(const std::string& why) override EXCLUDES(mutex_);
    /** The file cannot be completed, because of @p why: as Failed. The first reason given stays. */
    void Fail(std::error_code why) EXCLUDES(mutex_);
    /**
     * Why the file cannot be completed: a system error (errno's codes, in
     * std::system_category) or an UnwrittenSpeech; none while all is well.
     */
    std::error_code Error() const EXCLUDES(mutex_);

    /** Completes the file and puts it in place: true only when all of it was written. Once only. */
    bool Finish() EXCLUDES(mutex_);

private:
    struct Impl;
    explicit SoundFileWriter(std::unique_ptr<Impl> impl);
    /** Opens the file under way with @p openUnderway and starts writing it. */
    static std::unique_ptr<SoundFileWriter> Start(std::unique_ptr<Impl> impl,
                                                  const std::function<bool(Impl&)>& openUnderway,
                                                  std::error_code* error);
    void Drain() EXCLUDES(mutex_);  // the writer thread
    void StopThread() EXCLUDES(mutex_);

    mutable threads::Mutex mutex_{threads::LockRank::SoundFile};
    std::condition_variable changed_;
    std::deque<std::vector<std::int16_t>> pending_ GUARDED_BY(mutex_);
    std::size_t pendingSamples_ GUARDED_BY(mutex_) = 0;
    bool closing_ GUARDED_BY(mutex_) = false;
    std::error_code error_ GUARDED_BY(mutex_);
    std::vector<ChapterMark> chapters_ GUARDED_BY(mutex_);
    bool finishCalled_ GUARDED_BY(mutex_) = false;
    std::atomic<int> skipped_{0};
    std::thread thread_;
    std::unique_ptr<Impl> impl_;  // the writer thread's while it runs
};

/**
 * Makes a WAV file become RF64 once its data passes @p bytes instead of the
 * plain header's 4 GiB (0 restores that). For tests of the growth.
 */
void LimitPlainWavData(std::int64_t bytes);

}  // namespace speech

template <>
struct std::is_error_code_enum<speech::UnwrittenSpeech> : std::true_type {};
