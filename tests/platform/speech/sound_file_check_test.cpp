// Whether a sound file that is there is whole: what a resumed job keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/speech/sound_file_check.h"
#include "platform/speech/sound_file_writer.h"

using namespace speech;
namespace fs = std::filesystem;

namespace {

TEST(SoundFileCheckTest, WholeFilesAreWholeAndCutOnesAreNot) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("tessavo-check-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Three seconds at 22050 Hz, which is 66150 samples; a step of 0.06 radians a sample gives a
    // tone of about 210 Hz.
    std::vector<std::int16_t> tone(3 * 22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(8000 * std::sin(i * 0.06));
    const struct {
        SoundFileKind kind;
        const char* name;
    } table[] = {{SoundFileKind::Wav, "a.wav"},
                 {SoundFileKind::Flac, "a.flac"},
                 {SoundFileKind::Mp3, "a.mp3"},
                 {SoundFileKind::M4b, "a.m4b"}};
    for (const auto& row : table) {
        const fs::path file = folder / row.name;
        auto writer = SoundFileWriter::Create(file, {22050, 16, 1}, row.kind);
        // The file must be finished before it is judged; a failure in any of the three steps ends
        // the test.
        ASSERT_TRUE(writer && writer->Write(tone) && writer->Finish()) << row.name;
        EXPECT_TRUE(SoundFileIsWhole(file, row.kind)) << row.name;
        // Cut short, as a copy that did not finish would be.
        fs::resize_file(file, fs::file_size(file) * 2 / 3);
        // The beginning survives the cut: a WAV file of 132344 bytes shrinks to 88229, yet its
        // header still announces 132300 bytes of data.
        EXPECT_FALSE(SoundFileIsWhole(file, row.kind)) << row.name << " cut short";
        fs::resize_file(file, 0);
        EXPECT_FALSE(SoundFileIsWhole(file, row.kind)) << row.name << " empty";
        // A path where nothing exists must give false as well, not an exception.
        EXPECT_FALSE(SoundFileIsWhole(folder / "missing", row.kind)) << row.name;
    }
    fs::remove_all(folder);
}

}  // namespace
