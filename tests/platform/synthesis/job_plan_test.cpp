// What a job's plan makes of its workers breaking: table by table, without a
// process or a clock.
#include <gtest/gtest.h>

#include "platform/synthesis/job_plan.h"

using namespace synthesis;

namespace {

using Verdict = JobPlan::Verdict;

// The marks of the words of @p text from @p first to @p last (counted from 0), as a worker tells them.
std::vector<JobMark> Words(const std::u16string& text, int first, int last) {
    std::vector<JobMark> marks;
    int index = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u' ' || (i > 0 && text[i - 1] != u' ')) continue;
        if (++index < first || index > last) continue;
        const std::size_t end = std::min(text.find(u' ', i), text.size());
        marks.push_back(
            {static_cast<std::int64_t>(i) * 100, static_cast<std::int32_t>(i), static_cast<std::int32_t>(end - i)});
    }
    return marks;
}

std::u16string Part(const std::u16string& text, JobStretch stretch) {
    return text.substr(stretch.from, stretch.to - stretch.from);
}

const std::u16string kText = u"alpha bravo charlie delta echo foxtrot";

// One step of a plan's life, and what it must come to.
struct Step {
    enum Kind { Begin, Heard, HeardCut, Done, Broke, Interrupted } kind;
    int first = 0, last = -1;          // Heard: the words heard
    Verdict verdict = Verdict::Heard;  // Broke, Interrupted: what it comes to
    std::u16string next;               // then the stretch tried next ("" once done)
    bool fresh = false;                // and whether it wants a fresh engine
    std::u16string skipped;            // Skipped: what is given up
};

Step Begin() { return {Step::Begin, 0, -1, Verdict::Heard, u"", false, u""}; }
// The words @p first to @p last are heard whole; or, when @p cut, the last of them may not be.
Step Heard(int first, int last, bool cut = false) {
    return {cut ? Step::HeardCut : Step::Heard, first, last, Verdict::Heard, u"", false, u""};
}
Step Done(std::u16string next) { return {Step::Done, 0, -1, Verdict::Heard, std::move(next), false, u""}; }
Step Broke(Verdict verdict, std::u16string next, bool fresh = false, std::u16string skipped = u"") {
    return {Step::Broke, 0, -1, verdict, std::move(next), fresh, std::move(skipped)};
}
Step Interrupted(Verdict verdict, std::u16string next, bool fresh = false) {
    return {Step::Interrupted, 0, -1, verdict, std::move(next), fresh, u""};
}

void Play(const std::u16string& text, const std::vector<Step>& steps, const char* what) {
    JobPlan plan(text);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(std::string(what) + ", step " + std::to_string(i));
        switch (step.kind) {
        case Step::Begin: plan.Begin(); continue;
        case Step::Heard: plan.Heard(10, Words(text, step.first, step.last), true); continue;
        case Step::HeardCut: plan.Heard(10, Words(text, step.first, step.last), false); continue;
        case Step::Done: plan.Done(); break;
        case Step::Broke:
        case Step::Interrupted: {
            const JobPlan::Breakage broken = step.kind == Step::Broke ? plan.Broke() : plan.Interrupted();
            EXPECT_EQ(broken.verdict, step.verdict);
            if (step.verdict == Verdict::Skipped) {
                EXPECT_EQ(Part(text, broken.skipped), step.skipped);
            }
            break;
        }
        }
        const auto next = plan.Next();
        EXPECT_EQ(next ? Part(text, next->stretch) : u"", step.next);
        if (next) {
            EXPECT_EQ(next->freshEngine, step.fresh);
        }
        EXPECT_EQ(plan.Finished(), !next);
    }
}

TEST(JobPlanTest, AWorkerThatBreaksIsFollowedByARetryFromTheFirstWordNotHeard) {
    Play(kText,
         {Begin(), Heard(0, 1), Broke(Verdict::Retried, u"charlie delta echo foxtrot", true), Begin(), Heard(2, 5),
          Done(u"")},
         "a retry that gets through");
    Play(kText, {Begin(), Heard(0, 1, true), Broke(Verdict::Retried, u"bravo charlie delta echo foxtrot", true)},
         "the word being spoken, cut short, is spoken again");
    Play(kText, {Begin(), Heard(0, 5), Broke(Verdict::Heard, u"")},
         "a worker that breaks after its last word loses nothing");
}

// After the retry, what still breaks the engine is narrowed down by halves
// (at the word start nearest the middle) to the one word that breaks it.
TEST(JobPlanTest, WhatStillBreaksIsNarrowedDownToOneWordAndSkipped) {
    Play(kText,
         {Begin(), Heard(0, 1), Broke(Verdict::Retried, u"charlie delta echo foxtrot", true), Begin(), Heard(2, 2),
          Broke(Verdict::Split, u"delta echo "), Begin(), Broke(Verdict::Split, u"delta "), Begin(),
          Broke(Verdict::Skipped, u"echo ", false, u"delta "), Begin(), Heard(4, 4), Done(u"foxtrot"), Begin(),
          Heard(5, 5), Done(u"")},
         "delta breaks the engine");
}

// Scripts without blanks are split between letters, never inside a
// character beyond the first plane.
TEST(JobPlanTest, TextWithoutBlanksIsSplitBetweenLetters) {
    const std::u16string han = u"一二三\U00020000五六";
    Play(han,
         {Begin(), Broke(Verdict::Retried, han, true), Begin(), Broke(Verdict::Split, u"一二三"), Begin(),
          Done(u"\U00020000五六"), Begin(), Broke(Verdict::Split, u"\U00020000"), Begin(),
          Broke(Verdict::Skipped, u"五六", false, u"\U00020000")},
         "Han with a character beyond the first plane");
}

// A worker killed from outside is no fault of the text: the attempt goes
// on as it was, unless such ends keep coming without getting any further.
TEST(JobPlanTest, AWorkerKilledFromOutsideIsTakenUpAgainAsItWas) {
    Play(kText,
         {Begin(), Heard(0, 1), Interrupted(Verdict::Resumed, u"charlie delta echo foxtrot"), Begin(), Heard(2, 2),
          Interrupted(Verdict::Resumed, u"delta echo foxtrot"), Begin(),
          Interrupted(Verdict::Resumed, u"delta echo foxtrot"), Begin(),
          Interrupted(Verdict::Retried, u"delta echo foxtrot", true)},
         "three ends in a row at delta");
}

TEST(JobPlanTest, SamplesCountOverAllAttempts) {
    JobPlan plan(kText);
    plan.Begin();
    plan.Heard(500, Words(kText, 0, 1), true);
    EXPECT_EQ(plan.AttemptStart(), 0);
    plan.Broke();
    plan.Begin();
    EXPECT_EQ(plan.AttemptStart(), 500) << "the retry's speech follows what was heard";
    plan.Heard(300, {}, true);
    EXPECT_EQ(plan.Delivered(), 800);
}

}  // namespace
