/*
 * Encodes sound into a chaptered file through a table of functions taken from a loadable module.
 * Start opens a spool beside the target and gives the module its descriptor, Write passes frames
 * on to the encoder, and Finish has the module write tags, chapters and sound into a second file.
 * The module reports failures as error numbers, with 0 for success, which become system error
 * codes here.
 */
#include "platform/speech/chaptered_sound_file.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/encoding/chaptered_file_module.h"
#include "platform/process/helper_folder.h"
#include "platform/synthesis/protocol.h"

namespace speech {

namespace {

// Looked up once, and a failure is kept as well: later calls get nullptr without another try. An
// object exists only after Start has seen a table, so the other methods use it unchecked.
const TessavoChapteredFunctions* Module() {
    static const TessavoChapteredFunctions* const module =
        process::ModuleValue<TessavoChapteredFunctions>("chaptered-sound-file.so", "tessavo_chaptered_file_functions");
    return module;
}

}  // namespace

ChapteredSoundFile::ChapteredSoundFile(TessavoChapteredFile* file, std::unique_ptr<FileUnderway> spool,
                                       WaveFormat format)
    : file_(file), spool_(std::move(spool)), format_(format) {}

// This runs before the members are destroyed, so spool_ still exists while the module closes its
// file.
ChapteredSoundFile::~ChapteredSoundFile() { Module()->close(file_); }

std::unique_ptr<ChapteredSoundFile> ChapteredSoundFile::Start(const std::filesystem::path& target, WaveFormat format,
                                                              SoundFileKind kind, std::error_code& error) {
    const TessavoChapteredFunctions* module = Module();
    if (!module) {
        error = {ENOSYS, std::system_category()};
        return nullptr;
    }
    // The spool is never put in place: it goes when it is closed, as does an unfinished file. It is only a
    // file in the target's folder, so nothing at the target's name is followed or written into.
    auto spool = std::make_unique<FileUnderway>();
    if (!spool->Open(target, NamedBy::Document)) {
        // A code of 0 would read as success, so EIO stands in when errno holds nothing.
        error = {errno ? errno : EIO, std::system_category()};
        return nullptr;
    }
    int why = 0;
    const int moduleKind = kind == SoundFileKind::M4b      ? TESSAVO_CHAPTERED_M4B
                           : kind == SoundFileKind::Vorbis ? TESSAVO_CHAPTERED_VORBIS
                           : kind == SoundFileKind::Opus   ? TESSAVO_CHAPTERED_OPUS
                                                           : TESSAVO_CHAPTERED_MP3;
    TessavoChapteredFile* file = module->start(moduleKind, format.rate, format.channels, spool->Descriptor(), &why);
    if (!file) {
        error = {why, std::system_category()};
        return nullptr;
    }
    // Moving the pointer leaves the FileUnderway itself in place, and the object keeps it for as
    // long as the module may use its descriptor.
    return std::unique_ptr<ChapteredSoundFile>(new ChapteredSoundFile(file, std::move(spool), format));
}

std::error_code ChapteredSoundFile::Write(const std::int16_t* frames, std::size_t count) {
    const int why = Module()->write(file_, frames, count);
    return why ? std::error_code(why, std::system_category()) : std::error_code();
}

bool ChapteredSoundFile::Finish(const FileUnderway& into, const SoundFileTags& tags,
                                std::span<const ChapterMark> chapters, std::error_code& error) {
    // Only pointers into tags are stored, as with the chapter titles below; both arguments outlive
    // the finish call.
    const TessavoChapteredTags fileTags{tags.title.c_str(), tags.artist.c_str(), tags.album.c_str(),
                                        tags.track.c_str(), tags.genre.c_str(),  tags.date.c_str(),
                                        tags.cover.data(),  tags.cover.size(),   tags.coverType.c_str()};
    std::vector<TessavoChapter> marks;
    // Marks count samples at the synthesis rate and are rescaled to the file's: from 22050 Hz to
    // 44100 Hz, sample 22050 becomes 44100. Multiplying first keeps the ratio of the rates from
    // being rounded.
    for (const ChapterMark& chapter : chapters)
        marks.push_back({chapter.sample * format_.rate / synthesis::kSampleRate, chapter.title.c_str()});
    const int why = Module()->finish(file_, into.Descriptor(), &fileTags, marks.data(), marks.size());
    if (why) error = {why, std::system_category()};
    return why == 0;
}

}  // namespace speech
