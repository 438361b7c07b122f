#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/documents/document_text.h"

/**
 * A document's text as the readers write it out, in reading order: runs of
 * blanks collapse into one space, blocks (paragraphs, headings, list items)
 * are kept apart by a blank line, which ends their sentence. As in browsers,
 * a line break between two Chinese or Japanese characters is no space at all.
 */
namespace documents {

/** Where each named place of a document (an element's id) begins in its text, in bytes: where a link to it leads. */
using Anchors = std::map<std::string, std::size_t, std::less<>>;

class TextWriter {
public:
    /** Writes @p text (UTF-8); in @p preformatted text its line breaks are kept. */
    void Text(std::string_view text, bool preformatted = false);
    /** What follows begins on a new line (1) or after a blank line (2). */
    void Break(int lines);
    /** What follows is apart from what went before by a space, at least. */
    void Space() { space_ = true; }
    /** Writes @p text (UTF-8) apart from the words on either side, as a picture's alternative text is read. */
    void Phrase(std::string_view text) {
        Space();
        Text(text);
        Space();
    }

    /** The text written next is a heading of @p level (1 or 2): where it begins is noted, and its words. */
    void BeginHeading(int level);
    /** The heading's text has all been written (a heading without any is no chapter). */
    void EndHeading();
    /** The text written next begins a chapter called @p title (empty: see NameUntitledChapters), as a heading of level
     * 1 would. */
    void BeginChapter(std::string title);
    /** The place called @p name begins with the text written next (at the text's end, when none follows). */
    void Anchor(std::string name);
    /** The places named so far and where they begin; valid after Take. */
    const Anchors& NamedPlaces() const { return anchors_; }

    /** The chapters of the text: its headings of level 1, else of level 2. */
    std::vector<Chapter> Chapters() const { return headings_[headings_[0].empty() ? 1 : 0]; }

    /** The text written, handed over. */
    std::string Take();

private:
    void Flush();
    void PlaceAnchors();

    std::string out_;
    int breaks_ = 0;
    bool space_ = false, lineBreak_ = false;
    int heading_ = 0;
    std::optional<std::size_t> headingStart_;
    std::optional<std::string> chapter_;  // the title of a chapter that begins with the next text
    std::vector<Chapter> headings_[2];
    std::vector<std::string> anchorsAhead_;  // places that begin with the next text
    Anchors anchors_;
};

}  // namespace documents
