/*
 * Reads the headers and side information of MPEG layer III frames, and moves the main data that a
 * frame may keep in the frames before it (the bit reservoir). LayoutOf measures a frame, and the
 * other two functions build on it. ReservoirBefore gathers the bytes that lie ahead of a frame,
 * and JoinRoom places such bytes at the end of another frame, where a frame put after it finds
 * them. Nothing is kept between calls, and input that cannot be used gives nullopt.
 */
#include "platform/encoding/mp3_frames.h"

#include <algorithm>
#include <array>

namespace mp3 {

namespace {

// Bit rates in kbit/s by index, for MPEG-1 and for MPEG-2 and 2.5 (layer III).
constexpr std::array<int, 15> kMpeg1Rates = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 15> kMpeg2Rates = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// Sampling rates by index, for MPEG-1, 2 and 2.5.
constexpr int kSamplingRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// What the four bytes of a header say.
struct Header {
    bool mpeg1 = false;
    int generation = 0;  // 0: MPEG-1, 1: MPEG-2, 2: MPEG-2.5
    bool checksum = false;
    int rateIndex = 0;
    int samplingRate = 0;
    bool padding = false;
    int channels = 0;

    // The division rounds down: MPEG-1 at 128 kbit/s and 44100 Hz gives 417 bytes, 418 with
    // padding. The index must be 1 to 14.
    std::size_t SizeAt(int index, bool padded) const {
        const int rate = (mpeg1 ? kMpeg1Rates : kMpeg2Rates)[static_cast<std::size_t>(index)];
        return static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * rate / samplingRate + (padded ? 1 : 0));
    }
    std::size_t SideInformation() const { return mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17); }
    // The offset where main data starts: 36 for MPEG-1 stereo without a checksum.
    std::size_t Payload() const { return 4 + (checksum ? 2 : 0) + SideInformation(); }
};

