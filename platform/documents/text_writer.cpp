/*
 * Builds a document's text byte by byte, holding separators, anchors, chapter titles and heading
 * starts back until a visible character arrives. That character first writes the pending
 * separator, then has the waiting marks noted at the current length, so their offsets point at the
 * text and not at the gap before it. Take hands the text over and comes last.
 */
#include "platform/documents/text_writer.h"

#include <algorithm>
#include <string_view>

#include "platform/text/characters.h"

namespace documents {

void TextWriter::Text(std::string_view all, bool preformatted) {
    for (std::size_t at = 0; at < all.size(); ++at) {
        const char c = all[at];
        if (preformatted && c == '\n') {
            Break(1);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space_ = true;
            lineBreak_ = lineBreak_ || c == '\n' || c == '\r';
        } else {
            // Drops only the pending space; a pending Break is still written by Flush.
            if (space_ && lineBreak_ &&
                text::JoinsAcrossLineBreak(text::LastCharacter(out_), text::CharacterAt(all, at)))
                space_ = false;
            Flush();
            if (chapter_) headings_[0].push_back({out_.size(), std::move(*chapter_)});
            chapter_.reset();
            PlaceAnchors();
            if (heading_ && !headingStart_) {
                headingStart_ = out_.size();
                headings_[heading_ - 1].push_back({out_.size(), ""});
            }
            out_ += c;
        }
    }
}

void TextWriter::Anchor(std::string name) { anchorsAhead_.push_back(std::move(name)); }

void TextWriter::PlaceAnchors() {
    // The first of two places of one name is where a link leads, as in browsers.
    for (std::string& name : anchorsAhead_) anchors_.emplace(std::move(name), out_.size());
    anchorsAhead_.clear();
}

std::string TextWriter::Take() {
    // Anchors with no text after them get the text's final length, which must be read before out_
    // is moved away.
    PlaceAnchors();
    return std::move(out_);
}

void TextWriter::Break(int lines) { breaks_ = std::max(breaks_, lines); }

void TextWriter::BeginHeading(int level) {
    heading_ = level;
    headingStart_.reset();
}

void TextWriter::BeginChapter(std::string title) { chapter_ = std::move(title); }

void TextWriter::EndHeading() {
    // Without visible text headingStart_ stays empty, and back() would be an earlier heading,
    // whose title must not be overwritten.
    if (heading_ && headingStart_)
        headings_[heading_ - 1].back().title = OneLine(std::string_view(out_).substr(*headingStart_));
    heading_ = 0;
}

void TextWriter::Flush() {
    // The strongest separator wins: blank line, line break, then space. Nothing is written at the
    // very start.
    if (!out_.empty()) out_ += breaks_ == 2 ? "\n\n" : breaks_ == 1 ? "\n" : space_ ? " " : "";
    breaks_ = 0;
    space_ = lineBreak_ = false;
}

}  // namespace documents
