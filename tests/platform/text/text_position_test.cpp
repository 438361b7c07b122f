#include "platform/text/text_position.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using text::Mark;
using text::Placement;
using text::Position;
namespace origin = text::origin;

// A position or a mark of one origin is never taken for one of another, nor made from a bare count unasked.
static_assert(!std::is_convertible_v<Position<origin::Attempt>, Position<origin::Job>>);
static_assert(!std::is_convertible_v<Position<origin::Job>, Position<origin::Text>>);
static_assert(!std::is_convertible_v<Position<origin::Engine>, Position<origin::Attempt>>);
static_assert(!std::is_convertible_v<Mark<origin::Attempt>, Mark<origin::Job>>);
static_assert(!std::is_convertible_v<Mark<origin::Job>, Mark<origin::Text>>);
static_assert(!std::is_convertible_v<std::int32_t, Position<origin::Job>>);
static_assert(!std::is_convertible_v<Position<origin::Job>, std::int32_t>);

TEST(TextPosition, AWordMovesOutwardThroughEachTextItIsPlacedIn) {
    // A worker's retry began at unit 7 of its job; the job is the piece that begins at unit 100 of the text.
    const Placement<origin::Attempt, origin::Job> attempt{Position<origin::Job>(7)};
    const Placement<origin::Job, origin::Text> piece{Position<origin::Text>(100)};
    const Mark<origin::Attempt> told(4410, 3, 5);

    const Mark<origin::Text> inText = told.Outward(attempt).Outward(piece);

    EXPECT_EQ(inText.position, Position<origin::Text>(110));
    EXPECT_EQ(inText.End(), Position<origin::Text>(115));
    EXPECT_EQ(inText.sample, told.sample) << "moving a word between texts leaves its speech where it is";
    EXPECT_EQ(inText.length, told.length);
    EXPECT_EQ(inText.End() - inText.position, 5);
}

}  // namespace
