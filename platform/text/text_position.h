#pragma once

#include <compare>
#include <cstdint>

/**
 * Positions in texts that are cut from one another. A word the engine tells
 * of is counted from the start of the text it was given; the program moves
 * it, one shift at a time, into the text the user wrote. Each kind of text
 * is an origin of its own, and a position of one origin is not one of
 * another: a shift that is missed does not compile.
 */
namespace text {

/** Where positions are counted from (UTF-16 code units, from 0). */
namespace origin {
/** The text as the engine speaks it, rewritten ("3.14" as 三点一四, say). */
struct Engine;
/** The text one worker was given: a job, or what remained of it after a retry. */
struct Attempt;
/** A job's text: one piece of the user's text, as it was submitted. */
struct Job;
/** The whole text a player or a file's speech was given. */
struct Text;
}  // namespace origin

/** A position counted from the start of a text of @p Origin. */
template <class Origin>
class Position {
public:
    constexpr Position() = default;
    constexpr explicit Position(std::int32_t at) : at_(at) {}

    /** The count of code units before it in its own text. */
    constexpr std::int32_t At() const { return at_; }

    constexpr auto operator<=>(const Position&) const = default;
    /** The position @p units further on in the same text. */
    constexpr Position operator+(std::int32_t units) const { return Position(at_ + units); }
    /** How many units lie between two positions of the same text. */
    constexpr std::int32_t operator-(Position earlier) const { return at_ - earlier.at_; }

private:
    std::int32_t at_ = 0;
};

/** Where a text of origin @p Inner begins within a text of origin @p Outer. */
template <class Inner, class Outer>
struct Placement {
    Position<Outer> start;

    /** @p inner, counted from the start of the outer text instead. */
    constexpr Position<Outer> Outward(Position<Inner> inner) const { return start + inner.At(); }
};

/** A word heard from a sample on: where it stands in a text of @p Origin. */
template <class Origin>
struct Mark {
    std::int64_t sample = 0; /**< counted from the start of the speech it is heard in */
    Position<Origin> position;
    std::int32_t length = 0;

    constexpr Mark() = default;
    constexpr Mark(std::int64_t sample, Position<Origin> position, std::int32_t length)
        : sample(sample), position(position), length(length) {}
    /** A mark as it comes from outside (the wire, a test), its position in a text of @p Origin. */
    constexpr Mark(std::int64_t sample, std::int32_t position, std::int32_t length)
        : sample(sample), position(position), length(length) {}

    /** Where the word ends in its text. */
    constexpr Position<Origin> End() const { return position + length; }

    /** The same word, counted from the start of the text this one's text is placed in. */
    template <class Outer>
    constexpr Mark<Outer> Outward(Placement<Origin, Outer> placement) const {
        return {sample, placement.Outward(position), length};
    }

    constexpr bool operator==(const Mark&) const = default;
};

}  // namespace text
