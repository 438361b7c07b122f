#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <functional>
#include <vector>

/**
 * An audio encoder fed 16-bit interleaved samples as the speech comes, its
 * packets handed on as they are ready, as FFmpeg's encoders make them (times
 * in samples) for FFmpeg's container writers. Used by one thread at a time.
 */
class FrameEncoder {
public:
    /** Takes each packet (which it may move from); 0, or a positive errno value that ends the encoding. */
    using Sink = std::function<int(AVPacket* packet)>;

    virtual ~FrameEncoder() = default;

    /** The samples per channel of each codec frame that Encode takes. */
    virtual int FrameSize() const = 0;

    /**
     * Encodes @p count frames of @p samples that begin at frame @p pts of
     * the stream, right after those of the call before (at most one codec
     * frame; only the last may be short, where the encoder takes that), or
     * with nullptr ends the encoding; hands the packets ready to @p sink.
     * 0, or a positive errno value.
     */
    virtual int Encode(const std::int16_t* samples, int count, std::int64_t pts, const Sink& sink) = 0;

    /**
     * Fills @p samples (interleaved, the last of the stream) out with silence
     * to a whole number of codec frames, unless the encoder takes a short
     * last frame.
     */
    virtual void FillOutLastFrame(std::vector<std::int16_t>* samples) const = 0;

    /** Describes the stream for a container's writer. 0, or a positive errno value. */
    virtual int Describe(AVCodecParameters* parameters) const = 0;
};

/** An errno value for one of FFmpeg's errors (which are negated errno values, or tags of its own). */
int ErrnoOf(int averror);
