#include "platform/documents/epub_text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/documents/xml_nodes.h"
#include "platform/documents/zip_archive.h"

namespace documents {

namespace {

[[noreturn]] void Unreadable(const std::string& why) { throw UnreadableDocument(why); }

// The font obfuscations of the IDPF and of Adobe: they hide fonts, not the text.
constexpr const char* kFontObfuscations[] = {"http://www.idpf.org/2008/embedding", "http://ns.adobe.com/pdf/enc#RC"};

// Where a link leads: an entry of the archive and a place in it (an element's id; empty for its start).
struct Target {
    std::string entry, place;
};

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Where @p href leads from a file in @p folder, its %-escapes decoded.
Target LinkTarget(const std::string& folder, std::string_view href) {
    const std::size_t hash = std::min(href.find('#'), href.size());
    const std::string place = hash < href.size() ? PercentDecoded(href.substr(hash + 1)) : "";
    return {(std::filesystem::path(folder) / PercentDecoded(href.substr(0, hash))).lexically_normal().generic_string(),
            place};
}

// Whether the book's documents are encrypted: anything but its fonts, by anything but their obfuscation.
bool Protected(const ZipArchive& archive) {
    if (archive.Has("META-INF/rights.xml")) return true;
    if (!archive.Has("META-INF/encryption.xml")) return false;
    const Xml encryption = ParseXml(archive.Entry("META-INF/encryption.xml"), "META-INF/encryption.xml");
    for (xmlNode* method : Elements(encryption.get(), "EncryptionMethod")) {
        const std::string algorithm = Attribute(method, "Algorithm");
        bool font = false;
        for (const char* obfuscation : kFontObfuscations) font = font || algorithm == obfuscation;
        if (!font) return true;
    }
    return false;
}

struct ManifestItem {
    std::string entry;  // its name in the archive
    std::string mediaType;
    std::string properties;
};

// An entry of the book's table of contents.
struct ContentsEntry {
    Target target;
    std::string title;
    int level;  // 1 for the entries at its top
};

// The entries of a navigation document's list @p list (<ol>) and of the lists inside it, in order.
void ListEntries(xmlNode* list, int level, const std::string& folder, std::vector<ContentsEntry>& entries) {
    for (xmlNode* item = list ? list->children : nullptr; item; item = item->next) {
        if (!Is(item, "li")) continue;
        if (xmlNode* link = Child(item, "a"))
            entries.push_back({LinkTarget(folder, Attribute(link, "href")), OneLine(Content(link)), level});
        ListEntries(Child(item, "ol"), level + 1, folder, entries);
    }
}

// The entries of an NCX's navigation points @p point (and those inside them), in order.
void NavPointEntries(xmlNode* point, int level, const std::string& folder, std::vector<ContentsEntry>& entries) {
    for (; point; point = point->next) {
        if (!Is(point, "navPoint")) continue;
        xmlNode* label = Child(point, "navLabel");
        xmlNode* content = Child(point, "content");
        if (label && content)
            entries.push_back({LinkTarget(folder, Attribute(content, "src")), OneLine(Content(label)), level});
        NavPointEntries(point->children, level + 1, folder, entries);
    }
}

// The book's table of contents: the EPUB 3 navigation document's, else the EPUB 2 NCX's.
std::vector<ContentsEntry> TableOfContents(const ZipArchive& archive,
                                           const std::map<std::string, ManifestItem>& manifest,
                                           const std::string& ncxId) {
    std::vector<ContentsEntry> entries;
    for (const auto& [id, item] : manifest) {
        if (!HasWord(item.properties, "nav") || !archive.Has(item.entry)) continue;
        const Xml nav = ParseXml(archive.Entry(item.entry), item.entry);
        const std::string folder = std::filesystem::path(item.entry).parent_path().generic_string();
        for (xmlNode* list : Elements(nav.get(), "nav"))
            if (HasWord(Attribute(list, "epub:type") + " " + Attribute(list, "type"), "toc"))
                ListEntries(Child(list, "ol"), 1, folder, entries);
        if (!entries.empty()) return entries;
    }
    const auto ncx = manifest.find(ncxId);
    if (ncx == manifest.end() || !archive.Has(ncx->second.entry)) return entries;
    const Xml contents = ParseXml(archive.Entry(ncx->second.entry), ncx->second.entry);
    const std::string folder = std::filesystem::path(ncx->second.entry).parent_path().generic_string();
    for (xmlNode* map : Elements(contents.get(), "navMap")) NavPointEntries(map->children, 1, folder, entries);
    return entries;
}

// A document of the spine as it stands in the book's text.
struct Part {
    std::size_t start, end;  // in the book's text
    Anchors places;          // from the part's start
};

// A book of a few entries at the top of its contents is in parts: their chapters are the entries one level down.
constexpr std::size_t kFewParts = 6;

// The chapters the table of contents @p contents gives the book, where its entries lead into the @p parts read
// (by entry name): its top level, and the next when the top has only a few entries. Empty when none leads there.
std::vector<Chapter> ContentsChapters(const std::vector<ContentsEntry>& contents,
                                      const std::map<std::string, Part>& parts) {
    const auto top = static_cast<std::size_t>(
        std::count_if(contents.begin(), contents.end(), [](const ContentsEntry& entry) { return entry.level == 1; }));
    const int deepest = top <= kFewParts ? 2 : 1;
    std::vector<Chapter> chapters;
    for (const ContentsEntry& entry : contents) {
        const auto part = parts.find(entry.target.entry);
        if (entry.level > deepest || part == parts.end()) continue;
        const auto place = part->second.places.find(entry.target.place);
        const std::size_t start =
            part->second.start + (place != part->second.places.end() ? place->second : std::size_t{0});
        // A place after the part's last words is no chapter of its own.
        if (start < part->second.end) chapters.push_back({start, entry.title});
    }
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter& a, const Chapter& b) { return a.start < b.start; });
    chapters.erase(std::unique(chapters.begin(), chapters.end(),
                               [](const Chapter& a, const Chapter& b) { return a.start == b.start; }),
                   chapters.end());
    // What comes before the first (a cover, a title page) is a chapter of its own, called by its first line.
    if (!chapters.empty() && chapters.front().start > 0) chapters.insert(chapters.begin(), Chapter{0, ""});
    return chapters;
}

