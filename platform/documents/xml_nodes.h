#pragma once

#include <libxml/tree.h>

#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/documents/xml_library.h"

/** What the document readers take from libxml2's trees, as strings of their own. */
namespace documents {

/** libxml2, loaded on first use; throws UnreadableDocument when it cannot be loaded. */
const XmlLibrary& LibXml();

using Xml = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

/**
 * The XML document @p bytes, read without the network, whole: throws
 * UnreadableDocument ("@p name is not XML") for what is no XML, and for a
 * document that libxml2 stops reading part of the way (nested too deeply, a
 * run of text over its limit) or whose entities expand to far more text
 * than the document holds, instead of handing over a part of it.
 */
Xml ParseXml(std::string_view bytes, const std::string& name);

/**
 * Throws UnreadableDocument, with the reason, when the parser of @p context
 * stopped before the end of its document: what it read is not all of it.
 */
void RefuseUnfinished(const xmlParserCtxt& context);

/** The elements called @p local (whatever their namespace) under and after @p node, in document order. */
void Collect(xmlNode* node, const char* local, std::vector<xmlNode*>& found);

/** The elements called @p local (whatever their namespace) in @p document, in document order. */
std::vector<xmlNode*> Elements(xmlDoc* document, const char* local);

/** Whether @p node is an element called @p local (whatever its namespace); false for nullptr. */
inline bool Is(xmlNode* node, const char* local) {
    return node && node->type == XML_ELEMENT_NODE && LibXml().Strcmp(node->name, BAD_CAST local) == 0;
}

/** The first element called @p local among @p node's children; nullptr when there is none. */
inline xmlNode* Child(xmlNode* node, const char* local) {
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (Is(child, local)) return child;
    return nullptr;
}

/** The text inside @p node, all of it. */
std::string Content(xmlNode* node);

/** The value of @p node's attribute @p name; empty where it has none. */
inline std::string Attribute(xmlNode* node, const char* name) {
    const XmlLibrary& xml = LibXml();
    xmlChar* value = xml.GetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    (*xml.Free)(value);
    return text;
}

/** Whether the blank-separated @p words (a class list, an epub:type) hold @p word. */
inline bool HasWord(const std::string& words, std::string_view word) {
    for (std::size_t at = 0; (at = words.find(word, at)) != std::string::npos; at += word.size()) {
        const bool starts = at == 0 || std::isspace(static_cast<unsigned char>(words[at - 1]));
        const bool ends =
            at + word.size() == words.size() || std::isspace(static_cast<unsigned char>(words[at + word.size()]));
        if (starts && ends) return true;
    }
    return false;
}

}  // namespace documents
