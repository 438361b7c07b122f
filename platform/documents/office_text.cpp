#include "platform/documents/office_text.h"

#include <libxml/tree.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/documents/text_writer.h"
#include "platform/documents/xml_nodes.h"
#include "platform/documents/zip_archive.h"

namespace documents {

namespace {

template <std::size_t N>
bool IsOneOf(xmlNode* node, const std::array<const char*, N>& names) {
    for (const char* name : names)
        if (Is(node, name)) return true;
    return false;
}

// The title and author the document's properties give (Dublin Core's title; the author in @p author).
void ReadProperties(const ZipArchive& archive, const std::string& name, const char* author, DocumentText& text) {
    if (!archive.Has(name)) return;
    const Xml properties = ParseXml(archive.Entry(name), name);
    if (const auto titles = Elements(properties.get(), "title"); !titles.empty())
        text.title = OneLine(Content(titles.front()));
    if (const auto authors = Elements(properties.get(), author); !authors.empty())
        text.author = OneLine(Content(authors.front()));
}

// OpenDocument: elements that hold nothing a reader sees.
constexpr std::array kOdtUnseen = {
    "note", "annotation",     "annotation-end", "tracked-changes",    "table-of-content",   "image",       "title",
    "desc", "sequence-decls", "forms",          "alphabetical-index", "illustration-index", "bibliography"};
// ... those that hold paragraphs, not text ...
constexpr std::array kOdtContainers = {"text",         "section",   "list",       "list-item",  "list-header",
                                       "table",        "table-row", "table-cell", "table-rows", "table-header-rows",
                                       "table-column", "frame",     "text-box"};
// ... and those that stand apart from what is around them.
constexpr std::array kOdtBlocks = {"p", "h", "list-item", "table-row", "section"};

// Writes a picture's alternative text, apart from the words around it: its @p description, else its @p title.
void Describe(const std::string& description, const std::string& title, TextWriter& out) {
    out.Phrase(OneLine(description).empty() ? title : description);
}

// In a table's cell (@p inCell) paragraphs are apart by a space: a row is read as one line.
void WalkOdt(xmlNode* node, TextWriter& out, const ReadingOptions& reading, bool inCell = false) {
    for (; node; node = node->next) {
        // Text outside a paragraph is the file's indentation, not the document's.
        if (node->type == XML_TEXT_NODE) {
            if (node->content && node->parent && !IsOneOf(node->parent, kOdtContainers))
                out.Text(reinterpret_cast<const char*>(node->content));
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || IsOneOf(node, kOdtUnseen)) continue;
        if (Is(node, "s") || Is(node, "tab")) {
            out.Space();
            continue;
        }
        if (Is(node, "line-break")) {
            out.Break(1);
            continue;
        }
        // A frame holds a picture (described by its svg:desc and svg:title) or a text box.
        if (reading.alternativeText && Is(node, "frame") && Child(node, "image"))
            Describe(Content(Child(node, "desc")), Content(Child(node, "title")), out);
        const bool cell = Is(node, "table-cell");
        const bool block = IsOneOf(node, kOdtBlocks) && !(inCell && !Is(node, "table-row"));
        const int level = Is(node, "h") ? std::atoi(Attribute(node, "outline-level").c_str()) : 0;
        if (block) out.Break(2);
        if (cell || inCell) out.Space();
        // A heading without a level is of the first, as ODF has it.
        const int heading = Is(node, "h") ? (level == 0 ? 1 : level) : 0;
        if (heading == 1 || heading == 2) out.BeginHeading(heading);
        WalkOdt(node->children, out, reading, inCell || cell);
        if (heading == 1 || heading == 2) out.EndHeading();
        if (block) out.Break(2);
        if (cell || inCell) out.Space();
    }
}

// Office Open XML: the outline level of each paragraph style (1 for "heading 1"; 0 for none), by its id. Word
// names its built-in styles in English whatever the language of its menus, but their ids follow the menus
// ("1" in Chinese Word, "Heading1" in English).
std::map<std::string, int> HeadingStyles(const ZipArchive& archive) {
    std::map<std::string, int> levels;
    if (!archive.Has("word/styles.xml")) return levels;
    const Xml styles = ParseXml(archive.Entry("word/styles.xml"), "word/styles.xml");
    for (xmlNode* style : Elements(styles.get(), "style")) {
        int level = 0;
        if (xmlNode* outline = Child(Child(style, "pPr"), "outlineLvl"))
            level = std::atoi(Attribute(outline, "val").c_str()) + 1;
        if (xmlNode* name = Child(style, "name"); name && level == 0) {
            const std::string named = Attribute(name, "val");
            if (named.rfind("heading ", 0) == 0) level = std::atoi(named.c_str() + 8);
        }
        if (level > 0) levels[Attribute(style, "styleId")] = level;
    }
    return levels;
}

struct DocxWalk {
    const std::map<std::string, int>& headingStyles;
    TextWriter& out;
    const ReadingOptions& reading;
    int cells = 0;  // the table cells the walk is in: their paragraphs are apart by a space, a row is one line

