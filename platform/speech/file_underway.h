#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/process/termination.h"

/**
 * A file that is there complete or not at all: it grows where nobody sees
 * it and replaces its target at once when it is put in place.
 *
 * It grows preferably as an unnamed file (O_TMPFILE) in the target's
 * folder: a process that dies before the end, even by kill -9, leaves
 * nothing. Where the file system has no unnamed files, as a hidden named
 * file beside the target, ".<name>.XXXXXX", removed on failure and by a
 * terminating signal: there only a kill -9 leaves it behind. A file that
 * replaces another takes over its owner, group and permissions (never
 * more readable than it was). A named pipe or a device is written into
 * directly, as is a descriptor handed over (standard output).
 */
namespace speech {

/**
 * Who named a file, and so what may stand at its name. The user: a link
 * there is followed, and a named pipe or a device is written into. A
 * document (a chapter's title): the name must not lead out of its folder,
 * so whatever stands there is replaced, never followed or written into.
 */
enum class NamedBy { User, Document };

class FileUnderway {
public:
    FileUnderway() = default;
    FileUnderway(const FileUnderway&) = delete;
    FileUnderway& operator=(const FileUnderway&) = delete;
    /** Closes the file; it stays only where it was put in place. */
    ~FileUnderway() { Close(false); }

    /** Starts the file that is to replace @p target (links already followed), named @p by; false with errno set. */
    bool Open(const std::filesystem::path& target, NamedBy by = NamedBy::User);
    /** Writes into @p open (a duplicate of it), as into a pipe; false with errno set. */
    bool OpenOn(int open);

    int Descriptor() const { return descriptor_; }
    /** Whether the target itself is written into as the data comes (a pipe, a device, a descriptor). */
    bool Direct() const { return direct_; }

    /** Writes all of @p size bytes at the end so far; false with errno set. */
    bool Write(const void* data, std::size_t size) const;

    /** Puts the complete file in place of @p target, replacing any file of that name at once; false with errno. */
    bool PutInPlace(const std::filesystem::path& target) const;

    /** Closes the file; a named one stays only when it was @p kept (put in place). */
    void Close(bool kept);

private:
    int descriptor_ = -1;
    std::filesystem::path named_;  // empty for an unnamed file
    std::optional<termination::Cleanup> removeNamed_;
    bool direct_ = false;
};

/**
 * The file @p path names: where the user named it, symbolic links are
 * followed (to a file that may not exist yet), so that a link stays a link
 * and the file it points to is what gets replaced; a named pipe or a device
 * is named as it is. A name a document gave is taken as it is.
 */
std::filesystem::path FileToReplace(const std::filesystem::path& path, NamedBy by = NamedBy::User);

/**
 * Makes files grow as hidden named files beside their targets, as on a file
 * system without unnamed files (O_TMPFILE), where this happens by itself.
 * For tests of that path.
 */
void UseNamedTemporaryFiles(bool named);

}  // namespace speech
