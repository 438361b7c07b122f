// Wave export with the real speech service, files read back with libsndfile.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/the_engine.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSentence[] = "Speech into a file, in every format.";

// The fields subtype and major are the masked parts of libsndfile's format word, so each can be
// compared directly with an SF_FORMAT constant. A frame holds one sample for every channel, so
// Seconds needs no division by channels: 44100 frames at 22050 Hz last 2 seconds in mono and in
// stereo.
struct WaveInfo {
    int rate, channels, subtype, major;
    sf_count_t frames;
    double Seconds() const { return static_cast<double>(frames) / rate; }
};

// Gives nullopt when libsndfile cannot open the file as sound, which also covers a missing file.
// The info stays valid after the close because it is a local copy.
std::optional<WaveInfo> ReadWave(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    sf_close(file);
    return WaveInfo{info.samplerate, info.channels, info.format & SF_FORMAT_SUBMASK, info.format & SF_FORMAT_TYPEMASK,
                    info.frames};
}

class ExportWaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PlatformInitialize(), automation::Status::Ok);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("tessavo-export-" + std::to_string(getpid()));
        fs::create_directories(folder);
        engine.Initialize();
        // The format code is a global that outlives the fixture, so each test starts again from 0,
        // the voice's native format.
        OutputFormatCode = 0;
    }
    void TearDown() override {
        // The engine is destroyed only after TearDown, so its voice has to be let go here, before
        // the platform is shut down.
        engine.voiceObject.Clear();
        PlatformUninitialize();
        fs::remove_all(folder);
    }
    // Files in the folder, hidden ones (a partial export) included.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().filename());
        return files;
    }

    VoiceEngine engine;
    fs::path folder;
};

TEST_F(ExportWaveTest, EveryFormatIsWrittenAsItsCodeSaysAndLastsAsLongAsTheNativeExport) {
    ASSERT_EQ(engine.ExportWave((folder / "native.wav").string(), kSentence), 1);
    const std::optional<WaveInfo> native = ReadWave(folder / "native.wav");
    ASSERT_TRUE(native);
    EXPECT_EQ(native->rate, 22050);
    EXPECT_EQ(native->channels, 1);
    EXPECT_EQ(native->subtype, SF_FORMAT_PCM_16);
    EXPECT_GT(native->Seconds(), 1.0);

    const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    for (int code = 4; code <= 39; ++code) {
        SCOPED_TRACE("format code " + std::to_string(code));
        OutputFormatCode = code;
        const fs::path file = folder / ("format-" + std::to_string(code) + ".wav");
        ASSERT_EQ(engine.ExportWave(file.string(), kSentence), 1);
        const std::optional<WaveInfo> wave = ReadWave(file);
        ASSERT_TRUE(wave);
        // Codes run in groups of four per rate; within a group bit 1 selects 16 bits and bit 0
        // stereo. Code 4 gives index 0: 8000 Hz, 8 bits, mono. Code 39 gives index 35: 35 / 4 = 8
        // is 48000 Hz, and both bits are set, so 16 bits and stereo.
        const int index = code - 4;
        EXPECT_EQ(wave->major, SF_FORMAT_WAV) << "the plain PCM header";
        EXPECT_EQ(wave->rate, rates[index / 4]);
        EXPECT_EQ(wave->subtype, (index & 2) ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
        EXPECT_EQ(wave->channels, (index & 1) ? 2 : 1);
        EXPECT_NEAR(wave->Seconds(), native->Seconds(), 0.005);
    }
}

TEST_F(ExportWaveTest, AnEmptyTextGivesAValidEmptyWave) {
    // Index 17: 17 / 4 = 4 is 22050 Hz, bit 1 is clear and bit 0 set, so 8-bit stereo.
    OutputFormatCode = 21;
    ASSERT_EQ(engine.ExportWave((folder / "empty.wav").string(), ""), 1);
    const std::optional<WaveInfo> wave = ReadWave(folder / "empty.wav");
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->frames, 0);
    EXPECT_EQ(wave->rate, 22050);
    EXPECT_EQ(wave->channels, 2);
}

TEST_F(ExportWaveTest, AFailedExportLeavesNoFileAndAnExistingOneAsItWas) {
    EXPECT_EQ(engine.ExportWave((folder / "missing" / "x.wav").string(), kSentence), 0);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(engine.ExportWave((folder).string(), kSentence), 0) << "a folder is no file name";
    EXPECT_EQ(Files(), std::vector<fs::path>{}) << "no partial file is left";
    EXPECT_EQ(engine.ExportWave("", kSentence), 0);

    const fs::path existing = folder / "existing.wav";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // export starts.
    std::ofstream(existing) << "what was there";
    ASSERT_EQ(engine.ExportWave(existing.string(), kSentence), 1) << "a successful export replaces it";
    EXPECT_TRUE(ReadWave(existing));
}

TEST_F(ExportWaveTest, AFullFileSystemFailsTheExportAndKeepsWhatWasThere) {
    const fs::path small = folder / "small";
    fs::create_directories(small);
    // Mounting needs privileges that an ordinary test run lacks, hence the skip instead of a
    // failure.
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=48k") != 0) GTEST_SKIP() << "cannot mount a small tmpfs here";
    const fs::path existing = small / "speech.wav";
    std::ofstream(existing) << "what was there";
    // Two 16-bit channels at 48000 frames a second make 192000 bytes a second, so the 49152 bytes
    // are used up after about a quarter of a second of speech.
    OutputFormatCode = 39;  // 48 kHz stereo: far more than 48 KiB
    EXPECT_EQ(engine.ExportWave(existing.string(), kSentence), 0);
    std::string content;
    std::getline(std::ifstream(existing) >> std::noskipws, content);
    EXPECT_EQ(content, "what was there");
    EXPECT_EQ(std::distance(fs::directory_iterator(small), fs::directory_iterator()), 1) << "no partial file is left";
    // An open file would make umount fail as busy. The checks above are EXPECT, not ASSERT, so
    // that a failing one still reaches this line and the folder can be removed afterwards.
    EXPECT_EQ(umount(small.c_str()), 0) << "nothing of the export is still open there";
}

TEST_F(ExportWaveTest, ExportingWhileReadingEndsTheReadingAndCompletesTheFile) {
    int dispatches = 0;
    // Starts at -1 to tell an export that never ran from one that failed with 0.
    std::int32_t exported = -1;
    engine.SetEventDispatcher([&] {
        // Runs inside SpeakTracked, on its stack, in the pause between two polls. An export that
        // dispatched events itself would push the count past 2.
        if (++dispatches == 2) exported = engine.ExportWave((folder / "during.wav").string(), kSentence);
    });
    bool finished = false;
    engine.SpeakTracked(
        "This reading is long enough to be going on when the export starts, and it should end right there.",
        [&](bool done, std::int32_t, std::int32_t) { finished = finished || done; }, true);
    EXPECT_TRUE(finished);
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(dispatches, 2) << "the reading ended with the export: the new voice was done at the next poll";
    ASSERT_TRUE(ReadWave(folder / "during.wav"));
    EXPECT_GT(ReadWave(folder / "during.wav")->Seconds(), 1.0);
}

}  // namespace
