#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "worker/espeak/reading_plan.h"

/**
 * What espeak-ng's worker reads texts with beside its voices: the Mandarin
 * and Cantonese tables beside its program, each mapped into memory when a
 * voice of its language first reads a text, and the user's pronunciation
 * list, read again whenever its
 * file changes, so that an entry the user adds is spoken from the next
 * piece on. What is wrong with either is noted under TESSAVO_DEBUG.
 */
class WorkerReadingSources final : public ReadingSources {
public:
    const language::PronunciationList& Pronunciations() override;
    const chinese::ReadingTable& Mandarin() override;
    const chinese::ReadingTable& Cantonese() override;
    std::span<const chinese::UserWord> MandarinWords() override;

private:
    // What tells a file apart from its last reading: where it is, its change time, size and inode.
    struct FileState {
        std::filesystem::path path;
        struct timespec changed {};
        off_t size = -1;
        ino_t inode = 0;
        bool operator==(const FileState& other) const;
    };

    std::unique_ptr<chinese::ReadingTable> mandarin_;
    std::unique_ptr<chinese::ReadingTable> cantonese_;
    std::optional<FileState> listState_;
    language::PronunciationList list_;
    std::optional<std::vector<chinese::UserWord>> words_;  // none until asked for after the list was read
};
