#include "platform/documents/office_text.h"

#include <libxml/tree.h>

#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// OpenDocument: the names of the styles whose text is not shown (text:display="none" in their text properties,
// their own or a parent's), among the styles of @p documents (content.xml's automatic ones, styles.xml's).
std::set<std::string> HiddenOdtStyles(const std::vector<xmlDoc*>& documents) {
    std::map<std::string, std::pair<std::string, std::string>> styles;  // name: its display, its parent's name
    for (xmlDoc* document : documents)
        for (xmlNode* style : Elements(document, "style")) {
            xmlNode* properties = Child(style, "text-properties");
            styles[Attribute(style, "name")] = {properties ? Attribute(properties, "display") : "",
                                                Attribute(style, "parent-style-name")};
        }
    std::set<std::string> hidden;
    for (const auto& [name, style] : styles) {
        std::string display = style.first, parent = style.second;
        // A style says nothing of its display where its parent does; a loop of parents ends after a few.
        for (int depth = 0; display.empty() && !parent.empty() && depth < 16; ++depth) {
            const auto found = styles.find(parent);
            if (found == styles.end()) break;
            display = found->second.first;
            parent = found->second.second;
        }
        if (display == "none") hidden.insert(name);
    }
    return hidden;
}

// Whether an OpenDocument element's text is hidden: by its style, by its own display, or as a hidden paragraph
// or hidden text whose condition holds.
bool HiddenInOdt(xmlNode* node, const std::set<std::string>& hiddenStyles) {
    if (hiddenStyles.count(Attribute(node, "style-name"))) return true;
    if (Attribute(node, "display") == "none") return true;
    return (Is(node, "hidden-paragraph") || Is(node, "hidden-text")) && Attribute(node, "is-hidden") == "true";
}

// In a table's cell (@p inCell) paragraphs are apart by a space: a row is read as one line.
void WalkOdt(xmlNode* node, TextWriter& out, const ReadingOptions& reading, const std::set<std::string>& hidden,
             bool inCell = false) {
    for (; node; node = node->next) {
        // Text outside a paragraph is the file's indentation, not the document's.
        if (node->type == XML_TEXT_NODE) {
            if (node->content && node->parent && !IsOneOf(node->parent, kOdtContainers))
                out.Text(reinterpret_cast<const char*>(node->content));
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || IsOneOf(node, kOdtUnseen) || HiddenInOdt(node, hidden)) continue;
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
        WalkOdt(node->children, out, reading, hidden, inCell || cell);
        if (heading == 1 || heading == 2) out.EndHeading();
        if (block) out.Break(2);
        if (cell || inCell) out.Space();
    }
}

// Office Open XML: the folder of part @p part ("word/" for "word/document.xml").
std::string FolderOf(const std::string& part) { return part.substr(0, part.rfind('/') + 1); }

// The part that a relationship of @p source (the package itself where empty) of @p type (the end of the type's
// URI: "officeDocument", "styles") names, as its name in the archive; empty where it has none.
std::string RelatedPart(const ZipArchive& archive, const std::string& source, std::string_view type) {
    const std::string relationships =
        source.empty() ? "_rels/.rels" : FolderOf(source) + "_rels/" + source.substr(source.rfind('/') + 1) + ".rels";
    if (!archive.Has(relationships)) return {};
    const Xml list = ParseXml(archive.Entry(relationships), relationships);
    for (xmlNode* relationship : Elements(list.get(), "Relationship")) {
        const std::string kind = Attribute(relationship, "Type");
        if (kind.size() <= type.size() || !kind.ends_with(type) || kind[kind.size() - type.size() - 1] != '/' ||
            Attribute(relationship, "TargetMode") == "External")
            continue;
        const std::string target = Attribute(relationship, "Target");
        return target.starts_with('/') ? target.substr(1) : FolderOf(source) + target;
    }
    return {};
}

// Office Open XML's styles as a reader meets them, by id: the outline level of each paragraph style (1 for
// "heading 1"), and the styles whose text is hidden (w:vanish, their own or the style they are based on).
// Word names its built-in styles in English whatever the language of its menus, but their ids follow the
// menus ("1" in Chinese Word, "Heading1" in English).
struct WordStyles {
    std::map<std::string, int> headings;
    std::set<std::string> hidden;
};

WordStyles ReadWordStyles(const ZipArchive& archive, const std::string& part) {
    WordStyles read;
    if (!archive.Has(part)) return read;
    const Xml styles = ParseXml(archive.Entry(part), part);
    std::map<std::string, std::pair<std::string, std::string>> vanish;  // id: its vanish ("" unsaid), its base
    for (xmlNode* style : Elements(styles.get(), "style")) {
        const std::string id = Attribute(style, "styleId");
        int level = 0;
        if (xmlNode* outline = Child(Child(style, "pPr"), "outlineLvl"))
            level = std::atoi(Attribute(outline, "val").c_str()) + 1;
        if (xmlNode* name = Child(style, "name"); name && level == 0) {
            const std::string named = Attribute(name, "val");
            if (named.rfind("heading ", 0) == 0) level = std::atoi(named.c_str() + 8);
        }
        if (level > 0) read.headings[id] = level;
        xmlNode* hides = Child(Child(style, "rPr"), "vanish");
        const std::string value = hides ? Attribute(hides, "val") : "";
        vanish[id] = {hides ? (value == "0" || value == "false" || value == "off" ? "off" : "on") : "",
                      Attribute(Child(style, "basedOn"), "val")};
    }
    for (const auto& [id, style] : vanish) {
        std::string says = style.first, base = style.second;
        for (int depth = 0; says.empty() && !base.empty() && depth < 16; ++depth) {
            const auto found = vanish.find(base);
            if (found == vanish.end()) break;
            says = found->second.first;
            base = found->second.second;
        }
        if (says == "on") read.hidden.insert(id);
    }
    return read;
}

