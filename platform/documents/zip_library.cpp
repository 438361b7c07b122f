#include "platform/documents/zip_library.h"

#include "platform/process/shared_library.h"

namespace documents {

namespace {

// The run-time name of libzip 1.x, as Debian installs it.
constexpr const char* kLibrary = "libzip.so.4";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    return process::FindFunction(library, kLibrary, name, function);
}

const ZipLibrary* Load() {
    void* library = process::LoadLibrary(kLibrary);
    if (!library) return nullptr;
    static ZipLibrary zip;
    const bool found =
        Find(library, "zip_error_init", zip.error_init) && Find(library, "zip_error_fini", zip.error_fini) &&
        Find(library, "zip_source_buffer_create", zip.source_buffer_create) &&
        Find(library, "zip_source_free", zip.source_free) &&
        Find(library, "zip_open_from_source", zip.open_from_source) && Find(library, "zip_discard", zip.discard) &&
        Find(library, "zip_name_locate", zip.name_locate) && Find(library, "zip_stat_init", zip.stat_init) &&
        Find(library, "zip_stat", zip.stat) && Find(library, "zip_fopen", zip.fopen) &&
        Find(library, "zip_fread", zip.fread) && Find(library, "zip_fclose", zip.fclose);
    return found ? &zip : nullptr;
}

}  // namespace

const ZipLibrary* LoadZipLibrary() {
    static const ZipLibrary* const zip = Load();
    return zip;
}

}  // namespace documents
