/*
 * Keeps a queue of text stretches and replans its front one when a worker fails. For each attempt
 * the caller takes Next, calls Begin, reports speech through Heard and closes with Done, Broke or
 * Interrupted. Heard moves heardEnd_ forward, and ResumePoint turns that into the start of what is
 * left. Broke and Interrupted read the front stretch unchecked, so they need an unfinished plan.
 */
#include "platform/synthesis/job_plan.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/characters.h"

namespace synthesis {

JobPlan::JobPlan(std::u16string text) : text_(std::move(text)) {
    left_.push_back({{0, static_cast<std::int32_t>(text_.size())}, Try::First});
}

std::optional<JobPlan::Attempt> JobPlan::Next() const {
    if (left_.empty()) return std::nullopt;
    return Attempt{left_.front().stretch, left_.front().kind == Try::Retry};
}

void JobPlan::Begin() {
    if (!left_.empty()) heardEnd_ = left_.front().stretch.from;
    attemptStart_ = delivered_;
}

void JobPlan::Heard(std::int64_t samples, std::span<const JobMark> words, bool wordsWhole) {
    delivered_ += samples;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool whole = wordsWhole || i + 1 < words.size();
        // A word is whole once a later one has begun. With words at 0 to 3 and 4 to 7, heardEnd_
        // becomes 4, or 7 if wordsWhole is set.
        const JobPosition heard = whole ? std::max(words[i].End(), words[i].position) : words[i].position;
        heardEnd_ = std::max(heardEnd_, heard.At());
    }
}

void JobPlan::Done() {
    if (!left_.empty()) left_.pop_front();
    interruptions_ = 0;
}

std::int32_t JobPlan::ResumePoint() const {
    const JobStretch stretch = left_.front().stretch;
    // The blanks after the last word heard would otherwise make a part of their own at the next split.
    std::int32_t resume = std::clamp(heardEnd_, stretch.from, stretch.to);
    while (resume < stretch.to && text::IsBlank(text_[resume])) ++resume;
    return resume;
}

JobPlan::Breakage JobPlan::Interrupted() {
    Part& interrupted = left_.front();
    const std::int32_t resume = ResumePoint();
    // Progress restarts the count at 1, because this interruption is itself the first of a new
    // row.
    interruptions_ = resume > interrupted.stretch.from ? 1 : interruptions_ + 1;
    if (interruptions_ >= 3) {
        interruptions_ = 0;
        return Broke();
    }
    interrupted.stretch.from = resume;
    if (resume < interrupted.stretch.to) return {Verdict::Resumed, {}};
    left_.pop_front();
    return {Verdict::Heard, {}};
}

JobPlan::Breakage JobPlan::Broke() {
    const std::int32_t resume = ResumePoint();
    const Part broken = left_.front();
    left_.pop_front();
    interruptions_ = 0;
    const JobStretch rest{resume, broken.stretch.to};
    if (rest.from >= rest.to) return {Verdict::Heard, {}};
    // Only a first attempt is retried whole; a Retry or a Part that breaks goes straight to
    // splitting.
    if (broken.kind == Try::First) {
        left_.push_front({rest, Try::Retry});
        return {Verdict::Retried, {}};
    }
    if (const auto split = SplitPoint(rest)) {
        // Pushed in reverse, so the earlier half ends up in front and is spoken first.
        left_.push_front({{*split, rest.to}, Try::Part});
        left_.push_front({{rest.from, *split}, Try::Part});
        return {Verdict::Split, {}};
    }
    return {Verdict::Skipped, rest};
}

// The search starts one past the beginning, so neither half is empty. For "one two three" the
// middle is 6 and the words at 4 and 8 are equally near; the strict comparison keeps 4.
std::optional<std::int32_t> JobPlan::SplitPoint(JobStretch stretch) const {
    const std::int32_t middle = stretch.from + (stretch.to - stretch.from) / 2;
    std::optional<std::int32_t> best;
    bool unspaced = false;
    for (std::int32_t i = stretch.from + 1; i < stretch.to; ++i) {
        if (text::IsLowSurrogate(text_[i])) continue;
        const char32_t before = text::CharacterBefore(text_, i), at = text::CharacterAt(text_, i);
        unspaced = unspaced || text::IsUnspaced(at);
        const bool wordStart = text::IsBlank(before) && !text::IsBlank(at);
        if (wordStart && (!best || std::abs(i - middle) < std::abs(*best - middle))) best = i;
    }
    if (best || !unspaced) return best;
    // A run of a script without blanks: the character boundary nearest the middle.
    for (std::int32_t i = std::max(middle, stretch.from + 1); i < stretch.to; ++i)
        if (!text::IsLowSurrogate(text_[i])) return i;
    for (std::int32_t i = middle; i > stretch.from; --i)
        if (!text::IsLowSurrogate(text_[i])) return i;
    return std::nullopt;
}

}  // namespace synthesis
