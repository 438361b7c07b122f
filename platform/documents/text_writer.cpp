#include "platform/documents/text_writer.h"

#include <algorithm>
#include <string_view>

#include "platform/text/characters.h"

namespace documents {

namespace {

// The character whose UTF-8 bytes begin at @p at; 0 for bytes that are no character.
char32_t CharacterAt(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    const unsigned lead = byte(at);
    if (lead < 0x80) return lead;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0) return 0;
    char32_t c = lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i) c = (c << 6) | (byte(at + i) & 0x3F);
    return c;
}

// The last character of UTF-8 @p text.
char32_t LastCharacter(std::string_view text) {
    std::size_t at = text.size();
    while (at > 0 && (static_cast<unsigned char>(text[at - 1]) & 0xC0) == 0x80) --at;
    return at > 0 ? CharacterAt(text, at - 1) : 0;
}

}  // namespace

void TextWriter::Text(std::string_view all, bool preformatted) {
    for (std::size_t at = 0; at < all.size(); ++at) {
        const char c = all[at];
        if (preformatted && c == '\n') {
            Break(1);
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space_ = true;
            lineBreak_ = lineBreak_ || c == '\n' || c == '\r';
        } else {
            if (space_ && lineBreak_ && text::JoinsAcrossLineBreak(LastCharacter(out_), CharacterAt(all, at)))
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
    if (heading_ && headingStart_)
        headings_[heading_ - 1].back().title = OneLine(std::string_view(out_).substr(*headingStart_));
    heading_ = 0;
}

void TextWriter::Flush() {
    if (!out_.empty()) out_ += breaks_ == 2 ? "\n\n" : breaks_ == 1 ? "\n" : space_ ? " " : "";
    breaks_ = 0;
    space_ = lineBreak_ = false;
}

}  // namespace documents
