/*
 * Turns blocks of 16-bit mono speech into a WAV file on a thread of its own. Write copies a block
 * into a bounded queue; Drain takes it out, scales it to float, resamples it if the rates differ
 * and hands it to libsndfile. mutex_ guards the queue and the closing and failure flags, while
 * Impl's handles and buffers belong to the writer thread until StopThread has joined it. Finish
 * then flushes the resampler, closes the file and renames it onto its target; without a successful
 * Finish the partial file is deleted.
 */
#include "wave_writer.h"

#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "espeak_synthesis.h"

namespace speech {

struct WaveWriter::Impl {
    std::filesystem::path target;
    std::filesystem::path partial;
    WaveFormat format{};
    SNDFILE* file = nullptr;
    soxr_t resampler = nullptr;  // none when the file keeps the synthesizer's rate
    bool failed = false;
    bool finished = false;
    std::vector<float> input, resampled, frames;

    // Also runs for a half-built Impl when Create gives up early, hence the checks on each handle.
    // After a successful Finish the partial name no longer exists and finished keeps it from being
    // removed.
    ~Impl() {
        if (resampler) soxr_delete(resampler);
        if (file) sf_close(file);
        if (!finished) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
        }
    }

    // Writes resampled mono samples as the file's frames.
    void WriteFrames(const float* samples, std::size_t count) {
        // Channels are interleaved, so mono samples a, b become a, a, b, b in a stereo file.
        frames.resize(count * format.channels);
        for (std::size_t i = 0; i < count; ++i)
            for (int c = 0; c < format.channels; ++c) frames[i * format.channels + c] = samples[i];
        const auto written = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(count));
        if (written != static_cast<sf_count_t>(count)) failed = true;
    }

    // Passes samples through the resampler (nullptr, 0 flushes it) and writes what comes out.
    void Resample(const float* samples, std::size_t count) {
        const double ratio = static_cast<double>(format.rate) / kSynthesisRate;
        // The 64 extra samples leave room for rounding and for output held back earlier: 1102
        // samples going to 48000 Hz give 2398 + 64 places. A flush has count 0, so it comes out in
        // pieces of at most 64.
        resampled.resize(static_cast<std::size_t>(count * ratio) + 64);
        for (;;) {
            std::size_t used = 0, produced = 0;
            if (soxr_process(resampler, samples, count, &used, resampled.data(), resampled.size(), &produced)) {
                failed = true;
                return;
            }
            WriteFrames(resampled.data(), produced);
            samples = samples ? samples + used : nullptr;
            count -= used;
            // Flushing: go on until the resampler has nothing left.
            if (count == 0 && (samples || produced < resampled.size())) return;
        }
    }
};

namespace {
// Blocks of speech (about 50 ms each) that may wait for the writer thread.
constexpr std::size_t kMaxPendingBlocks = 64;
}  // namespace

WaveWriter::WaveWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    thread_ = std::thread([this] { Drain(); });
}

WaveWriter::~WaveWriter() { StopThread(); }

// Both Finish and the destructor come here; the joinable check makes the second call harmless.
void WaveWriter::StopThread() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WaveWriter::Drain() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        if (pending_.empty()) return;  // closing, with everything written
        std::vector<std::int16_t> block = std::move(pending_.front());
        pending_.pop_front();
        // After a failure the blocks are still taken out, unwritten, so that the queue empties and
        // the thread can end.
        const bool skip = failed_;
        lock.unlock();
        changed_.notify_all();  // room for another block
        Impl& w = *impl_;
        if (!skip) {
            w.input.resize(block.size());
            // Maps -32768 to -1.0 and 32767 to just under 1.0, the float range libsndfile expects.
            for (std::size_t i = 0; i < block.size(); ++i) w.input[i] = block[i] / 32768.0f;
            if (w.resampler)
                w.Resample(w.input.data(), w.input.size());
            else
                w.WriteFrames(w.input.data(), w.input.size());
        }
        lock.lock();
        // Write looks at failed_ under the lock, so the writer thread's own flag is carried over
        // here.
        failed_ = failed_ || w.failed;
    }
}

std::unique_ptr<WaveWriter> WaveWriter::Create(const std::filesystem::path& path, WaveFormat format) {
    auto impl = std::make_unique<Impl>();
    impl->target = path;
    impl->format = format;
    // A hidden file of our own beside the target: same file system, so the final rename is atomic.
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return nullptr;
    impl->partial = pattern;
    // mkstemp makes the file private; the finished file gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);

    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = format.channels;
    info.format = SF_FORMAT_RF64 | (format.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    // SF_TRUE gives the descriptor to libsndfile, so sf_close closes it too.
    impl->file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
    if (!impl->file) {
        close(descriptor);
        return nullptr;
    }
    // RF64 only where the data outgrows WAV's 4 GiB; a plain WAV file otherwise.
    sf_command(impl->file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // Resampling can overshoot full scale; without clipping such peaks would wrap round to the
    // opposite sign when converted to integers.
    sf_command(impl->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format.rate != kSynthesisRate) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        impl->resampler = soxr_create(kSynthesisRate, format.rate, 1, &error, &io, &quality, nullptr);
        if (error) return nullptr;
    }
    return std::unique_ptr<WaveWriter>(new WaveWriter(std::move(impl)));
}

bool WaveWriter::Write(std::span<const std::int16_t> samples) {
    std::unique_lock lock(mutex_);
    // A full queue holds the caller back, which bounds the memory used when speech arrives faster
    // than it is written.
    changed_.wait(lock, [this] { return pending_.size() < kMaxPendingBlocks || failed_ || closing_; });
    if (failed_ || closing_) return false;
    pending_.emplace_back(samples.begin(), samples.end());
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool WaveWriter::Finish() {
    {
        std::lock_guard lock(mutex_);
        if (finishCalled_) return false;
        finishCalled_ = true;
    }
    StopThread();  // everything queued is written first
    Impl& w = *impl_;
    if (!w.file) return false;
    // The resampler's filter still holds the last samples; without this flush the end of the
    // speech would be cut off.
    if (w.resampler && !w.failed) w.Resample(nullptr, 0);
    if (sf_error(w.file) != SF_ERR_NO_ERROR) w.failed = true;
    // Closing completes the header, so a failure here counts as well, and the rename has to wait
    // for it.
    if (sf_close(w.file) != 0) w.failed = true;
    w.file = nullptr;
    std::error_code error;
    if (!w.failed) std::filesystem::rename(w.partial, w.target, error);
    if (w.failed || error) {
        std::filesystem::remove(w.partial, error);
        return false;
    }
    w.finished = true;
    return true;
}

}  // namespace speech
