// MP3 and M4B files with chapters, tags and a cover, judged as players and FFmpeg's own tools read them.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/speech/sound_file_writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/media_probe.h"
#include "tests/support/program_run.h"

using namespace speech;
namespace fs = std::filesystem;

namespace {

class ChapteredSoundFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("tessavo-chaptered-" + std::to_string(getpid()));
        fs::create_directories(folder);
        for (std::size_t i = 0; i < speech.size(); ++i)
            speech[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.06));
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path folder;
    std::vector<std::int16_t> speech = std::vector<std::int16_t>(3 * 22050);  // 3 s of a tone
};

// The frames of the same speech written as a WAV file in @p format.
std::int64_t WavFrames(const fs::path& folder, const std::vector<std::int16_t>& speech, WaveFormat format) {
    const fs::path file = folder / "reference.wav";
    auto writer = SoundFileWriter::Create(file, format);
    EXPECT_TRUE(writer && writer->Write(speech) && writer->Finish());
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    sf_close(sound);
    fs::remove(file);
    return info.frames;
}

// Each container holds its chapters (titles, and starts where they were marked, each ending where the next
// begins and the last with the sound), the tags, the cover as an attached picture, and the speech: decoded,
// as long as the WAV file of it, to the frame for MP3 (its LAME tag gives the encoder's delay and padding)
// and within one AAC frame for M4B.
TEST_F(ChapteredSoundFileTest, ChaptersTagsAndCoverAreWhatPlayersRead) {
    const ProgramRun picture = RunProgram({"convert", "-size", "40x30", "xc:blue", (folder / "cover.png").string()});
    ASSERT_EQ(picture.status, 0) << picture.err;
    SoundFileTags tags;
    tags.title = "春天的故事";
    tags.artist = "王小明";
    tags.genre = "Audiobook";
    tags.date = "2024-03-05";
    tags.cover = FileBytes(folder / "cover.png");
    tags.coverType = "image/png";
    fs::remove(folder / "cover.png");

    const struct {
        SoundFileKind kind;
        WaveFormat format;
        const char* name;
        std::int64_t tolerance;  // decoded frames beyond the WAV file's
        const char* cover;       // the cover's codec
    } table[] = {
        {SoundFileKind::Mp3, {22050, 16, 1}, "book.mp3", 0, "png"},
        {SoundFileKind::M4b, {44100, 16, 2}, "book.m4b", 1024, "png"},
        {SoundFileKind::M4b, {8000, 16, 1}, "low.m4b", 1024, "png"},
        {SoundFileKind::Vorbis, {22050, 16, 1}, "book.ogg", 0, "png"},
        {SoundFileKind::Opus, {48000, 16, 2}, "book.opus", 0, "png"},
    };
    for (const auto& row : table) {
        auto writer = SoundFileWriter::Create(folder / row.name, row.format, row.kind, nullptr, tags);
        ASSERT_TRUE(writer) << row.name;
        writer->MarkChapter({0, "第一章 开始"});
        ASSERT_TRUE(writer->Write({speech.begin(), speech.begin() + 22050}));
        writer->MarkChapter({22050, "第二章 公园"});
        writer->MarkChapter({48510, "Chapter 3"});
        ASSERT_TRUE(writer->Write({speech.begin() + 22050, speech.end()}));
        ASSERT_TRUE(writer->Finish()) << row.name << ": " << writer->Error().message();

        auto probe = ProbeMedia(folder / row.name);
        EXPECT_EQ(TagOf(probe, "title"), "春天的故事") << row.name;
        EXPECT_EQ(TagOf(probe, "artist"), "王小明") << row.name;
        EXPECT_EQ(TagOf(probe, "genre"), "Audiobook") << row.name;
        EXPECT_EQ(TagOf(probe, "date"), "2024-03-05") << row.name;
        const char* titles[] = {"第一章 开始", "第二章 公园", "Chapter 3"};
        const double starts[] = {0, 1, 2.2}, ends[] = {1, 2.2, 3};
        for (int i = 0; i < 3; ++i) {
            const std::string chapter = "chapters.chapter." + std::to_string(i) + ".";
            EXPECT_EQ(probe[chapter + "tags.title"], titles[i]) << row.name;
            EXPECT_NEAR(NumberOf(probe, chapter + "start_time"), starts[i], 0.001) << row.name << i;
            // Ogg keeps the starts only: the last chapter ends where the demuxer sees the stream end, which counts
            // Opus's pre-skip.
            EXPECT_NEAR(NumberOf(probe, chapter + "end_time"), ends[i], 0.01) << row.name << i;
        }
        EXPECT_EQ(probe.count("chapters.chapter.3.start_time"), 0u) << row.name;
        EXPECT_EQ(CoverCodec(probe), row.cover) << row.name;
        if (row.kind == SoundFileKind::Vorbis || row.kind == SoundFileKind::Opus) {
            EXPECT_NE(FileBytes(folder / row.name).find("CHAPTER001=00:00:00.000"), std::string::npos)
                << row.name << ": the chapter extension's numbering, from 001";
        }

        const std::int64_t decoded = DecodedFrames(folder / row.name, row.format.channels);
        const std::int64_t wav = WavFrames(folder, speech, row.format);
        EXPECT_GE(decoded, wav) << row.name;
        EXPECT_LE(decoded, wav + row.tolerance) << row.name;
    }
    EXPECT_EQ(Names().size(), std::size(table)) << "the spools are gone";
}

