#include "platform/documents/fb2_text.h"

#include <libxml/tree.h>

#include <array>
#include <string>

#include "platform/documents/text_writer.h"
#include "platform/documents/xml_nodes.h"

namespace documents {

namespace {

// The elements that stand apart from what is around them.
constexpr std::array kBlocks = {"p",    "v",      "subtitle", "text-author", "title", "epigraph",
                                "cite", "stanza", "poem",     "section",     "table", "tr"};

void Walk(xmlNode* first, TextWriter& out, const ReadingOptions& reading);

// Writes @p node and what is in it.
void WalkNode(xmlNode* node, TextWriter& out, const ReadingOptions& reading) {
    if (node->type == XML_TEXT_NODE) {
        if (node->content) out.Text(reinterpret_cast<const char*>(node->content));
        return;
    }
    if (reading.alternativeText && Is(node, "image")) return out.Phrase(Attribute(node, "alt"));
    // A note's marker ([1]) points at the notes' body, which is not read either.
    if (node->type != XML_ELEMENT_NODE || Is(node, "image") || (Is(node, "a") && Attribute(node, "type") == "note"))
        return;
    if (Is(node, "empty-line")) return out.Break(2);
    bool block = false;
    for (const char* name : kBlocks) block = block || Is(node, name);
    if (block) out.Break(2);
    if (Is(node, "td") || Is(node, "th")) out.Space();
    Walk(node->children, out, reading);
    if (block) out.Break(2);
}

// Writes @p first and the nodes after it.
void Walk(xmlNode* first, TextWriter& out, const ReadingOptions& reading) {
    for (xmlNode* node = first; node; node = node->next) WalkNode(node, out, reading);
}

// The text of @p node's paragraphs on one line: a title's.
std::string TitleOf(xmlNode* title) {
    TextWriter out;
    Walk(title ? title->children : nullptr, out, {});
    return OneLine(out.Take());
}

// "First Middle Last", else the nickname.
std::string AuthorOf(xmlNode* author) {
    std::string name;
    for (const char* part : {"first-name", "middle-name", "last-name"})
        if (xmlNode* found = Child(author, part)) name += (name.empty() ? "" : " ") + OneLine(Content(found));
    if (name.empty())
        if (xmlNode* nickname = Child(author, "nickname")) name = OneLine(Content(nickname));
    return name;
}

// The bytes of base64 @p text; characters outside its alphabet (line breaks) are passed over.
std::string FromBase64(std::string_view text) {
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        if (c >= '0' && c <= '9') value = c - '0' + 52;
        if (c == '+') value = 62;
        if (c == '/') value = 63;
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(value);
        if ((count += 6) >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

// The cover: the picture the title-info's coverpage points at, from the book's binaries.
Picture CoverOf(xmlDoc* book, xmlNode* titleInfo) {
    xmlNode* image = Child(Child(titleInfo, "coverpage"), "image");
    std::string href = image ? Attribute(image, "href") : "";
    if (!href.starts_with("#")) return {};
    for (xmlNode* binary : Elements(book, "binary")) {
        if (Attribute(binary, "id") != href.substr(1)) continue;
        const std::string type = Attribute(binary, "content-type");
        if (type != "image/jpeg" && type != "image/png") return {};
        return {FromBase64(Content(binary)), type};
    }
    return {};
}

}  // namespace

bool LooksLikeFb2(std::string_view bytes) {
    const std::string_view start = bytes.substr(0, 1024);
    return start.find("<FictionBook") != std::string_view::npos;
}

DocumentText Fb2Text(std::string_view bytes, const ReadingOptions& reading) {
    const Xml book = ParseXml(bytes, "the book");
    xmlNode* root = LibXml().DocGetRootElement(book.get());
    if (!Is(root, "FictionBook")) throw UnreadableDocument("it is no FictionBook");
    xmlNode* body = nullptr;
    for (xmlNode* child = root->children; child && !body; child = child->next)
        if (Is(child, "body") && Attribute(child, "name").empty()) body = child;
    if (!body) throw UnreadableDocument("it has no body");

    TextWriter out;
    for (xmlNode* part = body->children; part; part = part->next) {
        if (Is(part, "section")) out.BeginChapter(TitleOf(Child(part, "title")));
        WalkNode(part, out, reading);
    }
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    xmlNode* titleInfo = Child(Child(root, "description"), "title-info");
    if (xmlNode* title = Child(titleInfo, "book-title")) text.title = OneLine(Content(title));
    text.author = AuthorOf(Child(titleInfo, "author"));
    if (xmlNode* language = Child(titleInfo, "lang")) text.language = OneLine(Content(language));
    text.cover = CoverOf(book.get(), titleInfo);
    NameUntitledChapters(text);
    return text;
}

}  // namespace documents
