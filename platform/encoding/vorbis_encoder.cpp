/*
 * Turns interleaved 16-bit sound into Vorbis packets with libvorbis and gives each a time and a
 * length as an AVPacket. Open builds the encoder and one block of setup headers, which both the
 * packet parser and Describe use. Encode feeds samples and Drain passes on each packet that is
 * ready; a null samples pointer ends the stream. The two share a running position and a count of
 * samples not yet covered by packets, so input has to come in order and without gaps.
 */
#include "platform/encoding/vorbis_encoder.h"

extern "C" {
#include <libavcodec/vorbis_parser.h>
#include <libavutil/channel_layout.h>
}
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

std::unique_ptr<VorbisEncoder> VorbisEncoder::Open(int rate, int channels, float quality, int* error) {
    std::unique_ptr<VorbisEncoder> encoder(new VorbisEncoder(rate, channels));
    vorbis_info& info = encoder->info_;
    if (!encoder->packet_) {
        *error = ENOMEM;
        return nullptr;
    }
    if (vorbis_encode_setup_vbr(&info, channels, rate, quality) || vorbis_encode_setup_init(&info) ||
        vorbis_analysis_init(&encoder->dsp_, &info)) {
        *error = EINVAL;
        return nullptr;
    }
    // From here on the destructor also clears block_ and dsp_; on the returns above it leaves them
    // alone.
    encoder->analysing_ = true;
    vorbis_block_init(&encoder->dsp_, &encoder->block_);
    // The comments are the container's to write.
    vorbis_comment comments;
    vorbis_comment_init(&comments);
    ogg_packet identification, comment, books;
    const int made = vorbis_analysis_headerout(&encoder->dsp_, &comments, &identification, &comment, &books);
    vorbis_comment_clear(&comments);
    if (made) {
        *error = EINVAL;
        return nullptr;
    }
    // Two, the lengths of the first two in Xiph's lacing, then the three.
    std::vector<std::uint8_t>& setup = encoder->setup_;
    // Lacing takes length / 255 + 1 bytes: a length of 600 is written as 255, 255, 90. The third
    // length is not stored, being whatever remains.
    setup.resize(1 + identification.bytes / 255 + 1 + comment.bytes / 255 + 1);
    setup[0] = 2;
    const unsigned laced = av_xiphlacing(setup.data() + 1, static_cast<unsigned>(identification.bytes));
    av_xiphlacing(setup.data() + 1 + laced, static_cast<unsigned>(comment.bytes));
    for (const ogg_packet* header : {&identification, &comment, &books})
        setup.insert(setup.end(), header->packet, header->packet + header->bytes);
    encoder->parser_ = av_vorbis_parse_init(setup.data(), static_cast<int>(setup.size()));
    if (!encoder->parser_) {
        *error = EINVAL;
        return nullptr;
    }
    return encoder;
}

// Initialising info_ here lets the destructor clear it however early Open gives up.
VorbisEncoder::VorbisEncoder(int rate, int channels) : rate_(rate), channels_(channels) { vorbis_info_init(&info_); }

VorbisEncoder::~VorbisEncoder() {
    av_packet_free(&packet_);
    av_vorbis_parse_free(&parser_);
    if (analysing_) {
        vorbis_block_clear(&block_);
        vorbis_dsp_clear(&dsp_);
    }
    // Last, because dsp_ refers to info_.
    vorbis_info_clear(&info_);
}

int VorbisEncoder::Encode(const std::int16_t* samples, int count, std::int64_t pts, const Sink& sink) {
    if (!samples) {
        // A stream with no sound has no packets.
        if (!fed_) return 0;
        // Writing zero samples marks the end of the sound, so libvorbis releases the blocks it was
        // holding back.
        vorbis_analysis_wrote(&dsp_, 0);
        return Drain(sink);
    }
    // Only the first call's pts counts; later times follow from the packet lengths.
    if (!fed_) next_ = pts;
    fed_ = true;
    float** planes = vorbis_analysis_buffer(&dsp_, count);
    for (int c = 0; c < channels_; ++c)
        for (int i = 0; i < count; ++i) planes[c][i] = static_cast<float>(samples[i * channels_ + c]) / 32768.0f;
    if (vorbis_analysis_wrote(&dsp_, count) < 0) return EINVAL;
    left_ += count;
    return Drain(sink);
}

int VorbisEncoder::Drain(const Sink& sink) {
    ogg_packet made;
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
        if (vorbis_analysis(&block_, nullptr) < 0 || vorbis_bitrate_addblock(&block_) < 0) return EINVAL;
        while (vorbis_bitrate_flushpacket(&dsp_, &made) == 1) {
            if (const int allocated = av_new_packet(packet_, static_cast<int>(made.bytes)); allocated < 0)
                return ErrnoOf(allocated);
            std::memcpy(packet_->data, made.packet, static_cast<std::size_t>(made.bytes));
            // The length depends on the previous packet's block size too, so the parser has to see
            // each packet in order.
            const int length = av_vorbis_parse_frame(parser_, packet_->data, packet_->size);
            if (length > 0) {
                // The first length is taken as the encoder's delay: with sound starting at 0 and a
                // length of 1024, the packet gets pts -1024 and the next one 0.
                if (!delay_) {
                    delay_ = length;
                    next_ -= length;
                    left_ += length;
                }
                // The final packet may reach past the sound: with 1000 samples left and a length
                // of 1024, its duration is 1000.
                const std::int64_t kept = std::min<std::int64_t>(length, left_);
                packet_->pts = next_;
                packet_->duration = kept;
                next_ += length;
                left_ -= kept;
            } else {
                packet_->pts = made.granulepos;
            }
            packet_->dts = packet_->pts;
            packet_->flags |= AV_PKT_FLAG_KEY;
            const int taken = sink(packet_);
            // packet_ is reused, so it is emptied even when the sink fails; a sink that moved the
            // data out leaves nothing to release.
            av_packet_unref(packet_);
            if (taken) return taken;
        }
    }
    return 0;
}

int VorbisEncoder::Describe(AVCodecParameters* parameters) const {
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_VORBIS;
    parameters->format = AV_SAMPLE_FMT_FLTP;
    parameters->sample_rate = rate_;
    parameters->frame_size = FrameSize();
    // Drain sets delay_ at the first packet, so the padding is known only after that.
    parameters->initial_padding = static_cast<int>(delay_);
    av_channel_layout_uninit(&parameters->ch_layout);
    av_channel_layout_default(&parameters->ch_layout, channels_);
    av_freep(&parameters->extradata);
    // The zeroed padding FFmpeg's readers require is allocated but not counted in extradata_size.
    parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(setup_.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!parameters->extradata) return ENOMEM;
    std::memcpy(parameters->extradata, setup_.data(), setup_.size());
    parameters->extradata_size = static_cast<int>(setup_.size());
    return 0;
}
