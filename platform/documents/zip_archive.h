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
     * is missing ("it lacks NAME"), cannot be unpacked, or would take what
     * the archive unpacks in all beyond 256 MB, far more than any real
     * document's text: a zip bomb, or an entry asked for over and over.
     */
    std::string Entry(const std::string& name) const;

private:
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive_;
    mutable zip_uint64_t unpacked_ = 0;  // what Entry has handed out so far
};

/** Whether @p bytes start as a zip archive whose first entry is "mimetype", holding @p type: EPUB's and OpenDocument's
 * mark. */
bool StartsAsZipOfType(std::string_view bytes, std::string_view type);

}  // namespace documents
