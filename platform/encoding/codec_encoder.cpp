/*
 * Feeds interleaved 16-bit samples to an FFmpeg audio encoder and hands each packet to the
 * caller's sink. One frame and one packet, allocated with the object, serve all calls. Encode
 * copies the samples into the frame, sends it and then takes packets until the encoder has none
 * ready. A call with null samples drains what the encoder still holds, and comes last.
 */
#include "platform/encoding/codec_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cerrno>

CodecEncoder::CodecEncoder(AVCodecContext* codec, int channels) : codec_(codec), channels_(channels) {}

CodecEncoder::~CodecEncoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
}

void CodecEncoder::FillOutLastFrame(std::vector<std::int16_t>* samples) const {
    if (codec_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) return;
    const auto perCodecFrame = static_cast<std::size_t>(codec_->frame_size) * static_cast<std::size_t>(channels_);
    // Whole frames and an empty vector stay as they are. With 1152 stereo frames (2304 samples),
    // 5000 samples leave 392 over and grow to 6912.
    if (const std::size_t over = samples->size() % perCodecFrame)
        samples->resize(samples->size() - over + perCodecFrame, 0);
}

int CodecEncoder::Describe(AVCodecParameters* parameters) const {
    const int described = avcodec_parameters_from_context(parameters, codec_);
    return described < 0 ? ErrnoOf(described) : 0;
}

int CodecEncoder::Encode(const std::int16_t* samples, int count, std::int64_t pts, const Sink& sink) {
    // The constructor cannot report a failed allocation, so it shows here.
    if (!frame_ || !packet_) return ENOMEM;
    if (samples) {
        // The frame's buffer is used again while its length stays (all but a short last frame): Vorbis's frames
        // are 64 samples, and a buffer taken and given back for each of them kept glibc busy merging free chunks.
        if (frame_->nb_samples != count || !frame_->buf[0]) {
            // Unreferencing also resets the frame's fields, and av_frame_get_buffer needs them set
            // again.
            av_frame_unref(frame_);
            frame_->nb_samples = count;
            frame_->format = codec_->sample_fmt;
            frame_->sample_rate = codec_->sample_rate;
            if (const int copied = av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout); copied < 0)
                return ErrnoOf(copied);
            if (const int made = av_frame_get_buffer(frame_, 0); made < 0) return ErrnoOf(made);
        } else if (const int writable = av_frame_make_writable(frame_); writable < 0) {
            // The encoder may still hold the buffer sent before; the frame then gets one of its
            // own to write into.
            return ErrnoOf(writable);
        }
        frame_->pts = pts;
        // 16-bit samples (LAME, Opus) or floats (AAC, Vorbis), a plane per channel or interleaved.
        const bool planar = av_sample_fmt_is_planar(codec_->sample_fmt);
        const bool floats = codec_->sample_fmt == AV_SAMPLE_FMT_FLTP || codec_->sample_fmt == AV_SAMPLE_FMT_FLT;
        for (int c = 0; c < channels_; ++c) {
            for (int i = 0; i < count; ++i) {
                const std::int16_t sample = samples[i * channels_ + c];
                const int plane = planar ? c : 0;
                const int at = planar ? i : i * channels_ + c;
                if (floats)
                    reinterpret_cast<float*>(frame_->extended_data[plane])[at] = static_cast<float>(sample) / 32768.0f;
                else
                    reinterpret_cast<std::int16_t*>(frame_->extended_data[plane])[at] = sample;
            }
        }
    }
    const int sent = avcodec_send_frame(codec_, samples ? frame_ : nullptr);
    // Ending a stream that has already ended counts as success.
    if (sent < 0 && !(sent == AVERROR_EOF && !samples)) return ErrnoOf(sent);
    for (;;) {
        const int received = avcodec_receive_packet(codec_, packet_);
        // EAGAIN means more samples are needed, EOF that draining is over.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
        if (received < 0) return ErrnoOf(received);
        const int taken = sink(packet_);
        // The packet is used again, so it is emptied even when the sink fails.
        av_packet_unref(packet_);
        if (taken) return taken;
    }
}
