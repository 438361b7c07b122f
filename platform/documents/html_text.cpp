#include "platform/documents/html_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

#include "platform/documents/xml_nodes.h"
#include "platform/text/characters.h"
#include "platform/text/text_decoding.h"

namespace documents {

namespace {

// Elements whose content no reader sees as text.
constexpr std::array kUnseen = {"head",   "script", "style", "noscript", "template", "svg",   "math",
                                "iframe", "object", "embed", "canvas",   "audio",    "video", "img"};
// Elements that stand apart from what is around them.
constexpr std::array kBlocks = {
    "p",      "div",    "h1",      "h2",      "h3",      "h4",     "h5",         "h6",       "li",
    "dt",     "dd",     "ul",      "ol",      "dl",      "pre",    "blockquote", "section",  "article",
    "header", "footer", "aside",   "nav",     "main",    "figure", "figcaption", "table",    "caption",
    "tr",     "hr",     "address", "details", "summary", "body",   "form",       "fieldset", "legend"};

template <std::size_t N>
bool OneOf(const xmlChar* name, const std::array<const char*, N>& names) {
    return std::any_of(names.begin(), names.end(),
                       [name](const char* one) { return xmlStrcasecmp(name, BAD_CAST one) == 0; });
}

// A footnote's marker in the text, or the link back from the note: read, they would interrupt the sentence.
bool IsNoteLink(xmlNode* element) {
    const std::string role = Attribute(element, "role");
    const std::string kind = Attribute(element, "epub:type") + " " + Attribute(element, "type");
    const std::string classes = Attribute(element, "class");
    return role == "doc-noteref" || role == "doc-backlink" || HasWord(kind, "noteref") ||
           HasWord(classes, "footnote-ref") || HasWord(classes, "footnote-back");
}

bool IsHidden(xmlNode* element) {
    return xmlHasProp(element, BAD_CAST "hidden") || Attribute(element, "aria-hidden") == "true";
}

// The character whose UTF-8 bytes begin at @p at; 0 for bytes that are no character.
char32_t CharacterAt(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return lead;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0) return 0;
    char32_t c = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) c = (c << 6) | (byte(at + i) & 0x3F);
    return c;
}

// The last character of UTF-8 @p text.
char32_t LastCharacter(std::string_view text) {
    std::size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) --at;
    return at > 0 ? CharacterAt(text, at - 1) : 0;
}

// The text as it is written out: blanks collapse into one space, blocks are kept apart by a blank line. As in
// browsers, a line break between two Chinese or Japanese characters is no space at all.
class TextWriter {
public:
    void Text(const char* text, bool preformatted) {
        const std::string_view all(text);
        for (std::size_t at = 0; at < all.size(); ++at) {
            const char c = all[at];
            if (preformatted && c == '\n') {
                Break(1);
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                space_ = true;
                lineBreak_ = lineBreak_ || c == '\n' || c == '\r';
            } else {
                if (space_ && lineBreak_ && text::JoinsAcrossLineBreak(LastCharacter(out_), CharacterAt(all, at)))
                    space_ = false;
                Flush();
                if (heading_ && !headingStart_) {
                    headingStart_ = out_.size();
                    headings_[heading_ - 1].push_back({out_.size(), ""});
                }
                out_ += c;
            }
        }
    }
    /** 1: a line break; 2: a blank line. */
    void Break(int lines) { breaks_ = std::max(breaks_, lines); }
    /** The text written next is a heading of @p level (1 or 2): where it begins is noted, and its words. */
    void BeginHeading(int level) {
        heading_ = level;
        headingStart_.reset();
    }
    /** The heading's text has all been written (a heading without any is no chapter). */
    void EndHeading() {
        if (heading_ && headingStart_)
            headings_[heading_ - 1].back().title = OneLine(std::string_view(out_).substr(*headingStart_));
        heading_ = 0;
    }
    const std::vector<Chapter>& Headings(int level) const { return headings_[level - 1]; }
    void Space() { space_ = true; }
    std::string Take() { return std::move(out_); }

private:
    void Flush() {
        if (!out_.empty()) out_ += breaks_ == 2 ? "\n\n" : breaks_ == 1 ? "\n" : space_ ? " " : "";
        breaks_ = 0;
        space_ = lineBreak_ = false;
    }

