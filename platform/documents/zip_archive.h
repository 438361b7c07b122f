#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <zip.h>

/** The zip archives that books and office documents are made of (EPUB, OpenDocument, Office Open XML), unpacked by
 * libzip (zip_library.h). */
namespace documents {

class ZipArchive {
public:
    /** Opens the archive @p bytes, which must outlive it; throws UnreadableDocument ("not a zip archive"). */
    explicit ZipArchive(std::string_view bytes);

    /** Whether it holds an entry called @p name. */
    bool Has(const std::string& name) const;

    /**
     * The unpacked bytes of entry @p name. Throws UnreadableDocument when it
     * is missing ("it lacks NAME"), cannot be unpacked, or would unpack
     * beyond 256 MB, far more than any real document's part: a zip bomb.
     */
    std::string Entry(const std::string& name) const;

private:
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive_;
};

/** Whether @p bytes start as a zip archive whose first entry is "mimetype", holding @p type: EPUB's and OpenDocument's
 * mark. */
bool StartsAsZipOfType(std::string_view bytes, std::string_view type);

}  // namespace documents
