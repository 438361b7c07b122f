#include "platform/documents/xml_nodes.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdint>

#include "platform/documents/document_text.h"

namespace documents {

Xml ParseXml(std::string_view bytes, const std::string& name) {
    xmlInitParser();
    Xml document(xmlReadMemory(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), INT32_MAX)), nullptr,
                               nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER),
                 xmlFreeDoc);
    if (!document || !xmlDocGetRootElement(document.get())) throw UnreadableDocument(name + " is not XML");
    return document;
}

void Collect(xmlNode* node, const char* local, std::vector<xmlNode*>& found) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcmp(node->name, BAD_CAST local) == 0) found.push_back(node);
        Collect(node->children, local, found);
    }
}

std::vector<xmlNode*> Elements(xmlDoc* document, const char* local) {
    std::vector<xmlNode*> found;
    Collect(xmlDocGetRootElement(document), local, found);
    return found;
}

std::string Content(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

}  // namespace documents