    // The outline level of paragraph @p paragraph: its own, else its style's; 0 for none.
    int Level(xmlNode* paragraph) const {
        xmlNode* properties = Child(paragraph, "pPr");
        if (xmlNode* outline = Child(properties, "outlineLvl")) return std::atoi(Attribute(outline, "val").c_str()) + 1;
        if (xmlNode* style = Child(properties, "pStyle")) {
            const auto found = headingStyles.find(Attribute(style, "val"));
            if (found != headingStyles.end()) return found->second;
        }
        return 0;
    }

    static bool Hidden(xmlNode* run) {
        xmlNode* vanish = Child(Child(run, "rPr"), "vanish");
        if (!vanish) return false;
        const std::string value = Attribute(vanish, "val");
        return value != "0" && value != "false" && value != "off";
    }

    // A content control holding a table of contents, as Word inserts one.
    static bool IsContents(xmlNode* control) {
        std::vector<xmlNode*> galleries;
        Collect(Child(control, "sdtPr"), "docPartGallery", galleries);
        for (xmlNode* gallery : galleries)
            if (Attribute(gallery, "val") == "Table of Contents") return true;
        return false;
    }

    void Walk(xmlNode* node) {
        static constexpr std::array kUnseen = {"delText",
                                               "instrText",
                                               "footnoteReference",
                                               "endnoteReference",
                                               "drawing",
                                               "pict",
                                               "object",
                                               "pPr",
                                               "rPr",
                                               "sdtPr",
                                               "commentReference",
                                               "del",
                                               "moveFrom"};
        for (; node; node = node->next) {
            // A picture's description is in its drawing's properties (wp:docPr), as Word's alt text pane writes it.
            if (reading.alternativeText && Is(node, "drawing")) {
                std::vector<xmlNode*> properties;
                Collect(node->children, "docPr", properties);
                for (xmlNode* picture : properties)
                    Describe(Attribute(picture, "descr"), Attribute(picture, "title"), out);
            }
            if (node->type != XML_ELEMENT_NODE || IsOneOf(node, kUnseen)) continue;
            if (Is(node, "t")) {
                out.Text(Content(node));
            } else if (Is(node, "tab")) {
                out.Space();
            } else if (Is(node, "br") || Is(node, "cr")) {
                out.Break(1);
            } else if (Is(node, "r") && Hidden(node)) {
                continue;
            } else if (Is(node, "sdt") && IsContents(node)) {
                continue;
            } else if (Is(node, "p") && cells > 0) {
                out.Space();
                Walk(node->children);
                out.Space();
            } else if (Is(node, "p")) {
                const int level = Level(node);
                out.Break(2);
                if (level == 1 || level == 2) out.BeginHeading(level);
                Walk(node->children);
                if (level == 1 || level == 2) out.EndHeading();
                out.Break(2);
            } else if (Is(node, "tc")) {
                ++cells;
                out.Space();
                Walk(node->children);
                out.Space();
                --cells;
            } else {
                const bool row = Is(node, "tr");
                if (row) out.Break(2);
                Walk(node->children);
                if (row) out.Break(2);
            }
        }
    }
};

}  // namespace

bool LooksLikeOdt(std::string_view bytes) {
    return StartsAsZipOfType(bytes, "application/vnd.oasis.opendocument.text");
}

bool LooksLikeDocx(std::string_view bytes) {
    return bytes.starts_with("PK\x03\x04") && bytes.find("word/document.xml") != std::string_view::npos;
}

DocumentText OdtText(std::string_view bytes, const ReadingOptions& reading) {
    const ZipArchive archive(bytes);
    const Xml content = ParseXml(archive.Entry("content.xml"), "content.xml");
    const std::vector<xmlNode*> bodies = Elements(content.get(), "text");
    xmlNode* body = nullptr;
    for (xmlNode* candidate : bodies)
        if (candidate->parent && Is(candidate->parent, "body")) body = candidate;
    if (!body) throw UnreadableDocument("it has no text body");
    TextWriter out;
    WalkOdt(body->children, out, reading);
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    // ODF's dc:creator is whoever changed the document last; its author is the initial creator.
    ReadProperties(archive, "meta.xml", "initial-creator", text);
    return text;
}

DocumentText DocxText(std::string_view bytes, const ReadingOptions& reading) {
    const ZipArchive archive(bytes);
    const Xml document = ParseXml(archive.Entry("word/document.xml"), "word/document.xml");
    const std::vector<xmlNode*> bodies = Elements(document.get(), "body");
    if (bodies.empty()) throw UnreadableDocument("it has no body");
    const std::map<std::string, int> headingStyles = HeadingStyles(archive);
    TextWriter out;
    DocxWalk{headingStyles, out, reading}.Walk(bodies.front()->children);
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    ReadProperties(archive, "docProps/core.xml", "creator", text);
    return text;
}

}  // namespace documents
