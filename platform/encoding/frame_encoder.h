#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <functional>
#include <vector>

/**
 * One of FFmpeg's audio encoders, fed 16-bit interleaved samples as the
 * speech comes, its packets handed on as they are ready. Used by one thread
 * at a time.
 */
class FrameEncoder {
public:
    /** Takes each packet (which it may move from); 0, or a positive errno value that ends the encoding. */
    using Sink = std::function<int(AVPacket* packet)>;

    /** Feeds @p codec (opened, for @p channels; owned from now on). */
    FrameEncoder(AVCodecContext* codec, int channels);
    ~FrameEncoder();
    FrameEncoder(const FrameEncoder&) = delete;
    FrameEncoder& operator=(const FrameEncoder&) = delete;

    /**
     * Encodes @p count frames of @p samples that begin at frame @p pts of
     * the stream (at most one codec frame; only the last may be short, where
     * the encoder takes that), or with nullptr ends the encoding; hands the
     * packets ready to @p sink. 0, or a positive errno value.
     */
    int Encode(const std::int16_t* samples, int count, std::int64_t pts, const Sink& sink);

    /**
     * Fills @p samples (interleaved, the last of the stream) out with silence
     * to a whole number of codec frames, unless the encoder takes a short
     * last frame.
     */
    void FillOutLastFrame(std::vector<std::int16_t>* samples) const;

    AVCodecContext* Codec() const { return codec_; }

private:
    AVCodecContext* codec_;
    const int channels_;
    AVFrame* frame_ = av_frame_alloc();
    AVPacket* packet_ = av_packet_alloc();
};

/** An errno value for one of FFmpeg's errors (which are negated errno values, or tags of its own). */
int ErrnoOf(int averror);
