#include "platform/encoding/parallel_encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "platform/encoding/mp3_frames.h"

namespace {

std::span<const std::uint8_t> BytesOf(const AVPacket* packet) {
    return {packet->data, static_cast<std::size_t>(packet->size)};
}

void Free(std::span<AVPacket*> packets) {
    for (AVPacket*& packet : packets) av_packet_free(&packet);
}

// How many frames later than planned two segments may meet, where the frame before cannot make room.
constexpr std::size_t kJoinShifts = 4;

// How much of a lead-in rises from silence where segments meet at a packet alike, so that a Vorbis encoder does not
// take its first samples for a sudden sound and begin with short blocks, as many as the sound there has it choose:
// it begins on the grid of long blocks its first sample sets. Rounded down to whole codec frames.
constexpr std::size_t kFadeInFrames = 4096;

// The packets at the same place of an earlier and a later segment, where they meet.
struct Meeting {
    std::size_t earlier, later;
};

// The longest a packet of @p packets gives: for Vorbis half a long block, two long blocks in a row; for Opus any
// frame but a short last one.
std::int64_t LongHop(std::span<AVPacket* const> packets) {
    std::int64_t longest = 0;
    for (const AVPacket* packet : packets) longest = std::max(longest, packet->duration);
    return longest;
}

// The first packet of @p later at or past @p start that @p earlier has at the same place: with @p alike, the same
// bytes, so that the stream goes on as both encoders made it; else the second of two long blocks in a row in both,
// where the decoder's windows fit either way and the two encodings of the sound overlap as two frames of one do.
// @p hop is the longest packet's length in either.
std::optional<Meeting> FindMeeting(std::span<AVPacket* const> earlier, std::span<AVPacket* const> later,
                                   std::int64_t start, std::int64_t hop, bool alike) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < later.size(); ++i) {
        const AVPacket* packet = later[i];
        if (packet->pts < start) continue;
        while (at < earlier.size() && earlier[at]->pts < packet->pts) ++at;
        if (at == earlier.size()) break;
        const AVPacket* same = earlier[at];
        if (same->pts != packet->pts || same->duration != packet->duration) continue;
        if (alike ? std::ranges::equal(BytesOf(same), BytesOf(packet)) : packet->duration == hop) return Meeting{at, i};
    }
    return std::nullopt;
}

// How far @p later's grid of long blocks lies behind @p earlier's past @p start, less than a long block's @p hop;
// none where either has no two long blocks in a row there.
std::optional<std::int64_t> GridShift(std::span<AVPacket* const> earlier, std::span<AVPacket* const> later,
                                      std::int64_t start, std::int64_t hop) {
    const auto onGrid = [&](std::span<AVPacket* const> packets) -> std::optional<std::int64_t> {
        for (const AVPacket* packet : packets)
            if (packet->pts >= start && packet->duration == hop) return packet->pts;
        return std::nullopt;
    };
    const auto mine = onGrid(earlier), theirs = onGrid(later);
    if (!mine || !theirs || hop <= 0) return std::nullopt;
    return ((*mine - *theirs) % hop + hop) % hop;
}

}  // namespace

struct ParallelEncoder::Segment {
    std::size_t number = 0;
    std::int64_t first = 0;  // the frame of the whole its samples begin at
    std::vector<std::int16_t> samples;
    std::size_t skip = 0;  // codec frames of lead-in, not kept
    bool last = false;
    Packets packets;  // all its encoder made
    int error = 0;

    ~Segment() { Free(packets); }
};

ParallelEncoder::ParallelEncoder(OpenEncoder open, int channels, int frameSize, int threads, Plan plan,
                                 FrameEncoder::Sink sink)
    : open_(std::move(open)),
      channels_(channels),
      frameSize_(frameSize),
      plan_(plan),
      sink_(std::move(sink)),
      most_(static_cast<std::size_t>(std::max(1, threads)) + 1) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Work(); });
}

