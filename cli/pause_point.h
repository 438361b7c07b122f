#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace say {

/**
 * Where to cut @p samples before the sound a word mark at @p mark stands
 * for, without cutting a sound: the middle of the longest quiet stretch that
 * begins before the mark (the pause before the word, which may run on past
 * a mark that leads its sound), of stretches as long the nearest; @p mark
 * where none does. Quiet is silence, or for a voice that breathes or hisses
 * between words, no louder than twice its quietest moment. An index into
 * @p samples.
 */
std::size_t PausePoint(std::span<const std::int16_t> samples, std::size_t mark);

}  // namespace say
