#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/output_plan.h"
#include "cli/subtitle_track.h"
#include "platform/speech/sound_file_tags.h"
#include "platform/speech/sound_file_writer.h"
#include "platform/speech/speech_destination.h"

/**
 * Where tessavo-say's speech goes when it writes files: one file, or
 * chapters, FILE-001.ext, FILE-002.ext, ...: of about a given length, each
 * cut before a sentence (or, where no sentence ends for half as long again,
 * before a word), or the text's own (a document's), each cut before the
 * first word of the next. One MP3 or M4B file holds the text's own chapters
 * as chapter marks instead, each before its first word (the first at the
 * start), under its title.
 *
 * Chapters and subtitle cues never begin in a sound: each begins in the
 * pause before its first word (see PausePoint), so the speech is held back
 * until the speech around a word is here.
 *
 * The files are tagged as the book is; a chapter's file also with its
 * number (track) and its chapter's title: the text's own chapter it begins
 * in, else "Part N".
 *
 * Subtitles (see SubtitleTrack) follow the speech of one file; with a file
 * per chapter, each chapter has its own (ChapterSubtitlesName), timed from
 * its start, so that a chapter's file and its subtitles go together (and a
 * resumed job keeps both).
 *
 * Each file is complete or not there at all (see SoundFileWriter): an
 * interruption leaves the chapters already finished and nothing of the one
 * being written.
 *
 * Speech comes in on the file speech's thread; the progress is read from any.
 */
namespace say {

/** Where the speech is cut into chapters: nowhere (one file), after about a length, or where the text's own begin. */
struct ChapterPlan {
    /** Chapters of about @p samples of speech (22050 Hz) each, when given; else one file. */
    ChapterPlan(std::optional<std::int64_t> samples = std::nullopt) : samples(samples) {}
    ChapterPlan(std::int64_t samples) : samples(samples) {}
    /** A chapter for each of the text's own, as BeginText is told where they begin. */
    static ChapterPlan AtTextChapters() {
        ChapterPlan plan;
        plan.textChapters = true;
        return plan;
    }
    bool Splits() const { return samples || textChapters; }

    std::optional<std::int64_t> samples;
    bool textChapters = false;
};

/** The first file to write: its chapter's number (from 1) and title; a resumed job begins after the first. */
struct FirstFile {
    int number = 1;
    std::string title;
};

/**
 * The name of chapter @p number's file, called @p title: FILE-003.ext, or in
 * a folder "003 TITLE.ext", the title made safe as a file's name (no folders,
 * no characters that players' file systems refuse, not hidden, not too long).
 */
std::filesystem::path ChapterFileName(const OutputPlan& plan, int number, const std::string& title);

/**
 * The name of the subtitles of chapter @p number, called @p title, where
 * the user asked for @p subtitles: named as the chapter's file is, FILE-003
 * after @p subtitles' own name, or "003 TITLE" in the chapters' folder, with
 * @p subtitles' extension.
 */
std::filesystem::path ChapterSubtitlesName(const OutputPlan& plan, const std::filesystem::path& subtitles, int number,
                                           const std::string& title);

/** One of the text's own chapters: where it begins in the text (UTF-16 units), and its title. */
struct TextChapter {
    std::int32_t start;
    std::string title;
};

class ChapterFiles final : public speech::SpeechDestination {
public:
    /**
     * Starts the first file as @p plan says (@p first), for @p chapters,
     * tagged with @p book, with subtitles when @p subtitles names them: that
     * file, or with a file per chapter, a file beside each. A folder for the
     * chapters is made where it is missing. Throws SayError(OutputUnwritable)
     * when a file cannot be created.
     */
    ChapterFiles(const OutputPlan& plan, ChapterPlan chapters,
                 const std::optional<std::filesystem::path>& subtitles = std::nullopt, speech::SoundFileTags book = {},
                 FirstFile first = {});