// A file without chapters or tags is a plain file of its kind; a cover that is no picture is left out.
TEST_F(ChapteredSoundFileTest, WithoutChaptersOrAPictureTheFileIsPlain) {
    SoundFileTags tags;
    tags.cover = "not a picture at all";
    tags.coverType = "image/jpeg";
    auto writer = SoundFileWriter::Create(folder / "plain.m4b", {22050, 16, 1}, SoundFileKind::M4b, nullptr, tags);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write(speech));
    ASSERT_TRUE(writer->Finish());
    auto probe = ProbeMedia(folder / "plain.m4b");
    EXPECT_EQ(probe["format.nb_streams"], "1");
    EXPECT_EQ(probe.count("chapters.chapter.0.start_time"), 0u);
    EXPECT_NEAR(NumberOf(probe, "format.duration"), 3.0, 0.05);
}

// Sound that codes as speech does, at the engine's 22050 Hz: voiced syllables (a pitch and its harmonics,
// gliding), hissing consonants (noise, for which LAME switches to short blocks) and pauses, each of its own
// length, so that the frames' sizes and the bit reservoir vary as they do in speech.
std::vector<std::int16_t> SpeechLike(double seconds) {
    constexpr double kRate = 22050;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto total = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> samples;
    double phase = 0;
    while (samples.size() < total) {
        const double kind = unit(random);
        const auto length = static_cast<std::size_t>(kRate * (0.05 + 0.25 * unit(random)));
        const double pitch = 90 + 160 * unit(random);
        for (std::size_t i = 0; i < length; ++i) {
            const double along = static_cast<double>(i) / static_cast<double>(length);
            double value = 0;
            if (kind < 0.6) {
                phase += 2 * M_PI * pitch * (1 + 0.2 * along) / kRate;
                for (int harmonic = 1; harmonic <= 8; ++harmonic) value += std::sin(harmonic * phase) / harmonic;
                value *= 6000 * std::sin(M_PI * along);
            } else if (kind < 0.85) {
                value = 5000 * std::sin(M_PI * along) * (2 * unit(random) - 1);
            }
            samples.push_back(static_cast<std::int16_t>(value));
        }
    }
    samples.resize(total);
    return samples;
}

// The summed squared difference of @p decoded from @p sound over frames [@p from, @p to) of @p channels.
double ErrorEnergy(const std::vector<std::int16_t>& decoded, const std::vector<std::int16_t>& sound, int channels,
                   std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from * channels; i < std::min(to * channels, sound.size()); ++i)
        sum += std::pow(static_cast<double>(decoded[i]) - sound[i], 2);
    return sum;
}

