// MP3 frames read and joined as a decoder will read them: sizes, where main data lies, and room made at a join.
#include "platform/encoding/mp3_frames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

// Writes fields most significant bit first into zeroed bytes.
struct BitWriter {
    std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    void Put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i, ++at)
            if ((value >> i) & 1u) bytes[at / 8] |= static_cast<std::uint8_t>(0x80u >> (at % 8));
    }
    void Zeros(int count) { at += static_cast<std::size_t>(count); }
};

// A frame as LAME writes them, without a checksum: MPEG-1 at 44100 Hz in stereo, or MPEG-2 at 22050 Hz in mono,
// at bit rate @p index, its main data beginning @p begin bytes back and @p lengths bits long per granule and
// channel; the payload is filled with @p fill.
std::vector<std::uint8_t> Frame(bool mpeg1, int index, unsigned begin, const std::vector<unsigned>& lengths,
                                std::uint8_t fill = 0xAB, bool checksum = false) {
    const int kbits = mpeg1 ? std::vector<int>{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}[index]
                            : std::vector<int>{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}[index];
    const std::size_t size = mpeg1 ? 144000 * kbits / 44100 : 72000 * kbits / 22050;
    const std::size_t side = mpeg1 ? 32 : 9, start = 4 + (checksum ? 2 : 0);
    std::vector<std::uint8_t> frame(size, fill);
    frame[0] = 0xFF;
    frame[1] = static_cast<std::uint8_t>(mpeg1 ? 0xFB : 0xF3) & (checksum ? 0xFE : 0xFF);
    frame[2] = static_cast<std::uint8_t>(index << 4);  // the first sampling rate, no padding
    frame[3] = mpeg1 ? 0x00 : 0xC0;                    // stereo, or mono
    std::fill(frame.begin() + static_cast<std::ptrdiff_t>(start),
              frame.begin() + static_cast<std::ptrdiff_t>(start + side), 0);
    std::vector<std::uint8_t> info(side);
    BitWriter bits{info};
    bits.Put(begin, mpeg1 ? 9 : 8);
    bits.Zeros(mpeg1 ? 3 + 8 : 1);  // private bits, scale factor selection
    for (unsigned length : lengths) {
        bits.Put(length, 12);
        bits.Zeros(mpeg1 ? 47 : 51);
    }
    std::copy(info.begin(), info.end(), frame.begin() + static_cast<std::ptrdiff_t>(start));
    return frame;
}

TEST(Mp3FramesTest, LayoutsAreReadFromHeaderAndSideInformation) {
    const struct {
        std::vector<std::uint8_t> frame;
        std::size_t size, payload, begin, bytes;
    } table[] = {
        {Frame(true, 9, 300, {800, 801, 0, 7}), 417, 36, 300, 201},  // 128 kbit/s: 1608 bits in four parts
        {Frame(false, 8, 200, {1000}), 208, 13, 200, 125},           // 64 kbit/s, one granule
        {Frame(false, 8, 0, {0}), 208, 13, 0, 0},
        {Frame(false, 8, 0, {0}, 0xAB, true), 208, 15, 0, 0},  // a checksum after the header
    };
    for (const auto& row : table) {
        const auto layout = mp3::LayoutOf(row.frame);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->size, row.size);
        EXPECT_EQ(layout->payload, row.payload);
        EXPECT_EQ(layout->mainDataBegin, row.begin);
        EXPECT_EQ(layout->mainDataBytes, row.bytes);
    }
    std::vector<std::uint8_t> cut = Frame(false, 8, 0, {0});
    cut.resize(100);
    const std::vector<std::uint8_t> layerTwo = {0xFF, 0xFC, 0x90, 0xC0};
    for (const auto& bad :
         {cut, layerTwo, std::vector<std::uint8_t>{0x49, 0x44, 0x33, 0x04}, std::vector<std::uint8_t>{}})
        EXPECT_FALSE(mp3::LayoutOf(bad));
}

TEST(Mp3FramesTest, TheReservoirIsTheEndOfTheFramesPayloadsBefore) {
    const std::vector<std::uint8_t> first = Frame(false, 8, 0, {0}, 0x11), second = Frame(false, 1, 0, {0}, 0x22);
    const std::vector<std::uint8_t> third = Frame(false, 8, 0, {0}, 0x33);
    const std::span<const std::uint8_t> frames[] = {first, second, third};
    // The second frame (8 kbit/s: 26 bytes, 13 of them payload) is too short to hold 20 bytes alone.
    const auto reservoir = mp3::ReservoirBefore(frames, 2, 20);
    ASSERT_TRUE(reservoir);
    EXPECT_EQ(std::vector<std::uint8_t>(reservoir->begin(), reservoir->begin() + 7),
              std::vector<std::uint8_t>(7, 0x11));
    EXPECT_EQ(std::vector<std::uint8_t>(reservoir->begin() + 7, reservoir->end()), std::vector<std::uint8_t>(13, 0x22));
    EXPECT_FALSE(mp3::ReservoirBefore(frames, 1, 196)) << "more than the first frame's payload";
    EXPECT_TRUE(mp3::ReservoirBefore(frames, 0, 0));
}

TEST(Mp3FramesTest, AJoinPutsTheReservoirAfterTheFramesOwnDataMakingRoomWhereItMust) {
    const std::vector<std::uint8_t> reservoir(150, 0xEE);
    // Free room: 64 kbit/s, 195 bytes of payload; its data begins 100 bytes back and reaches 20 into it.
    const std::vector<std::uint8_t> roomy = Frame(false, 8, 100, {960});
    const auto kept = mp3::JoinRoom(roomy, reservoir);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), roomy.size());
    EXPECT_TRUE(std::equal(roomy.begin(), roomy.end() - 150, kept->begin()));
    EXPECT_TRUE(std::equal(reservoir.begin(), reservoir.end(), kept->end() - 150));

    // No room: its own data fills 120 of its payload, so the frame grows to 96 kbit/s (313 bytes: 13 + 120 + 150 fit,
    // 80 kbit/s's 261 would not).
    const std::vector<std::uint8_t> full = Frame(false, 8, 0, {960}, 0x77);
    const auto grown = mp3::JoinRoom(full, reservoir);
    ASSERT_TRUE(grown);
    const auto layout = mp3::LayoutOf(*grown);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->size, 313u);
    EXPECT_EQ(grown->size(), 313u);
    EXPECT_EQ((*grown)[2] >> 4, 10);
    EXPECT_EQ(layout->mainDataBytes, 120u);
    EXPECT_TRUE(std::equal(full.begin() + 4, full.begin() + 13 + 120, grown->begin() + 4)) << "side info, own data";
    EXPECT_TRUE(std::equal(reservoir.begin(), reservoir.end(), grown->end() - 150));

    // At the highest bit rate with no room to spare there is no join; nor where a checksum would need making anew.
    EXPECT_FALSE(mp3::JoinRoom(Frame(false, 14, 0, {4000}), reservoir));
    EXPECT_FALSE(mp3::JoinRoom(Frame(false, 8, 0, {960}, 0x77, true), reservoir));
    EXPECT_TRUE(mp3::JoinRoom(Frame(false, 8, 0, {0}, 0x77, true), reservoir)) << "room without growing";
}

}  // namespace
