#include "platform/documents/xml_nodes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>

#include "platform/documents/document_text.h"

namespace documents {

namespace {

// The most text a document's entities may expand it to: twice its own bytes and a little over, as no real
// document needs more (an entity saves typing, not megabytes), and never more than this in all.
constexpr std::size_t kExpansionSlack = 1 << 20;
constexpr std::size_t kMostExpandedText = std::size_t{1} << 30;

// Counts the bytes of text under @p node and its followers, entities expanded (each entity's size counted once),
// into @p total; stops once it passes @p limit.
void CountText(const xmlNode* node, std::map<const void*, std::size_t>& entities, std::size_t limit,
               std::size_t& total) {
    for (; node && total <= limit; node = node->next) {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (node->content) total += std::strlen(reinterpret_cast<const char*>(node->content));
            break;
        case XML_ENTITY_REF_NODE: {
            // An entity's reference leads to its declaration; its text is counted once, then added per reference.
            const auto* entity = reinterpret_cast<const xmlEntity*>(node->children);
            if (!entity) break;
            auto [known, added] = entities.try_emplace(entity, 0);
            if (added) {
                std::size_t size = 0;
                if (entity->children)
                    CountText(entity->children, entities, limit, size);
                else if (entity->content)
                    size = std::strlen(reinterpret_cast<const char*>(entity->content));
                entities[entity] = size;
                total += size;
            } else {
                total += known->second;
            }
            break;
        }
        case XML_ELEMENT_NODE:
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
                CountText(attribute->children, entities, limit, total);
            CountText(node->children, entities, limit, total);
            break;
        default: break;
        }
    }
}

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

}  // namespace

const XmlLibrary& LibXml() {
    const XmlLibrary* xml = LoadXmlLibrary();
    if (!xml) throw UnreadableDocument("libxml2, which reads it, cannot be loaded");
    // The library's own complaints (an encoding error in a page, say) are no business of the user's terminal;
    // its handlers are the calling thread's.
    xml->SetGenericErrorFunc(nullptr, IgnoreMessage);
    xml->SetStructuredErrorFunc(nullptr, IgnoreError);
    return *xml;
}

void RefuseUnfinished(const xmlParserCtxt& context) {
    // libxml2 halts its parser, rather than recovering, where it will not read on; what it read is only a part.
    if (!context.disableSAX) return;
    switch (context.errNo) {
    case XML_ERR_INTERNAL_ERROR: throw UnreadableDocument("it nests its elements deeper than 256 levels");
    case XML_ERR_NO_MEMORY: throw UnreadableDocument("a run of its text is longer than 10 MB");
    case XML_ERR_ENTITY_LOOP: throw UnreadableDocument("its entities expand to far more text than it holds");
    default: throw UnreadableDocument("it cannot be read to its end");
    }
}

Xml ParseXml(std::string_view bytes, const std::string& name) {
    const XmlLibrary& xml = LibXml();
    xml.InitParser();
    const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xml.NewParserCtxt(), xml.FreeParserCtxt);
    if (!context) throw std::bad_alloc();
    Xml document(xml.CtxtReadMemory(context.get(), bytes.data(),
                                    static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER),
                 xml.FreeDoc);
    if (!document || !xml.DocGetRootElement(document.get())) throw UnreadableDocument(name + " is not XML");
    RefuseUnfinished(*context);
    const std::size_t limit = std::min(2 * bytes.size() + kExpansionSlack, kMostExpandedText);
    std::map<const void*, std::size_t> entities;
    std::size_t text = 0;
    CountText(xml.DocGetRootElement(document.get()), entities, limit, text);
    if (text > limit) throw UnreadableDocument("its entities expand to far more text than it holds");
    return document;
}

void Collect(xmlNode* node, const char* local, std::vector<xmlNode*>& found) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (LibXml().Strcmp(node->name, BAD_CAST local) == 0) found.push_back(node);
        Collect(node->children, local, found);
    }
}

std::vector<xmlNode*> Elements(xmlDoc* document, const char* local) {
    std::vector<xmlNode*> found;
    Collect(LibXml().DocGetRootElement(document), local, found);
    return found;
}

std::string Content(xmlNode* node) {
    const XmlLibrary& xml = LibXml();
    xmlChar* value = xml.NodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    (*xml.Free)(value);
    return text;
}

}  // namespace documents
