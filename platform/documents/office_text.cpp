#include "platform/documents/office_text.h"

#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/documents/list_numbers.h"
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

// Styles by name, each with what it says of one property ("" where it says nothing) and the style it inherits from.
using InheritedStyles = std::map<std::string, std::pair<std::string, std::string>>;

// The names of @p styles whose property is @p value, their own or, where they say nothing, their parent's (a loop
// of parents ends after a few).
std::set<std::string> StylesSaying(const InheritedStyles& styles, const std::string& value) {
    std::set<std::string> saying;
    for (const auto& [name, style] : styles) {
        std::string says = style.first, parent = style.second;
        for (int depth = 0; says.empty() && !parent.empty() && depth < 16; ++depth) {
            const auto found = styles.find(parent);
            if (found == styles.end()) break;
            says = found->second.first;
            parent = found->second.second;
        }
        if (says == value) saying.insert(name);
    }
    return saying;
}

// OpenDocument: the names of the styles whose text is not shown (text:display="none" in their text properties,
// their own or a parent's), among the styles of @p documents (content.xml's automatic ones, styles.xml's).
std::set<std::string> HiddenOdtStyles(const std::vector<xmlDoc*>& documents) {
    InheritedStyles styles;  // each style's display
    for (xmlDoc* document : documents)
        for (xmlNode* style : Elements(document, "style")) {
            xmlNode* properties = Child(style, "text-properties");
            styles[Attribute(style, "name")] = {properties ? Attribute(properties, "display") : "",
                                                Attribute(style, "parent-style-name")};
        }
    return StylesSaying(styles, "none");
}

// Whether an OpenDocument element's text is hidden: by its style, by its own display, or as a hidden paragraph
// or hidden text whose condition holds.
bool HiddenInOdt(xmlNode* node, const std::set<std::string>& hiddenStyles) {
    if (hiddenStyles.count(Attribute(node, "style-name"))) return true;
    if (Attribute(node, "display") == "none") return true;
    return (Is(node, "hidden-paragraph") || Is(node, "hidden-text")) && Attribute(node, "is-hidden") == "true";
}

// OpenDocument's numbered lists: each list style's levels (from 1), how their numbers are written.
struct OdtLevel {
    ListNumbering numbering = ListNumbering::None;
    std::string prefix, suffix;
    int start = 1;
};
using OdtListStyles = std::map<std::string, std::map<int, OdtLevel>>;

OdtListStyles ReadOdtListStyles(const std::vector<xmlDoc*>& documents) {
    OdtListStyles styles;
    for (xmlDoc* document : documents)
        for (xmlNode* style : Elements(document, "list-style"))
            for (xmlNode* level = style->children; level; level = level->next) {
                if (!Is(level, "list-level-style-number")) continue;
                const std::string format = Attribute(level, "num-format");
                const std::string start = Attribute(level, "start-value");
                styles[Attribute(style, "name")][std::atoi(Attribute(level, "level").c_str())] = {
                    format.empty()                       ? ListNumbering::None
                    : format.starts_with("\xE4\xB8\x80") ? ListNumbering::ChineseCounting  // 一, 二, 三
                                                         : NumberingOfLetter(format),
                    Attribute(level, "num-prefix"), Attribute(level, "num-suffix"),
                    start.empty() ? 1 : std::atoi(start.c_str())};
            }
    return styles;
}

struct OdtWalk {
    TextWriter& out;
    const ReadingOptions& reading;
    const std::set<std::string>& hidden;
    const OdtListStyles& listStyles;
    // The lists the walk is in, outermost first: each one's style (its own, else its list's) and its count.
    std::vector<std::pair<std::string, int>> lists{};
    std::string label{};  // the number of the list item begun, for its first paragraph

    // Counts list item @p item of the innermost list on, and keeps its number as it is shown for its paragraph.
    void BeginItem(xmlNode* item) {
        auto& [style, count] = lists.back();
        const int level = static_cast<int>(lists.size());
        const auto levels = listStyles.find(style);
        const OdtLevel shown =
            levels == listStyles.end() || !levels->second.count(level) ? OdtLevel{} : levels->second.at(level);
        const std::string start = Attribute(item, "start-value");
        count = !start.empty() ? std::atoi(start.c_str()) : count == 0 ? shown.start : count + 1;
        label = shown.numbering == ListNumbering::None
                    ? std::string()
                    : shown.prefix + ListNumber(count, shown.numbering) + shown.suffix;
    }

