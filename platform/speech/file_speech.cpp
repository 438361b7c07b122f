#include "file_speech.h"

#include <algorithm>
#include <utility>

#include "text_chunks.h"

namespace speech {

namespace {
// The head piece's speech is handed on this many blocks at a time (a few
// seconds of speech), and the rest when it is finished. Each hand-on wakes
// this thread and the destination's; while the workers keep every core busy,
// each such wake-up costs more than the blocks it moves.
constexpr std::size_t kBlocksPerHandOn = 4;
}  // namespace

FileSpeech::FileSpeech(synthesis::SynthesisService& pool, std::shared_ptr<SpeechDestination> destination,
                       int piecesInFlight)
    : pool_(pool), destination_(std::move(destination)), piecesInFlight_(static_cast<std::size_t>(piecesInFlight)) {
    thread_ = std::thread([this] { HandOn(); });
}

FileSpeech::~FileSpeech() {
    Abort();
    if (thread_.joinable()) thread_.join();
}

void FileSpeech::Speak(std::u16string text, const VoiceSettings& settings) {
    threads::MutexLock lock(mutex_);
    if (stopping_ || text.empty()) return;
    texts_.push_back({std::move(text), settings});
    SubmitPieces();
}

void FileSpeech::SubmitPieces() {
    while (!stopping_ && !texts_.empty() && pieces_.size() < piecesInFlight_) {
        Text& text = texts_.front();
        const std::size_t start = text.cut;
        const std::size_t end = ChunkEnd(text.text, start, kPieceLength);
        text.cut = end;
        synthesis::Job job{text.settings.voice.identifier, WordsPerMinute(text.settings.rate),
                           Amplitude(text.settings.volume), text.text.substr(start, end - start),
                           static_cast<std::int64_t>(start)};
        Piece piece;
        piece.placement = {TextPosition(static_cast<std::int32_t>(start))};
        piece.job = pool_.Submit(std::move(job), synthesis::Priority::Export, weak_from_this());
        pieces_.push_back(std::move(piece));
        if (end >= text.text.size()) texts_.pop_front();
    }
}

FileSpeech::Piece* FileSpeech::PieceOf(synthesis::JobId job) {
    const auto found = std::find_if(pieces_.begin(), pieces_.end(), [job](const Piece& p) { return p.job == job; });
    return found == pieces_.end() ? nullptr : &*found;
}

void FileSpeech::OnSpeech(synthesis::JobId job, std::vector<std::int16_t> samples,
                          std::span<const synthesis::JobMark> words) {
    threads::MutexLock lock(mutex_);
    Piece* piece = PieceOf(job);
    if (!piece) return;
    if (!samples.empty()) piece->blocks.push_back(std::move(samples));
    piece->words.insert(piece->words.end(), words.begin(), words.end());
    // Only the piece being handed on has anything for the thread to do now.
    if (piece == &pieces_.front() && piece->blocks.size() >= kBlocksPerHandOn) changed_.notify_all();
}

void FileSpeech::OnSkipped(synthesis::JobId job, synthesis::JobPosition, synthesis::JobPosition) {
    threads::MutexLock lock(mutex_);
    if (Piece* piece = PieceOf(job)) ++piece->skipped;
}

void FileSpeech::OnFinished(synthesis::JobId job) {
    {
        threads::MutexLock lock(mutex_);
        if (Piece* piece = PieceOf(job)) piece->finished = true;
    }
    changed_.notify_all();
}

void FileSpeech::OnFailed(synthesis::JobId job, synthesis::JobPosition from, const std::string& why) {
    {
        threads::MutexLock lock(mutex_);
        Piece* piece = PieceOf(job);
        if (!piece || failure_) return;
        failure_ = SpeechFailure{piece->placement.Outward(from), why};
        failureTold_ = false;
    }
    changed_.notify_all();
}

bool FileSpeech::Done() const {
    threads::MutexLock lock(mutex_);
    if (failure_) return failureTold_;
    return stopping_ || (texts_.empty() && pieces_.empty() && !handingOn_);
}

std::int32_t FileSpeech::Reached() const {
    threads::MutexLock lock(mutex_);
    return reached_;
}

std::optional<SpeechFailure> FileSpeech::Failed() const {
    threads::MutexLock lock(mutex_);
    return failure_;
}

void FileSpeech::Abort() {
    {
        threads::MutexLock lock(mutex_);
        Stop();
    }
    changed_.notify_all();
}

void FileSpeech::Stop() {
    stopping_ = true;
    for (const Piece& piece : pieces_)
        if (!piece.finished) pool_.Cancel(piece.job);
    pieces_.clear();
    texts_.clear();
}

void FileSpeech::HandOn() {
    threads::MutexLock lock(mutex_);
    for (;;) {
        while (!stopping_ && !failure_ &&
               (pieces_.empty() || (pieces_.front().blocks.size() < kBlocksPerHandOn && !pieces_.front().finished)))
            lock.Wait(changed_);
        if (failure_) {
            // What was taken is not the whole: the destination is told, on this thread, and the rest let go.
            const std::string why = failure_->why;
            Stop();
            lock.Unlock();
            destination_->Failed(why);
            lock.Lock();
            failureTold_ = true;
            changed_.notify_all();
            return;
        }
        if (stopping_) return;
        Piece& head = pieces_.front();
        if (head.firstSample < 0) head.firstSample = handedOn_;
        // Word marks count samples from the start of the file's speech, and places in the whole text.
        std::vector<TextMark> words;
        words.reserve(head.words.size());
        for (const synthesis::JobMark& word : head.words) {
            TextMark moved = word.Outward(head.placement);
            moved.sample += head.firstSample;
            reached_ = moved.End().At();
            words.push_back(moved);
        }
        head.words.clear();
        std::deque<std::vector<std::int16_t>> blocks = std::exchange(head.blocks, {});
        const int skipped = std::exchange(head.skipped, 0);
        if (head.finished) pieces_.pop_front();
        handingOn_ = true;
        lock.Unlock();
        for (int i = 0; i < skipped; ++i) destination_->Skipped();
        // The words go with the first block (an empty one when only words or the end came): their places
        // count samples of the whole already.
        if (blocks.empty()) blocks.emplace_back();
        std::int64_t count = 0;
        bool taken = true;
        for (std::size_t i = 0; taken && i < blocks.size(); ++i) {
            count += static_cast<std::int64_t>(blocks[i].size());
            taken = destination_->Take(std::move(blocks[i]),
                                       i == 0 ? std::span<const TextMark>(words) : std::span<const TextMark>());
        }
        lock.Lock();
        handingOn_ = false;
        handedOn_ += count;
        if (!taken) Stop();
        SubmitPieces();
        changed_.notify_all();
    }
}

}  // namespace speech
