/*
 * Loads a library by name and looks up its symbols; after a failed load, noted once, every lookup
 * quietly gives nullptr.
 */
#include "platform/process/shared_library.h"

#include <dlfcn.h>

#include "platform/process/log.h"

namespace process {

// RTLD_NOW resolves undefined functions here, so a library lacking one fails at loading rather
// than in a later call.
Library::Library(const char* name) : name_(name), handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) logging::Note("cannot load %s", dlerror());
}

void* Library::Address(const char* symbol) const {
    if (!handle_) return nullptr;
    void* address = dlsym(handle_, symbol);
    if (!address) logging::Note("%s has no %s", name_, symbol);
    return address;
}

}  // namespace process
