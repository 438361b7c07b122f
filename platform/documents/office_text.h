#pragma once

#include <string_view>

#include "platform/documents/document_text.h"

/**
 * What a reader sees of an office document: OpenDocument text (.odt, as
 * LibreOffice writes it) and Office Open XML (.docx, as Word writes it).
 * The body's words in reading order, each paragraph, heading, list item and
 * table row apart from the next by a blank line; not read: footnotes and
 * endnotes (nor their markers), comments, deleted tracked changes, hidden
 * text, field codes, tables of contents, pictures (their descriptions
 * only where the reading options ask for them).
 * Chapters begin at the headings of the outline's first level (at the
 * second's where it has none). Title and author come from the document's
 * properties. Its language is not taken: office programs record the
 * editor's language there, not the text's.
 *
 * Both throw UnreadableDocument when the bytes are no zip archive or lack
 * the document's body.
 */
namespace documents {

/** Whether @p bytes start as an OpenDocument text (its mimetype entry first). */
bool LooksLikeOdt(std::string_view bytes);
/** Whether @p bytes look like an Office Open XML word-processing document: a zip archive holding word/document.xml. */
bool LooksLikeDocx(std::string_view bytes);

DocumentText OdtText(std::string_view bytes, const ReadingOptions& reading = {});
DocumentText DocxText(std::string_view bytes, const ReadingOptions& reading = {});

}  // namespace documents