std::optional<Header> HeaderOf(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (bytes[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (bytes[1] >> 1) & 3;    // 1: layer III
    Header header;
    header.rateIndex = bytes[2] >> 4;
    const int samplingIndex = (bytes[2] >> 2) & 3;
    // Refuses the reserved values, and rate index 0 (free format), whose frame size the header
    // does not tell. This keeps the table lookups in range.
    if (version == 1 || layer != 1 || header.rateIndex == 0 || header.rateIndex == 15 || samplingIndex == 3)
        return std::nullopt;
    header.mpeg1 = version == 3;
    header.generation = version == 3 ? 0 : version == 2 ? 1 : 2;
    // The bit is inverted: 0 means that a two-byte checksum follows the header.
    header.checksum = (bytes[1] & 1) == 0;
    header.samplingRate = kSamplingRates[header.generation][samplingIndex];
    header.padding = (bytes[2] >> 1) & 1;
    header.channels = (bytes[3] >> 6) == 3 ? 1 : 2;
    return header;
}

// Reads the side information's fields, most significant bit first.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Does not check for the end; the caller must not read past the bytes given.
    unsigned Read(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++at_) value = (value << 1) | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u);
        return value;
    }
    void Skip(int count) { at_ += static_cast<std::size_t>(count); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<FrameLayout> LayoutOf(std::span<const std::uint8_t> frame) {
    const std::optional<Header> header = HeaderOf(frame);
    if (!header) return std::nullopt;
    FrameLayout layout;
    layout.size = header->SizeAt(header->rateIndex, header->padding);
    layout.payload = header->Payload();
    layout.checksum = header->checksum;
    // Bytes after the frame are allowed, missing ones are not. The check also keeps the side
    // information below within the frame.
    if (frame.size() < layout.size || layout.size < layout.payload) return std::nullopt;
    Bits side(frame.subspan(layout.payload - header->SideInformation(), header->SideInformation()));
    // Main data begin, private bits, then a block of fields per granule and channel, each opening with the
    // length of its part of the main data (MPEG-1 has two granules a frame and scale factor selection bits).
    std::size_t bits = 0;
    if (header->mpeg1) {
        layout.mainDataBegin = side.Read(9);
        side.Skip(header->channels == 1 ? 5 : 3);
        side.Skip(4 * header->channels);
        for (int granule = 0; granule < 2; ++granule)
            for (int channel = 0; channel < header->channels; ++channel) {
                bits += side.Read(12);
                // With the 12 bits of the length this makes 59 for each granule and channel. In
                // stereo 9 + 3 + 8 + 4 * 59 = 256 bits, just the 32 bytes of side information.
                side.Skip(47);
            }
    } else {
        layout.mainDataBegin = side.Read(8);
        side.Skip(header->channels == 1 ? 1 : 2);
        for (int channel = 0; channel < header->channels; ++channel) {
            bits += side.Read(12);
            side.Skip(51);
        }
    }
    // The length is counted in bits, so a started byte counts whole: 1001 bits take 126 bytes.
    layout.mainDataBytes = (bits + 7) / 8;
    return layout;
}

// Walks back from the frame before `at` and fills the result from its end, leaving out headers and
// side information. For 500 bytes from frames with 381 bytes of main data room, the nearest gives
// 381 (placed from offset 119) and the one before it its last 119. Too few bytes before `at` give
// nullopt.
std::optional<std::vector<std::uint8_t>> ReservoirBefore(std::span<const std::span<const std::uint8_t>> frames,
                                                         std::size_t at, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t missing = count;
    for (std::size_t i = std::min(at, frames.size()); i-- > 0 && missing > 0;) {
        const std::optional<FrameLayout> layout = LayoutOf(frames[i]);
        if (!layout) return std::nullopt;
        const std::size_t taken = std::min(missing, layout->size - layout->payload);
        std::copy_n(frames[i].begin() + static_cast<std::ptrdiff_t>(layout->size - taken), taken,
                    bytes.begin() + static_cast<std::ptrdiff_t>(missing - taken));
        missing -= taken;
    }
    if (missing > 0) return std::nullopt;
    return bytes;
}

// Returns a copy of the frame that ends in the reservoir bytes, at a higher bit rate if they do
// not fit behind its own main data.
std::optional<std::vector<std::uint8_t>> JoinRoom(std::span<const std::uint8_t> last,
                                                  std::span<const std::uint8_t> reservoir) {
    const std::optional<Header> header = HeaderOf(last);
    const std::optional<FrameLayout> layout = LayoutOf(last);
    if (!header || !layout) return std::nullopt;
    // The frame's own main data, where it is not in the frames before.
    const std::size_t own =
        layout->mainDataBytes > layout->mainDataBegin ? layout->mainDataBytes - layout->mainDataBegin : 0;
    const std::size_t needed = layout->payload + own + reservoir.size();
    std::vector<std::uint8_t> frame(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(layout->size));
    if (needed > layout->size) {
        // Finds the lowest higher rate with room. At 128 kbit/s and 44100 Hz, a need of 536 bytes
        // passes over 160 kbit/s (522 bytes) and takes 192 (626).
        int index = header->rateIndex + 1;
        while (index < 15 && header->SizeAt(index, false) < needed) ++index;
        // The checksum covers the header byte changed below and would no longer match.
        if (index == 15 || layout->checksum) return std::nullopt;
        frame.resize(header->SizeAt(index, false));
        std::fill(frame.begin() + static_cast<std::ptrdiff_t>(layout->payload + own), frame.end(), 0);
        // Keeps the sampling rate and the private bit; the padding bit is cleared because the new
        // size was reckoned without padding.
        frame[2] = static_cast<std::uint8_t>((index << 4) | (frame[2] & 0x0C) | (frame[2] & 0x01));
    }
    // The next frame counts its main data back from its own start, so these bytes must be the very
    // last.
    std::copy(reservoir.begin(), reservoir.end(), frame.end() - static_cast<std::ptrdiff_t>(reservoir.size()));
    return frame;
}

}  // namespace mp3
