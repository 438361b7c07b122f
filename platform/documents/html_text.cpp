#include "platform/documents/html_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/documents/list_numbers.h"
#include "platform/documents/math_words.h"
#include "platform/documents/text_writer.h"
#include "platform/documents/xml_nodes.h"
#include "platform/text/characters.h"
#include "platform/text/text_decoding.h"

namespace documents {

namespace {

// Elements whose content no reader sees as text.
constexpr std::array kUnseen = {"head",   "script", "style",  "noscript", "template", "svg", "iframe",
                                "object", "embed",  "canvas", "audio",    "video",    "img"};
// Elements that stand apart from what is around them.
constexpr std::array kBlocks = {"p",       "div",        "h1",         "h2",      "h3",      "h4",       "h5",
                                "h6",      "li",         "dt",         "dd",      "ul",      "ol",       "dl",
                                "pre",     "blockquote", "section",    "article", "header",  "footer",   "aside",
                                "main",    "figure",     "figcaption", "table",   "caption", "tr",       "hr",
                                "address", "details",    "summary",    "body",    "form",    "fieldset", "legend"};

template <std::size_t N>
bool OneOf(const xmlChar* name, const std::array<const char*, N>& names) {
    const XmlLibrary& xml = LibXml();
    return std::any_of(names.begin(), names.end(),
                       [&xml, name](const char* one) { return xml.Strcasecmp(name, BAD_CAST one) == 0; });
}

// Whether @p node is called @p name, in any case, as HTML's names are.
bool NameIs(const xmlNode* node, const char* name) { return LibXml().Strcasecmp(node->name, BAD_CAST name) == 0; }

// A footnote's marker in the text, or the link back from the note: read, they would interrupt the sentence.
bool IsNoteLink(xmlNode* element) {
    const std::string role = Attribute(element, "role");
    const std::string kind = Attribute(element, "epub:type") + " " + Attribute(element, "type");
    const std::string classes = Attribute(element, "class");
    return role == "doc-noteref" || role == "doc-backlink" || HasWord(kind, "noteref") ||
           HasWord(classes, "footnote-ref") || HasWord(classes, "footnote-back");
}

// The notes at a document's end (pandoc's, DPUB-ARIA's, EPUB's): their list's numbers answer markers that are
// not read, so they are not read either.
bool IsNotes(xmlNode* element) {
    if (!element || element->type != XML_ELEMENT_NODE) return false;
    const std::string kind = Attribute(element, "epub:type") + " " + Attribute(element, "type");
    return Attribute(element, "role") == "doc-endnotes" || HasWord(Attribute(element, "class"), "footnotes") ||
           HasWord(kind, "footnotes") || HasWord(kind, "endnotes") || HasWord(kind, "rearnotes");
}

bool IsHidden(xmlNode* element) {
    return LibXml().HasProp(element, BAD_CAST "hidden") || Attribute(element, "aria-hidden") == "true";
}

// A page's furniture rather than its text: navigation bars (HTML's, ARIA's, DocBook's and Sphinx's), links to the
// previous and next page, and the marks where a printed edition's pages break.
bool IsFurniture(xmlNode* element) {
    const std::string role = Attribute(element, "role");
    const std::string kind = Attribute(element, "epub:type") + " " + Attribute(element, "type");
    const std::string classes = Attribute(element, "class");
    const std::string relation = Attribute(element, "rel");
    return NameIs(element, "nav") || role == "navigation" || role == "doc-pagebreak" || HasWord(kind, "pagebreak") ||
           HasWord(classes, "navheader") || HasWord(classes, "navfooter") || HasWord(classes, "navbar") ||
           HasWord(relation, "prev") || HasWord(relation, "next");
}

// Whether a formula at @p math is read in Chinese: the language of the nearest element that names one, else that
// of the text beside it.
bool ChineseAround(xmlNode* math) {
    for (xmlNode* element = math; element && element->type == XML_ELEMENT_NODE; element = element->parent) {
        std::string language = Attribute(element, "lang");
        if (language.empty()) language = Attribute(element, "xml:lang");
        if (!language.empty()) return language.starts_with("zh") || language.starts_with("yue");
    }
    for (xmlNode* beside : {math->prev, math->next}) {
        if (!beside || beside->type != XML_TEXT_NODE || !beside->content) continue;
        const std::string_view text = reinterpret_cast<const char*>(beside->content);
        for (std::size_t at = 0; at < text.size(); ++at)
            if (text::IsHan(text::CharacterAt(text, at))) return true;
    }
    return false;
}

void Walk(xmlNode* node, TextWriter& out, bool preformatted, const ReadingOptions& reading);

// Writes @p node; an ordered list's item begins with its @p label.
void WalkNode(xmlNode* node, TextWriter& out, bool preformatted, const ReadingOptions& reading,
              const std::string& label = {}) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content) out.Text(reinterpret_cast<const char*>(node->content), preformatted);
        return;
    }
    if (reading.alternativeText && node->type == XML_ELEMENT_NODE && NameIs(node, "img") && !IsHidden(node)) {
        out.Phrase(Attribute(node, "alt"));
        return;
    }
    if (node->type != XML_ELEMENT_NODE || OneOf(node->name, kUnseen) || IsHidden(node) || IsNoteLink(node) ||
        IsFurniture(node))
        return;
    if (NameIs(node, "math")) {
        const bool display = Attribute(node, "display") == "block";
        if (display) out.Break(2);
        // Apart from the words around where the page sets it apart; a full stop after it stays with it.
        out.Text(MathInWords(node, ChineseAround(node)));
        if (display) out.Break(2);
        return;
    }
    if (std::string id = Attribute(node, "id"); !id.empty()) out.Anchor(std::move(id));
    if (NameIs(node, "a"))
        if (std::string name = Attribute(node, "name"); !name.empty()) out.Anchor(std::move(name));
    if (NameIs(node, "br")) {
        out.Break(1);
        return;
    }
    const bool block = OneOf(node->name, kBlocks);
    const bool cell = NameIs(node, "td") || NameIs(node, "th");
    if (block) out.Break(2);
    if (cell) out.Space();
    if (!label.empty()) out.Text(label + " ");
    const int heading = NameIs(node, "h1") ? 1 : NameIs(node, "h2") ? 2 : 0;
    if (heading) out.BeginHeading(heading);
    if (NameIs(node, "ol")) {
        // Its items are numbered as a browser shows them: from its start, in its type, counting down when
        // reversed; an item's value sets the count.
        const ListNumbering numbering =
            IsNotes(node) || IsNotes(node->parent) ? ListNumbering::None : NumberingOfLetter(Attribute(node, "type"));
        const bool reversed = LibXml().HasProp(node, BAD_CAST "reversed") != nullptr;
        int items = 0;
        for (xmlNode* child = node->children; child; child = child->next)
            items += child->type == XML_ELEMENT_NODE && NameIs(child, "li");
        const std::string start = Attribute(node, "start");
        int number = start.empty() ? (reversed ? items : 1) : std::atoi(start.c_str());
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE || !NameIs(child, "li")) {
                WalkNode(child, out, preformatted, reading);
                continue;
            }
            if (const std::string value = Attribute(child, "value"); !value.empty()) number = std::atoi(value.c_str());
            const std::string shown = ListNumber(number, numbering);
            WalkNode(child, out, preformatted, reading, shown.empty() ? shown : shown + ".");
            number += reversed ? -1 : 1;
        }
    } else {
        Walk(node->children, out, preformatted || NameIs(node, "pre"), reading);
    }
    if (heading) out.EndHeading();
    if (block) out.Break(2);
    if (cell) out.Space();
}

