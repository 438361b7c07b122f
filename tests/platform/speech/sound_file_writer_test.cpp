#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/process/termination.h"
#include "platform/speech/wave_format.h"
#include "platform/speech/sound_file_writer.h"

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

class FileUnderWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tessavo-under-way-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "speech.wav") << "what was there";
    }
    void TearDown() override {
        UseNamedTemporaryFiles(false);
        fs::remove_all(folder);
    }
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

// A named file under way is removed when a signal ends the process.
TEST_F(FileUnderWayTest, ASignalEndingTheProcessRemovesANamedFileUnderWay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
