#include "cli/pause_point.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/synthesis/protocol.h"

namespace say {

namespace {

// Speech is looked at in frames of 5 ms: shorter than any pause, longer than a voice's lowest period.
constexpr std::size_t kFrame = synthesis::kSampleRate / 200;

// A frame whose peak is at most this is silent, whatever else is around (about -54 dBFS).
constexpr int kSilent = 64;

std::size_t Distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::size_t PausePoint(std::span<const std::int16_t> samples, std::size_t mark) {
    mark = std::min(mark, samples.size());
    const std::size_t frames = samples.size() / kFrame;
    if (frames == 0) return mark;
    std::vector<int> peaks(frames, 0);
    for (std::size_t frame = 0; frame < frames; ++frame)
        for (std::size_t at = frame * kFrame; at < (frame + 1) * kFrame; ++at)
            peaks[frame] = std::max(peaks[frame], std::abs(static_cast<int>(samples[at])));
    const int quiet = std::max(kSilent, 2 * *std::min_element(peaks.begin(), peaks.end()));
    std::size_t best = mark, bestLength = 0;
    // A quiet stretch that begins after the mark is inside the word.
    for (std::size_t first = 0; first < frames && first * kFrame <= mark;) {
        if (peaks[first] > quiet) {
            ++first;
            continue;
        }
        std::size_t end = first;
        while (end < frames && peaks[end] <= quiet) ++end;
        const std::size_t middle = (first + end) * kFrame / 2;
        const std::size_t length = end - first;
        if (length > bestLength || (length == bestLength && Distance(middle, mark) < Distance(best, mark))) {
            best = middle;
            bestLength = length;
        }
        first = end;
    }
    return best;
}

}  // namespace say
