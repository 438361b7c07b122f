#include "worker/slowed_output.h"

#include <sonic.h>

#include <cmath>

namespace worker {

SlowedOutput::SlowedOutput(SpeechOutput& output, double speed)
    : output_(output), speed_(speed), stream_(sonicCreateStream(synthesis::kSampleRate, 1)) {
    if (stream_) sonicSetSpeed(stream_, static_cast<float>(speed));
}

SlowedOutput::~SlowedOutput() {
    if (stream_) sonicDestroyStream(stream_);
}

bool SlowedOutput::Emit(std::span<const std::int16_t> samples, std::span<const synthesis::WordMark> words) {
    // Without a stream (no memory for it) the speech goes on unstretched rather than not at all.
    if (!stream_) return output_.Emit(samples, words);
    for (synthesis::WordMark word : words) {
        word.sample = std::llround(static_cast<double>(word.sample) / speed_);
        words_.push_back(word);
    }
    // libsonic takes a non-const buffer but only reads it.
    if (!samples.empty())
        sonicWriteShortToStream(stream_, const_cast<short*>(samples.data()), static_cast<int>(samples.size()));
    return HandOn(false);
}

bool SlowedOutput::Finish() {
    if (!stream_) return true;
    sonicFlushStream(stream_);
    return HandOn(true);
}

bool SlowedOutput::HandOn(bool last) {
    block_.resize(static_cast<std::size_t>(sonicSamplesAvailable(stream_)));
    const int got = sonicReadShortFromStream(stream_, block_.data(), static_cast<int>(block_.size()));
    block_.resize(static_cast<std::size_t>(std::max(got, 0)));
    handedOn_ += static_cast<std::int64_t>(block_.size());
    std::vector<synthesis::WordMark> words;
    while (!words_.empty() && (last || words_.front().sample < handedOn_)) {
        words.push_back(words_.front());
        words_.pop_front();
    }
    // Handed on even when empty: the worker looks for a stop whenever speech is handed to it.
    return output_.Emit(block_, words);
}

}  // namespace worker
