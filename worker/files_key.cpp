#include "worker/files_key.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace worker {

namespace {

// FNV-1a: tiny, and as good as needed for telling states of a file tree apart.
class Hash {
public:
    void Add(std::string_view bytes) {
        for (const char byte : bytes) value_ = (value_ ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
        value_ = (value_ ^ 0xff) * 0x100000001b3ULL;  // ends the field: "ab","c" differs from "a","bc"
    }
    void Add(std::int64_t number) { Add(std::to_string(number)); }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

void AddFile(Hash& hash, const std::filesystem::path& path) {
    struct stat status {};
    hash.Add(path.native());
    if (stat(path.c_str(), &status) != 0) {
        hash.Add(std::int64_t{-1});
        return;
    }
    hash.Add(static_cast<std::int64_t>(status.st_size));
    hash.Add(static_cast<std::int64_t>(status.st_mtim.tv_sec));
    hash.Add(static_cast<std::int64_t>(status.st_mtim.tv_nsec));
    hash.Add(static_cast<std::int64_t>(status.st_ino));
}

}  // namespace

std::string FilesKey(const std::vector<std::filesystem::path>& paths) {
    Hash hash;
    for (const std::filesystem::path& root : paths) {
        std::error_code error;
        if (!std::filesystem::is_directory(root, error)) {
            AddFile(hash, root);
            continue;
        }
        // A folder read in whatever order its entries come is read the same way by sorting.
        std::vector<std::filesystem::path> files{root};
        for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
             it.increment(error))
            files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) AddFile(hash, file);
    }
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash.Value()));
    return key;
}

}  // namespace worker
