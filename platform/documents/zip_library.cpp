/*
 * Fills the table of libzip functions by looking up each symbol by name in the library loaded at
 * run time.
 */
#include "platform/documents/zip_library.h"

#include "platform/process/shared_library.h"

namespace documents {

const ZipLibrary* LoadZipLibrary() {
    // libzip 1.x by its run-time name, as Debian installs it.
    return process::LoadTable<ZipLibrary>("libzip.so.4", [](const process::Library& library, ZipLibrary& zip) {
        // The first symbol not found ends the chain with false, so success means a complete table.
        // A member added to ZipLibrary needs its lookup here too.
        return library.Find("zip_error_init", zip.error_init) && library.Find("zip_error_fini", zip.error_fini) &&
               library.Find("zip_source_buffer_create", zip.source_buffer_create) &&
               library.Find("zip_source_free", zip.source_free) &&
               library.Find("zip_open_from_source", zip.open_from_source) && library.Find("zip_discard", zip.discard) &&
               library.Find("zip_name_locate", zip.name_locate) && library.Find("zip_stat_init", zip.stat_init) &&
               library.Find("zip_stat", zip.stat) && library.Find("zip_fopen", zip.fopen) &&
               library.Find("zip_fread", zip.fread) && library.Find("zip_fclose", zip.fclose);
    });
}

}  // namespace documents
