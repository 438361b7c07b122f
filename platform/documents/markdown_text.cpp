#include "platform/documents/markdown_text.h"

#include <cmark.h>

#include <cstdlib>
#include <map>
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

// A YAML value as front matter writes a plain one: without its quotes, the first of a flow list ("[A, B]").
std::string PlainValue(std::string_view value) {
    const auto trim = [](std::string_view text) {
        const std::size_t first = text.find_first_not_of(" \t\r");
        return first == std::string_view::npos ? std::string_view()
                                               : text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
    };
    value = trim(value);
    if (value.starts_with('[')) value = trim(value.substr(1, value.find_first_of(",]") - 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// The front matter a Markdown document may begin with, as pandoc and static site generators take it: "---" on
// its first line, "key: value" lines (a list's items on lines of "- value"), closed by "---" or "...". Its title,
// author (the first), language and date become the document's; @p body is what follows it. Nothing where the
// document has none.
bool ReadFrontMatter(std::string_view text, DocumentText& document, std::string_view& body) {
    if (!text.starts_with("---\n") && !text.starts_with("---\r\n")) return false;
    std::string_view rest = text.substr(text.find('\n') + 1);
    std::string key;  // the key whose list's items follow
    std::map<std::string, std::string> values;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == "---" || line == "...") {
            document.title = values["title"];
            document.author = values["author"];
            document.date = values["date"];
            document.language = values.count("lang") ? values["lang"] : values["language"];
            body = rest;
            return true;
        }
        const std::size_t item = line.find_first_not_of(' ');
        if (item != std::string_view::npos && line.substr(item).starts_with("- ")) {
            if (!key.empty() && values[key].empty()) values[key] = PlainValue(line.substr(item + 2));
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || line.starts_with(' ')) continue;
        key = std::string(line.substr(0, colon));
        values[key] = PlainValue(line.substr(colon + 1));
    }
    return false;  // never closed: no front matter, but a rule and what follows
}

}  // namespace

DocumentText MarkdownText(std::string_view text, std::string_view locale, const ReadingOptions& reading) {
    DocumentText front;
    std::string_view body = text;
    const bool fronted = ReadFrontMatter(text, front, body);
    // Raw HTML stays as it is written (CMARK_OPT_UNSAFE): it is read as text, never shown or run.
    const std::unique_ptr<char, decltype(&std::free)> html(
        Cmark().markdown_to_html(body.data(), body.size(), CMARK_OPT_UNSAFE | CMARK_OPT_VALIDATE_UTF8), std::free);
    const std::string page =
        "<html><head><meta charset=\"utf-8\"></head><body>" + std::string(html.get()) + "</body></html>";
    DocumentText document = HtmlText(page, "UTF-8", locale, reading).value_or(DocumentText{});
    if (fronted) {
        document.title = front.title;
        document.author = front.author;
        document.date = front.date;
        if (!front.language.empty()) document.language = front.language;
    }
    return document;
}

}  // namespace documents
