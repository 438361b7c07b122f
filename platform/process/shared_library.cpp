#include "platform/process/shared_library.h"

#include <dlfcn.h>

#include "platform/process/log.h"

namespace process {

void* LoadLibrary(const char* library) {
    void* loaded = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!loaded) logging::Note("cannot load %s", dlerror());
    return loaded;
}

void* LibraryFunction(void* library, const char* libraryName, const char* name) {
    void* function = dlsym(library, name);
    if (!function) logging::Note("%s has no %s", libraryName, name);
    return function;
}

}  // namespace process
