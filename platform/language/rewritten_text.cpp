/*
 * Builds a spoken text beside its original and translates positions between the two. Keep and
 * Replace must be called in text order, since both lengths grow with them and the replacements
 * stay sorted for the binary searches. Between replacements the two texts run unit for unit, so a
 * position there is found by its distance from the replacement before it. Compose joins two such
 * rewritings into one by walking the text they share.
 */
#include "platform/language/rewritten_text.h"

#include <algorithm>

namespace language {

void RewrittenText::Keep(std::u16string_view original) {
    spoken_ += original;
    originalLength_ += static_cast<std::int32_t>(original.size());
}

void RewrittenText::Replace(std::int32_t originalLength, std::u16string_view spoken) {
    const auto spokenFrom = static_cast<std::int32_t>(spoken_.size());
    spoken_ += spoken;
    // With 用 kept and WeChat replaced by 微信, this records spoken [1,3) for original [1,7). A
    // length of 0 records an insertion.
    replacements_.push_back(
        {spokenFrom, static_cast<std::int32_t>(spoken_.size()), originalLength_, originalLength_ + originalLength});
    originalLength_ += originalLength;
}

const RewrittenText::Replacement* RewrittenText::Before(std::int32_t at) const {
    const auto after = std::upper_bound(replacements_.begin(), replacements_.end(), at,
                                        [](std::int32_t at, const Replacement& r) { return at < r.spokenFrom; });
    return after == replacements_.begin() ? nullptr : &*(after - 1);
}

std::int32_t RewrittenText::Unchanged(std::int32_t at, const Replacement* before) const {
    // In 用微信付, made from 用WeChat付, 付 is at spoken 3 and the replacement ends at spoken 3, original
    // 7, so the result is 7 + (3 - 3) = 7.
    return before ? before->originalTo + (at - before->spokenTo) : at;
}

bool RewrittenText::OriginalWord(Stretch word, Stretch& original) const {
    const Replacement* first = Before(word.from);
    if (first && word.from > first->spokenFrom && word.from < first->spokenTo) return false;
    original.from = first && word.from == first->spokenFrom ? first->originalFrom : Unchanged(word.from, first);
    // Looks from the word's last unit, not its end, so that a replacement beginning right after
    // the word is not taken in. The maximum covers a word of no length.
    const Replacement* last = Before(std::max(word.to - 1, word.from));
    original.to =
        last && word.to > last->spokenFrom && word.to <= last->spokenTo ? last->originalTo : Unchanged(word.to, last);
    original.to = std::clamp(original.to, original.from, originalLength_);
    return true;
}

std::int32_t RewrittenText::SpokenAt(std::int32_t at) const {
    // Finds the first replacement that ends after the position. With original [1,7) spoken as
    // [1,3), position 3 is inside and gives 3, position 1 is the start and gives 1, and position 8
    // lies one past the end and gives 4.
    const auto after = std::upper_bound(replacements_.begin(), replacements_.end(), at,
                                        [](std::int32_t at, const Replacement& r) { return at < r.originalTo; });
    if (after != replacements_.end() && at > after->originalFrom) return after->spokenTo;
    if (after == replacements_.begin()) return at;
    const Replacement& before = *(after - 1);
    return before.spokenTo + (at - before.originalTo);
}

RewrittenText RewrittenText::Compose(const RewrittenText& first, const RewrittenText& second) {
    // Stretches of the middle text (what first speaks, second's original) that either rewrote, merged where they
    // overlap; each becomes one expression from first's original to second's spoken text. An insertion (a stretch
    // of no length) stays an expression of its own but where it falls inside another.
    std::vector<Stretch> rewritten;
    for (const Replacement& r : first.replacements_) rewritten.push_back({r.spokenFrom, r.spokenTo});
    for (const Replacement& r : second.replacements_) rewritten.push_back({r.originalFrom, r.originalTo});
    std::sort(rewritten.begin(), rewritten.end(),
              [](const Stretch& a, const Stretch& b) { return a.from < b.from || (a.from == b.from && a.to < b.to); });
    std::vector<Stretch> merged;
    for (const Stretch& stretch : rewritten) {
        // Stretches that merely touch stay apart, so neighbouring expressions remain separate
        // words. Equal ones are joined, which also unites two empty stretches at the same place.
        if (!merged.empty() && (stretch.from < merged.back().to || stretch == merged.back()))
            merged.back().to = std::max(merged.back().to, stretch.to);
        else
            merged.push_back(stretch);
    }
    const std::u16string_view middle = first.spoken_;
    const std::u16string_view spoken = second.spoken_;
    RewrittenText composed;
    std::int32_t middleDone = 0, spokenDone = 0;
    auto next = second.replacements_.begin();
    for (const Stretch& stretch : merged) {
        composed.Keep(
            middle.substr(static_cast<std::size_t>(middleDone), static_cast<std::size_t>(stretch.from - middleDone)));
        // Neither rewriting touched the text between stretches, so the middle and the final spoken
        // text advance by the same amount.
        spokenDone += stretch.from - middleDone;
        // Second's replacements within the stretch; the text between them is kept.
        const std::int32_t spokenFrom = spokenDone;
        std::int32_t at = stretch.from;
        // An empty stretch takes only insertions at its own place. A longer one takes the
        // replacements of second that begin before its end and leaves an insertion at its end to
        // that insertion's own stretch.
        for (; next != second.replacements_.end() &&
               (stretch.from == stretch.to ? next->originalFrom == at && next->originalTo == at
                                           : next->originalFrom < stretch.to);
             ++next) {
            spokenDone = next->spokenTo;
            at = next->originalTo;
        }
        // Suppose first spoke original [1,7) as middle [1,3), and second turned middle [2,4) into
        // one unit. The merged stretch is [1,4), spoken as [1,3), and stands for original [1,8).
        spokenDone += stretch.to - at;
        // A stretch of no length is second's insertion, standing for nothing, or what first left unspoken there.
        Stretch original{0, 0};
        // The result needs no test: a stretch that began inside one of first's replacements would
        // have been merged with it, so the start is never inside one.
        if (stretch.from < stretch.to) {
            first.OriginalWord(stretch, original);
        } else {
            // Several unspoken pieces can share one middle position; originals [3,5) and [5,6)
            // join into [3,6).
            for (const Replacement& r : first.replacements_)
                if (r.spokenFrom == stretch.from && r.spokenTo == stretch.from)
                    original = original.to > original.from ? Stretch{original.from, r.originalTo}
                                                           : Stretch{r.originalFrom, r.originalTo};
        }
        composed.Replace(original.to - original.from, spoken.substr(static_cast<std::size_t>(spokenFrom),
                                                                    static_cast<std::size_t>(spokenDone - spokenFrom)));
        middleDone = stretch.to;
    }
    composed.Keep(middle.substr(static_cast<std::size_t>(middleDone)));
    return composed;
}

}  // namespace language
