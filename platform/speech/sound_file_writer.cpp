#include "sound_file_writer.h"

#include <soxr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/chaptered_sound_file.h"
#include "platform/speech/file_underway.h"
#include "platform/speech/peak_limiter.h"
#include "platform/speech/sndfile_library.h"
#include "platform/speech/soxr_library.h"
#include "platform/synthesis/protocol.h"

namespace speech {

namespace {

// The most data a plain WAV file holds: its sizes are 32-bit, and its header counts in them.
constexpr std::int64_t kPlainWavDataLimit = 0xFFFFFFFFLL - 1024;
std::atomic<std::int64_t> plainWavDataLimit{kPlainWavDataLimit};

// libsndfile's major and minor format for a file of @p kind.
int SndfileFormat(SoundFileKind kind, int bits) {
    switch (kind) {
    case SoundFileKind::Wav: return SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    case SoundFileKind::Flac: return SF_FORMAT_FLAC | (bits == 8 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16);
    case SoundFileKind::Vorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFileKind::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundFileKind::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case SoundFileKind::M4b: break;
    }
    return 0;
}

// A WAV header for a stream whose length is not known when it starts (a pipe cannot take a header back):
// the plain PCM header with the lengths sox writes in that case, which readers take as "up to the end".
bool WriteStreamedWavHeader(const FileUnderway& into, const WaveFormat& format) {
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
    return into.Write(header, sizeof header);
}

}  // namespace

// A file being written: its speech resampled to the file's rate and channels.
struct SoundFileWriter::Impl {
    std::filesystem::path target;
    std::unique_ptr<FileUnderway> underway = std::make_unique<FileUnderway>();
    NamedBy namedBy = NamedBy::User;
    WaveFormat format{};
    SoundFileKind kind = SoundFileKind::Wav;
    SoundFileTags tags;
    const SndFile* sndfile = nullptr;  // libsndfile, once a file of its own is opened
    SNDFILE* file = nullptr;
    std::unique_ptr<ChapteredSoundFile> chaptered;  // instead of file, for MP3 and M4B files
    std::int64_t framesWritten = 0;
    bool rf64 = false;                   // a WAV file that outgrew the plain header
    const Soxr* soxr = nullptr;          // libsoxr, once a file of another rate is opened
    soxr_t resampler = nullptr;          // none when the file keeps the synthesizer's rate
    std::optional<PeakLimiter> limiter;  // at the file's rate
    std::error_code error;               // why the file cannot be completed; the first reason counts
    bool finished = false;
    std::vector<float> resampled;
    std::vector<short> limited, frames;
    bool streamed = false;  // a WAV stream into a pipe, without libsndfile (StreamsWav)
    std::vector<unsigned char> bytes;

    ~Impl() {
        if (resampler) soxr->destroy(resampler);
        Release();
    }

    void Fail(std::error_code why) {
        if (!error) error = why;
    }
    // A call of the system (or of a library over it) failed: errno says why.
    void FailFromSystem() { Fail({errno ? errno : EIO, std::system_category()}); }

    // Lets go of the file under way: closed, and removed unless it was put in place.
    void Release() {
        if (file) sndfile->close(file);
        file = nullptr;
        chaptered.reset();
        underway->Close(finished);
    }

    // libsndfile's writer on @p into, for a file of @p major format (the kind's own when 0); nullptr, with errno
    // set, when it cannot be opened.
    SNDFILE* OpenSoundFile(const FileUnderway& into, int major = 0) {
        if (!sndfile && !(sndfile = LoadSndFile())) {
            errno = ELIBACC;
            return nullptr;
        }
        SF_INFO info{};
        info.samplerate = format.rate;
        info.channels = format.channels;
        info.format = SndfileFormat(kind, format.bits);
        if (major) info.format = major | (info.format & SF_FORMAT_SUBMASK);
        // The descriptor stays ours: the file is put in place through it once libsndfile is done.
        SNDFILE* opened = sndfile->open_fd(into.Descriptor(), SFM_WRITE, &info, SF_FALSE);
        if (!opened) return nullptr;
        sndfile->command(opened, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        // Vorbis comments, before any sound; a WAV file stays the plain PCM every reader takes.
        if (kind != SoundFileKind::Wav) {
            const std::pair<int, const std::string*> strings[] = {
                {SF_STR_TITLE, &tags.title},       {SF_STR_ARTIST, &tags.artist}, {SF_STR_ALBUM, &tags.album},
                {SF_STR_TRACKNUMBER, &tags.track}, {SF_STR_GENRE, &tags.genre},   {SF_STR_DATE, &tags.date}};
            for (const auto& [id, value] : strings)
                if (!value->empty()) sndfile->set_string(opened, id, value->c_str());
        }
        return opened;
    }

    // Whether the file is a WAV stream into a pipe: our own header, then the samples as they come, written by us,
    // so that a failed write tells why (no space left, a closed pipe).
    bool StreamsWav() const {
        return kind == SoundFileKind::Wav && underway->Direct() && lseek(underway->Descriptor(), 0, SEEK_CUR) < 0;
    }

    // Writes interleaved @p samples into the WAV stream: 16-bit little-endian, or 8-bit unsigned as WAV has them.
    void WriteStreamed(const short* samples, std::size_t count) {
        bytes.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const auto sample = static_cast<std::uint16_t>(samples[i]);
            if (format.bits == 8) {
                bytes.push_back(static_cast<unsigned char>((samples[i] >> 8) + 128));
            } else {
                bytes.push_back(static_cast<unsigned char>(sample & 0xFF));
                bytes.push_back(static_cast<unsigned char>(sample >> 8));
            }
        }
        if (!underway->Write(bytes.data(), bytes.size())) FailFromSystem();
    }

