#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/encoding/frame_encoder.h"
#include "platform/threads/mutex.h"

/**
 * Sound encoded on every core: it is cut into segments of a plan's
 * segmentFrames codec frames, each encoded by an encoder of its own on a
 * thread of its own, and their packets joined into one stream that an
 * encoder of the whole would have framed the same way.
 *
 * Each segment's encoder starts leadInFrames before it (on the frame grid
 * of the whole), so that its psychoacoustic model, filter bank and bit
 * reservoir are under way when its first kept frame comes, and goes on
 * leadOutFrames after it, so that its last kept frames are whole; the
 * packets of those stretches are not kept. How two segments meet depends on
 * the codec (see Joining). The first segment's first packet carries the
 * encoder's delay, the last one's last packet its padding, as one encoder's
 * would. The segments are the same however many threads there are, so the
 * file is too.
 *
 * Write, Finish and the sink run on the thread that writes the file; the
 * encoding threads touch only the segments handed to them.
 */
class ParallelEncoder {
public:
    /** A new encoder, set up as the file's; nullptr, with a positive errno value in @p error, when it cannot. */
    using OpenEncoder = std::function<std::unique_ptr<FrameEncoder>(int* error)>;

    /** How two segments' packets meet. */
    enum class Joining {
        /** Frames on a fixed grid that stand alone but for the decoder's overlap with the one before (AAC). */
        AsTheyAre,
        /**
         * MP3's frames, whose data may begin in the frames before: the bytes
         * of the bit reservoir that the later segment's first frame begins in
         * are put at the end of the earlier one's last frame (see
         * mp3::JoinRoom); the join moves a frame or a few later where that
         * frame cannot make room.
         */
        Mp3Reservoir,
        /**
         * Packets that the decoder reads with what it kept from the ones
         * before: Vorbis's blocks, whose lengths the encoder chooses from the
         * sound, and Opus's frames, which predict from the frames before.
         * The segments meet at the first packet, at or past the later one's
         * start, that both encoders made alike, byte for byte, at the same
         * place; from there on the two streams decode alike, so the join is
         * exact. Both encoders choose from the sound around, so an encoder
         * started on the whole's grid makes the very packets of an encoder of
         * the whole after a few: Vorbis's segments and lead-ins are whole
         * multiples of 4096 samples, the longest block's half. Where the
         * sound has no sudden change for a while, each Vorbis encoder stays on
         * the grid of long blocks it began on: if no packet alike is found,
         * the segments meet at two long blocks in a row at the same place in
         * both (at two frames of Opus), the later segment encoded again from a
         * little later first where their grids differ.
         */
        SamePacket,
    };

    /** How the sound is cut, in codec frames, and joined. */
    struct Plan {
        int segmentFrames;
        int leadInFrames;
        int leadOutFrames;
        Joining joining;
    };

    /**
     * Encodes @p channels of sound in codec frames of @p frameSize with
     * encoders from @p open on @p threads threads as @p plan says, the
     * joined stream's packets handed to @p sink in order.
     */
    ParallelEncoder(OpenEncoder open, int channels, int frameSize, int threads, Plan plan, FrameEncoder::Sink sink);
    /** Stops the threads; what was not finished is dropped. */
    ~ParallelEncoder();
    ParallelEncoder(const ParallelEncoder&) = delete;
    ParallelEncoder& operator=(const ParallelEncoder&) = delete;

    /** Takes @p count interleaved frames; waits while every thread has work. 0, or a positive errno value. */
    int Write(const std::int16_t* samples, std::size_t count);
    /** Encodes the rest and hands on the last packets. 0, or a positive errno value. */
    int Finish();

private:
    struct Segment;
    using Packets = std::vector<AVPacket*>;

    void Encode(Segment& segment) const;
    /** The start of @p segment's lead-in faded in where it meets the one before at a packet alike; else nothing. */
    std::vector<std::int16_t> FadedIn(const Segment& segment) const;
    void Work() EXCLUDES(mutex_);
    /** Hands the segment cut last that is not joined yet to the threads. */
    void Cut(bool last) EXCLUDES(mutex_);
    /** Joins the encoded segments that are next in order; with @p wait, at least one, waiting for it. */
    int JoinReady(bool wait) EXCLUDES(mutex_);
    int Join(Segment& segment);
    int JoinMp3(Segment& segment, std::size_t kept);
    int JoinAtSamePacket(Segment& segment);
    /**
     * Hands on the pending packets before @p handed and drops the rest; then
     * @p segment's packets from @p first on are pending, those before
     * @p kept to be kept. 0, or what the sink refused.
     */
    int Continue(std::size_t handed, Segment& segment, std::size_t first, std::size_t kept);
    int Hand(std::size_t count);

    const OpenEncoder open_;
    const int channels_;
    const std::int64_t frameSize_;
    const Plan plan_;
    const FrameEncoder::Sink sink_;
    const std::size_t most_;  // segments cut and not yet joined, at most

    std::vector<std::int16_t> buffer_;  // the sound from bufferStart_ on
    std::int64_t bufferStart_ = 0;
    std::int64_t nextStart_ = 0;  // where the next segment's kept frames begin (a frame of the whole)
    std::size_t cutCount_ = 0;
    std::deque<std::shared_ptr<Segment>> cut_;  // in order; the writing thread's

    Packets pending_;  // the stream's end not handed on yet: the kept frames, then the lead-out
    std::size_t pendingKept_ = 0;
    int error_ = 0;

    threads::Mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Segment>> queue_ GUARDED_BY(mutex_);
    std::set<std::size_t> done_ GUARDED_BY(mutex_);  // the numbers of the segments encoded and not yet joined
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::vector<std::thread> threads_;
};
