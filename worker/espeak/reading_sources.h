#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "worker/espeak/reading_plan.h"

/**
 * What espeak-ng's worker reads texts with beside its voices: the Mandarin
 * table beside its program, mapped into memory when a Mandarin voice first
 * reads a text, and the user's pronunciation list, read again whenever its
 * file changes, so that an entry the user adds is spoken from the next
 * piece on. What is wrong with either is noted under TESSAVO_DEBUG.
 */
class WorkerReadingSources final : public ReadingSources {
public:
    const language::PronunciationList& Pronunciations() override;
    const mandarin::MandarinTable& Mandarin() override;
    std::span<const mandarin::UserWord> MandarinWords() override;

private:
    // What tells a file apart from its last reading: where it is, its change time, size and inode.
    struct FileState {
        std::filesystem::path path;
        struct timespec changed {};
        off_t size = -1;
        ino_t inode = 0;
        bool operator==(const FileState& other) const;
    };

    std::unique_ptr<mandarin::MandarinTable> mandarin_;
    std::optional<FileState> listState_;
    language::PronunciationList list_;
    std::optional<std::vector<mandarin::UserWord>> words_;  // none until asked for after the list was read
};
