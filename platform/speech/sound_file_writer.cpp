#include "sound_file_writer.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/synthesis/protocol.h"
#include "platform/process/termination.h"

namespace speech {

namespace {

std::atomic<bool> namedTemporaryFiles{false};

// The most data a plain WAV file holds: its sizes are 32-bit, and its header counts in them.
constexpr std::int64_t kPlainWavDataLimit = 0xFFFFFFFFLL - 1024;
std::atomic<std::int64_t> plainWavDataLimit{kPlainWavDataLimit};

// A name beside @p target that nobody uses: ".<name>.<six random letters>".
std::filesystem::path HiddenNameBeside(const std::filesystem::path& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = "." + target.filename().string() + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return target.parent_path() / name;
}

// libsndfile's major and minor format for a file of @p kind.
int SndfileFormat(SoundFileKind kind, int bits) {
    switch (kind) {
    case SoundFileKind::Wav: return SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    case SoundFileKind::Flac: return SF_FORMAT_FLAC | (bits == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
    case SoundFileKind::Vorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFileKind::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundFileKind::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

// The file @p path names: symbolic links are followed (to a file that may not exist yet), so that a link
// stays a link and the file it points to is what gets replaced.
std::filesystem::path FollowLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
        const std::filesystem::path to = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

// Whether @p target is something written into rather than replaced: a named pipe or a device.
bool WrittenInto(const std::filesystem::path& target) {
    struct stat status {};
    return stat(target.c_str(), &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode));
}

// A WAV header for a stream whose length is not known when it starts (a pipe cannot take a header back):
// the plain PCM header with the lengths sox writes in that case, which readers take as "up to the end".
bool WriteStreamedWavHeader(int descriptor, const WaveFormat& format) {
    constexpr std::uint32_t kUnknownDataLength = 0x7ffff000;
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(format.channels * format.bits / 8);
    unsigned char header[44];
    unsigned char* at = header;
    const auto text = [&at](const char* four) { at = std::copy(four, four + 4, at); };
    const auto number = [&at](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) *at++ = static_cast<unsigned char>(value >> (8 * i));
    };
    text("RIFF");
    number(36 + kUnknownDataLength, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);  // PCM
    number(static_cast<std::uint32_t>(format.channels), 2);
    number(static_cast<std::uint32_t>(format.rate), 4);
    number(static_cast<std::uint32_t>(format.rate) * frameBytes, 4);
    number(frameBytes, 2);
    number(static_cast<std::uint32_t>(format.bits), 2);
    text("data");
    number(kUnknownDataLength, 4);
    for (std::size_t written = 0; written < sizeof header;) {
        const ssize_t done = write(descriptor, header + written, sizeof header - written);
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return false;
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// Gives the file under way the owner, group and permissions of the file it is to replace, where there is
// one: a private file stays private. Where the group cannot be kept, the group's rights are not given.
void TakeOverOwnerAndMode(int descriptor, const std::filesystem::path& target) {
    struct stat old {};
    if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
    mode_t mode = old.st_mode & 0777;
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0 && fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    fchmod(descriptor, mode);
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

// Where the file grows until it is complete. Preferably an unnamed file
// (O_TMPFILE) in the target's folder: a process that dies before the end,
// even by kill -9, leaves nothing. Where the file system has no unnamed
// files, a hidden named file beside the target instead, removed on failure
// and by a terminating signal: there only a kill -9 leaves it behind.
struct Underway {
    int descriptor = -1;
    std::filesystem::path named;  // empty for an unnamed file
    std::optional<termination::Cleanup> removeNamed;
    bool direct = false;  // the target itself (a pipe, a device), written into as the speech comes

    Underway() = default;
    Underway(const Underway&) = delete;
    Underway& operator=(const Underway&) = delete;
    ~Underway() { Close(false); }

    // Writes into @p open (a duplicate of it), as into a pipe: standard output.
    bool OpenOn(int open) {
        direct = true;
        descriptor = fcntl(open, F_DUPFD_CLOEXEC, 0);
        return descriptor >= 0;
    }

    bool Open(const std::filesystem::path& target) {
        if (WrittenInto(target)) {
            direct = true;
            descriptor = open(target.c_str(), O_WRONLY | O_CLOEXEC);
            return descriptor >= 0;
        }
        if (!namedTemporaryFiles) {
            descriptor = open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
            if (descriptor >= 0) TakeOverOwnerAndMode(descriptor, target);
            if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return descriptor >= 0;
        }
        // mkostemp fills in the name where the clean-up reads it, which is registered before the file is
        // made: a signal between the two would otherwise leave the file behind.
        const auto name = std::make_shared<std::string>(HiddenNameBeside(target).string());
        name->replace(name->size() - 6, 6, "XXXXXX");
        removeNamed.emplace([name] { unlink(name->c_str()); });
        descriptor = mkostemp(name->data(), O_CLOEXEC);
        if (descriptor < 0) {
            removeNamed.reset();
            return false;
        }
        named = *name;
        // mkostemp makes the file private; the finished file gets the usual permissions, or those of the
        // file it replaces.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
        TakeOverOwnerAndMode(descriptor, target);
        return true;
    }

    // Closes the file; a named one stays only when it was @p kept (put in place).
    void Close(bool kept) {
        if (descriptor >= 0) close(descriptor);
        descriptor = -1;
        if (!kept && !named.empty()) unlink(named.c_str());
        removeNamed.reset();
    }

    // Puts the complete file in place of @p target, replacing any file of that name at once.
    bool PutInPlace(const std::filesystem::path& target) const {
        if (direct) return true;
        if (!named.empty()) return rename(named.c_str(), target.c_str()) == 0;
        // linkat cannot replace a file, so the unnamed file first gets a hidden
        // name of its own and then replaces the target. A death between the two
        // steps by kill -9 is the one moment that can leave a hidden file behind.
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        std::filesystem::path hidden;
        std::optional<termination::Cleanup> removeHidden;
        for (;;) {
            hidden = HiddenNameBeside(target);
            // Registered before the name is made, so that no signal finds it unguarded.
            removeHidden.emplace([hidden] { unlink(hidden.c_str()); });
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            const int error = errno;
            removeHidden.reset();
            if (error != EEXIST) return false;
        }
        if (rename(hidden.c_str(), target.c_str()) == 0) return true;
        unlink(hidden.c_str());
        return false;
    }
};

// A file being written: its speech resampled to the file's rate and channels.
struct SoundFileWriter::Impl {
    std::filesystem::path target;
    std::unique_ptr<Underway> underway = std::make_unique<Underway>();
    WaveFormat format{};
    SoundFileKind kind = SoundFileKind::Wav;
    SNDFILE* file = nullptr;
    std::int64_t framesWritten = 0;
    bool rf64 = false;           // a WAV file that outgrew the plain header
    soxr_t resampler = nullptr;  // none when the file keeps the synthesizer's rate
    std::error_code error;       // why the file cannot be completed; the first reason counts
    bool finished = false;
    std::vector<short> resampled, frames;

    ~Impl() {
        if (resampler) soxr_delete(resampler);
        Release();
    }

    void Fail(std::error_code why) {
        if (!error) error = why;
    }
    // A call of the system (or of a library over it) failed: errno says why.
    void FailFromSystem() { Fail({errno ? errno : EIO, std::system_category()}); }

    // Lets go of the file under way: closed, and removed unless it was put in place.
    void Release() {
        if (file) sf_close(file);
        file = nullptr;
        underway->Close(finished);
    }

    // libsndfile's writer on @p into, for a file of @p major format (the kind's own when 0).
    SNDFILE* OpenSoundFile(const Underway& into, int major = 0) const {
        SF_INFO info{};
        info.samplerate = format.rate;
        info.channels = format.channels;
        info.format = SndfileFormat(kind, format.bits);
        if (major) info.format = major | (info.format & SF_FORMAT_SUBMASK);
        // A WAV stream into a pipe: our own header, then the samples as they come.
        if (kind == SoundFileKind::Wav && into.direct && lseek(into.descriptor, 0, SEEK_CUR) < 0) {
            if (!WriteStreamedWavHeader(into.descriptor, format)) return nullptr;
            info.format = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | (info.format & SF_FORMAT_SUBMASK);
        }
        // The descriptor stays ours: the file is put in place through it once libsndfile is done.
        SNDFILE* opened = sf_open_fd(into.descriptor, SFM_WRITE, &info, SF_FALSE);
        if (opened) sf_command(opened, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return opened;
    }

    // Whether @p count more frames would take a plain WAV file past what its header can count.
    bool Outgrows(std::size_t count) const {
        if (kind != SoundFileKind::Wav || rf64 || underway->direct) return false;
        const std::int64_t frameBytes = format.channels * (format.bits / 8);
        return (framesWritten + static_cast<std::int64_t>(count)) * frameBytes > plainWavDataLimit;
    }

    // The plain WAV file so far becomes an RF64 file, which counts in 64 bits: its speech is copied
    // into a new file under way, once, and the plain one dropped.
    bool GrowIntoRf64() {
        rf64 = true;
        const bool closed = sf_close(file) == 0;
        file = nullptr;
        auto grown = std::make_unique<Underway>();
        if (!closed || !grown->Open(target) || lseek(underway->descriptor, 0, SEEK_SET) != 0) return false;
        file = OpenSoundFile(*grown, SF_FORMAT_RF64);
        SF_INFO info{};
        SNDFILE* plain = sf_open_fd(underway->descriptor, SFM_READ, &info, SF_FALSE);
        if (!file || !plain) {
            if (plain) sf_close(plain);
            return false;
        }
        std::vector<short> block(65536 * static_cast<std::size_t>(format.channels));
        sf_count_t copied = 0;
        for (sf_count_t read; (read = sf_readf_short(plain, block.data(), 65536)) > 0; copied += read)
            if (sf_writef_short(file, block.data(), read) != read) break;
        sf_close(plain);
        underway = std::move(grown);
        return copied == framesWritten;
    }

    // Writes speech as it comes from the synthesizer.
    void Write(std::span<const std::int16_t> block) {
        if (resampler) return Resample(block.data(), block.size());
        WriteFrames(block.data(), block.size());
    }

    // Writes mono samples as the file's frames, the same sample in every channel.
    void WriteFrames(const short* samples, std::size_t count) {
        if (format.channels > 1) {
            frames.resize(count * format.channels);
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < format.channels; ++c) frames[i * format.channels + c] = samples[i];
            samples = frames.data();
        }
        if (Outgrows(count) && !GrowIntoRf64()) return FailFromSystem();
        if (sf_writef_short(file, samples, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count))
            FailFromSystem();
        framesWritten += static_cast<std::int64_t>(count);
    }

    // Passes samples through the resampler (nullptr, 0 flushes it) and writes what comes out.
    void Resample(const short* samples, std::size_t count) {
        const double ratio = static_cast<double>(format.rate) / synthesis::kSampleRate;
        resampled.resize(static_cast<std::size_t>(count * ratio) + 64);
        for (;;) {
            std::size_t used = 0, produced = 0;
            if (soxr_process(resampler, samples, count, &used, resampled.data(), resampled.size(), &produced))
                return Fail(std::make_error_code(std::errc::io_error));
            WriteFrames(resampled.data(), produced);
            samples = samples ? samples + used : nullptr;
            count -= used;
            // Flushing: go on until the resampler has nothing left.
            if (count == 0 && (samples || produced < resampled.size())) return;
        }
    }
};

namespace {
// Speech that may wait for the writer thread: about 20 s. A larger block is taken when nothing waits.
constexpr std::size_t kMaxPendingSamples = 1 << 19;
// The writer thread resamples and writes this much at a time.
constexpr std::size_t kSliceSamples = 16384;
}  // namespace

SoundFileWriter::SoundFileWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    thread_ = std::thread([this] { Drain(); });
}

SoundFileWriter::~SoundFileWriter() { StopThread(); }

void SoundFileWriter::StopThread() {
    {
        threads::MutexLock lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SoundFileWriter::Drain() {
    threads::MutexLock lock(mutex_);
    for (;;) {
        while (!closing_ && pending_.empty()) lock.Wait(changed_);
        if (pending_.empty()) return;  // closing, with everything written
        std::vector<std::int16_t> block = std::move(pending_.front());
        pending_.pop_front();
        pendingSamples_ -= block.size();
        const bool skip = static_cast<bool>(error_);
        lock.Unlock();
        changed_.notify_all();  // room for another block
        Impl& w = *impl_;
        // Resampled in slices, so that the resampler's buffers stay small whatever the size of the block.
        const std::size_t slice = w.resampler ? kSliceSamples : block.size();
        for (std::size_t at = 0; !skip && at < block.size(); at += slice)
            w.Write({block.data() + at, std::min(slice, block.size() - at)});
        lock.Lock();
        if (!error_) error_ = w.error;
    }
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::Create(const std::filesystem::path& path, WaveFormat format,
                                                         SoundFileKind kind, std::error_code* error) {
    auto impl = std::make_unique<Impl>();
    impl->target = WrittenInto(path) ? path : FollowLinks(path);
    impl->format = format;
    impl->kind = kind;
    return Start(
        std::move(impl), [](Impl& w) { return w.underway->Open(w.target); }, error);
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::CreateOn(int descriptor, WaveFormat format, SoundFileKind kind,
                                                           std::error_code* error) {
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->kind = kind;
    return Start(
        std::move(impl), [descriptor](Impl& w) { return w.underway->OpenOn(descriptor); }, error);
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::Start(std::unique_ptr<Impl> impl,
                                                        const std::function<bool(Impl&)>& openUnderway,
                                                        std::error_code* error) {
    const auto refuse = [error](std::error_code why) {
        if (error) *error = why;
        return nullptr;
    };
    const auto refuseFromSystem = [&refuse] { return refuse({errno ? errno : EIO, std::system_category()}); };
    const WaveFormat format = impl->format;
    if (!KindTakesRate(impl->kind, format.rate)) return refuse(std::make_error_code(std::errc::invalid_argument));
    if (!openUnderway(*impl)) return refuseFromSystem();
    // A plain WAV file (PCM, as every reader takes it) until it outgrows its header.
    impl->file = impl->OpenSoundFile(*impl->underway);
    if (!impl->file) return refuseFromSystem();
    if (format.rate != synthesis::kSampleRate) {
        soxr_error_t error = nullptr;
        // 16-bit in and out, rounded and limited by soxr itself, without dither: silence stays exact silence.
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        // Steep high-quality filters, as precise as the file can hold: 16 bits (20 would be lost in rounding).
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_16_BITQ, 0);
        impl->resampler = soxr_create(synthesis::kSampleRate, format.rate, 1, &error, &io, &quality, nullptr);
        if (error) return refuse(std::make_error_code(std::errc::invalid_argument));
    }
    return std::unique_ptr<SoundFileWriter>(new SoundFileWriter(std::move(impl)));
}

bool SoundFileWriter::Write(std::vector<std::int16_t> samples) {
    threads::MutexLock lock(mutex_);
    while (pendingSamples_ != 0 && pendingSamples_ + samples.size() > kMaxPendingSamples && !error_ && !closing_)
        lock.Wait(changed_);
    if (error_ || closing_) return false;
    pendingSamples_ += samples.size();
    pending_.push_back(std::move(samples));
    lock.Unlock();
    changed_.notify_all();
    return true;
}

void SoundFileWriter::Failed(const std::string&) { Fail(UnwrittenSpeech::Unfinished); }

void SoundFileWriter::Fail(std::error_code why) {
    {
        threads::MutexLock lock(mutex_);
        if (!error_) error_ = why;
    }
    changed_.notify_all();
}

std::error_code SoundFileWriter::Error() const {
    threads::MutexLock lock(mutex_);
    return error_;
}

bool SoundFileWriter::Finish() {
    {
        threads::MutexLock lock(mutex_);
        if (finishCalled_) return false;
        finishCalled_ = true;
    }
    StopThread();  // everything queued is written first
    Impl& w = *impl_;
    w.Fail(Error());
    if (w.file) {
        if (w.resampler && !w.error) w.Resample(nullptr, 0);
        if (sf_error(w.file) != SF_ERR_NO_ERROR) w.FailFromSystem();
        if (sf_close(w.file) != 0) w.FailFromSystem();
        w.file = nullptr;
        if (!w.error && !w.underway->PutInPlace(w.target)) w.FailFromSystem();
        w.finished = !w.error;
    }
    // Nothing of the file stays open after its close, whatever holds the writer on.
    w.Release();
    Fail(w.error);
    return w.finished;
}

namespace {

class UnwrittenSpeechCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "speech"; }
    std::string message(int code) const override {
        switch (static_cast<UnwrittenSpeech>(code)) {
        case UnwrittenSpeech::NoVoice: return "no voice is installed";
        case UnwrittenSpeech::Unfinished: return "the speech could not be finished";
        }
        return "unknown";
    }
};

}  // namespace

std::error_code make_error_code(UnwrittenSpeech why) {
    static const UnwrittenSpeechCategory category;
    return {static_cast<int>(why), category};
}

void UseNamedTemporaryFiles(bool named) { namedTemporaryFiles = named; }

void LimitPlainWavData(std::int64_t bytes) { plainWavDataLimit = bytes > 0 ? bytes : kPlainWavDataLimit; }

}  // namespace speech
