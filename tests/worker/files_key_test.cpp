// The key of a file tree: the same for the same files, another for any change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "worker/files_key.h"

namespace fs = std::filesystem;

namespace {

TEST(FilesKeyTest, ChangesWithEveryChangeToTheFilesAndOnlyThen) {
    const fs::path root = fs::temp_directory_path() / ("tessavo-files-key-" + std::to_string(getpid()));
    // A folder left behind by an earlier process with the same id would change the outcome, so it
    // is cleared first.
    fs::remove_all(root);
    fs::create_directories(root / "voices" / "gmw");
    fs::create_directories(root / "lang");
    std::ofstream(root / "voices" / "gmw" / "en") << "name English\n";
    std::ofstream(root / "lang" / "cmn") << "name Chinese\n";
    // library.so does not exist yet: a missing path must still give a key, and the last change
    // creates the file.
    const std::vector<fs::path> paths = {root / "voices", root / "lang", root / "library.so"};
    const auto key = [&] { return worker::FilesKey(paths); };

    // Holds each key met so far, so a change must differ from all earlier states, not just from
    // the one before it.
    std::set<std::string> keys = {key()};
    EXPECT_EQ(key().size(), 16u);
    EXPECT_EQ(key(), *keys.begin()) << "the same files, the same key";
    // The changes build on each other and their order matters. Removing en-GB brings back the file
    // names of the start, but by then cmn's text and en's time have changed, so the key must still
    // be new.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a voice added", [&] { std::ofstream(root / "voices" / "gmw" / "en-GB") << "name English (GB)\n"; }},
        {"a voice's text changed", [&] { std::ofstream(root / "lang" / "cmn") << "name Mandarin\n"; }},
        {"a file touched",
         [&] {
             // Only the time moves, by one second; name, size and text stay as they were.
             fs::last_write_time(root / "voices" / "gmw" / "en",
                                 fs::last_write_time(root / "voices" / "gmw" / "en") + std::chrono::seconds(1));
         }},
        {"a voice removed", [&] { fs::remove(root / "voices" / "gmw" / "en-GB"); }},
        {"a missing file appearing", [&] { std::ofstream(root / "library.so") << "ELF"; }},
    };
    for (const auto& [change, make] : changes) {
        make();
        EXPECT_TRUE(keys.insert(key()).second) << change << " gave a key seen before";
        EXPECT_EQ(key(), key()) << change;
    }
    fs::remove_all(root);
}

}  // namespace
