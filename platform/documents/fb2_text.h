#pragma once

#include <optional>
#include <string_view>

#include "platform/documents/document_text.h"

/**
 * What a reader sees of a FictionBook 2 book (.fb2, the XML book format of
 * Russian and Chinese e-book sites): its main body's titles, paragraphs,
 * poems and epigraphs in order, each block apart from the next by a blank
 * line; not read: its notes (the body called "notes" or "comments", and
 * the markers pointing at them) and pictures (their alt text only where
 * the reading options ask for it). A chapter begins with each
 * top-level section, called by its title. The title, author, language and
 * cover come from its title-info.
 */
namespace documents {

/** Whether @p bytes start as a FictionBook: XML whose root is <FictionBook>. */
bool LooksLikeFb2(std::string_view bytes);

/** The text of the FictionBook @p bytes, in the encoding its XML declaration names. Throws UnreadableDocument when it
 * is none. */
DocumentText Fb2Text(std::string_view bytes, const ReadingOptions& reading = {});

}  // namespace documents
