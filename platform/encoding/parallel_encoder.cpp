#include "platform/encoding/parallel_encoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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

ParallelEncoder::ParallelEncoder(OpenEncoder open, int channels, int frameSize, int threads, bool mp3,
                                 FrameEncoder::Sink sink)
    : open_(std::move(open)),
      channels_(channels),
      frameSize_(frameSize),
      mp3_(mp3),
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
    AVCodecContext* codec = open_(&error);
    if (!codec) {
        segment.error = error;
        return;
    }
    FrameEncoder encoder(codec, channels_);
    const FrameEncoder::Sink keep = [&segment](AVPacket* packet) {
        AVPacket* kept = av_packet_alloc();
        if (!kept) return ENOMEM;
        av_packet_move_ref(kept, packet);
        segment.packets.push_back(kept);
        return 0;
    };
    const auto channels = static_cast<std::size_t>(channels_);
    encoder.FillOutLastFrame(&segment.samples);
    const auto total = static_cast<std::int64_t>(segment.samples.size() / channels);
    for (std::int64_t at = 0; at < total && !error; at += frameSize_)
        error = encoder.Encode(segment.samples.data() + static_cast<std::size_t>(at) * channels,
                               static_cast<int>(std::min(frameSize_, total - at)), segment.first + at, keep);
    if (!error) error = encoder.Encode(nullptr, 0, 0, keep);
    segment.error = error;
    segment.samples = {};
}

int ParallelEncoder::Write(const std::int16_t* samples, std::size_t count) {
    if (error_) return error_;
    const auto channels = static_cast<std::size_t>(channels_);
    buffer_.insert(buffer_.end(), samples, samples + count * channels);
    const auto whole = (kSegmentFrames + kLeadOutFrames) * frameSize_;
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
    segment->first = std::max<std::int64_t>(0, nextStart_ - kLeadInFrames * frameSize_);
    segment->skip = static_cast<std::size_t>((nextStart_ - segment->first) / frameSize_);
    segment->last = last;
    const auto from = static_cast<std::size_t>(segment->first - bufferStart_) * channels;
    const std::size_t to =
        last ? buffer_.size()
             : static_cast<std::size_t>(nextStart_ + (kSegmentFrames + kLeadOutFrames) * frameSize_ - bufferStart_) *
                   channels;
    segment->samples.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(from),
                            buffer_.begin() + static_cast<std::ptrdiff_t>(to));
    // What the next segment's lead-in needs stays.
    nextStart_ += kSegmentFrames * frameSize_;
    const std::int64_t keepFrom = last ? bufferStart_ + static_cast<std::int64_t>(buffer_.size() / channels)
                                       : nextStart_ - kLeadInFrames * frameSize_;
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
    Packets& frames = segment.packets;
    const std::size_t kept =
        segment.last ? frames.size() : std::min(frames.size(), segment.skip + std::size_t{kSegmentFrames});
    if (segment.number == 0) {
        pending_ = std::move(frames);
        frames.clear();
        pendingKept_ = kept;
        return 0;
    }
    // An encoder that gave back less than its lead-in and a frame of its own has failed without saying so.
    if (kept <= segment.skip || pendingKept_ == 0) return EPROTO;
    if (!mp3_) {
        // Frames that stand alone follow one another as they are.
        if (const int failed = Hand(pendingKept_)) return failed;
        Free(pending_);
        Free(std::span(frames).first(segment.skip));
        pending_.assign(frames.begin() + static_cast<std::ptrdiff_t>(segment.skip), frames.end());
        frames.clear();
        pendingKept_ = kept - segment.skip;
        return 0;
    }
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
        if (const int failed = Hand(last + 1)) return failed;
        Free(pending_);
        Free(std::span(frames).first(first));
        pending_.assign(frames.begin() + static_cast<std::ptrdiff_t>(first), frames.end());
        frames.clear();
        pendingKept_ = kept - first;
        return 0;
    }
    // Four frames in a row at the highest bit rate with a full reservoir after them: not met in speech.
    return EPROTO;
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
