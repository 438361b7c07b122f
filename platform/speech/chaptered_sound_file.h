#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "platform/speech/file_underway.h"
#include "platform/speech/sound_file_tags.h"
#include "platform/speech/wave_format.h"

struct TessavoChapteredFile;

/**
 * An MP3, M4B, Ogg Vorbis or Ogg Opus file with chapters, tags and (MP3,
 * M4B) a cover, encoded by the chaptered sound file module (platform/encoding/chaptered_file_module.h),
 * which is loaded when the first such file is started. Its packets are
 * spooled into an unnamed file beside the target until it is finished.
 *
 * Used by one thread at a time.
 */
namespace speech {

class ChapteredSoundFile {
public:
    /**
     * Starts encoding @p format's rate and channels for @p kind (Mp3, M4b,
     * Vorbis or Opus), spooling beside @p target; nullptr, with the reason in
     * @p error, when it cannot (ENOSYS when the module cannot be loaded).
     */
    static std::unique_ptr<ChapteredSoundFile> Start(const std::filesystem::path& target, WaveFormat format,
                                                     SoundFileKind kind, std::error_code& error);
    ~ChapteredSoundFile();

    /** Encodes @p count interleaved frames; why not (a system error: no space left), once anything could not be. */
    std::error_code Write(const std::int16_t* frames, std::size_t count);

    /**
     * Writes the whole file into @p into: @p tags, @p chapters (in order;
     * each ends where the next begins, the last with the sound), the sound.
     * False, with the reason in @p error, when it cannot.
     */
    bool Finish(const FileUnderway& into, const SoundFileTags& tags, std::span<const ChapterMark> chapters,
                std::error_code& error);

private:
    ChapteredSoundFile(TessavoChapteredFile* file, std::unique_ptr<FileUnderway> spool, WaveFormat format);

    TessavoChapteredFile* file_;
    std::unique_ptr<FileUnderway> spool_;
    WaveFormat format_;
};

}  // namespace speech
