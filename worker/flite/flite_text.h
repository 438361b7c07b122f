#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/**
 * A job's text made safe for flite, in pieces it can take.
 *
 * flite overflows a heap buffer on a token with a few hundred trailing
 * punctuation marks, and its front end takes super-linear time and memory
 * on long tokens. So a job's text is spoken in pieces of at most
 * kFlitePieceLength UTF-16 units (cut at sentence ends, else at blanks),
 * runs of more than kLongestPunctuationRun punctuation marks are shortened,
 * and tokens longer than kLongestToken bytes are split. A line break that
 * ends a short line without a mark gets a comma (text/short_lines.h).
 */
constexpr std::size_t kFlitePieceLength = 160;
constexpr std::size_t kLongestPunctuationRun = 64;
constexpr std::size_t kLongestToken = 100;

/** A piece of a job's text as flite takes it. */
struct FlitePiece {
    std::string utf8;
    /** The UTF-16 offset in the job's text of each byte of utf8, plus one past the end. */
    std::vector<std::int32_t> offsets;
};

/** The pieces of @p text, in order; none for a text with nothing in it. */
std::vector<FlitePiece> PrepareForFlite(std::u16string_view text);
