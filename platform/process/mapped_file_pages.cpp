#include "platform/process/mapped_file_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace process {
namespace {

struct Mapping {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool wanted = false;        /**< read-only, of a file whose path was accepted */
    std::size_t residentKb = 0; /**< "Rss" */
    std::size_t ownKb = 0;      /**< "Anonymous": pages written, no longer the file's */
};

/** The header of a mapping in smaps ("begin-end perms offset device inode path"); false for its other lines. */
bool ParseHeader(const char* line, Mapping& mapping, std::string& path) {
    unsigned long begin = 0;
    unsigned long end = 0;
    char permissions[5] = "";
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &begin, &end, permissions, &pathAt) != 3 || pathAt == 0)
        return false;
    mapping = Mapping{begin, end};
    path.assign(line + pathAt);
    if (!path.empty() && path.back() == '\n') path.pop_back();
    // Neither writable nor executable: a file's data, mapped to be read.
    mapping.wanted = std::strncmp(permissions, "r--", 3) == 0 && path.starts_with('/');
    return true;
}

/** The size in kB on a line of smaps that starts with @p key ("Rss:"); false for another line. */
bool ParseSize(const char* line, const char* key, std::size_t& kilobytes) {
    const std::size_t length = std::strlen(key);
    if (std::strncmp(line, key, length) != 0) return false;
    kilobytes = std::strtoul(line + length, nullptr, 10);
    return true;
}

}  // namespace

std::size_t ReleaseMappedFilePages(const std::function<bool(std::string_view path)>& released) {
    const std::unique_ptr<FILE, decltype(&std::fclose)> smaps(std::fopen("/proc/self/smaps", "re"), &std::fclose);
    if (!smaps) return 0;
    // Read whole before anything is released: smaps is made as it is read.
    std::vector<Mapping> mappings;
    std::string path;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, smaps.get()) > 0) {
        Mapping header;
        if (ParseHeader(line, header, path)) {
            header.wanted = header.wanted && released(path);
            mappings.push_back(header);
        } else if (!mappings.empty() && mappings.back().wanted) {
            if (!ParseSize(line, "Rss:", mappings.back().residentKb))
                ParseSize(line, "Anonymous:", mappings.back().ownKb);
        }
    }
    std::free(line);

    std::size_t releasedKb = 0;
    for (const Mapping& mapping : mappings) {
        if (!mapping.wanted || mapping.ownKb > 0 || mapping.residentKb == 0) continue;
        if (madvise(reinterpret_cast<void*>(mapping.begin), mapping.end - mapping.begin, MADV_DONTNEED) == 0)
            releasedKb += mapping.residentKb;
    }
    return releasedKb * 1024;
}

}  // namespace process
