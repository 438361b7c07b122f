#pragma once

#include <string>
#include <string_view>

#include "platform/documents/html_text.h"

/**
 * What a reader sees of an EPUB book (EPUB 2 and 3): the documents of its
 * spine in reading order, each read once (where the spine first names it)
 * as an HTML document is (html_text.h) and apart from the next by a blank
 * line; documents the spine marks as outside the reading order
 * (linear="no") are left out. The language is the package's (dc:language),
 * else the first document's. The chapters are the entries of its table of
 * contents (the EPUB 3 navigation document's, else the EPUB 2 NCX's) at
 * the places they lead to, with their titles: those at its top, and the
 * next level's too when the top has only a few (a book in parts). A book
 * whose contents lead nowhere in its text begins a chapter with each
 * document and at each chapter heading inside one.
 */
namespace documents {

/** Whether @p bytes start as an EPUB: a zip archive whose first entry is its mimetype, application/epub+zip. */
bool LooksLikeEpub(std::string_view bytes);

/**
 * The text of the EPUB book @p bytes, its documents' encodings found as
 * for HTML for a user of @p locale, read as @p reading asks. Throws UnreadableDocument when it is
 * no zip archive, has no package or no spine, a document of its spine is
 * missing or too large, or its documents are encrypted (DRM; fonts hidden
 * by the IDPF's or Adobe's font obfuscation are no obstacle).
 */
DocumentText EpubText(std::string_view bytes, std::string_view locale, const ReadingOptions& reading = {});

}  // namespace documents