    std::string out_;
    int breaks_ = 0;
    bool space_ = false, lineBreak_ = false;
    int heading_ = 0;
    std::optional<std::size_t> headingStart_;
    std::vector<Chapter> headings_[2];
};

void Walk(xmlNode* node, TextWriter& out, bool preformatted) {
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content) out.Text(reinterpret_cast<const char*>(node->content), preformatted);
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || OneOf(node->name, kUnseen) || IsHidden(node) || IsNoteLink(node))
            continue;
        if (xmlStrcasecmp(node->name, BAD_CAST "br") == 0) {
            out.Break(1);
            continue;
        }
        const bool block = OneOf(node->name, kBlocks);
        const bool cell =
            xmlStrcasecmp(node->name, BAD_CAST "td") == 0 || xmlStrcasecmp(node->name, BAD_CAST "th") == 0;
        if (block) out.Break(2);
        if (cell) out.Space();
        const int heading = xmlStrcasecmp(node->name, BAD_CAST "h1") == 0   ? 1
                            : xmlStrcasecmp(node->name, BAD_CAST "h2") == 0 ? 2
                                                                            : 0;
        if (heading) out.BeginHeading(heading);
        Walk(node->children, out, preformatted || xmlStrcasecmp(node->name, BAD_CAST "pre") == 0);
        if (heading) out.EndHeading();
        if (block) out.Break(2);
        if (cell) out.Space();
    }
}

// The first element called @p name under @p node, in document order; nullptr when there is none.
xmlNode* FirstElement(xmlNode* node, const char* name) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcasecmp(node->name, BAD_CAST name) == 0) return node;
        if (xmlNode* found = FirstElement(node->children, name)) return found;
    }
    return nullptr;
}

// The document's title and author, from its head.
void ReadHead(xmlNode* root, DocumentText& text) {
    xmlNode* head = FirstElement(root, "head");
    if (!head) return;
    if (xmlNode* title = FirstElement(head->children, "title")) {
        xmlChar* content = xmlNodeGetContent(title);
        text.title = OneLine(content ? reinterpret_cast<const char*>(content) : "");
        xmlFree(content);
    }
    for (xmlNode* meta = head->children; meta; meta = meta->next)
        if (meta->type == XML_ELEMENT_NODE && xmlStrcasecmp(meta->name, BAD_CAST "meta") == 0 &&
            Attribute(meta, "name") == "author" && text.author.empty())
            text.author = OneLine(Attribute(meta, "content"));
}

// Whether the document says what it is encoded in: a byte-order mark, or a charset near its start.
bool DeclaresEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return true;
    std::string start(bytes.substr(0, 4096));
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return std::tolower(c); });
    return start.find("charset") != std::string::npos || start.find("encoding=") != std::string::npos;
}

}  // namespace

bool LooksLikeHtml(std::string_view bytes) {
    std::string start(bytes.substr(0, 1024));
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t first = start.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos || start[first] != '<') return false;
    return start.find("<!doctype html") != std::string::npos || start.find("<html") != std::string::npos;
}

std::optional<DocumentText> HtmlText(std::string_view bytes, const std::string& encoding, std::string_view locale) {
    xmlInitParser();
    std::string chosen = encoding;
    if (chosen.empty() && !DeclaresEncoding(bytes)) chosen = text::EncodingFound(bytes, locale);
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        htmlReadMemory(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), nullptr,
                       chosen.empty() ? nullptr : chosen.c_str(),
                       HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xmlFreeDoc);
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root) return std::nullopt;
    TextWriter out;
    Walk(root, out, false);
    DocumentText text;
    text.chapters = out.Headings(out.Headings(1).empty() ? 2 : 1);
    text.text = out.Take();
    text.language = Attribute(root, "lang");
    if (text.language.empty()) text.language = Attribute(root, "xml:lang");  // XHTML's, a plain name to this parser
    ReadHead(root, text);
    return text;
}

}  // namespace documents
