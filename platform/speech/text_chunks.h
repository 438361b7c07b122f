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

/** The end of the piece of @p text that starts at @p start (start < end <= text.size()). */
std::size_t ChunkEnd(std::u16string_view text, std::size_t start, std::size_t maxLength = kMaxChunkLength);

}  // namespace speech
