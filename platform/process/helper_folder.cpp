#include "platform/process/helper_folder.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

#include "platform/process/log.h"

namespace process {

std::filesystem::path HelperFolder() {
    if (const char* chosen = std::getenv("TESSAVO_WORKER_DIR"); chosen && *chosen) return chosen;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (program.parent_path() / ".." / "libexec" / "tessavo").lexically_normal();
}

void* ModuleSymbol(const char* module, const char* symbol) {
    const std::filesystem::path path = HelperFolder() / module;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        logging::Note("cannot load %s", dlerror());
        return nullptr;
    }
    void* found = dlsym(library, symbol);
    if (!found) logging::Note("%s has no %s", path.c_str(), symbol);
    return found;
}

}  // namespace process
