// Voice lists kept between runs: found only under their own key, never from
// a damaged file, and taken by a pool instead of asking its first worker.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/synthesis/voice_list_file.h"
#include "platform/synthesis/worker_pool.h"

using namespace synthesis;
namespace fs = std::filesystem;

namespace {

class VoiceListFileTest : public testing::Test {
protected:
    // Removing the folder first clears what an aborted run with the same process id left, and
    // remove_all takes a missing folder without error. The folder is not created here, so a test
    // that writes directly has to make it itself.
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the path, one after the other.
        folder_ = fs::temp_directory_path() / ("tessavo-voice-lists-" + std::to_string(getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The bytes are read in binary, unchanged, since the tests cut them at exact offsets. A file
    // that cannot be opened gives an empty string.
    std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are on file
    // before the next read. Opening it truncates, so nothing of a longer earlier file remains.
    void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

    fs::path folder_;
    // Two voices with different numbers of languages, so a reader that loses its place between
    // entries shows up. Two is also far below the hundred and more a real worker gives, which lets
    // the pool test tell the lists apart by size.
    const std::vector<VoiceInfo> voices_ = {{"English (America)", "gmw/en-US", {{2, "en-us"}, {5, "en"}}},
                                            {"Chinese (Mandarin)", "sit/cmn", {{5, "zh-cmn"}}}};
};

TEST_F(VoiceListFileTest, AListIsFoundUnderItsOwnKeyOnly) {
    // Neither the folder nor the two levels below it exist yet, so keeping the list has to make
    // them all.
    const fs::path file = folder_ / "cache" / "tessavo" / "worker.voices";
    KeepVoiceList(file, "espeak-ng 1.51 0123456789abcdef", voices_);
    const auto kept = KeptVoiceList(file, "espeak-ng 1.51 0123456789abcdef");
    ASSERT_TRUE(kept) << "the folder is made and the list kept";
    ASSERT_EQ(kept->size(), 2u);
    EXPECT_EQ((*kept)[0].identifier, "gmw/en-US");
    EXPECT_EQ((*kept)[0].languages[1].tag, "en");
    EXPECT_EQ((*kept)[1].name, "Chinese (Mandarin)");
    // One key differs in its last character only and the next is a mere prefix, so a key must
    // match in full.
    EXPECT_FALSE(KeptVoiceList(file, "espeak-ng 1.51 0123456789abcdee"));
    EXPECT_FALSE(KeptVoiceList(file, "espeak-ng 1.51"));
    EXPECT_FALSE(KeptVoiceList(folder_ / "none.voices", "espeak-ng 1.51 0123456789abcdef"));

    // One voice instead of two lets the size show which list was read.
    KeepVoiceList(file, "another key", {voices_[1]});
    ASSERT_TRUE(KeptVoiceList(file, "another key"));
    EXPECT_EQ(KeptVoiceList(file, "another key")->size(), 1u) << "a new list replaces the old one";
    EXPECT_FALSE(KeptVoiceList(file, "espeak-ng 1.51 0123456789abcdef"));
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path(), file) << "no temporary file is left behind";
}

TEST_F(VoiceListFileTest, ADamagedFileKeepsNoList) {
    fs::create_directories(folder_);
    const fs::path file = folder_ / "worker.voices";
    KeepVoiceList(file, "key", voices_);
    const std::string whole = Bytes(file);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"run on", whole + "x"},
        {"a second list after it", whole + whole.substr(whole.find("key\n") + 4)},
        {"only the header", whole.substr(0, whole.find("key\n") + 4)},
        {"a count beyond the list",
         [&] {
             std::string bytes = whole;
             // Only this byte changes: the file's size and the length stored before it stay as
             // they were, so the count alone gives the damage away.
             bytes[whole.find("key\n") + 4 + 5] = '\x7f';  // the number of voices, after length and type
             return bytes;
         }()},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : damaged) {
        Write(file, bytes);
        EXPECT_FALSE(KeptVoiceList(file, "key")) << what;
    }
}

TEST_F(VoiceListFileTest, LivesInTheUsersCacheFolder) {
    const auto with = [](const char* cache, const char* home) {
        // A null pointer removes the variable, which is a different case from setting it to an
        // empty string.
        cache ? setenv("XDG_CACHE_HOME", cache, 1) : unsetenv("XDG_CACHE_HOME");
        home ? setenv("HOME", home, 1) : unsetenv("HOME");
        return VoiceListFile("tessavo-espeak-worker");
    };
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // The values are copied before the first change because setenv and unsetenv may invalidate
    // what getenv returned. Afterwards the cache pointer is only tested for null, to choose
    // between restoring and unsetting.
    const std::string savedCache = cache ? cache : "", savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(with("/c", "/h"), "/c/tessavo/tessavo-espeak-worker.voices");
    EXPECT_EQ(with(nullptr, "/h"), "/h/.cache/tessavo/tessavo-espeak-worker.voices");
    EXPECT_EQ(with("relative", "/h"), "/h/.cache/tessavo/tessavo-espeak-worker.voices") << "as the XDG rules say";
    // With neither variable there is no place for the file, and the path comes back empty.
    EXPECT_EQ(with(nullptr, nullptr), "");
    cache ? setenv("XDG_CACHE_HOME", savedCache.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

// With real espeak-ng workers: the first pool keeps the list it was given, the next takes a list kept under
// the key its worker names instead of asking (shown by a list no worker would give), and a list kept under
// another key is asked for again and replaced.
TEST_F(VoiceListFileTest, APoolTakesTheListKeptUnderItsWorkersKey) {
    WorkerPool::Options options;
    options.executable = ESPEAK_WORKER;
    options.voiceList = folder_ / "tessavo-espeak-worker.voices";
    std::vector<VoiceInfo> asked;
    {
        WorkerPool pool(options);
        asked = pool.Voices();
    }
    ASSERT_GT(asked.size(), 100u);
    const std::string kept = Bytes(options.voiceList);
    // The header is the first two lines, and the search for the second newline starts one past the
    // first.
    const std::string header = kept.substr(0, kept.find('\n', kept.find('\n') + 1) + 1);
    // The key is the second line without its newline. With a header of "ab\nkey\n", 7 characters
    // with the first newline at 2, this takes 7 - 2 - 2 = 3 characters from 3: "key".
    const std::string key = header.substr(header.find('\n') + 1, header.size() - header.find('\n') - 2);
    // A list that is not found counts as size 0, so the check fails instead of reading an empty
    // optional.
    ASSERT_EQ(KeptVoiceList(options.voiceList, key).value_or(std::vector<VoiceInfo>{}).size(), asked.size());

    KeepVoiceList(options.voiceList, key, voices_);
    {
        WorkerPool pool(options);
        const std::vector<VoiceInfo> voices = pool.Voices();
        ASSERT_EQ(voices.size(), 2u) << "the kept list, not the worker's";
        EXPECT_EQ(voices[1].identifier, "sit/cmn");
    }

    KeepVoiceList(options.voiceList, "espeak-ng 0.0 0000000000000000", voices_);
    {
        WorkerPool pool(options);
        EXPECT_EQ(pool.Voices().size(), asked.size()) << "a list kept under another key is asked for again";
    }
    // The full list is back under the worker's own key, so the pool also replaced the file and did
    // not merely ignore it.
    EXPECT_EQ(KeptVoiceList(options.voiceList, key).value_or(std::vector<VoiceInfo>{}).size(), asked.size());
}

}  // namespace
