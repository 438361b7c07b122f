// libvorbis called directly, judged against FFmpeg's own encoder of it: the same packets at the same times, and
// the same set-up for the decoder, so that files stay as they were.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/encoding/codec_encoder.h"
#include "platform/encoding/vorbis_encoder.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// What a test compares of a packet.
struct Packet {
    std::int64_t pts, dts, duration;
    int flags, sideData;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Packet&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Packet& packet) {
    return out << "{pts " << packet.pts << ", dts " << packet.dts << ", duration " << packet.duration << ", flags "
               << packet.flags << ", side data " << packet.sideData << ", " << packet.bytes.size() << " bytes}";
}

// Real speech from espeak-ng, at its 22050 Hz, mono.
std::vector<std::int16_t> Speech() {
    const fs::path file = fs::temp_directory_path() / ("tessavo-vorbis-" + std::to_string(getpid()) + ".wav");
    const ProgramRun run = RunProgram({"espeak-ng", "-v", "en-us", "-w", file.string(),
                                       "Chapter 12. At 7:45 the train left; nobody said a word! Then, suddenly, "
                                       "a whistle, a shout, and 3,000 pigeons rose over the station."});
    EXPECT_EQ(run.status, 0) << run.err;
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    std::vector<std::int16_t> samples(sound ? static_cast<std::size_t>(info.frames) : 0);
    if (sound) sf_readf_short(sound, samples.data(), info.frames);
    sf_close(sound);
    fs::remove(file);
    return samples;
}

// FFmpeg's libvorbis encoder, set up as files of the quality written are: oggenc's quality 4.
std::unique_ptr<FrameEncoder> FfmpegsVorbis(int rate, int channels) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libvorbis");
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) return nullptr;
    context->sample_rate = rate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, channels);
    context->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_GLOBAL_HEADER;
    context->global_quality = 4 * FF_QP2LAMBDA;
    context->time_base = {1, rate};
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return std::make_unique<CodecEncoder>(context, channels);
}

// Every packet @p encoder makes of @p sound (@p channels interleaved), fed in its own frames from frame 0.
std::vector<Packet> Encoded(FrameEncoder& encoder, const std::vector<std::int16_t>& sound, int channels) {
    std::vector<Packet> packets;
    const FrameEncoder::Sink keep = [&packets](AVPacket* packet) {
        packets.push_back({packet->pts, packet->dts, packet->duration, packet->flags, packet->side_data_elems,
                           std::vector<std::uint8_t>(packet->data, packet->data + packet->size)});
        return 0;
    };
    const auto frames = static_cast<std::int64_t>(sound.size() / static_cast<std::size_t>(channels));
    for (std::int64_t at = 0; at < frames; at += encoder.FrameSize()) {
        const int count = static_cast<int>(std::min<std::int64_t>(encoder.FrameSize(), frames - at));
        EXPECT_EQ(encoder.Encode(sound.data() + at * channels, count, at, keep), 0);
    }
    EXPECT_EQ(encoder.Encode(nullptr, 0, 0, keep), 0);
    return packets;
}

// The identification and set-up headers of a stream's laced headers (the comments are the container's).
std::vector<std::vector<std::uint8_t>> DecodersHeaders(const AVCodecParameters& parameters) {
    const std::uint8_t* at = parameters.extradata;
    const std::uint8_t* end = at + parameters.extradata_size;
    if (parameters.extradata_size < 3 || *at++ != 2) return {};
    std::size_t lengths[2] = {0, 0};
    for (std::size_t& length : lengths) {
        while (at < end && *at == 255) length += *at++;
        if (at < end) length += *at++;
    }
    if (static_cast<std::size_t>(end - at) < lengths[0] + lengths[1]) return {};
    const std::uint8_t* comments = at + lengths[0];
    const std::uint8_t* setup = comments + lengths[1];
    return {{at, comments}, {setup, end}};
}

TEST(VorbisEncoderTest, MakesThePacketsAndSetUpOfFfmpegsEncoder) {
    const std::vector<std::int16_t> speech = Speech();
    ASSERT_GT(speech.size(), 22050u);
    const struct {
        int rate, channels;
        std::size_t frames;  // of the speech
    } table[] = {
        {22050, 1, speech.size()},  // the engine's own
        {44100, 2, speech.size()},
        {8000, 1, 5000},  // a short last frame for both
        {48000, 2, 100},  // less than a block
        {16000, 1, 0},    // no sound at all
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, " << row.channels << " channels, " << row.frames);
        // Stereo as a voice placed off the middle: the right channel a little later and softer.
        std::vector<std::int16_t> sound;
        for (std::size_t i = 0; i < row.frames; ++i) {
            sound.push_back(speech[i]);
            if (row.channels == 2) sound.push_back(static_cast<std::int16_t>(i >= 30 ? speech[i - 30] * 3 / 4 : 0));
        }
        const std::unique_ptr<FrameEncoder> theirs = FfmpegsVorbis(row.rate, row.channels);
        int error = 0;
        const std::unique_ptr<FrameEncoder> ours = VorbisEncoder::Open(row.rate, row.channels, 0.4f, &error);
        ASSERT_TRUE(theirs);
        ASSERT_TRUE(ours) << error;

        const std::vector<Packet> expected = Encoded(*theirs, sound, row.channels);
        const std::vector<Packet> made = Encoded(*ours, sound, row.channels);
        ASSERT_EQ(made.size(), expected.size());
        for (std::size_t i = 0; i < made.size(); ++i) ASSERT_EQ(made[i], expected[i]) << "packet " << i;

        AVCodecParameters* mine = avcodec_parameters_alloc();
        AVCodecParameters* wanted = avcodec_parameters_alloc();
        ASSERT_EQ(ours->Describe(mine), 0);
        ASSERT_EQ(theirs->Describe(wanted), 0);
        EXPECT_EQ(mine->codec_type, wanted->codec_type);
        EXPECT_EQ(mine->codec_id, wanted->codec_id);
        EXPECT_EQ(mine->sample_rate, wanted->sample_rate);
        EXPECT_EQ(av_channel_layout_compare(&mine->ch_layout, &wanted->ch_layout), 0);
        EXPECT_EQ(mine->initial_padding, wanted->initial_padding);
        const auto headers = DecodersHeaders(*mine);
        EXPECT_EQ(headers.size(), 2u);
        EXPECT_EQ(headers, DecodersHeaders(*wanted));
        avcodec_parameters_free(&mine);
        avcodec_parameters_free(&wanted);
    }
}

TEST(VorbisEncoderTest, RefusesWhatLibvorbisHasNoSetUpFor) {
    for (const auto [rate, channels] : {std::pair{22050, 0}, {0, 1}, {22050, 300}}) {
        int error = 0;
        EXPECT_FALSE(VorbisEncoder::Open(rate, channels, 0.4f, &error)) << rate << " Hz, " << channels;
        EXPECT_EQ(error, EINVAL);
    }
}

}  // namespace
