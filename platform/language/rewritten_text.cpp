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
    return before ? before->originalTo + (at - before->spokenTo) : at;
}

bool RewrittenText::OriginalWord(Stretch word, Stretch& original) const {
    const Replacement* first = Before(word.from);
    if (first && word.from > first->spokenFrom && word.from < first->spokenTo) return false;
    original.from = first && word.from == first->spokenFrom ? first->originalFrom : Unchanged(word.from, first);
    const Replacement* last = Before(std::max(word.to - 1, word.from));
    original.to =
        last && word.to > last->spokenFrom && word.to <= last->spokenTo ? last->originalTo : Unchanged(word.to, last);
    original.to = std::clamp(original.to, original.from, originalLength_);
    return true;
}

}  // namespace language
