#include "platform/documents/epub_text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/documents/xml_nodes.h"
#include "platform/documents/zip_archive.h"

namespace documents {

namespace {

[[noreturn]] void Unreadable(const std::string& why) { throw UnreadableDocument(why); }

// The font obfuscations of the IDPF and of Adobe: they hide fonts, not the text.
constexpr const char* kFontObfuscations[] = {"http://www.idpf.org/2008/embedding", "http://ns.adobe.com/pdf/enc#RC"};

// A href as a name in the archive: relative to @p folder, its %-escapes decoded, without a fragment.
std::string EntryName(const std::string& folder, std::string href) {
    href = href.substr(0, href.find('#'));
    std::string decoded;
    for (std::size_t i = 0; i < href.size(); ++i) {
        if (href[i] == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(href[i + 2]))) {
            decoded += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += href[i];
        }
    }
    return (std::filesystem::path(folder) / decoded).lexically_normal().generic_string();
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

// The titles the book's table of contents gives its documents (by entry name), from the EPUB 3 navigation
// document, else the EPUB 2 NCX. A document named by several entries takes the first.
std::map<std::string, std::string> ContentsTitles(const ZipArchive& archive,
                                                  const std::map<std::string, ManifestItem>& manifest,
                                                  const std::string& ncxId) {
    std::map<std::string, std::string> titles;
    const auto add = [&titles](const std::string& entry, const std::string& title) {
        if (!title.empty()) titles.emplace(entry, title);
    };
    for (const auto& [id, item] : manifest) {
        if (!HasWord(item.properties, "nav") || !archive.Has(item.entry)) continue;
        const Xml nav = ParseXml(archive.Entry(item.entry), item.entry);
        const std::string folder = std::filesystem::path(item.entry).parent_path().generic_string();
        for (xmlNode* list : Elements(nav.get(), "nav")) {
            if (!HasWord(Attribute(list, "epub:type") + " " + Attribute(list, "type"), "toc")) continue;
            std::vector<xmlNode*> links;
            Collect(list->children, "a", links);
            for (xmlNode* link : links) add(EntryName(folder, Attribute(link, "href")), OneLine(Content(link)));
        }
        return titles;
    }
    const auto ncx = manifest.find(ncxId);
    if (ncx == manifest.end() || !archive.Has(ncx->second.entry)) return titles;
    const Xml contents = ParseXml(archive.Entry(ncx->second.entry), ncx->second.entry);
    const std::string folder = std::filesystem::path(ncx->second.entry).parent_path().generic_string();
    for (xmlNode* point : Elements(contents.get(), "navPoint")) {
        std::vector<xmlNode*> labels, targets;
        for (xmlNode* child = point->children; child; child = child->next) {
            if (Is(child, "navLabel")) labels.push_back(child);
            if (Is(child, "content")) targets.push_back(child);
        }
        if (!labels.empty() && !targets.empty())
            add(EntryName(folder, Attribute(targets.front(), "src")), OneLine(Content(labels.front())));
    }
    return titles;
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
        manifest[Attribute(item, "id")] = {EntryName(folder, Attribute(item, "href")), Attribute(item, "media-type"),
                                           Attribute(item, "properties")};
    const std::vector<xmlNode*> spines = Elements(package.get(), "spine");
    const std::vector<xmlNode*> spine = Elements(package.get(), "itemref");
    if (spines.empty() || spine.empty()) Unreadable("it has no spine");
    const std::map<std::string, std::string> titles =
        ContentsTitles(archive, manifest, Attribute(spines.front(), "toc"));

    DocumentText book;
    const auto first = [&package](const char* element) {
        const std::vector<xmlNode*> found = Elements(package.get(), element);
        return found.empty() ? std::string() : OneLine(Content(found.front()));
    };
    book.language = first("language");
    book.title = first("title");
    book.author = first("creator");
    book.cover = Cover(archive, package.get(), manifest);
    for (xmlNode* itemref : spine) {
        if (Attribute(itemref, "linear") == "no") continue;
        const auto found = manifest.find(Attribute(itemref, "idref"));
        if (found == manifest.end()) Unreadable("its spine names an item it does not have");
        const std::optional<DocumentText> document = HtmlText(archive.Entry(found->second.entry), "", locale, reading);
        if (!document || document->text.empty()) continue;
        if (book.language.empty()) book.language = document->language;
        if (!book.text.empty()) book.text += "\n\n";
        const std::size_t start = book.text.size();
        // The document's chapter is called as the table of contents calls it, else as its opening heading.
        const auto listed = titles.find(found->second.entry);
        Chapter opening{start, listed != titles.end() ? listed->second : ""};
        if (opening.title.empty() && !document->chapters.empty() && document->chapters.front().start == 0)
            opening.title = document->chapters.front().title;
        book.chapters.push_back(opening);
        for (const Chapter& heading : document->chapters)
            if (heading.start > 0) book.chapters.push_back({start + heading.start, heading.title});
        book.text += document->text;
    }
    NameUntitledChapters(book);
    return book;
}

}  // namespace documents
