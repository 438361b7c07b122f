#pragma once

#include <vorbis/codec.h>

#include <memory>

#include "platform/encoding/frame_encoder.h"

struct AVVorbisParseContext;

/**
 * libvorbis, called directly: the packets, their times and the decoder's
 * set-up are those of FFmpeg's libvorbis encoder at the same quality, which
 * hands libvorbis the sound 64 samples at a time through a frame queue of its
 * own: for speech, a quarter more processor time than libvorbis's own work.
 * Here a codec frame is 1024 samples.
 */
class VorbisEncoder final : public FrameEncoder {
public:
    /**
     * An encoder of @p channels (1 or 2) at @p rate, at @p quality on
     * libvorbis's variable bit rate scale (-0.1 to 1); nullptr, with a
     * positive errno value in @p error, when libvorbis has no such set-up.
     */
    static std::unique_ptr<VorbisEncoder> Open(int rate, int channels, float quality, int* error);
    ~VorbisEncoder() override;
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    int FrameSize() const override { return 1024; }
    int Encode(const std::int16_t* samples, int count, std::int64_t pts, const Sink& sink) override;
    void FillOutLastFrame(std::vector<std::int16_t>*) const override {}
    int Describe(AVCodecParameters* parameters) const override;

private:
    VorbisEncoder(int rate, int channels);
    /** Hands on each packet libvorbis has ready. */
    int Drain(const Sink& sink);

    const int rate_;
    const int channels_;
    vorbis_info info_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    bool analysing_ = false;                  // dsp_ and block_ are set up
    std::vector<std::uint8_t> setup_;         // the three headers, laced as FFmpeg keeps them
    AVVorbisParseContext* parser_ = nullptr;  // each packet's length in samples, as FFmpeg reads it
    AVPacket* packet_ = av_packet_alloc();

    // Where the next packet begins and how many samples are left for packets, as FFmpeg's frame queue counts
    // them: the first packet's length goes before the first sample (the encoder's delay), and the last packet
    // ends at the last sample.
    bool fed_ = false;
    std::int64_t next_ = 0;
    std::int64_t left_ = 0;
    std::int64_t delay_ = 0;
};
