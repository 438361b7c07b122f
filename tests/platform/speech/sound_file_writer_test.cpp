#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/process/termination.h"
#include "platform/speech/wave_format.h"
#include "platform/speech/file_underway.h"
#include "platform/speech/sound_file_writer.h"
#include "tests/support/media_probe.h"

using namespace speech;
namespace fs = std::filesystem;

namespace {

TEST(WaveFormatTest, TypesNameTheirFormatsAndOthersAreRefused) {
    struct Row {
        int type;
        int rate, bits, channels;
    } table[] = {{0, 22050, 16, 1}, {-1, 22050, 16, 1}, {4, 8000, 8, 1},    {7, 8000, 16, 2},
                 {13, 12000, 8, 2}, {22, 22050, 16, 1}, {35, 44100, 16, 2}, {39, 48000, 16, 2}};
    for (const Row& row : table) {
        const auto format = WaveFormatOfType(row.type);
        ASSERT_TRUE(format) << row.type;
        EXPECT_EQ(format->rate, row.rate) << row.type;
        EXPECT_EQ(format->bits, row.bits) << row.type;
        EXPECT_EQ(format->channels, row.channels) << row.type;
    }
    for (int refused : {-2, 1, 3, 40, 1000}) EXPECT_FALSE(WaveFormatOfType(refused)) << refused;
}

// Silence stays exact silence: no dither noise, 128 in 8-bit files and 0 in 16-bit ones.
TEST(SoundFileWriterTest, SilenceIsWrittenAsExactSilenceInEveryDepth) {
    const fs::path file = fs::temp_directory_path() / ("tessavo-silence-" + std::to_string(getpid()) + ".wav");
    for (int type : {8, 9, 10, 39}) {
        const WaveFormat format = *WaveFormatOfType(type);
        auto writer = SoundFileWriter::Create(file, format);
        ASSERT_TRUE(writer);
        const std::vector<std::int16_t> silence(22050, 0);
        ASSERT_TRUE(writer->Write(silence));
        ASSERT_TRUE(writer->Finish());
        SF_INFO info{};
        SNDFILE* wave = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(wave, nullptr);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(info.frames * info.channels * format.bits / 8));
        sf_read_raw(wave, bytes.data(), static_cast<sf_count_t>(bytes.size()));
        sf_close(wave);
        EXPECT_NEAR(static_cast<double>(info.frames), format.rate, 2) << "one second, type " << type;
        const unsigned char quiet = format.bits == 8 ? 128 : 0;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), quiet), static_cast<std::ptrdiff_t>(bytes.size()))
            << "type " << type;
    }
    fs::remove(file);
}

// The bytes of a file, for looking at its header as older readers do.
std::vector<unsigned char> BytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::uint32_t Little32(const std::vector<unsigned char>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// WAV files have the canonical 44-byte PCM header (format tag 1, no other
// chunk), which Python's wave module and hardware players read; the sizes in it
// are the file's.
TEST(SoundFileWriterTest, WavFilesHaveThePlainPcmHeader) {
    const fs::path file = fs::temp_directory_path() / ("tessavo-plain-" + std::to_string(getpid()) + ".wav");
    for (int type : {4, 5, 22, 39}) {
        const WaveFormat format = *WaveFormatOfType(type);
        auto writer = SoundFileWriter::Create(file, format);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->Write(std::vector<std::int16_t>(2205, 300)));
        ASSERT_TRUE(writer->Finish());
        const std::vector<unsigned char> bytes = BytesOf(file);
        ASSERT_GT(bytes.size(), 44u);
        const std::string riff(bytes.begin(), bytes.begin() + 4), wave(bytes.begin() + 8, bytes.begin() + 16),
            data(bytes.begin() + 36, bytes.begin() + 40);
        EXPECT_EQ(riff, "RIFF") << type;
        EXPECT_EQ(wave, "WAVEfmt ") << type;
        EXPECT_EQ(Little32(bytes, 16), 16u) << "a 16-byte format chunk, type " << type;
        EXPECT_EQ(bytes[20] | bytes[21] << 8, 1) << "format tag 1 (PCM), type " << type;
        EXPECT_EQ(bytes[22], format.channels) << type;
        EXPECT_EQ(Little32(bytes, 24), static_cast<std::uint32_t>(format.rate)) << type;
        EXPECT_EQ(bytes[34], format.bits) << type;
        EXPECT_EQ(data, "data") << type;
        EXPECT_EQ(Little32(bytes, 40), bytes.size() - 44) << type;
        EXPECT_EQ(Little32(bytes, 4), bytes.size() - 8) << type;
    }
    fs::remove(file);
}

