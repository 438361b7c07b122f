#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/**
 * How a long text is cut into pieces that are synthesized one after another,
 * so that speech can start at once and synthesis never runs far ahead of
 * playback, whatever the length of the text.
 */
namespace speech {

/**
 * The longest piece spoken to the sound card, in UTF-16 code units: short, so
 * that synthesis stays close to what is heard. Pieces end at sentence, clause
 * or word ends where they can.
 */
constexpr std::size_t kMaxChunkLength = 160;

/** The longest piece spoken into a file: long, since every piece costs the synthesizer a start. */
constexpr std::size_t kMaxFileChunkLength = 65536;

/** The end of the piece of @p text that starts at @p start (start < end <= text.size()). */
std::size_t ChunkEnd(std::u16string_view text, std::size_t start, std::size_t maxLength = kMaxChunkLength);

/** A piece as the synthesizer takes it. */
struct PreparedChunk {
    std::string utf8; /**< the piece in UTF-8; control characters but line breaks and tabs (NUL too) as blanks */
    /** UTF-16 offset, within the whole text, of each character of the piece, plus one past the end. */
    std::vector<std::int32_t> offsets;
};

/** Prepares text[start, end) for synthesis. */
PreparedChunk PrepareChunk(std::u16string_view text, std::size_t start, std::size_t end);

}  // namespace speech
