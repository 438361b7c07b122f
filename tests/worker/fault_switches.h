#pragma once

#include <string>

#include "worker/worker_loop.h"

/**
 * A worker that fails on purpose at a word, for tests of the supervisor:
 * built only into the test workers (in <build>/tests/libexec/tessavo/),
 * never into the program's own. TESSAVO_WORKER_CRASH_WORD makes it abort
 * where that word is about to be heard, TESSAVO_WORKER_HANG_WORD stop
 * answering there, for ever; the speech before the word is handed on first,
 * as a real failure in the middle of a piece would.
 */
class FaultSwitches final : public worker::BlockTap {
public:
    /** The switches the environment sets. */
    FaultSwitches();

    bool Urgent(const synthesis::Synthesize& job, const synthesis::WordMark& word) override;
    void BeforeSending(const synthesis::Synthesize& job, const synthesis::Speech& block, std::int64_t firstSample,
                       void (*send)(const synthesis::Speech&)) override;

private:
    const std::u16string crashWord_;
    const std::u16string hangWord_;
};
