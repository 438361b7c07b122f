#include "platform/documents/markdown_text.h"

#include <cmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace documents {

DocumentText MarkdownText(std::string_view text, std::string_view locale, const ReadingOptions& reading) {
    // Raw HTML stays as it is written (CMARK_OPT_UNSAFE): it is read as text, never shown or run.
    const std::unique_ptr<char, decltype(&std::free)> html(
        cmark_markdown_to_html(text.data(), text.size(), CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8), std::free);
    const std::string page =
        "<html><head><meta charset=\"utf-8\"></head><body>" + std::string(html.get()) + "</body></html>";
    return HtmlText(page, "UTF-8", locale, reading).value_or(DocumentText{});
}

}  // namespace documents
