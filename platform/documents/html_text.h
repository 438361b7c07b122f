#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/documents/document_text.h"
#include "platform/documents/text_writer.h"

/**
 * What a reader sees of an HTML or XHTML document, as text to speak: the
 * words in reading order, without markup, scripts, styles, hidden parts,
 * images (their alternative text only where @p reading asks for it), footnote markers or the page's
 * furniture (navigation bars, links to the previous and next page, page-break marks); each
 * paragraph, heading, list item and table row apart from the next by a
 * blank line, which ends its sentence even without a full stop. Parsed by
 * libxml2's HTML parser, which takes real-world markup as browsers do.
 * Its chapters begin at its <h1> headings (at its <h2> where it has none),
 * each called by its heading; its title is its <title>, its author the
 * <meta name="author"> of its head.
 */
namespace documents {

/** Whether @p bytes look like an HTML document from their start: a doctype or an <html> tag. */
bool LooksLikeHtml(std::string_view bytes);

/**
 * The text of the HTML document @p bytes. Its encoding: @p encoding when
 * given, else the one the document declares (byte-order mark, <meta
 * charset>), else the one platform/text finds for a user of @p locale.
 * Where its elements with an id begin in the text goes to @p anchors, when given.
 * None when the bytes hold no document at all. Throws UnreadableDocument when
 * it cannot be read safely (elements nested deeper than 256 levels).
 */
std::optional<DocumentText> HtmlText(std::string_view bytes, const std::string& encoding, std::string_view locale,
                                     const ReadingOptions& reading = {}, Anchors* anchors = nullptr);

}  // namespace documents
