#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
 * What a reader sees of an HTML or XHTML document, as text to speak: the
 * words in reading order, without markup, scripts, styles, hidden parts,
 * images (their alternative text is not read) or footnote markers; each
 * paragraph, heading, list item and table row apart from the next by a
 * blank line, which ends its sentence even without a full stop. Parsed by
 * libxml2's HTML parser, which takes real-world markup as browsers do.
 */
namespace documents {

struct DocumentText {
    std::string text;     /**< UTF-8 */
    std::string language; /**< the document's language tag (lang or xml:lang of <html>); empty where it has none */
    /** Where its chapters begin in text, in bytes, in order: at each <h1> heading (at each <h2> where it has none). */
    std::vector<std::size_t> chapters;
};

/** Whether @p bytes look like an HTML document from their start: a doctype or an <html> tag. */
bool LooksLikeHtml(std::string_view bytes);

/**
 * The text of the HTML document @p bytes. Its encoding: @p encoding when
 * given, else the one the document declares (byte-order mark, <meta
 * charset>), else the one platform/text finds for a user of @p locale.
 * None when the bytes hold no document at all.
 */
std::optional<DocumentText> HtmlText(std::string_view bytes, const std::string& encoding, std::string_view locale);

}  // namespace documents
