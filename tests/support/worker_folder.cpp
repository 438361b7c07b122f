/*
 * Fills a folder with links to another folder's workers and puts a shell script or a given
 * replacement in place of one of them. The script's mark lies in that folder, so it holds across
 * processes.
 */
#include "tests/support/worker_folder.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

const char* const kStartedMark = "started-once";

// The named worker is left out because create_symlink throws on a name already taken. The paths
// should be absolute, as a relative link target is resolved from the link's own folder.
void LinkOthers(const fs::path& folder, const fs::path& from, const std::string& worker) {
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().filename() != worker) fs::create_symlink(entry.path(), folder / entry.path().filename());
}

}  // namespace

void MakeWorkerFolderThatStartsOnce(const fs::path& folder, const fs::path& from, const std::string& worker) {
    LinkOthers(folder, from, worker);
    const fs::path script = folder / worker;
    // mkdir is atomic: of starts at the same time, one alone is the first.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "if mkdir '" << (folder / kStartedMark).string() << "' 2>/dev/null; then exec '"
                          << (from / worker).string() << "' \"$@\"; fi\n"
                          << "echo '*** buffer overflow detected ***: terminated' >&2\n"
                          << "exit 3\n";
    // A file written by a stream is not executable by itself.
    fs::permissions(script, fs::perms::owner_all);
}

// The mark is an empty directory, which remove deletes; a missing mark is no error.
void ResetWorkerFolder(const fs::path& folder) { fs::remove(folder / kStartedMark); }

void MakeWorkerFolderWith(const fs::path& folder, const fs::path& from, const std::string& worker,
                          const fs::path& replacement) {
    LinkOthers(folder, from, worker);
    fs::create_symlink(replacement, folder / worker);
}
