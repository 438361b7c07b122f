#pragma once

#include <string_view>

#include "platform/documents/html_text.h"

namespace documents {

/**
 * What a reader sees of the Markdown document @p text (CommonMark, in UTF-8): rendered
 * by cmark, the reference implementation, and read as its HTML would be
 * (html_text.h): no markup, links as their text, pictures left out (their
 * alternative text read where @p reading asks for it), chapters at its
 * top-level headings. Raw HTML in it is read as HTML. Throws
 * UnreadableDocument as HtmlText does.
 */
DocumentText MarkdownText(std::string_view text, std::string_view locale, const ReadingOptions& reading = {});

}  // namespace documents