    // Whether FFmpeg writes the file, with its chapters: M4B files, and MP3, Vorbis and Opus files (not those
    // into a pipe, which libsndfile streams).
    bool Chaptered() const {
        return kind == SoundFileKind::M4b ||
               (kind != SoundFileKind::Wav && kind != SoundFileKind::Flac && !underway->Direct());
    }

    // Whether @p count more frames would take a plain WAV file past what its header can count.
    bool Outgrows(std::size_t count) const {
        if (kind != SoundFileKind::Wav || rf64 || underway->Direct()) return false;
        const std::int64_t frameBytes = format.channels * (format.bits / 8);
        return (framesWritten + static_cast<std::int64_t>(count)) * frameBytes > plainWavDataLimit;
    }

    // The plain WAV file so far becomes an RF64 file, which counts in 64 bits: its speech is copied
    // into a new file under way, once, and the plain one dropped.
    bool GrowIntoRf64() {
        rf64 = true;
        const bool closed = sndfile->close(file) == 0;
        file = nullptr;
        auto grown = std::make_unique<FileUnderway>();
        if (!closed || !grown->Open(target, namedBy) || lseek(underway->Descriptor(), 0, SEEK_SET) != 0) return false;
        file = OpenSoundFile(*grown, SF_FORMAT_RF64);
        SF_INFO info{};
        SNDFILE* plain = sndfile->open_fd(underway->Descriptor(), SFM_READ, &info, SF_FALSE);
        if (!file || !plain) {
            if (plain) sndfile->close(plain);
            return false;
        }
        std::vector<short> block(65536 * static_cast<std::size_t>(format.channels));
        sf_count_t copied = 0;
        for (sf_count_t read; (read = sndfile->readf_short(plain, block.data(), 65536)) > 0; copied += read)
            if (sndfile->writef_short(file, block.data(), read) != read) break;
        sndfile->close(plain);
        underway = std::move(grown);
        return copied == framesWritten;
    }

    // Writes speech as it comes from the synthesizer.
    void Write(std::span<const std::int16_t> block) {
        if (resampler) return Resample(block.data(), block.size());
        limited.clear();
        limiter->Limit(block, limited);
        WriteFrames(limited.data(), limited.size());
    }

    // Writes the speech that the resampler and the limiter still hold: the speech has ended.
    void WriteRest() {
        if (resampler) Resample(nullptr, 0);
        limited.clear();
        limiter->Flush(limited);
        WriteFrames(limited.data(), limited.size());
    }

    // Writes mono samples as the file's frames, the same sample in every channel.
    void WriteFrames(const short* samples, std::size_t count) {
        if (format.channels > 1) {
            frames.resize(count * format.channels);
            for (std::size_t i = 0; i < count; ++i)
                for (int c = 0; c < format.channels; ++c) frames[i * format.channels + c] = samples[i];
            samples = frames.data();
        }
        if (chaptered) {
            if (const std::error_code why = chaptered->Write(samples, count)) Fail(why);
            framesWritten += static_cast<std::int64_t>(count);
            return;
        }
        if (streamed) {
            WriteStreamed(samples, count * format.channels);
            framesWritten += static_cast<std::int64_t>(count);
            return;
        }
        if (Outgrows(count) && !GrowIntoRf64()) return FailFromSystem();
        if (sndfile->writef_short(file, samples, static_cast<sf_count_t>(count)) != static_cast<sf_count_t>(count))
            FailFromSystem();
        framesWritten += static_cast<std::int64_t>(count);
    }