    /**
     * The speech that follows is of @p text, with word marks counted from
     * its start and samples from where this text's speech begins; the text's
     * own @p chapters begin in it in order. Only between two texts' speech.
     */
    void BeginText(std::u16string text, std::vector<TextChapter> chapters = {});

    bool Take(std::vector<std::int16_t> samples, std::span<const speech::TextMark> words) override;
    void Skipped() override { ++skipped_; }
    /** The speech cannot be finished: the chapter being written is not completed. */
    void Failed(const std::string& why) override { failure_ = why; }

    /** Completes the last file and the subtitles. Throws SayError(OutputUnwritable) when a file could not be written.
     */
    void Finish();

    /** The files written so far, in order. Only once Finish has returned. */
    const std::vector<std::filesystem::path>& Written() const { return written_; }

    std::int64_t SamplesTaken() const { return taken_; }
    /** Where in the text begun last the speech taken has got to. */
    std::int32_t TextReached() const { return reached_; }
    int SkippedStretches() const { return skipped_; }

private:
    void StartChapter();
    /**
     * Completes the chapter being written, whose speech ends at @p endSample
     * of the whole, and its subtitles, whose text ends where the word at
     * @p nextWord begins (the next chapter's first), else with the text.
     */
    void FinishChapter(std::int64_t endSample, std::size_t nextWord = std::u16string::npos);
    /** Hands @p word (its sample counted in the whole speech) to the chapter's subtitles. */
    void Subtitle(const speech::TextMark& word);
    /** Looks at the words whose speech, and the speech just after, is here: all of them when @p all. */
    void LookAtWords(bool all);
    /** Cuts, marks and subtitles at @p word (its sample counted in the whole speech); told each word in order. */
    void LookAt(speech::TextMark word);
    /** Whether one of the text's own chapters begins at @p word. */
    bool BeginsChapter(const speech::TextMark& word) const;
    /** Passes the text's own chapters that begin at @p word: the title of the last of them; none where none does. */
    std::optional<std::string> PassChapters(const speech::TextMark& word);
    /** Whether a chapter ends where @p word, which begins a sentence or not, begins; told each word in order. */
    bool CutsAt(const speech::TextMark& word, bool sentence);
    /** Marks the text's chapters that begin at @p word in the one file. */
    void MarkChapters(const speech::TextMark& word);
    /** Where in the pause before speech that begins at @p sample (counted in the whole speech) to cut. */
    std::int64_t PauseBefore(std::int64_t sample) const;
    /** Writes the speech held back up to @p sample (counted in the whole speech) to the chapter's file. */
    bool WriteHeld(std::int64_t sample);

    const OutputPlan plan_;
    std::u16string text_;
    std::int64_t textStart_ = 0;  // the samples taken before the text's speech
    const ChapterPlan chapters_;
    const speech::SoundFileTags book_;
    const bool marks_;              // the text's own chapters are marked in the one file
    std::deque<TextChapter> cuts_;  // the text's own chapters, of those not reached yet
    std::string nextTitle_;         // the title of the chapter that begins at the cut found last
    int marked_ = 0;                // the chapter marks made
    bool chapterHasWords_ = false;
    std::unique_ptr<speech::SoundFileWriter> writer_;
    const std::optional<std::filesystem::path> subtitlesAsked_;
    std::optional<SubtitleTrack> subtitles_;  // the chapter's, or the one file's
    std::filesystem::path writing_;
    int chapter_ = 0;
    std::int64_t chapterStart_ = 0;
    std::deque<speech::TextMark> words_;    // words not looked at yet, their samples counted in the whole speech
    std::optional<std::int64_t> lastWord_;  // where the word looked at last begins, as it was told
    std::vector<std::int16_t> held_;        // speech taken and not written yet, from heldStart_
    std::int64_t heldStart_ = 0;
    std::vector<std::filesystem::path> written_;
    std::optional<std::string> failure_;
    std::atomic<std::int64_t> taken_{0};
    std::atomic<std::int32_t> reached_{0};
    std::atomic<int> skipped_{0};
};

}  // namespace say
