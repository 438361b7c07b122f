/*
 * Checks that PrepareText turns UTF-16 into UTF-8 and maps each character, not each byte, back to
 * its UTF-16 offset.
 */
#include <gtest/gtest.h>

#include "worker/espeak/prepared_text.h"

namespace {

TEST(PreparedTextTest, EachCharacterMapsToItsPlaceInTheText) {
    // The length is passed because the literal contains a NUL, where a constructor without it
    // would stop reading.
    const std::u16string text(u"b\U0001F600c\u00E9\0d\x01\ne", 10);
    const PreparedText prepared = PrepareText(text);
    EXPECT_EQ(prepared.utf8,
              "b\xF0\x9F\x98\x80"
              "c\xC3\xA9 d \ne")
        << "control characters but line breaks become blanks";
    EXPECT_EQ(prepared.offsets, (std::vector<std::int32_t>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10}))
        << "the pair is one character at offset 1; one past the end closes the map";
}

}  // namespace
