/*
 * Hands out the user's pronunciation list, its Mandarin words and the two tables, keeping each for
 * later calls. Rereading the list also drops the words derived from it, so the two stay in step. A
 * table, once opened, stays for the life of the object, even when it is not usable, so its problem
 * is noted once.
 */
#include "worker/espeak/reading_sources.h"

#include "platform/process/log.h"

bool WorkerReadingSources::FileState::operator==(const FileState& other) const {
    return path == other.path && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
           size == other.size && inode == other.inode;
}

const language::PronunciationList& WorkerReadingSources::Pronunciations() {
    FileState state{language::PronunciationsPath()};
    struct stat status {};
    if (!state.path.empty() && stat(state.path.c_str(), &status) == 0) {
        // The change time moves even when a program sets the modification time back, so an edit of
        // equal size still shows.
        state.changed = status.st_ctim;
        state.size = status.st_size;
        state.inode = status.st_ino;
    }
    // A missing file keeps size -1, which is a state like any other: the empty list is then kept
    // until the file appears.
    if (listState_ && *listState_ == state) return list_;
    listState_ = state;
    list_ = state.size >= 0 ? language::ReadPronunciations(state.path) : language::PronunciationList{};
    for (const std::string& problem : list_.problems) logging::Note("%s", problem.c_str());
    words_.reset();
    return list_;
}

namespace {

// The table @p name beside this worker's program, mapped into memory when first asked for.
const chinese::ReadingTable& TableBeside(std::unique_ptr<chinese::ReadingTable>& table, const char* name,
                                         const char* language) {
    if (!table) {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        table = std::make_unique<chinese::ReadingTable>(program.parent_path() / name);
        if (!table->Usable()) logging::Note("%s is read by espeak-ng alone: %s", language, table->Problem().c_str());
    }
    return *table;
}

}  // namespace

const chinese::ReadingTable& WorkerReadingSources::Mandarin() {
    return TableBeside(mandarin_, "mandarin.table", "Mandarin");
}

const chinese::ReadingTable& WorkerReadingSources::Cantonese() {
    return TableBeside(cantonese_, "cantonese.table", "Cantonese");
}

std::span<const chinese::UserWord> WorkerReadingSources::MandarinWords() {
    // This comes before the test of words_, because it may reset them. The span returned points
    // into words_ and holds only until the list is next reread.
    const language::PronunciationList& list = Pronunciations();
    if (!words_) {
        std::vector<std::string> problems;
        words_ = chinese::UserWordsOf(Mandarin(), list, problems);
        for (const std::string& problem : problems) logging::Note("pronunciations: %s", problem.c_str());
    }
    return *words_;
}