ParallelEncoder::~ParallelEncoder() {
    {
        threads::MutexLock lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    Free(pending_);
}

void ParallelEncoder::Work() {
    for (;;) {
        std::shared_ptr<Segment> segment;
        {
            threads::MutexLock lock(mutex_);
            while (queue_.empty() && !stopping_) lock.Wait(changed_);
            if (stopping_) return;
            segment = queue_.front();
            queue_.pop_front();
        }
        Encode(*segment);
        {
            threads::MutexLock lock(mutex_);
            done_.insert(segment->number);
        }
        changed_.notify_all();
    }
}

void ParallelEncoder::Encode(Segment& segment) const {
    int error = 0;
    const std::unique_ptr<FrameEncoder> encoder = open_(&error);
    if (!encoder) {
        segment.error = error;
        return;
    }
    const FrameEncoder::Sink keep = [&segment](AVPacket* packet) {
        AVPacket* kept = av_packet_alloc();
        if (!kept) return ENOMEM;
        av_packet_move_ref(kept, packet);
        segment.packets.push_back(kept);
        return 0;
    };
    const auto channels = static_cast<std::size_t>(channels_);
    encoder->FillOutLastFrame(&segment.samples);
    const auto total = static_cast<std::int64_t>(segment.samples.size() / channels);
    const std::vector<std::int16_t> fadedIn = FadedIn(segment);
    for (std::int64_t at = 0; at < total && !error; at += frameSize_) {
        const auto from = static_cast<std::size_t>(at) * channels;
        const std::int16_t* samples = from < fadedIn.size() ? fadedIn.data() + from : segment.samples.data() + from;
        error = encoder->Encode(samples, static_cast<int>(std::min(frameSize_, total - at)), segment.first + at, keep);
    }
    if (!error) error = encoder->Encode(nullptr, 0, 0, keep);
    segment.error = error;
    // A segment that meets the one before at a packet alike may be encoded again from a little later.
    if (plan_.joining != Joining::SamePacket) segment.samples = {};
}

std::vector<std::int16_t> ParallelEncoder::FadedIn(const Segment& segment) const {
    if (plan_.joining != Joining::SamePacket || segment.number == 0) return {};
    const auto channels = static_cast<std::size_t>(channels_);
    std::size_t frames = std::min(kFadeInFrames, segment.skip * static_cast<std::size_t>(frameSize_));
    frames -= frames % static_cast<std::size_t>(frameSize_);
    std::vector<std::int16_t> faded(segment.samples.begin(),
                                    segment.samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    for (std::size_t i = 0; i < faded.size(); ++i)
        faded[i] =
            static_cast<std::int16_t>(faded[i] * static_cast<double>(i / channels) / static_cast<double>(frames));
    return faded;
}

int ParallelEncoder::Write(const std::int16_t* samples, std::size_t count) {
    if (error_) return error_;
    const auto channels = static_cast<std::size_t>(channels_);
    buffer_.insert(buffer_.end(), samples, samples + count * channels);
    const auto whole = (plan_.segmentFrames + plan_.leadOutFrames) * frameSize_;
    while (bufferStart_ + static_cast<std::int64_t>(buffer_.size() / channels) >= nextStart_ + whole) {
        Cut(false);
        if ((error_ = JoinReady(cut_.size() > most_))) return error_;
    }
    return error_ = JoinReady(false);
}

int ParallelEncoder::Finish() {
    if (error_) return error_;
    Cut(true);
    while (!cut_.empty() && !error_) error_ = JoinReady(true);
    if (!error_) error_ = Hand(pending_.size());
    return error_;
}

void ParallelEncoder::Cut(bool last) {
    const auto channels = static_cast<std::size_t>(channels_);
    auto segment = std::make_shared<Segment>();
    segment->number = cutCount_++;
    segment->first = std::max<std::int64_t>(0, nextStart_ - plan_.leadInFrames * frameSize_);
    segment->skip = static_cast<std::size_t>((nextStart_ - segment->first) / frameSize_);
    segment->last = last;
    const auto from = static_cast<std::size_t>(segment->first - bufferStart_) * channels;
    const std::size_t to =
        last ? buffer_.size()
             : static_cast<std::size_t>(nextStart_ + (plan_.segmentFrames + plan_.leadOutFrames) * frameSize_ -
                                        bufferStart_) *
                   channels;
    segment->samples.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                            buffer_.begin() + static_cast<std::ptrdiff_t>(to));
    // What the next segment's lead-in needs stays.
    nextStart_ += plan_.segmentFrames * frameSize_;
    const std::int64_t keepFrom = last ? bufferStart_ + static_cast<std::int64_t>(buffer_.size() / channels)
                                       : nextStart_ - plan_.leadInFrames * frameSize_;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(
                                                         static_cast<std::size_t>(keepFrom - bufferStart_) * channels));
    bufferStart_ = keepFrom;
    cut_.push_back(segment);
    {
        threads::MutexLock lock(mutex_);
        queue_.push_back(segment);
    }
    changed_.notify_all();
}

