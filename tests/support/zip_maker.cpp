/*
 * Builds a zip archive in a temporary file through libzip and returns its bytes, leaving no file
 * behind.
 */
#include "tests/support/zip_maker.h"

#include <unistd.h>
#include <zip.h>

#include <filesystem>

#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    // libzip writes archives to files; one per process is enough for tests that run one at a time.
    const fs::path file = fs::temp_directory_path() / ("tessavo-zip-" + std::to_string(getpid()) + ".zip");
    // ZIP_CREATE would open a leftover archive and add to its entries.
    fs::remove(file);
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE, &error);
    for (const auto& [name, content] : entries) {
        // The 0 leaves the buffer with the caller. libzip reads it only in zip_close, so the
        // entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    zip_close(archive);
    std::string bytes = FileBytes(file);
    fs::remove(file);
    return bytes;
}
