#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/**
 * Texts rewritten to be spoken, with the way back to what the user wrote.
 */
namespace language {

/** A stretch of a text: the UTF-16 code units [from, to). */
struct Stretch {
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool operator==(const Stretch&) const = default;
};

/**
 * A text as it is to be spoken ("3.14" as 三点一四, say), built from the
 * original piece by piece, that tells where any stretch of the spoken text
 * comes from. A rewritten expression is one word: the whole of its
 * original stands for any part of its spoken words.
 */
class RewrittenText {
public:
    /** Appends @p original, spoken as it stands. */
    void Keep(std::u16string_view original);
    /** Appends @p spoken in place of the next @p originalLength units of the original. */
    void Replace(std::int32_t originalLength, std::u16string_view spoken);

    const std::u16string& Spoken() const { return spoken_; }
    std::int32_t OriginalLength() const { return originalLength_; }
    /** Whether anything was rewritten. */
    bool Rewritten() const { return !replacements_.empty(); }

    /**
     * Where the word spoken[word.from, word.to) stands in the original: an
     * end inside a rewritten expression takes in the whole expression.
     * Nothing for a word that begins inside a rewritten expression but not
     * at its start: the expression's first word stands for it already.
     */
    bool OriginalWord(Stretch word, Stretch& original) const;

    /**
     * Where original position @p at is in the spoken text: for a position
     * inside a rewritten expression, where the expression's spoken words end.
     */
    std::int32_t SpokenAt(std::int32_t at) const;

    /**
     * @p first, then @p second, which rewrote what @p first speaks: the
     * original is @p first's, the spoken text @p second's. Expressions of
     * either that overlap become one.
     */
    static RewrittenText Compose(const RewrittenText& first, const RewrittenText& second);

private:
    struct Replacement {
        std::int32_t spokenFrom, spokenTo;
        std::int32_t originalFrom, originalTo;
    };
    /** The replacement at or before spoken position @p at; null when none is. */
    const Replacement* Before(std::int32_t at) const;
    /** The original position of spoken position @p at, which is not inside a replacement. */
    std::int32_t Unchanged(std::int32_t at, const Replacement* before) const;

    std::u16string spoken_;
    std::int32_t originalLength_ = 0;
    std::vector<Replacement> replacements_;  // in the order of the text
};

}  // namespace language