// A WAV file whose data outgrows what the plain header can count (4 GiB; a
// few kilobytes here) becomes RF64 as it passes the limit, with every sample
// of it, whether the file under way is named or not.
TEST(SoundFileWriterTest, AWavFileThatOutgrowsItsHeaderBecomesRf64WithAllItsSpeech) {
    const fs::path file = fs::temp_directory_path() / ("tessavo-rf64-" + std::to_string(getpid()) + ".wav");
    LimitPlainWavData(10000);
    for (const bool named : {false, true}) {
        UseNamedTemporaryFiles(named);
        std::vector<std::int16_t> spoken(22050);
        for (std::size_t i = 0; i < spoken.size(); ++i) spoken[i] = static_cast<std::int16_t>(i * 7 % 20000 - 10000);
        auto writer = SoundFileWriter::Create(file, *WaveFormatOfType(22));
        ASSERT_TRUE(writer);
        for (std::size_t at = 0; at < spoken.size(); at += 1000)
            ASSERT_TRUE(writer->Write({spoken.begin() + at, spoken.begin() + std::min(at + 1000, spoken.size())}));
        ASSERT_TRUE(writer->Finish());
        const std::vector<unsigned char> bytes = BytesOf(file);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RF64") << named;
        SF_INFO info{};
        SNDFILE* wave = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(wave, nullptr);
        std::vector<std::int16_t> read(spoken.size() + 10);
        read.resize(static_cast<std::size_t>(sf_readf_short(wave, read.data(), static_cast<sf_count_t>(read.size()))));
        sf_close(wave);
        EXPECT_EQ(read, spoken) << named;
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            entries += entry.path().filename().string().rfind("." + file.filename().string(), 0) == 0;
        EXPECT_EQ(entries, 0u) << "no file under way is left beside it";
    }
    UseNamedTemporaryFiles(false);
    LimitPlainWavData(0);
    fs::remove(file);
}

// Each compressed kind is written as that kind, at its rate and channels,
// with the length of what was spoken (encoders pad a little at the ends),
// and a rate a kind cannot have is refused before anything is created.
TEST(SoundFileWriterTest, CompressedKindsHoldWhatWasSpoken) {
    const fs::path folder = fs::temp_directory_path() / ("tessavo-kinds-" + std::to_string(getpid()));
    fs::create_directories(folder);
    struct Row {
        SoundFileKind kind;
        WaveFormat format;
        int major, minor;
    } table[] = {
        {SoundFileKind::Flac, {22050, 16, 1}, SF_FORMAT_FLAC, SF_FORMAT_PCM_16},
        {SoundFileKind::Flac, {44100, 8, 2}, SF_FORMAT_FLAC, SF_FORMAT_PCM_S8},
        {SoundFileKind::Vorbis, {22050, 16, 1}, SF_FORMAT_OGG, SF_FORMAT_VORBIS},
        {SoundFileKind::Opus, {48000, 16, 2}, SF_FORMAT_OGG, SF_FORMAT_OPUS},
        {SoundFileKind::Mp3, {22050, 16, 1}, SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
    };
    std::vector<std::int16_t> tone(2 * 22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.06));
    for (const Row& row : table) {
        const fs::path file = folder / "speech";
        auto writer = SoundFileWriter::Create(file, row.format, row.kind);
        ASSERT_TRUE(writer) << row.major;
        ASSERT_TRUE(writer->Write(tone));
        ASSERT_TRUE(writer->Finish());
        SF_INFO info{};
        SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
        std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(sound, frames.data(), info.frames);
        sf_close(sound);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, row.major);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, row.minor);
        EXPECT_EQ(info.samplerate, row.format.rate);
        EXPECT_EQ(info.channels, row.format.channels);
        EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, 2.0, 0.06) << row.major;
        EXPECT_GT(*std::max_element(frames.begin(), frames.end()), 0.15f) << "the tone is there";
    }
    for (int rate : {22050, 44100})
        EXPECT_FALSE(SoundFileWriter::Create(folder / "refused.opus", {rate, 16, 1}, SoundFileKind::Opus)) << rate;
    EXPECT_FALSE(SoundFileWriter::Create(folder / "refused.mp3", {96000, 16, 1}, SoundFileKind::Mp3));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only the last file";
    fs::remove_all(folder);
}