    // In a table's cell (@p inCell) paragraphs are apart by a space: a row is read as one line.
    void Walk(xmlNode* node, bool inCell = false) {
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
            if (Is(node, "list")) {
                const std::string style = Attribute(node, "style-name");
                lists.emplace_back(style.empty() && !lists.empty() ? lists.back().first : style, 0);
                Walk(node->children, inCell);
                lists.pop_back();
                continue;
            }
            if (Is(node, "list-item") && !lists.empty()) BeginItem(node);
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
            if ((Is(node, "p") || Is(node, "h")) && !label.empty()) {
                out.Text(label + " ");
                label.clear();
            }
            Walk(node->children, inCell || cell);
            if (Is(node, "list-item")) label.clear();  // an item without a paragraph lends its number to none
            if (heading == 1 || heading == 2) out.EndHeading();
            if (block) out.Break(2);
            if (cell || inCell) out.Space();
        }
    }
};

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
    std::map<std::string, xmlNode*> numbered;  // the numbering (w:numPr) of paragraph styles that number theirs
    Xml document{nullptr, nullptr};            // what the nodes above belong to
};

// Whether a w:vanish element hides its text: it does unless its value turns it off.
bool Hides(xmlNode* vanish) {
    const std::string value = Attribute(vanish, "val");
    return value != "0" && value != "false" && value != "off";
}

WordStyles ReadWordStyles(const ZipArchive& archive, const std::string& part) {
    WordStyles read;
    if (!archive.Has(part)) return read;
    read.document = ParseXml(archive.Entry(part), part);
    xmlDoc* styles = read.document.get();
    InheritedStyles vanish;  // each style's w:vanish, "on" or "off"
    for (xmlNode* style : Elements(styles, "style")) {
        const std::string id = Attribute(style, "styleId");
        if (xmlNode* numbering = Child(Child(style, "pPr"), "numPr")) read.numbered[id] = numbering;
        int level = 0;
        if (xmlNode* outline = Child(Child(style, "pPr"), "outlineLvl"))
            level = std::atoi(Attribute(outline, "val").c_str()) + 1;
        if (xmlNode* name = Child(style, "name"); name && level == 0) {
            const std::string named = Attribute(name, "val");
            if (named.rfind("heading ", 0) == 0) level = std::atoi(named.c_str() + 8);
        }
        if (level > 0) read.headings[id] = level;
        xmlNode* hides = Child(Child(style, "rPr"), "vanish");
        vanish[id] = {hides ? (Hides(hides) ? "on" : "off") : "", Attribute(Child(style, "basedOn"), "val")};
    }
    read.hidden = StylesSaying(vanish, "on");
    return read;
}

// Office Open XML's numbered lists: each list (w:num) by its id, with the levels of its abstract numbering
// (w:abstractNum): how each level's numbers are written ("%1.", "(%2)", "第%1章") in which numbering style,
// from which start.
struct WordLevel {
    ListNumbering numbering = ListNumbering::Decimal;
    std::string text;
    int start = 1;
};
using WordLevels = std::array<WordLevel, 9>;

ListNumbering NumberingOfFormat(const std::string& format) {
    if (format == "bullet" || format == "none") return ListNumbering::None;
    if (format == "lowerLetter") return ListNumbering::LowerLetter;
    if (format == "upperLetter") return ListNumbering::UpperLetter;
    if (format == "lowerRoman") return ListNumbering::LowerRoman;
    if (format == "upperRoman") return ListNumbering::UpperRoman;
    if (format.starts_with("chineseCounting") || format.starts_with("japaneseCounting") ||
        format == "ideographDigital" || format == "taiwaneseCounting")
        return ListNumbering::ChineseCounting;
    return ListNumbering::Decimal;
}

