#pragma once

#include <string_view>

#include "platform/documents/document_text.h"

/**
 * What a reader sees of a PDF document: its words in reading order (poppler
 * finds the columns and their order), a page's lines joined into paragraphs
 * (a paragraph ends at a larger gap or an indented first line; a page's end
 * is no paragraph's; a word hyphenated at a line's end is joined again);
 * without page numbers or running heads and feet (lines in a page's top or
 * bottom tenth that are only a number, or that repeat on other pages).
 * Headings are lines in larger type: the chapters begin at those of the
 * size that recurs (a title page's larger title is not a chapter). Title
 * and author come from the document's information.
 *
 * The words are read by the PDF words module (pdf_words_module.h), loaded
 * when the first PDF is read.
 */
namespace documents {

/** Whether @p bytes start as a PDF document ("%PDF-"). */
bool LooksLikePdf(std::string_view bytes);

/**
 * The text of the PDF document @p bytes. Throws UnreadableDocument when it
 * is none, when it is encrypted with a password, or when the module that
 * reads PDF documents is missing.
 */
DocumentText PdfText(std::string_view bytes);

}  // namespace documents
