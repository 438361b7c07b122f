#include "platform/documents/markdown_text.h"

#include <cmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/documents/document_text.h"
#include "platform/process/shared_library.h"

namespace documents {

namespace {

// cmark, loaded when the first Markdown document is read: tessavo-say need not load it to speak anything else.
struct CmarkLibrary {
    decltype(&cmark_markdown_to_html) markdown_to_html;
};

const CmarkLibrary& Cmark() {
    // Debian names cmark's run-time library after its full version.
    const CmarkLibrary* cmark = process::LoadTable<CmarkLibrary>(
        "libcmark.so." CMARK_VERSION_STRING, [](const process::Library& library, CmarkLibrary& table) {
            return library.Find("cmark_markdown_to_html", table.markdown_to_html);
        });
    if (!cmark) throw UnreadableDocument("cmark, which reads Markdown, cannot be loaded");
    return *cmark;
}

}  // namespace

DocumentText MarkdownText(std::string_view text, std::string_view locale, const ReadingOptions& reading) {
    // Raw HTML stays as it is written (CMARK_OPT_UNSAFE): it is read as text, never shown or run.
    const std::unique_ptr<char, decltype(&std::free)> html(
        Cmark().markdown_to_html(text.data(), text.size(), CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8), std::free);
    const std::string page =
        "<html><head><meta charset=\"utf-8\"></head><body>" + std::string(html.get()) + "</body></html>";
    return HtmlText(page, "UTF-8", locale, reading).value_or(DocumentText{});
}

}  // namespace documents
