#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/**
 * MPEG audio layer III frames as far as joining two encoders' streams needs
 * them. A frame's main data (its scale factors and Huffman codes) need not
 * lie in the frame itself: it may begin up to main_data_begin bytes back, in
 * the unused ends of the frames before (the bit reservoir). So a stream
 * cut out of the middle of an encoder's output cannot simply follow another
 * encoder's: its first frame's data begins in frames that are not there.
 * JoinRoom puts those bytes at the end of the frame it then follows,
 * enlarging that frame (a higher bit rate index) where its end is not free.
 */
namespace mp3 {

/** Where the parts of a frame lie; see LayoutOf. */
struct FrameLayout {
    std::size_t size = 0;           // the whole frame, header to the next header
    std::size_t payload = 0;        // where the main data part begins (after header, checksum, side information)
    std::size_t mainDataBegin = 0;  // how far before `payload` (in earlier frames' payloads) its main data begins
    std::size_t mainDataBytes = 0;  // how long its main data is, in whole bytes
    bool checksum = false;          // whether a CRC protects the header and side information
};

/** The layout of the layer III frame at the start of @p frame; none when it is no such frame or is cut short. */
std::optional<FrameLayout> LayoutOf(std::span<const std::uint8_t> frame);

/**
 * The @p count bytes of main data that end where the payload of
 * @p frames[at] begins: the end of the payloads of the frames before it, as
 * a decoder's bit reservoir holds them. None when they do not hold as much.
 */
std::optional<std::vector<std::uint8_t>> ReservoirBefore(std::span<const std::span<const std::uint8_t>> frames,
                                                         std::size_t at, std::size_t count);

/**
 * The frame @p last, its payload ending in @p reservoir (bytes the next
 * frame's main data begins in) after its own main data: as it is where that
 * much of its end is free, else at the lowest bit rate index that makes room
 * (without padding). None when no bit rate makes room, or for a frame with a
 * checksum (which would have to be made anew).
 */
std::optional<std::vector<std::uint8_t>> JoinRoom(std::span<const std::uint8_t> last,
                                                  std::span<const std::uint8_t> reservoir);

}  // namespace mp3
