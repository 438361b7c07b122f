#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/speech/text_marks.h"

namespace speech {

/** Where a file's speech goes, in order. */
class SpeechDestination {
public:
    virtual ~SpeechDestination() = default;
    /**
     * The next samples (22050 Hz, 16-bit, mono), handed over, and the words
     * that begin among them (samples counted from the start of the file's
     * speech). False: it takes no more.
     */
    virtual bool Take(std::vector<std::int16_t> samples, std::span<const TextMark> words) = 0;
    /** A stretch of the text could not be spoken: it broke the engine every time. */
    virtual void Skipped() {}
    /** The speech cannot be finished (@p why): what was taken is not the whole, and is not to be kept. */
    virtual void Failed(const std::string& why) = 0;
};

}  // namespace speech
