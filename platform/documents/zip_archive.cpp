/*
 * Unpacks named entries of a zip archive held in memory, through libzip's functions loaded on
 * demand. The constructor opens the archive over the caller's bytes, and Entry checks an entry's
 * declared size against a budget shared by all calls before it allocates and reads. Failures end
 * in UnreadableDocument.
 */
#include "platform/documents/zip_archive.h"

#include "platform/documents/document_text.h"
#include "platform/documents/zip_library.h"

namespace documents {

namespace {

// The most a document may unpack, all its parts together: far beyond any real one, short of a zip bomb.
constexpr zip_uint64_t kMostUnpacked = zip_uint64_t{256} << 20;

[[noreturn]] void Unreadable(const std::string& why) { throw UnreadableDocument(why); }

// libzip, once loaded; unreadable without it.
const ZipLibrary& Zip() {
    const ZipLibrary* zip = LoadZipLibrary();
    if (!zip) Unreadable("libzip, which unpacks it, cannot be loaded");
    return *zip;
}

zip_t* Open(std::string_view bytes) {
    const ZipLibrary& zip = Zip();
    zip_error_t error;
    zip.error_init(&error);
    // The 0 leaves the bytes in the caller's ownership: libzip reads them in place and does not
    // free them.
    zip_source_t* source = zip.source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip.open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // An opened archive owns its source, so the source is freed here only when opening failed.
    if (!archive && source) zip.source_free(source);
    zip.error_fini(&error);
    if (!archive) Unreadable("not a zip archive");
    return archive;
}

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes) : archive_(Open(bytes), Zip().discard) {}

bool ZipArchive::Has(const std::string& name) const { return Zip().name_locate(archive_.get(), name.c_str(), 0) >= 0; }

std::string ZipArchive::Entry(const std::string& name) const {
    const ZipLibrary& zip = Zip();
    zip_stat_t status;
    zip.stat_init(&status);
    if (zip.stat(archive_.get(), name.c_str(), 0, &status) != 0) Unreadable("it lacks " + name);
    if (!(status.valid & ZIP_STAT_SIZE) || status.size > kMostUnpacked) Unreadable(name + " is too large");
    // Subtracting keeps the sum from overflowing, and unpacked_ never passes the limit. After 200
    // MB, an entry of 60 MB is refused, as only 56 MB remain.
    if (status.size > kMostUnpacked - unpacked_) Unreadable("it unpacks to more than 256 MB");
    unpacked_ += status.size;
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip.fopen(archive_.get(), name.c_str(), 0),
                                                                  zip.fclose);
    if (!file) Unreadable("cannot unpack " + name);
    std::string bytes(status.size, '\0');
    // A short read counts as a failure, so no partly filled entry is returned.
    if (zip.fread(file.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
        Unreadable("cannot unpack " + name);
    return bytes;
}

// The content is compared as a prefix, so longer content that begins with the type matches too.
bool StartsAsZipOfType(std::string_view bytes, std::string_view type) {
    // The local header of the first entry (30 bytes), its name "mimetype", then its stored content.
    return bytes.size() >= 38 + type.size() && bytes.starts_with("PK\x03\x04") && bytes.substr(30, 8) == "mimetype" &&
           bytes.substr(38, type.size()) == type;
}

}  // namespace documents