// Loud speech (a voice's pulses at 150 Hz, driven past full scale and clipped there, as a synthesizer's loudest
// syllables come) comes out of every WAV format and every compressed kind, as a decoder reads it, without one
// sample at full scale, and no quieter than it must; speech below the ceiling is written exactly as it came.
TEST(SoundFileWriterTest, LoudSpeechReachesFullScaleInNoFormat) {
    const fs::path folder = fs::temp_directory_path() / ("tessavo-loud-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::int16_t> loud(22050);
    for (std::size_t i = 0; i < loud.size(); ++i) {
        double pulse = 0;
        for (int harmonic = 1; harmonic <= 40; ++harmonic)
            pulse += std::sin(2 * M_PI * 150 * harmonic * static_cast<double>(i) / 22050) / harmonic;
        loud[i] = static_cast<std::int16_t>(std::clamp(pulse * 26000, -32768.0, 32767.0));
    }
    struct Row {
        SoundFileKind kind;
        WaveFormat format;
    };
    std::vector<Row> table;
    for (int type = 4; type <= 39; ++type) table.push_back({SoundFileKind::Wav, *WaveFormatOfType(type)});
    for (const WaveFormat format : {WaveFormat{22050, 16, 1}, WaveFormat{44100, 16, 2}}) {
        table.push_back({SoundFileKind::Flac, format});
        table.push_back({SoundFileKind::Vorbis, format});
        table.push_back({SoundFileKind::Mp3, format});
        table.push_back({SoundFileKind::M4b, format});
    }
    table.push_back({SoundFileKind::Opus, {48000, 16, 2}});
    for (const Row& row : table) {
        const std::string what = std::to_string(static_cast<int>(row.kind)) + " " + std::to_string(row.format.rate) +
                                 " Hz " + std::to_string(row.format.bits) + " bits " +
                                 std::to_string(row.format.channels) + " channels";
        const fs::path file = folder / "loud";
        auto writer = SoundFileWriter::Create(file, row.format, row.kind);
        ASSERT_TRUE(writer) << what;
        ASSERT_TRUE(writer->Write(loud));
        ASSERT_TRUE(writer->Finish());
        const auto decoded = DecodedSamples(file);
        ASSERT_TRUE(decoded) << what;
        const std::vector<std::int16_t>& samples = *decoded;
        // An 8-bit sample at full scale decodes as 127 or -128 times 256.
        const int highest = row.format.bits == 8 ? 32512 : 32767;
        EXPECT_EQ(
            std::count_if(samples.begin(), samples.end(), [highest](int x) { return x >= highest || x <= -32767; }), 0)
            << what;
        const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_GT(std::max(-*least, +*most), 0.8 * 32768) << what;
    }
    std::vector<std::int16_t> quiet(22050);
    for (std::size_t i = 0; i < quiet.size(); ++i) quiet[i] = static_cast<std::int16_t>(28000 * std::sin(i * 0.3));
    auto writer = SoundFileWriter::Create(folder / "quiet.wav", {22050, 16, 1});
    ASSERT_TRUE(writer && writer->Write(quiet) && writer->Finish());
    SF_INFO info{};
    SNDFILE* sound = sf_open((folder / "quiet.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr);
    std::vector<std::int16_t> read(quiet.size() + 1);
    read.resize(static_cast<std::size_t>(sf_read_short(sound, read.data(), static_cast<sf_count_t>(read.size()))));
    sf_close(sound);
    EXPECT_EQ(read, quiet);
    fs::remove_all(folder);
}

class FileUnderWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A death test's child runs the test again from the start: it is handed its parent's folder.
        const char* parents = std::getenv(kParentsFolder);
        folder =
            parents ? fs::path(parents) : fs::temp_directory_path() / ("tessavo-under-way-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "speech.wav") << "what was there";
    }
    void TearDown() override {
        UseNamedTemporaryFiles(false);
        unsetenv(kParentsFolder);
        fs::remove_all(folder);
    }
    static constexpr const char* kParentsFolder = "TESSAVO_TEST_PARENTS_FOLDER";
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::unique_ptr<SoundFileWriter> StartWriting() {
        auto writer = SoundFileWriter::Create(folder / "speech.wav", *WaveFormatOfType(22));
        EXPECT_TRUE(writer);
        if (writer) {
            EXPECT_TRUE(writer->Write(std::vector<std::int16_t>(22050, 1000)));
        }
        return writer;
    }
    fs::path folder;
};

// A file under way is unnamed where the file system allows (nothing of it can
// be left behind), else hidden beside its target; either way the target is
// replaced only by a complete file, and a failed file leaves nothing.
TEST_F(FileUnderWayTest, TheTargetIsReplacedOnlyByACompleteFile) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        UseNamedTemporaryFiles(named);
        auto writer = StartWriting();
        ASSERT_TRUE(writer);
        const std::vector<std::string> underWay = Names();
        ASSERT_EQ(underWay.size(), named ? 2u : 1u);
        EXPECT_EQ(underWay.back(), "speech.wav");
        if (named) {
            EXPECT_EQ(underWay.front().rfind(".speech.wav.", 0), 0u) << underWay.front();
        }
        ASSERT_TRUE(writer->Finish());
        EXPECT_EQ(Names(), std::vector<std::string>{"speech.wav"});
        SF_INFO info{};
        SNDFILE* wave = sf_open((folder / "speech.wav").c_str(), SFM_READ, &info);
        ASSERT_NE(wave, nullptr);
        sf_close(wave);
        EXPECT_EQ(info.frames, 22050);

        std::ofstream(folder / "speech.wav", std::ios::trunc) << "what was there";
        StartWriting().reset();  // given up before it was complete
        EXPECT_EQ(Names(), std::vector<std::string>{"speech.wav"});
        std::string content;
        std::getline(std::ifstream(folder / "speech.wav"), content);
        EXPECT_EQ(content, "what was there");
    }
}

