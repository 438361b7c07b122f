/*
 * Locates the folder of the helper modules, from the environment or relative to the running
 * program, and looks up symbols in them.
 */
#include "platform/process/helper_folder.h"

#include <cstdlib>
#include <system_error>

#include "platform/process/shared_library.h"

namespace process {

std::filesystem::path HelperFolder() {
    if (const char* chosen = std::getenv("TESSAVO_WORKER_DIR"); chosen && *chosen) return chosen;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program at /usr/bin/tessavo gives /usr/libexec/tessavo.
    return (program.parent_path() / ".." / "libexec" / "tessavo").lexically_normal();
}

void* ModuleSymbol(const char* module, const char* symbol) {
    const std::filesystem::path path = HelperFolder() / module;
    return Library(path.c_str()).Address(symbol);
}

}  // namespace process
