#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "platform/synthesis/job_marks.h"
#include "platform/synthesis/protocol.h"

/**
 * What is left to do of one synthesis job, and what a broken worker means
 * for it: pure, without processes or clocks.
 */
namespace synthesis {

/** A stretch of a job's text: UTF-16 code units [from, to). */
struct JobStretch {
    std::int32_t from = 0;
    std::int32_t to = 0;
    bool operator==(const JobStretch&) const = default;
};

/**
 * A job's text is spoken in stretches, one after another. It is first tried
 * whole. When a worker breaks on a stretch (dies, hangs, breaks the
 * protocol), speech goes on from the first word not yet heard: first
 * retried once in a fresh engine; if that breaks too, what is left is split
 * in two at the word start nearest its middle (between two letters in a
 * script without blanks), and each part tried alike, down to a part that
 * cannot be split and still breaks the engine, which alone is skipped.
 * Speech goes on from the start of the first word not heard whole, so a
 * word cut short is heard again, and nothing is lost but a skipped stretch.
 */
class JobPlan {
public:
    /** What to try next: a stretch, and whether it wants an engine that has spoken nothing yet. */
    struct Attempt {
        JobStretch stretch;
        bool freshEngine = false;
    };
    /**
     * What a broken or interrupted attempt comes to: tried again whole (in a
     * fresh engine), in two parts, given up; taken up again as it was; or
     * all of it was heard.
     */
    enum class Verdict { Retried, Split, Skipped, Resumed, Heard };
    struct Breakage {
        Verdict verdict;
        JobStretch skipped; /**< what was given up, for Skipped */
    };

    explicit JobPlan(std::u16string text);

    const std::u16string& Text() const { return text_; }

    /** The attempt to make next; none once the job is done. */
    std::optional<Attempt> Next() const;
    /** The attempt Next gives is under way: nothing of it is heard yet. */
    void Begin();
    /**
     * The attempt under way has handed on @p samples of speech and @p words;
     * unless @p wordsWhole, the last word told may
     * not have all its speech yet.
     */
    void Heard(std::int64_t samples, std::span<const JobMark> words, bool wordsWhole);
    /** The attempt under way was spoken to its end. */
    void Done();
    /** The attempt under way broke its worker: what is left of it is planned anew. */
    Breakage Broke();
    /**
     * The worker of the attempt under way was ended from outside (killed, not
     * by its text): the attempt goes on as it was from the first word not
     * heard whole. The third such end in a row that got no further is taken
     * as the text breaking the worker after all.
     */
    Breakage Interrupted();

    bool Finished() const { return left_.empty(); }
    /** The samples of speech handed on, over all attempts. */
    std::int64_t Delivered() const { return delivered_; }
    /** Where the speech of the attempt under way begins among the job's samples. */
    std::int64_t AttemptStart() const { return attemptStart_; }

private:
    enum class Try { First, Retry, Part };
    struct Part {
        JobStretch stretch;
        Try kind;
    };

    /** Where to split @p stretch in two; none when it is one word. */
    std::optional<std::int32_t> SplitPoint(JobStretch stretch) const;
    /** Where what is left of the attempt under way begins: after the words heard whole, and the blanks after them. */
    std::int32_t ResumePoint() const;

    std::u16string text_;
    std::deque<Part> left_; /**< what is still to be spoken, in order; the front one is tried next or now */
    std::int64_t delivered_ = 0;
    std::int64_t attemptStart_ = 0;
    std::int32_t heardEnd_ = 0; /**< where the words heard whole of the attempt under way end */
    int interruptions_ = 0;     /**< ends from outside in a row without the text getting further */
};

}  // namespace synthesis
