#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/documents/document_text.h"

/**
 * The kinds of input tessavo-say reads, and the documents among them as
 * text to speak (platform/documents/): each found by its name's extension,
 * else by its first bytes, unless --from names it.
 */
namespace say {

/** What the inputs are. */
enum class InputFormat {
    Found,     /**< each input's own, by its name's extension or its first bytes */
    Text,      /**< plain text */
    Html,      /**< HTML or XHTML documents (.html, .htm, .xhtml) */
    Epub,      /**< EPUB books (.epub) */
    Markdown,  /**< Markdown (CommonMark) documents (.md, .markdown) */
    Odt,       /**< OpenDocument texts (.odt) */
    Docx,      /**< Office Open XML documents (.docx) */
    Fb2,       /**< FictionBook books (.fb2) */
    Subtitles, /**< SubRip and WebVTT subtitles (.srt, .vtt) */
    Pdf,       /**< PDF documents (.pdf) */
};

/** The format --from calls @p name ("epub", any case); none for a name of none. */
std::optional<InputFormat> InputFormatNamed(std::string_view name);

/** The names --from takes, for messages: "text, html, ... or subtitles". */
std::string InputFormatNames();

/** What the input @p name is, from its extension, else from its first bytes @p start (at least 4 KiB of them). */
InputFormat FormatOfInput(const std::string& name, std::string_view start);

/**
 * The document @p bytes of @p format (not Text) as text, its encoding (where
 * its format leaves it open) @p encoding when given, else found for a user
 * of @p locale, read as @p reading asks. Throws SayError(InputUnreadable)
 * with one line naming @p name when it cannot be read.
 */
documents::DocumentText ReadDocument(InputFormat format, std::string_view bytes,
                                     const std::optional<std::string>& encoding, std::string_view locale,
                                     const std::string& name, const documents::ReadingOptions& reading = {});

}  // namespace say