    // Passes samples through the resampler (nullptr, 0 flushes it) and writes what comes out.
    void Resample(const short* samples, std::size_t count) {
        const double ratio = static_cast<double>(format.rate) / synthesis::kSampleRate;
        resampled.resize(static_cast<std::size_t>(count * ratio) + 64);
        for (;;) {
            std::size_t used = 0, produced = 0;
            if (soxr->process(resampler, samples, count, &used, resampled.data(), resampled.size(), &produced))
                return Fail(std::make_error_code(std::errc::io_error));
            limited.clear();
            limiter->Limit(std::span(resampled.data(), produced), limited);
            WriteFrames(limited.data(), limited.size());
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
                                                         SoundFileKind kind, std::error_code* error,
                                                         const SoundFileTags& tags, NamedBy by) {
    auto impl = std::make_unique<Impl>();
    impl->target = FileToReplace(path, by);
    impl->namedBy = by;
    impl->format = format;
    impl->kind = kind;
    impl->tags = tags;
    return Start(
        std::move(impl), [](Impl& w) { return w.underway->Open(w.target, w.namedBy); }, error);
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::CreateOn(int descriptor, WaveFormat format, SoundFileKind kind,
                                                           std::error_code* error, const SoundFileTags& tags) {
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->kind = kind;
    impl->tags = tags;
    return Start(
        std::move(impl), [descriptor](Impl& w) { return w.underway->OpenOn(descriptor); }, error);
}

std::unique_ptr<SoundFileWriter> SoundFileWriter::Start(std::unique_ptr<Impl> impl,
                                                        const std::function<bool(Impl&)>& openFileUnderway,
                                                        std::error_code* error) {
    const auto refuse = [error](std::error_code why) {
        if (error) *error = why;
        return nullptr;
    };
    const auto refuseFromSystem = [&refuse] { return refuse({errno ? errno : EIO, std::system_category()}); };
    const WaveFormat format = impl->format;
    if (!KindTakesRate(impl->kind, format.rate)) return refuse(std::make_error_code(std::errc::invalid_argument));
    if (!openFileUnderway(*impl)) return refuseFromSystem();
    if (impl->kind == SoundFileKind::M4b && impl->underway->Direct()) return refuse({ESPIPE, std::system_category()});
    if (impl->Chaptered()) {
        std::error_code why;
        impl->chaptered = ChapteredSoundFile::Start(impl->target, format, impl->kind, why);
        if (!impl->chaptered) return refuse(why);
    } else if (impl->StreamsWav()) {
        if (!WriteStreamedWavHeader(*impl->underway, format)) return refuseFromSystem();
        impl->streamed = true;
    } else {
        // A plain WAV file (PCM, as every reader takes it) until it outgrows its header.
        impl->file = impl->OpenSoundFile(*impl->underway);
        if (!impl->file) return refuseFromSystem();
    }
    impl->limiter.emplace(format.rate, PeakCeiling(impl->kind));
    if (format.rate != synthesis::kSampleRate) {
        const Soxr* soxr = impl->soxr = LoadSoxr();
        if (!soxr) return refuse({ELIBACC, std::system_category()});
        soxr_error_t error = nullptr;
        // 16-bit in, floating point out: its peaks, which may overshoot full scale, go to the limiter whole.
        const soxr_io_spec_t io = soxr->io_spec(SOXR_INT16_I, SOXR_FLOAT32_I);
        // Steep high-quality filters, as precise as the file can hold: 16 bits (20 would be lost in rounding).
        const soxr_quality_spec_t quality = soxr->quality_spec(SOXR_16_BITQ, 0);
        impl->resampler = soxr->create(synthesis::kSampleRate, format.rate, 1, &error, &io, &quality, nullptr);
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

void SoundFileWriter::MarkChapter(ChapterMark mark) {
    threads::MutexLock lock(mutex_);
    chapters_.push_back(std::move(mark));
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
    if (w.chaptered) {
        if (!w.error) w.WriteRest();
        std::vector<ChapterMark> chapters;
        {
            threads::MutexLock lock(mutex_);
            chapters = chapters_;
        }
        std::error_code why;
        if (!w.error && !w.chaptered->Finish(*w.underway, w.tags, chapters, why)) w.Fail(why);
        if (!w.error && !w.underway->PutInPlace(w.target)) w.FailFromSystem();
        w.finished = !w.error;
    } else if (w.file) {
        if (!w.error) w.WriteRest();
        if (w.sndfile->error(w.file) != SF_ERR_NO_ERROR) w.FailFromSystem();
        if (w.sndfile->close(w.file) != 0) w.FailFromSystem();
        w.file = nullptr;
        if (!w.error && !w.underway->PutInPlace(w.target)) w.FailFromSystem();
        w.finished = !w.error;
    } else if (w.streamed) {
        if (!w.error) w.WriteRest();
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

void LimitPlainWavData(std::int64_t bytes) { plainWavDataLimit = bytes > 0 ? bytes : kPlainWavDataLimit; }

}  // namespace speech
