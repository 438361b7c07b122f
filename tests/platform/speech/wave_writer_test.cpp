/*
 * Checks which wave type numbers yield a format, then writes zero samples through a WaveWriter in
 * several formats and inspects the stored bytes with libsndfile.
 */
#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/speech/wave_format.h"
#include "platform/speech/wave_writer.h"

using namespace speech;
namespace fs = std::filesystem;

namespace {

TEST(WaveFormatTest, TypesNameTheirFormatsAndOthersAreRefused) {
    struct Row {
        int type;
        int rate, bits, channels;
    } table[] = {{0, 22050, 16, 1}, {-1, 22050, 16, 1}, {4, 8000, 8, 1},    {7, 8000, 16, 2},
                 {13, 12000, 8, 2}, {22, 22050, 16, 1}, {35, 44100, 16, 2}, {39, 48000, 16, 2}};
    for (const Row& row : table) {
        const auto format = WaveFormatOfType(row.type);
        ASSERT_TRUE(format) << row.type;
        EXPECT_EQ(format->rate, row.rate) << row.type;
        EXPECT_EQ(format->bits, row.bits) << row.type;
        EXPECT_EQ(format->channels, row.channels) << row.type;
    }
    for (int refused : {-2, 1, 3, 40, 1000}) EXPECT_FALSE(WaveFormatOfType(refused)) << refused;
}

// Silence stays exact silence: no dither noise, 128 in 8-bit files and 0 in 16-bit ones.
TEST(WaveWriterTest, SilenceIsWrittenAsExactSilenceInEveryDepth) {
    // The process id keeps test runs going on at the same time from writing to one file.
    const fs::path file = fs::temp_directory_path() / ("tessavo-silence-" + std::to_string(getpid()) + ".wav");
    for (int type : {8, 9, 10, 39}) {
        const WaveFormat format = *WaveFormatOfType(type);
        auto writer = WaveWriter::Create(file, format);
        ASSERT_TRUE(writer);
        // These last one second at the writer's input rate, so the file must hold about
        // format.rate frames whatever its own rate.
        const std::vector<std::int16_t> silence(22050, 0);
        ASSERT_TRUE(writer->Write(silence));
        ASSERT_TRUE(writer->Finish());
        SF_INFO info{};
        SNDFILE* wave = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(wave, nullptr);
        // Size in bytes: 48000 frames of two 16-bit channels make 192000. Raw reading skips
        // libsndfile's sample conversion, which would hide the stored 128.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(info.frames * info.channels * format.bits / 8));
        sf_read_raw(wave, bytes.data(), static_cast<sf_count_t>(bytes.size()));
        sf_close(wave);
        EXPECT_NEAR(static_cast<double>(info.frames), format.rate, 2) << "one second, type " << type;
        // 8-bit WAV samples are unsigned with their middle at 128; a 16-bit zero is two 0 bytes,
        // so comparing single bytes works for either depth.
        const unsigned char quiet = format.bits == 8 ? 128 : 0;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), quiet), static_cast<std::ptrdiff_t>(bytes.size()))
            << "type " << type;
    }
    fs::remove(file);
}

}  // namespace