// A file that is replaced hands its owner, group and permissions on: a private
// file stays private (checked as root, who can give files to others).
TEST_F(FileUnderWayTest, AReplacedFileKeepsItsOwnerGroupAndPermissions) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const fs::path target = folder / "speech.wav";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
        UseNamedTemporaryFiles(named);
        ASSERT_EQ(chown(target.c_str(), 1234, 5678), 0);
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        auto writer = StartWriting();
        ASSERT_TRUE(writer && writer->Finish());
        struct stat status {};
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(status.st_uid, 1234u);
        EXPECT_EQ(status.st_gid, 5678u);
    }
}

// A symbolic link stays a link: the file it points to is replaced (or made, when it is not there yet).
TEST_F(FileUnderWayTest, ALinkStaysALinkAndItsTargetIsReplaced) {
    fs::create_symlink("speech.wav", folder / "link.wav");
    fs::create_symlink(folder / "later.wav", folder / "dangling.wav");
    for (const char* link : {"link.wav", "dangling.wav"}) {
        auto writer = SoundFileWriter::Create(folder / link, *WaveFormatOfType(22));
        ASSERT_TRUE(writer) << link;
        ASSERT_TRUE(writer->Write(std::vector<std::int16_t>(2205, 1000)));
        ASSERT_TRUE(writer->Finish()) << link;
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
        SF_INFO info{};
        SNDFILE* wave = sf_open((folder / link).c_str(), SFM_READ, &info);
        ASSERT_NE(wave, nullptr) << link;
        sf_close(wave);
        EXPECT_EQ(info.frames, 2205) << link;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling.wav", "later.wav", "link.wav", "speech.wav"}));
}

// Frames a sound file holds, counted by decoding it to the end (a stream's header may not say).
sf_count_t DecodedFrames(const fs::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) return -1;
    std::vector<short> block(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t frames = 0;
    for (sf_count_t read; (read = sf_readf_short(sound, block.data(), 4096)) > 0;) frames += read;
    sf_close(sound);
    return frames;
}

// A named pipe is written into, not replaced, by every kind; a WAV stream has the header sox writes when
// the length is unknown, and readers take it up to its end.
TEST_F(FileUnderWayTest, ANamedPipeIsWrittenIntoNotReplaced) {
    struct Row {
        SoundFileKind kind;
        int formatType;
        const char* name;
    } table[] = {{SoundFileKind::Wav, 22, "pipe.wav"},
                 {SoundFileKind::Wav, 37, "pipe8.wav"},
                 {SoundFileKind::Flac, 22, "pipe.flac"},
                 {SoundFileKind::Vorbis, 22, "pipe.ogg"}};
    for (const Row& row : table) {
        const fs::path pipe = folder / row.name;
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        std::string received;
        std::thread reader([&] {
            std::ifstream in(pipe, std::ios::binary);
            received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        });
        const WaveFormat format = *WaveFormatOfType(row.formatType);
        auto writer = SoundFileWriter::Create(pipe, format, row.kind);
        ASSERT_TRUE(writer) << row.name;
        ASSERT_TRUE(writer->Write(std::vector<std::int16_t>(22050, 1000)));
        EXPECT_TRUE(writer->Finish()) << row.name;
        writer.reset();
        reader.join();
        EXPECT_TRUE(fs::is_fifo(pipe)) << row.name;
        const fs::path copy = folder / ("received-" + std::string(row.name));
        std::ofstream(copy, std::ios::binary) << received;
        EXPECT_NEAR(static_cast<double>(DecodedFrames(copy)), format.rate, 2) << row.name;
        if (row.kind != SoundFileKind::Wav) continue;
        ASSERT_GE(received.size(), 44u);
        const auto word = [&received](std::size_t at) {
            std::uint32_t value = 0;
            for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(received[at + i]);
            return value;
        };
        EXPECT_EQ(received.substr(0, 4) + received.substr(8, 8) + received.substr(36, 4), "RIFFWAVEfmt data");
        EXPECT_EQ(word(4), 0x7ffff000u + 36) << row.name;
        EXPECT_EQ(word(40), 0x7ffff000u) << row.name;
        EXPECT_EQ(word(20) & 0xFFFF, 1u) << "plain PCM, " << row.name;
        EXPECT_EQ(received.size() - 44, static_cast<std::size_t>(format.rate * format.channels * format.bits / 8))
            << row.name;
    }
}

// Standard output, or any open descriptor, is written into and stays open for its owner.
TEST_F(FileUnderWayTest, AnOpenDescriptorIsWrittenIntoAndStaysOpen) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char block[4096];
        for (ssize_t got; (got = read(ends[0], block, sizeof block)) > 0;) received.append(block, got);
    });
    auto writer = SoundFileWriter::CreateOn(ends[1], *WaveFormatOfType(22), SoundFileKind::Wav);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write(std::vector<std::int16_t>(2205, 1000)));
    ASSERT_TRUE(writer->Finish());
    writer.reset();
    EXPECT_EQ(write(ends[1], "end", 3), 3) << "the descriptor is still open";
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received.size(), 44u + 2 * 2205 + 3);
    EXPECT_EQ(received.substr(received.size() - 3), "end");
}

// A named file under way is removed when a signal ends the process.
TEST_F(FileUnderWayTest, ASignalEndingTheProcessRemovesANamedFileUnderWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv(kParentsFolder, folder.c_str(), 1);
    EXPECT_EXIT(
        {
            termination::InstallHandlers();
            UseNamedTemporaryFiles(true);
            auto writer = StartWriting();
            if (Names().size() != 2) std::_Exit(1);
            std::raise(SIGTERM);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"speech.wav"});
}

}  // namespace