// The outermost text boxes (w:txbxContent) under @p node and its followers: a box in a box is read with its box.
void CollectTextBoxes(xmlNode* node, std::vector<xmlNode*>& boxes) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (Is(node, "txbxContent"))
            boxes.push_back(node);
        else
            CollectTextBoxes(node->children, boxes);
    }
}

struct DocxWalk {
    const WordStyles& styles;
    TextWriter& out;
    const ReadingOptions& reading;
    int cells = 0;  // the table cells the walk is in: their paragraphs are apart by a space, a row is one line
    bool paragraphHidden = false;  // the paragraph's style hides its runs

    // The outline level of paragraph @p paragraph: its own, else its style's; 0 for none.
    int Level(xmlNode* paragraph) const {
        xmlNode* properties = Child(paragraph, "pPr");
        if (xmlNode* outline = Child(properties, "outlineLvl")) return std::atoi(Attribute(outline, "val").c_str()) + 1;
        if (xmlNode* style = Child(properties, "pStyle")) {
            const auto found = styles.headings.find(Attribute(style, "val"));
            if (found != styles.headings.end()) return found->second;
        }
        return 0;
    }

    // Whether a run's text is hidden: by its own w:vanish, else by its character style, else its paragraph's.
    bool Hidden(xmlNode* run) const {
        xmlNode* properties = Child(run, "rPr");
        if (xmlNode* vanish = Child(properties, "vanish")) {
            const std::string value = Attribute(vanish, "val");
            return value != "0" && value != "false" && value != "off";
        }
        if (xmlNode* style = Child(properties, "rStyle"); style && styles.hidden.count(Attribute(style, "val")))
            return true;
        return paragraphHidden;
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
                                               "moveFrom",
                                               "Fallback"};  // the older form of what mc:Choice holds
        for (; node; node = node->next) {
            // A picture's description is in its drawing's properties (wp:docPr), as Word's alt text pane writes it.
            if (reading.alternativeText && Is(node, "drawing")) {
                std::vector<xmlNode*> properties;
                Collect(node->children, "docPr", properties);
                for (xmlNode* picture : properties)
                    Describe(Attribute(picture, "descr"), Attribute(picture, "title"), out);
            }
            // Text boxes and shapes with text, in drawings (wps:txbx) and older pictures (v:textbox), are read
            // where they are anchored, paragraph by paragraph.
            if (Is(node, "drawing") || Is(node, "pict")) {
                std::vector<xmlNode*> boxes;
                CollectTextBoxes(node->children, boxes);
                const bool hidden = paragraphHidden;
                for (xmlNode* box : boxes) {
                    paragraphHidden = false;
                    Walk(box->children);
                }
                paragraphHidden = hidden;
                continue;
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
            } else if (Is(node, "p")) {
                const bool hidden = paragraphHidden;
                xmlNode* style = Child(Child(node, "pPr"), "pStyle");
                paragraphHidden = style && styles.hidden.count(Attribute(style, "val"));
                if (cells > 0) {
                    out.Space();
                    Walk(node->children);
                    out.Space();
                } else {
                    const int level = Level(node);
                    out.Break(2);
                    if (level == 1 || level == 2) out.BeginHeading(level);
                    Walk(node->children);
                    if (level == 1 || level == 2) out.EndHeading();
                    out.Break(2);
                }
                paragraphHidden = hidden;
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
    // Entries' names stand unpacked in the archive: a package's content types and a word/ folder.
    return bytes.starts_with("PK\x03\x04") && bytes.find("[Content_Types].xml") != std::string_view::npos &&
           bytes.find("word/") != std::string_view::npos;
}

DocumentText OdtText(std::string_view bytes, const ReadingOptions& reading) {
    const ZipArchive archive(bytes);
    const Xml content = ParseXml(archive.Entry("content.xml"), "content.xml");
    const std::vector<xmlNode*> bodies = Elements(content.get(), "text");
    xmlNode* body = nullptr;
    for (xmlNode* candidate : bodies)
        if (candidate->parent && Is(candidate->parent, "body")) body = candidate;
    if (!body) throw UnreadableDocument("it has no text body");
    std::vector<xmlDoc*> styled{content.get()};
    Xml styles(nullptr, LibXml().FreeDoc);
    if (archive.Has("styles.xml")) {
        styles = ParseXml(archive.Entry("styles.xml"), "styles.xml");
        styled.push_back(styles.get());
    }
    TextWriter out;
    WalkOdt(body->children, out, reading, HiddenOdtStyles(styled));
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    // ODF's dc:creator is whoever changed the document last; its author is the initial creator.
    ReadProperties(archive, "meta.xml", "initial-creator", text);
    return text;
}

DocumentText DocxText(std::string_view bytes, const ReadingOptions& reading) {
    const ZipArchive archive(bytes);
    // The main part is the one the package's relationships name, word/document.xml where they do not.
    std::string main = RelatedPart(archive, "", "officeDocument");
    if (main.empty()) main = "word/document.xml";
    const Xml document = ParseXml(archive.Entry(main), main);
    const std::vector<xmlNode*> bodies = Elements(document.get(), "body");
    if (bodies.empty()) throw UnreadableDocument("it has no body");
    std::string stylesPart = RelatedPart(archive, main, "styles");
    if (stylesPart.empty()) stylesPart = FolderOf(main) + "styles.xml";
    const WordStyles styles = ReadWordStyles(archive, stylesPart);
    TextWriter out;
    DocxWalk{styles, out, reading}.Walk(bodies.front()->children);
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    ReadProperties(archive, "docProps/core.xml", "creator", text);
    return text;
}

}  // namespace documents
