/*
 * Picks a user's folder from the environment and reads a file into memory with plain system calls,
 * handing back errno values.
 */
#include "platform/process/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace process {

std::filesystem::path UserFolder(const char* variable, const char* fallback) {
    // A relative value is passed over like an unset one: XDG_CACHE_HOME=cache with HOME=/home/u
    // gives /home/u/.cache.
    if (const char* folder = std::getenv(variable); folder && *folder == '/') return folder;
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::filesystem::path(home) / fallback;
    return {};
}

int ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return errno;
    struct stat status {};
    // Opening a folder read-only succeeds, so it is caught here, before the loop.
    int error = fstat(file, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
    char block[65536];
    // An interrupted read leaves error at 0 and is tried again; after a real failure, bytes keeps
    // what was read before it.
    while (error == 0) {
        const ssize_t got = read(file, block, sizeof block);
        if (got > 0)
            bytes.append(block, static_cast<std::size_t>(got));
        else if (got == 0)
            break;
        else if (errno != EINTR)
            error = errno;
    }
    close(file);
    return error;
}

}  // namespace process
