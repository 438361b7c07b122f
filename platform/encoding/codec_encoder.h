#pragma once

#include "platform/encoding/frame_encoder.h"

/** One of FFmpeg's audio encoders. */
class CodecEncoder final : public FrameEncoder {
public:
    /** Feeds @p codec (opened, for @p channels; owned from now on). */
    CodecEncoder(AVCodecContext* codec, int channels);
    ~CodecEncoder() override;
    CodecEncoder(const CodecEncoder&) = delete;
    CodecEncoder& operator=(const CodecEncoder&) = delete;

    int FrameSize() const override { return codec_->frame_size; }
    int Encode(const std::int16_t* samples, int count, std::int64_t pts, const Sink& sink) override;
    void FillOutLastFrame(std::vector<std::int16_t>* samples) const override;
    int Describe(AVCodecParameters* parameters) const override;

private:
    AVCodecContext* codec_;
    const int channels_;
    AVFrame* frame_ = av_frame_alloc();
    AVPacket* packet_ = av_packet_alloc();
};
