#pragma once

#include <libxml/tree.h>

#include <cctype>
#include <string>
#include <string_view>

/** What the document readers take from libxml2's trees, as strings of their own. */
namespace documents {

/** The value of @p node's attribute @p name; empty where it has none. */
inline std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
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