// Long MP3, M4B, Ogg Vorbis and Opus files are encoded in segments on every core, joined into one stream: decoded, it
// is as long as the sound (MP3, Vorbis and Opus to the sample; M4B within the AAC frame that FFmpeg's reader does not
// trim), and where the segments meet it is about as close to the sound as one encoder of the whole (the same
// encoder through the ffmpeg command) comes; a join's missing reservoir bytes, a frame lost or doubled, blocks
// that do not fit, or a gap would each be far from it. The stereo Vorbis file's sound (the same samples taken two
// by two) has no sudden change around its first join, so the two encoders stay on grids of long blocks that
// differ there: the later segment is encoded again before they meet.
TEST_F(ChapteredSoundFileTest, SegmentsEncodedApartJoinWithoutASeam) {
    const struct {
        SoundFileKind kind;
        WaveFormat format;
        std::size_t frameSize;  // MPEG-2's frames at 22050 Hz, MPEG-1's at 44100, AAC's; Vorbis's long blocks' hop
        std::size_t segment;    // frames
        std::vector<std::string> encoder;
        const char* name;
        std::size_t tolerance;  // decoded frames beyond the sound's
    } table[] = {
        {SoundFileKind::Mp3, {22050, 16, 1}, 576, 1024 * 576, {"libmp3lame", "-q:a", "4"}, "whole.mp3", 0},
        {SoundFileKind::Mp3, {44100, 16, 2}, 1152, 1024 * 1152, {"libmp3lame", "-q:a", "4"}, "whole.mp3", 0},
        {SoundFileKind::M4b,
         {22050, 16, 1},
         1024,
         1024 * 1024,
         {"aac", "-b:a", "64k", "-aac_coder", "fast"},
         "whole.m4a",
         1024},
        {SoundFileKind::Vorbis, {22050, 16, 1}, 512, 1 << 20, {"libvorbis", "-q:a", "4"}, "whole.ogg", 0},
        {SoundFileKind::Vorbis, {44100, 16, 2}, 1024, 1 << 20, {"libvorbis", "-q:a", "4"}, "whole.ogg", 0},
        {SoundFileKind::Opus, {48000, 16, 1}, 960, 1024 * 960, {"libopus", "-b:a", "64k"}, "whole.opus", 0},
    };
    for (const auto& row : table) {
        const int channels = row.format.channels;
        const char* extension = row.kind == SoundFileKind::Mp3      ? "mp3"
                                : row.kind == SoundFileKind::M4b    ? "m4b"
                                : row.kind == SoundFileKind::Vorbis ? "ogg"
                                                                    : "opus";
        const fs::path ours = folder / (std::string("joined.") + extension);
        const std::vector<std::int16_t> speech = SpeechLike(100);  // the engine's sound, made the file's
        auto joined = SoundFileWriter::Create(ours, row.format, row.kind);
        ASSERT_TRUE(joined && joined->Write(speech) && joined->Finish()) << ours << " at " << row.format.rate << " Hz";
        auto wav = SoundFileWriter::Create(folder / "sound.wav", row.format);
        ASSERT_TRUE(wav && wav->Write(speech) && wav->Finish());
        const std::vector<std::int16_t> sound = DecodedSamples(folder / "sound.wav").value_or(speech);
        std::vector<std::string> command{"ffmpeg", "-v", "error", "-y", "-i", (folder / "sound.wav").string(), "-c:a"};
        command.insert(command.end(), row.encoder.begin(), row.encoder.end());
        command.push_back((folder / row.name).string());
        const ProgramRun whole = RunProgram(command);
        ASSERT_EQ(whole.status, 0) << whole.err;

        const auto mine = DecodedSamples(ours);
        const auto theirs = DecodedSamples(folder / row.name);
        ASSERT_TRUE(mine && theirs);
        ASSERT_GE(mine->size(), sound.size()) << ours;
        ASSERT_LE(mine->size(), sound.size() + row.tolerance * channels) << ours;
        ASSERT_GE(theirs->size(), sound.size());
        const std::size_t frames = sound.size() / channels;
        int joins = 0;
        for (std::size_t join = row.segment; join < frames; join += row.segment, ++joins) {
            // Two MP3 segments meet at the planned frame or up to three later, Vorbis's a block or a few later.
            const std::size_t from = join - 2 * row.frameSize, to = join + 6 * row.frameSize;
            const double floor = 100.0 * static_cast<double>((to - from) * channels);  // an RMS of 10
            EXPECT_LE(ErrorEnergy(*mine, sound, channels, from, to),
                      2 * ErrorEnergy(*theirs, sound, channels, from, to) + floor)
                << ours << " at " << row.format.rate << " Hz, the join at " << join;
        }
        EXPECT_GE(joins, 2) << ours;
        EXPECT_LE(ErrorEnergy(*mine, sound, channels, 0, frames),
                  1.1 * ErrorEnergy(*theirs, sound, channels, 0, frames))
            << ours;
        EXPECT_LE(fs::file_size(ours), fs::file_size(folder / row.name) * 21 / 20) << ours;
    }
}

// Speech that cannot be finished leaves neither the file nor its spool; an M4B file cannot go into a pipe,
// whose reader could never be given the index written at its end.
TEST_F(ChapteredSoundFileTest, NothingIsLeftWhenTheFileCannotBeWritten) {
    auto writer = SoundFileWriter::Create(folder / "unfinished.mp3", {22050, 16, 1}, SoundFileKind::Mp3);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write(speech));
    writer->Failed("the engine stopped");
    EXPECT_FALSE(writer->Finish());
    writer.reset();
    EXPECT_TRUE(Names().empty());

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::error_code error;
    EXPECT_FALSE(SoundFileWriter::CreateOn(ends[1], {22050, 16, 1}, SoundFileKind::M4b, &error));
    EXPECT_EQ(error, std::error_code(ESPIPE, std::system_category()));
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
