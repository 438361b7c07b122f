// What espeak-ng's worker reads texts with beside its voices: the user's
// pronunciation list is read again when its file changes, and the Han words
// in it follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "worker/espeak/reading_sources.h"

namespace {

TEST(WorkerReadingSourcesTest, AnEditedListIsReadAgain) {
    char folder[] = "/tmp/reading-sources-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path list = std::filesystem::path(folder) / "pronunciations.txt";
    setenv("TESSAVO_PRONUNCIATIONS", list.c_str(), 1);
    WorkerReadingSources sources;
    EXPECT_TRUE(sources.Pronunciations().entries.empty()) << "no list yet";

    std::ofstream(list) << "Tessavo tess ah vo\n";
    ASSERT_EQ(sources.Pronunciations().entries.size(), 1u);
    EXPECT_EQ(sources.Pronunciations().entries[0].spoken, u"tess ah vo");

    std::ofstream(list) << "Tessavo tess oh vo\n";
    ASSERT_EQ(sources.Pronunciations().entries.size(), 1u);
    EXPECT_EQ(sources.Pronunciations().entries[0].spoken, u"tess oh vo") << "the same size, written anew: read again";

    std::ofstream(list) << "Tessavo tessa vo\n重庆 chong2qing4\n";
    EXPECT_EQ(sources.Pronunciations().entries.size(), 2u);

    std::filesystem::remove(list);
    EXPECT_TRUE(sources.Pronunciations().entries.empty()) << "a list taken away is no list";
    unsetenv("TESSAVO_PRONUNCIATIONS");
    std::filesystem::remove_all(folder);
}

}  // namespace
