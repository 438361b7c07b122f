#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "worker/worker_loop.h"

struct sonicStreamStruct;

/**
 * Speech slowed down beyond what an engine does by itself: the engine's
 * speech is stretched in time by libsonic, its pitch kept, and the word
 * marks are moved with it. An engine speaks at its slowest rate into this
 * output, which hands the stretched speech on to the worker's own.
 *
 * libsonic holds back a few pitch periods of speech; Finish hands on the rest.
 */
namespace worker {

class SlowedOutput final : public SpeechOutput {
public:
    /** Speech into @p output at @p speed times its length (0 < speed < 1: slower). */
    SlowedOutput(SpeechOutput& output, double speed);
    ~SlowedOutput() override;
    SlowedOutput(const SlowedOutput&) = delete;
    SlowedOutput& operator=(const SlowedOutput&) = delete;

    bool Emit(std::span<const std::int16_t> samples, std::span<const synthesis::WordMark> words) override;

    /** Hands on what libsonic still holds, with the words left; false when the job was stopped. */
    bool Finish();

private:
    /** Hands on whatever libsonic has ready, and the words that begin in it (all of them when @p last). */
    bool HandOn(bool last);

    SpeechOutput& output_;
    const double speed_;
    sonicStreamStruct* stream_;
    std::deque<synthesis::WordMark> words_; /**< moved into the stretched speech, not yet handed on */
    std::int64_t handedOn_ = 0;             /**< stretched samples handed on so far */
    std::vector<std::int16_t> block_;
};

}  // namespace worker
