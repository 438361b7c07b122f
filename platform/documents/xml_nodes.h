#pragma once

#include <libxml/tree.h>

#include <string>

/** What the document readers take from libxml2's trees, as strings of their own. */
namespace documents {

/** The value of @p node's attribute @p name; empty where it has none. */
inline std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

}  // namespace documents
