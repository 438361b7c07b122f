#include "platform/documents/xml_nodes.h"

#include <algorithm>
#include <cstdint>

#include "platform/documents/document_text.h"

namespace documents {

const XmlLibrary& LibXml() {
    const XmlLibrary* xml = LoadXmlLibrary();
    if (!xml) throw UnreadableDocument("libxml2, which reads it, cannot be loaded");
    return *xml;
}

Xml ParseXml(std::string_view bytes, const std::string& name) {
    const XmlLibrary& xml = LibXml();
    xml.InitParser();
    Xml document(xml.ReadMemory(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), nullptr,
                                nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER),
                 xml.FreeDoc);
    if (!document || !xml.DocGetRootElement(document.get())) throw UnreadableDocument(name + " is not XML");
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