std::map<std::string, WordLevels> ReadWordNumbering(const ZipArchive& archive, const std::string& part) {
    std::map<std::string, WordLevels> lists;
    if (!archive.Has(part)) return lists;
    const Xml numbering = ParseXml(archive.Entry(part), part);
    const auto levelsOf = [](xmlNode* levels, WordLevels& into) {
        for (xmlNode* level = levels ? levels->children : nullptr; level; level = level->next) {
            if (!Is(level, "lvl")) continue;
            const int index = std::atoi(Attribute(level, "ilvl").c_str());
            if (index < 0 || index >= 9) continue;
            WordLevel& written = into[static_cast<std::size_t>(index)];
            if (xmlNode* format = Child(level, "numFmt"))
                written.numbering = NumberingOfFormat(Attribute(format, "val"));
            if (xmlNode* text = Child(level, "lvlText")) written.text = Attribute(text, "val");
            if (xmlNode* start = Child(level, "start")) written.start = std::atoi(Attribute(start, "val").c_str());
        }
    };
    std::map<std::string, WordLevels> abstract;
    for (xmlNode* definition : Elements(numbering.get(), "abstractNum"))
        levelsOf(definition, abstract[Attribute(definition, "abstractNumId")]);
    for (xmlNode* list : Elements(numbering.get(), "num")) {
        WordLevels& levels = lists[Attribute(list, "numId")];
        levels = abstract[Attribute(Child(list, "abstractNumId"), "val")];
        for (xmlNode* override = list->children; override; override = override->next)
            if (Is(override, "lvlOverride"))
                if (xmlNode* start = Child(override, "startOverride")) {
                    const int index = std::atoi(Attribute(override, "ilvl").c_str());
                    if (index >= 0 && index < 9)
                        levels[static_cast<std::size_t>(index)].start = std::atoi(Attribute(start, "val").c_str());
                }
    }
    return lists;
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
    const std::map<std::string, WordLevels>& lists;
    TextWriter& out;
    const ReadingOptions& reading;
    int cells = 0;  // the table cells the walk is in: their paragraphs are apart by a space, a row is one line
    bool paragraphHidden = false;                        // the paragraph's style hides its runs
    std::map<std::string, std::array<int, 9>> counts{};  // each list's count at each level; 0 where none began

    // The number paragraph @p paragraph is given as its reader sees it ("3.", "(b)", "第二章"), counted on;
    // empty where it has none.
    std::string Label(xmlNode* paragraph) {
        xmlNode* properties = Child(paragraph, "pPr");
        xmlNode* numbering = Child(properties, "numPr");
        if (!numbering)
            if (xmlNode* style = Child(properties, "pStyle")) {
                const auto found = styles.numbered.find(Attribute(style, "val"));
                if (found != styles.numbered.end()) numbering = found->second;
            }
        const std::string id = Attribute(Child(numbering, "numId"), "val");
        const auto list = lists.find(id);
        if (list == lists.end()) return {};
        const int level = std::clamp(std::atoi(Attribute(Child(numbering, "ilvl"), "val").c_str()), 0, 8);
        std::array<int, 9>& count = counts.try_emplace(id).first->second;
        const WordLevels& levels = list->second;
        count[level] = count[level] == 0 ? levels[level].start : count[level] + 1;
        for (int deeper = level + 1; deeper < 9; ++deeper) count[deeper] = 0;
        if (levels[level].numbering == ListNumbering::None) return {};
        std::string label;
        const std::string& text = levels[level].text;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const int of = at + 1 < text.size() && text[at] == '%' ? text[at + 1] - '1' : -1;
            if (of < 0 || of > 8) {
                label += text[at];
                continue;
            }
            const int shown = count[of] == 0 ? levels[of].start : count[of];
            label += ListNumber(shown, levels[of].numbering);
            ++at;
        }
        return label;
    }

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
        if (xmlNode* vanish = Child(properties, "vanish")) return Hides(vanish);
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
                    if (const std::string label = Label(node); !label.empty()) out.Text(label + " ");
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
    const std::set<std::string> hidden = HiddenOdtStyles(styled);
    const OdtListStyles listStyles = ReadOdtListStyles(styled);
    OdtWalk{out, reading, hidden, listStyles}.Walk(body->children);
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
    std::string numberingPart = RelatedPart(archive, main, "numbering");
    if (numberingPart.empty()) numberingPart = FolderOf(main) + "numbering.xml";
    const std::map<std::string, WordLevels> lists = ReadWordNumbering(archive, numberingPart);
    TextWriter out;
    DocxWalk{styles, lists, out, reading}.Walk(bodies.front()->children);
    DocumentText text;
    text.chapters = out.Chapters();
    text.text = out.Take();
    ReadProperties(archive, "docProps/core.xml", "creator", text);
    return text;
}

}  // namespace documents
