#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/** A document as text to speak, with what an audiobook takes from it: its chapters, title, author, date and cover. */
namespace documents {

/** Where a chapter begins in the document's text, in bytes, and what it is called. */
struct Chapter {
    std::size_t start = 0;
    std::string title; /**< UTF-8, on one line */
};

/** A picture as its file holds it. */
struct Picture {
    std::string bytes;
    std::string type; /**< its media type: "image/jpeg" or "image/png"; empty when there is none */
};

struct DocumentText {
    std::string text;     /**< UTF-8 */
    std::string language; /**< the document's language tag; empty where it has none */
    /** Its chapters, in order; each has a title (see NameUntitledChapters). */
    std::vector<Chapter> chapters;
    std::string title;  /**< the document's own title; empty where it has none */
    std::string author; /**< its author (the first, where it names several); empty where it has none */
    std::string date;   /**< when it was written or published, as it says ("2024-03-05"); empty where it does not */
    Picture cover;      /**< its cover picture, where it has one */
};

/** What of a document is read beyond the text a reader sees. */
struct ReadingOptions {
    /**
     * Images' alternative text, where the image stands: HTML's alt, the
     * description (else the title) of a Word or LibreOffice picture,
     * FictionBook's alt. Left out by default, as a reader of the page does not
     * see it.
     */
    bool alternativeText = false;
};

/** Why a document cannot be read, in a few words: "not a zip archive", "protected by DRM", ... */
class UnreadableDocument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** Gives each chapter of @p document without a title the start of its first line: "第一章 开始" rather than nothing. */
void NameUntitledChapters(DocumentText& document);

/** @p text on one line: its runs of blanks and line breaks as one space, none at either end. */
std::string OneLine(std::string_view text);

/** Whether @p text is a roman numeral, in either case: "xii", "IV"; "mild" is none. */
bool IsRomanNumeral(std::string_view text);

}  // namespace documents
