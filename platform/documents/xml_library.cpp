/*
 * Fills the table of libxml2 functions by looking up each symbol by name in the library loaded at
 * run time, so the program can start without it.
 */
#include "platform/documents/xml_library.h"

#include "platform/process/shared_library.h"

namespace documents {

const XmlLibrary* LoadXmlLibrary() {
    // libxml2 2.x by its run-time name, as every distribution installs it.
    return process::LoadTable<XmlLibrary>("libxml2.so.2", [](const process::Library& library, XmlLibrary& xml) {
        // xmlFree is a variable that holds a function pointer, so its address is kept here and
        // callers dereference it at the time of each call.
        xml.Free = static_cast<xmlFreeFunc*>(library.Address("xmlFree"));
        // The chain ends with false at the first symbol that is not found. A member added to
        // XmlLibrary needs its lookup here as well.
        return xml.Free && library.Find("xmlInitParser", xml.InitParser) &&
               library.Find("xmlSetGenericErrorFunc", xml.SetGenericErrorFunc) &&
               library.Find("xmlSetStructuredErrorFunc", xml.SetStructuredErrorFunc) &&
               library.Find("xmlNewParserCtxt", xml.NewParserCtxt) &&
               library.Find("xmlCtxtReadMemory", xml.CtxtReadMemory) &&
               library.Find("xmlFreeParserCtxt", xml.FreeParserCtxt) &&
               library.Find("htmlNewParserCtxt", xml.HtmlNewParserCtxt) &&
               library.Find("htmlCtxtReadMemory", xml.HtmlCtxtReadMemory) &&
               library.Find("htmlFreeParserCtxt", xml.HtmlFreeParserCtxt) && library.Find("xmlFreeDoc", xml.FreeDoc) &&
               library.Find("xmlDocGetRootElement", xml.DocGetRootElement) && library.Find("xmlStrcmp", xml.Strcmp) &&
               library.Find("xmlStrcasecmp", xml.Strcasecmp) && library.Find("xmlNodeGetContent", xml.NodeGetContent) &&
               library.Find("xmlGetProp", xml.GetProp) && library.Find("xmlHasProp", xml.HasProp);
    });
}

}  // namespace documents
