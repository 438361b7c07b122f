// Pages of mapped files given back: only those of the files asked for, never
// pages a mapping holds of its own, and the file reads the same afterwards.
#include "platform/process/mapped_file_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/resident_memory.h"

namespace {

constexpr std::size_t kFileBytes = 4 << 20;
constexpr std::size_t kPage = 4096;

/** A file of kFileBytes whose every byte tells its place, mapped read-only into the process. */
class MappedFile {
public:
    explicit MappedFile(const std::string& name, int protection = PROT_READ)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::vector<char> bytes(kFileBytes);
        for (std::size_t i = 0; i < kFileBytes; ++i) bytes[i] = static_cast<char>(i * 7 / kPage);
        std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::FILE* file = std::fopen(path_.c_str(), "r");
        data_ = static_cast<const char*>(mmap(nullptr, kFileBytes, protection, MAP_PRIVATE, fileno(file), 0));
        std::fclose(file);
    }
    ~MappedFile() {
        munmap(const_cast<char*>(data_), kFileBytes);
        std::filesystem::remove(path_);
    }

    const std::string& Path() const { return path_.native(); }
    char* Writable() const { return const_cast<char*>(data_); }

    /** Reads one byte in every 16th page, as a font's scattered glyphs are read; true when each is the file's. */
    bool ReadScattered() const {
        bool same = true;
        for (std::size_t at = 100; at < kFileBytes; at += 16 * kPage)
            same = same && data_[at] == static_cast<char>(at * 7 / kPage);
        return same;
    }

    /** How many kB of it the process holds. */
    std::size_t ResidentKb() const {
        return ResidentKbOfFiles([this](std::string_view path) { return path == path_.native(); });
    }

private:
    std::filesystem::path path_;
    const char* data_;
};

TEST(MappedFilePagesTest, ReleasesTheFilesAskedForAndTheyReadTheSameAfterwards) {
    const MappedFile font("font.ttc");
    const MappedFile other("other.dat");
    ASSERT_TRUE(font.ReadScattered());
    ASSERT_TRUE(other.ReadScattered());
    // Anonymous memory right after the file's mapping, listed next in smaps, is not counted as the file's.
    char* const after = static_cast<char*>(mmap(font.Writable() + kFileBytes, 16 * kPage, PROT_READ | PROT_WRITE,
                                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0));
    ASSERT_EQ(after, font.Writable() + kFileBytes);
    std::memset(after, 1, 16 * kPage);
    const std::size_t held = font.ResidentKb();
    ASSERT_GT(held, 64u);

    const std::size_t released =
        process::ReleaseMappedFilePages([&font](std::string_view path) { return path == font.Path(); });

    EXPECT_EQ(released, held * 1024);
    EXPECT_EQ(font.ResidentKb(), 0u);
    EXPECT_GT(other.ResidentKb(), 64u);
    // Read again, the file maps back and reads as it is on disk.
    EXPECT_TRUE(font.ReadScattered());
    EXPECT_GT(font.ResidentKb(), 0u);
    EXPECT_EQ(after[16 * kPage - 1], 1);
    munmap(after, 16 * kPage);
}

TEST(MappedFilePagesTest, LeavesWritableMappingsAndPagesWrittenAlone) {
    const MappedFile writable("writable.ttc", PROT_READ | PROT_WRITE);
    const MappedFile written("written.ttc", PROT_READ | PROT_WRITE);
    ASSERT_TRUE(writable.ReadScattered());
    std::memset(written.Writable(), 'x', kPage);
    ASSERT_EQ(mprotect(written.Writable(), kFileBytes, PROT_READ), 0);  // read-only now, with a page of its own
    ASSERT_FALSE(written.ReadScattered());                              // its first page is no longer the file's
    const std::size_t writableHeld = writable.ResidentKb();
    const std::size_t writtenHeld = written.ResidentKb();

    EXPECT_EQ(process::ReleaseMappedFilePages([](std::string_view path) { return path.ends_with(".ttc"); }), 0u);

    EXPECT_EQ(writable.ResidentKb(), writableHeld);
    EXPECT_EQ(written.ResidentKb(), writtenHeld);
    EXPECT_EQ(written.Writable()[0], 'x');
}

}  // namespace
