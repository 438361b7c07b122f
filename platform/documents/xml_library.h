#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

/**
 * The part of libxml2 that reads documents, loaded from libxml2 when the
 * first HTML, XML or Markdown document is read rather than when the
 * program starts: most of what tessavo-say reads is plain text, and
 * libxml2 with the libraries behind it was about a millisecond of every
 * start.
 */
namespace documents {

/**
 * libxml2's functions, with libxml2's own signatures, named without their
 * "xml" (InitParser is xmlInitParser; HtmlCtxtReadMemory is htmlCtxtReadMemory).
 */
struct XmlLibrary {
    decltype(&xmlInitParser) InitParser;
    decltype(&xmlSetGenericErrorFunc) SetGenericErrorFunc;
    decltype(&xmlSetStructuredErrorFunc) SetStructuredErrorFunc;
    decltype(&xmlNewParserCtxt) NewParserCtxt;
    decltype(&xmlCtxtReadMemory) CtxtReadMemory;
    decltype(&xmlFreeParserCtxt) FreeParserCtxt;
    decltype(&htmlNewParserCtxt) HtmlNewParserCtxt;
    decltype(&htmlCtxtReadMemory) HtmlCtxtReadMemory;
    decltype(&htmlFreeParserCtxt) HtmlFreeParserCtxt;
    decltype(&xmlFreeDoc) FreeDoc;
    decltype(&xmlDocGetRootElement) DocGetRootElement;
    decltype(&xmlStrcmp) Strcmp;
    decltype(&xmlStrcasecmp) Strcasecmp;
    decltype(&xmlNodeGetContent) NodeGetContent;
    decltype(&xmlGetProp) GetProp;
    decltype(&xmlHasProp) HasProp;
    /** libxml2's deallocator, a variable of the library's (xmlFree), for what the functions above hand out. */
    xmlFreeFunc* Free;
};

/**
 * Loads libxml2 on the first call and returns its functions, the same table
 * on every call; nullptr when the library or one of the functions cannot be
 * loaded (noted under TESSAVO_DEBUG). Safe from any thread.
 */
const XmlLibrary* LoadXmlLibrary();

}  // namespace documents