// The book's cover picture: the EPUB 3 item marked cover-image, else the item an EPUB 2 <meta name="cover"> names.
Picture Cover(const ZipArchive& archive, xmlDoc* package, const std::map<std::string, ManifestItem>& manifest) {
    const ManifestItem* cover = nullptr;
    for (const auto& [id, item] : manifest)
        if (HasWord(item.properties, "cover-image")) cover = &item;
    if (!cover)
        for (xmlNode* meta : Elements(package, "meta"))
            if (Attribute(meta, "name") == "cover")
                if (const auto found = manifest.find(Attribute(meta, "content")); found != manifest.end())
                    cover = &found->second;
    if (!cover || (cover->mediaType != "image/jpeg" && cover->mediaType != "image/png") || !archive.Has(cover->entry))
        return {};
    return {archive.Entry(cover->entry), cover->mediaType};
}

}  // namespace

bool LooksLikeEpub(std::string_view bytes) { return StartsAsZipOfType(bytes, "application/epub+zip"); }

DocumentText EpubText(std::string_view bytes, std::string_view locale, const ReadingOptions& reading) {
    LibXml().InitParser();
    const ZipArchive archive(bytes);
    if (Protected(archive)) Unreadable("it is protected by DRM");

    const Xml container = ParseXml(archive.Entry("META-INF/container.xml"), "META-INF/container.xml");
    const std::vector<xmlNode*> rootfiles = Elements(container.get(), "rootfile");
    if (rootfiles.empty() || Attribute(rootfiles.front(), "full-path").empty()) Unreadable("it names no package");
    const std::string packageName = Attribute(rootfiles.front(), "full-path");
    const Xml package = ParseXml(archive.Entry(packageName), packageName);
    const std::string folder = std::filesystem::path(packageName).parent_path().generic_string();

    std::map<std::string, ManifestItem> manifest;  // by id
    for (xmlNode* item : Elements(package.get(), "item"))
        manifest[Attribute(item, "id")] = {LinkTarget(folder, Attribute(item, "href")).entry,
                                           Attribute(item, "media-type"), Attribute(item, "properties")};
    const std::vector<xmlNode*> spines = Elements(package.get(), "spine");
    const std::vector<xmlNode*> spine = Elements(package.get(), "itemref");
    if (spines.empty() || spine.empty()) Unreadable("it has no spine");
    const std::vector<ContentsEntry> contents = TableOfContents(archive, manifest, Attribute(spines.front(), "toc"));

    DocumentText book;
    const auto first = [&package](const char* element) {
        const std::vector<xmlNode*> found = Elements(package.get(), element);
        return found.empty() ? std::string() : OneLine(Content(found.front()));
    };
    book.language = first("language");
    book.title = first("title");
    book.author = first("creator");
    book.date = first("date");
    book.cover = Cover(archive, package.get(), manifest);
    // Spine items that lead to places inside one document (file.xhtml#part) read it once, where it is first named.
    std::map<std::string, Part> parts;
    std::vector<Chapter> headings;
    for (xmlNode* itemref : spine) {
        if (Attribute(itemref, "linear") == "no") continue;
        const auto found = manifest.find(Attribute(itemref, "idref"));
        if (found == manifest.end()) Unreadable("its spine names an item it does not have");
        const std::string& entry = found->second.entry;
        if (parts.contains(entry)) continue;
        Anchors places;
        const std::optional<DocumentText> document = HtmlText(archive.Entry(entry), "", locale, reading, &places);
        parts[entry] = {book.text.size(), book.text.size(), {}};
        if (!document || document->text.empty()) continue;
        if (book.language.empty()) book.language = document->language;
        if (!book.text.empty()) book.text += "\n\n";
        const std::size_t start = book.text.size();
        book.text += document->text;
        parts[entry] = {start, book.text.size(), std::move(places)};
        // Without a table of contents, a chapter begins with each document, called by its opening heading, and at
        // each heading inside it.
        if (document->chapters.empty() || document->chapters.front().start > 0) headings.push_back({start, ""});
        for (const Chapter& heading : document->chapters) headings.push_back({start + heading.start, heading.title});
    }
    book.chapters = ContentsChapters(contents, parts);
    if (book.chapters.empty()) book.chapters = std::move(headings);
    NameUntitledChapters(book);
    return book;
}

}  // namespace documents