void Walk(xmlNode* node, TextWriter& out, bool preformatted, const ReadingOptions& reading) {
    for (; node; node = node->next) WalkNode(node, out, preformatted, reading);
}

// The first element called @p name under @p node, in document order; nullptr when there is none.
xmlNode* FirstElement(xmlNode* node, const char* name) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (NameIs(node, name)) return node;
        if (xmlNode* found = FirstElement(node->children, name)) return found;
    }
    return nullptr;
}

// The document's title and author, from its head.
void ReadHead(xmlNode* root, DocumentText& text) {
    xmlNode* head = FirstElement(root, "head");
    if (!head) return;
    if (xmlNode* title = FirstElement(head->children, "title")) {
        text.title = OneLine(Content(title));
    }
    for (xmlNode* meta = head->children; meta; meta = meta->next)
        if (meta->type == XML_ELEMENT_NODE && NameIs(meta, "meta") && Attribute(meta, "name") == "author" &&
            text.author.empty())
            text.author = OneLine(Attribute(meta, "content"));
}

// The encoding a page's label names, as browsers take it: GB2312 and GBK pages are GB18030 (a superset, which
// their authors' tools write), Latin-1 ones windows-1252, and a meta element cannot make a page UTF-16.
std::string EncodingLabelled(std::string label) {
    std::transform(label.begin(), label.end(), label.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<const char*, const char*> kAliases[] = {
        {"gb2312", "GB18030"},  {"gbk", "GB18030"},          {"x-gbk", "GB18030"},     {"csgb2312", "GB18030"},
        {"chinese", "GB18030"}, {"gb_2312-80", "GB18030"},   {"iso-8859-1", "CP1252"}, {"latin1", "CP1252"},
        {"us-ascii", "CP1252"}, {"ascii", "CP1252"},         {"utf-16", "UTF-8"},      {"utf-16le", "UTF-8"},
        {"utf-16be", "UTF-8"},  {"x-user-defined", "CP1252"}};
    for (const auto& [alias, encoding] : kAliases)
        if (label == alias) return encoding;
    return label;
}

// The charset a page declares: its byte-order mark, else a meta element's charset (or its http-equiv content's)
// in its first 1,024 bytes, as the HTML standard's prescan finds it, wherever the element stands among them
// (after a title, say, whose text is then read in it); empty where there is none.
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8";
    if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
    if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
    std::string start(bytes.substr(0, 1024));
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::size_t meta = start.find("<meta"); meta != std::string::npos; meta = start.find("<meta", meta + 5)) {
        const std::size_t end = start.find('>', meta);
        const std::string element = start.substr(meta, end == std::string::npos ? std::string::npos : end - meta);
        const std::size_t charset = element.find("charset");
        if (charset == std::string::npos) continue;
        std::size_t at = element.find_first_not_of(" \t\r\n", charset + 7);
        if (at == std::string::npos || element[at] != '=') continue;
        at = element.find_first_not_of(" \t\r\n\"'", at + 1);
        if (at == std::string::npos) continue;
        const std::size_t stop = element.find_first_of(" \t\r\n\"';/>", at);
        const std::string label = element.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        if (!label.empty()) return EncodingLabelled(label);
    }
    return {};
}