int ParallelEncoder::JoinReady(bool wait) {
    while (!cut_.empty()) {
        bool ready = false;
        {
            threads::MutexLock lock(mutex_);
            while (wait && !done_.count(cut_.front()->number)) lock.Wait(changed_);
            ready = done_.erase(cut_.front()->number) > 0;
        }
        if (!ready) return 0;
        const std::shared_ptr<Segment> segment = cut_.front();
        cut_.pop_front();
        if (const int failed = Join(*segment)) return failed;
        wait = false;
    }
    return 0;
}

int ParallelEncoder::Join(Segment& segment) {
    if (segment.error) return segment.error;
    Packets& packets = segment.packets;
    const std::size_t kept =
        segment.last ? packets.size() : std::min(packets.size(), segment.skip + std::size_t(plan_.segmentFrames));
    if (segment.number == 0) {
        pending_ = std::move(packets);
        packets.clear();
        pendingKept_ = kept;
        return 0;
    }
    if (plan_.joining == Joining::SamePacket) return JoinAtSamePacket(segment);
    // An encoder that gave back less than its lead-in and a frame of its own has failed without saying so.
    if (kept <= segment.skip || pendingKept_ == 0) return EPROTO;
    if (plan_.joining == Joining::Mp3Reservoir) return JoinMp3(segment, kept);
    return Continue(pendingKept_, segment, segment.skip, kept);
}

int ParallelEncoder::JoinMp3(Segment& segment, std::size_t kept) {
    const Packets& frames = segment.packets;
    for (std::size_t shift = 0; shift < kJoinShifts; ++shift) {
        const std::size_t last = pendingKept_ - 1 + shift;  // the earlier segment's last frame, if they meet here
        const std::size_t first = segment.skip + shift;     // and the later one's first
        if (last >= pending_.size() || first >= kept) break;
        const std::optional<mp3::FrameLayout> layout = mp3::LayoutOf(BytesOf(frames[first]));
        if (!layout) return EPROTO;
        std::vector<std::span<const std::uint8_t>> before;
        for (std::size_t i = 0; i < first; ++i) before.push_back(BytesOf(frames[i]));
        const auto reservoir = mp3::ReservoirBefore(before, first, layout->mainDataBegin);
        const auto joined = reservoir ? mp3::JoinRoom(BytesOf(pending_[last]), *reservoir) : std::nullopt;
        if (!joined) continue;
        AVPacket* replaced = av_packet_alloc();
        if (!replaced || av_new_packet(replaced, static_cast<int>(joined->size())) < 0 ||
            av_packet_copy_props(replaced, pending_[last]) < 0) {
            av_packet_free(&replaced);
            return ENOMEM;
        }
        std::memcpy(replaced->data, joined->data(), joined->size());
        av_packet_free(&pending_[last]);
        pending_[last] = replaced;
        return Continue(last + 1, segment, first, kept);
    }
    // Four frames in a row at the highest bit rate with a full reservoir after them: not met in speech.
    return EPROTO;
}

int ParallelEncoder::JoinAtSamePacket(Segment& segment) {
    const std::int64_t start = segment.first + static_cast<std::int64_t>(segment.skip) * frameSize_;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::int64_t hop = std::max(LongHop(pending_), LongHop(segment.packets));
        if (const auto met = FindMeeting(pending_, segment.packets, start, hop, true))
            return Continue(met->earlier, segment, met->later, segment.packets.size());
        if (const auto met = FindMeeting(pending_, segment.packets, start, hop, false))
            return Continue(met->earlier, segment, met->later, segment.packets.size());
        // A stretch without a sudden sound leaves each encoder on the grid of long blocks it began on: the later
        // segment is encoded again from where the earlier one's grid has it begin.
        const std::optional<std::int64_t> shift = GridShift(pending_, segment.packets, start, hop);
        if (attempt > 0 || !shift || *shift <= 0) break;
        segment.first += *shift;
        segment.samples.erase(segment.samples.begin(),
                              segment.samples.begin() + static_cast<std::ptrdiff_t>(*shift * channels_));
        Free(segment.packets);
        segment.packets.clear();
        Encode(segment);
        if (segment.error) return segment.error;
    }
    return EPROTO;
}

int ParallelEncoder::Continue(std::size_t handed, Segment& segment, std::size_t first, std::size_t kept) {
    if (const int failed = Hand(handed)) return failed;
    Free(pending_);
    Packets& packets = segment.packets;
    Free(std::span(packets).first(first));
    pending_.assign(packets.begin() + static_cast<std::ptrdiff_t>(first), packets.end());
    packets.clear();
    pendingKept_ = kept - first;
    return 0;
}

int ParallelEncoder::Hand(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const int taken = sink_(pending_[i]);
        av_packet_free(&pending_[i]);
        if (taken) {
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i + 1));
            return taken;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
    return 0;
}
