#pragma once

#include <zip.h>

/**
 * The part of libzip that unpacks documents, loaded from libzip when the
 * first zip archive is opened rather than when the program starts.
 *
 * libzip brings OpenSSL's libcrypto and three compression libraries with
 * it, about 4 ms of every tessavo-say start, though most of what it reads
 * is plain text.
 */
namespace documents {

/** libzip's functions, with libzip's own signatures and names (without "zip_"). */
struct ZipLibrary {
    decltype(&zip_error_init) error_init;
    decltype(&zip_error_fini) error_fini;
    decltype(&zip_source_buffer_create) source_buffer_create;
    decltype(&zip_source_free) source_free;
    decltype(&zip_open_from_source) open_from_source;
    decltype(&zip_discard) discard;
    decltype(&zip_name_locate) name_locate;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat) stat;
    decltype(&zip_fopen) fopen;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
};

/**
 * Loads libzip on the first call and returns its functions, the same table
 * on every call; nullptr when the library or one of the functions cannot be
 * loaded (noted under TESSAVO_DEBUG). Safe from any thread.
 */
const ZipLibrary* LoadZipLibrary();

}  // namespace documents