// Whether the page is XHTML that names its encoding in its XML declaration, which the parser reads itself.
bool DeclaresXmlEncoding(std::string_view bytes) {
    return bytes.starts_with("<?xml") && bytes.substr(0, bytes.find('>')).find("encoding") != std::string_view::npos;
}

}  // namespace

bool LooksLikeHtml(std::string_view bytes) {
    std::string start(bytes.substr(0, 1024));
    std::transform(start.begin(), start.end(), start.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t first = start.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first == std::string::npos || start[first] != '<') return false;
    return start.find("<!doctype html") != std::string::npos || start.find("<html") != std::string::npos;
}

std::optional<DocumentText> HtmlText(std::string_view bytes, const std::string& encoding, std::string_view locale,
                                     const ReadingOptions& reading, Anchors* anchors) {
    const XmlLibrary& xml = LibXml();
    xml.InitParser();
    std::string chosen = encoding.empty() ? DeclaredEncoding(bytes) : encoding;
    if (chosen.empty() && !DeclaresXmlEncoding(bytes)) chosen = text::EncodingFound(bytes, locale);
    const std::unique_ptr<htmlParserCtxt, decltype(&htmlFreeParserCtxt)> context(xml.HtmlNewParserCtxt(),
                                                                                 xml.HtmlFreeParserCtxt);
    if (!context) throw std::bad_alloc();
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        xml.HtmlCtxtReadMemory(context.get(), bytes.data(),
                               static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), nullptr,
                               chosen.empty() ? nullptr : chosen.c_str(),
                               HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                   (chosen.empty() ? 0 : HTML_PARSE_IGNORE_ENC)),
        xml.FreeDoc);
    xmlNode* root = document ? xml.DocGetRootElement(document.get()) : nullptr;
    if (!root) return std::nullopt;
    RefuseUnfinished(*context);
    TextWriter out;
    Walk(root, out, false, reading);
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    if (anchors) *anchors = out.NamedPlaces();
    text.language = Attribute(root, "lang");
    if (text.language.empty()) text.language = Attribute(root, "xml:lang");  // XHTML's, a plain name to this parser
    ReadHead(root, text);
    return text;
}

}  // namespace documents
