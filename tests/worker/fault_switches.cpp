/*
 * Makes a test worker crash or hang at a chosen word. The constructor reads the two words from the
 * environment, Urgent() tells whether a mark stands at one of them, and BeforeSending() hands on
 * the speech before that word and then never returns.
 */
#include "tests/worker/fault_switches.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Widens byte by byte, so only ASCII words match as written. An unset variable gives an empty
// word, which MarksWord() never matches, leaving that switch off.
std::u16string WordFromEnvironment(const char* name) {
    const char* word = std::getenv(name);
    std::u16string wide;
    for (const char* c = word; c && *c; ++c) wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return wide;
}

// Whether @p mark is where @p word stands in @p text (the engine may mark a word in parts).
bool MarksWord(const std::u16string& text, const synthesis::WordMark& mark, const std::u16string& word) {
    // The position must not lie past the end of the text, where compare() throws.
    return !word.empty() && mark.position.At() >= 0 &&
           text.compare(static_cast<std::size_t>(mark.position.At()), word.size(), word) == 0;
}

}  // namespace

FaultSwitches::FaultSwitches()
    : crashWord_(WordFromEnvironment("TESSAVO_WORKER_CRASH_WORD")),
      hangWord_(WordFromEnvironment("TESSAVO_WORKER_HANG_WORD")) {}

bool FaultSwitches::Urgent(const synthesis::Synthesize& job, const synthesis::WordMark& word) {
    return MarksWord(job.text, word, crashWord_) || MarksWord(job.text, word, hangWord_);
}

void FaultSwitches::BeforeSending(const synthesis::Synthesize& job, const synthesis::Speech& block,
                                  std::int64_t firstSample, void (*send)(const synthesis::Speech&)) {
    for (std::size_t i = 0; i < block.words.size(); ++i) {
        const bool crash = MarksWord(job.text, block.words[i], crashWord_);
        if (!crash && !MarksWord(job.text, block.words[i], hangWord_)) continue;
        synthesis::Speech before = block;
        // Keeps the sound before the word: with firstSample 1000 and the word at 1400, 400 samples
        // remain. The clamp covers marks outside the block.
        const auto samples = std::clamp<std::int64_t>(block.words[i].sample - firstSample, 0,
                                                      static_cast<std::int64_t>(block.samples.size()));
        before.samples.resize(static_cast<std::size_t>(samples));
        before.words.resize(i);
        send(before);
        if (crash) std::abort();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
}
