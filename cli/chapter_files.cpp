#include "cli/chapter_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cli/pause_point.h"
#include "cli/say_error.h"
#include "cli/sentences.h"
#include "cli/translation.h"
#include "platform/synthesis/protocol.h"
#include "platform/text/characters.h"

namespace say {

namespace {

// How the messages name @p file.
std::string Named(const std::filesystem::path& file) { return file == "-" ? T("standard output") : file.string(); }

// The longest title a chapter's file name keeps, in bytes: with its number and extension, well within the 255
// bytes file systems take.
constexpr std::size_t kLongestTitle = 180;

// @p title as a file's name: no folder separators or characters that FAT and NTFS refuse (players' cards),
// no control characters, nor invisible ones that make a listing show another name (U+202E turns the rest of
// the name around), not beginning with a dot (hidden, or "..") or ending with a dot or space, whole
// characters only.
std::string SafeFileName(const std::string& title) {
    std::string name;
    for (std::size_t at = 0; at < title.size();) {
        std::size_t next = at + 1;
        while (next < title.size() && (static_cast<unsigned char>(title[next]) & 0xC0) == 0x80) ++next;
        const char32_t c = text::CharacterAt(title, at);
        // Controls and refused characters part words; invisible marks (U+202E, zero-width ones) go.
        const bool parts = c < 0x20 || c == 0x7f || (c < 0x80 && std::strchr(" /\\:*?\"<>|", static_cast<char>(c)));
        if (parts) {
            if (!name.empty() && name.back() != ' ') name += ' ';
        } else if (!text::IsInvisibleControl(c)) {
            name.append(title, at, next - at);
        }
        at = next;
    }
    while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(0, 1);
    if (name.size() > kLongestTitle) {
        std::size_t cut = kLongestTitle;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return name;
}

// Refuses to write a file named by the book, in a folder others may have put things in, where anything but a file
// stands at its name: a link there is not followed out of the folder, nor is a pipe or device written into.
void RefuseAllButAFileAt(const std::filesystem::path& name) {
    struct stat standing {};
    if (lstat(name.c_str(), &standing) == 0 && !S_ISREG(standing.st_mode))
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot write %s: %s"),
                              {name.string(), S_ISLNK(standing.st_mode) ? T("a symbolic link stands at its name")
                                                                        : T("it is not a regular file")}));
}

// Marks and the sound they mark part by a few hundredths of a second either way, and the pause before a sentence
// lasts up to about half a second at the slowest rate: a cut before a word is looked for from this far before its
// mark to this far after it.
constexpr std::int64_t kPauseBack = synthesis::kSampleRate * 3 / 4;
constexpr std::int64_t kPauseAhead = synthesis::kSampleRate / 4;

// Whether one file of @p plan holds chapter marks: MP3, M4B, Vorbis and Opus files do, not a stream.
bool HoldsChapterMarks(const OutputPlan& plan) {
    return plan.kind != speech::SoundFileKind::Wav && plan.kind != speech::SoundFileKind::Flac &&
           !ToStandardOutput(plan);
}

}  // namespace

std::filesystem::path ChapterFileName(const OutputPlan& plan, int number, const std::string& title) {
    char digits[16];
    if (plan.folder) {
        std::snprintf(digits, sizeof digits, "%03d", number);
        const std::string named = SafeFileName(title);
        return plan.file / (digits + (named.empty() ? "" : " " + named) + ExtensionOf(plan.kind));
    }
    std::snprintf(digits, sizeof digits, "-%03d", number);
    std::filesystem::path name = plan.file;
    return name.replace_filename(plan.file.stem().string() + digits + plan.file.extension().string());
}

std::filesystem::path ChapterSubtitlesName(const OutputPlan& plan, const std::filesystem::path& subtitles, int number,
                                           const std::string& title) {
    if (plan.folder) return ChapterFileName(plan, number, title).replace_extension(subtitles.extension());
    return ChapterFileName({subtitles, plan.kind, plan.format}, number, title);
}

ChapterFiles::ChapterFiles(const OutputPlan& plan, ChapterPlan chapters,
                           const std::optional<std::filesystem::path>& subtitles, speech::SoundFileTags book,
                           FirstFile first)
    : plan_(plan),
      chapters_(chapters),
      book_(std::move(book)),
      marks_(!chapters_.Splits() && HoldsChapterMarks(plan)),
      nextTitle_(std::move(first.title)),
      subtitlesAsked_(subtitles),
      chapter_(first.number - 1) {
    std::error_code error;
    if (ToStandardOutput(plan_) && isatty(STDOUT_FILENO))
        throw SayError(ExitStatus::OutputUnwritable, T("will not write sound to a terminal: redirect standard output"));
    if (plan_.folder && !std::filesystem::is_directory(plan_.file, error) &&
        !std::filesystem::create_directories(plan_.file, error))
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot make the folder %s: %s"),
                              {plan_.file.string(), error ? error.message() : T("it is a file")}));
    if (!ToStandardOutput(plan_) && !plan_.folder && std::filesystem::is_directory(plan_.file, error))
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot write %s: %s"), {plan_.file.string(), T("it is a folder")}));
    StartChapter();
}

void ChapterFiles::StartChapter() {
    ++chapter_;
    writing_ = chapters_.Splits() ? ChapterFileName(plan_, chapter_, nextTitle_) : plan_.file;
    speech::SoundFileTags tags = book_;
    if (chapters_.Splits()) {
        // A chapter's file: a track of the book, called as its chapter where the text names it.
        tags.album = book_.title;
        tags.track = std::to_string(chapter_);
        tags.title = nextTitle_.empty() ? Worded(T("Part %s"), {std::to_string(chapter_)}) : nextTitle_;
    }
    std::error_code error;
    if (plan_.folder) RefuseAllButAFileAt(writing_);
    writer_ = ToStandardOutput(plan_)
                  ? speech::SoundFileWriter::CreateOn(STDOUT_FILENO, plan_.format, plan_.kind, &error, tags)
                  : speech::SoundFileWriter::Create(writing_, plan_.format, plan_.kind, &error, tags,
                                                    plan_.folder ? speech::NamedBy::Document : speech::NamedBy::User);
    if (!writer_) {
        failure_ = Worded(T("cannot write %s: %s"), {Named(writing_), error.message()});
        throw SayError(ExitStatus::OutputUnwritable, *failure_);
    }
    if (subtitlesAsked_) {
        const std::filesystem::path subtitles =
            chapters_.Splits() ? ChapterSubtitlesName(plan_, *subtitlesAsked_, chapter_, nextTitle_) : *subtitlesAsked_;
        if (plan_.folder) RefuseAllButAFileAt(subtitles);
        subtitles_.emplace(subtitles, plan_.folder ? speech::NamedBy::Document : speech::NamedBy::User);
        subtitles_->BeginText(text_);
    }
}

void ChapterFiles::FinishChapter(std::int64_t endSample, std::size_t nextWord) {
    // The subtitles and the file are written whole before either is put in place: where one cannot be (a full
    // disk), neither replaces what was there, and the failed one leaves nothing.
    if (subtitles_) {
        subtitles_->EndText(nextWord);
        subtitles_->Complete(endSample - chapterStart_);
    }
    if (!writer_->Finish()) {
        failure_ = Worded(T("cannot write %s: %s"), {Named(writing_), writer_->Error().message()});
        throw SayError(ExitStatus::OutputUnwritable, *failure_);
    }
    written_.push_back(writing_);
    writer_.reset();
    if (subtitles_) {
        subtitles_->PutInPlace();
        subtitles_.reset();
    }
}

void ChapterFiles::Subtitle(const speech::TextMark& word) {
    if (subtitles_) subtitles_->Word(word.position.At(), word.sample - chapterStart_);
}

void ChapterFiles::BeginText(std::u16string text, std::vector<TextChapter> chapters) {
    // The last text's words not looked at yet are its last: all of its speech is here.
    LookAtWords(true);
    cuts_.assign(std::make_move_iterator(chapters.begin()), std::make_move_iterator(chapters.end()));
    if (subtitles_) subtitles_->EndText();
    text_ = std::move(text);
    if (subtitles_) subtitles_->BeginText(text_);
    textStart_ = taken_;
    reached_ = 0;
}

bool ChapterFiles::BeginsChapter(const speech::TextMark& word) const {
    return !cuts_.empty() && cuts_.front().start <= word.position.At();
}

std::optional<std::string> ChapterFiles::PassChapters(const speech::TextMark& word) {
    std::optional<std::string> title;
    while (BeginsChapter(word)) {
        title = std::move(cuts_.front().title);
        cuts_.pop_front();
    }
    return title;
}

bool ChapterFiles::CutsAt(const speech::TextMark& word, bool sentence) {
    // The text's own chapters begun by now: with them, the title of the chapter that begins at the next cut.
    std::optional<std::string> begun = PassChapters(word);
    const bool begins = begun.has_value();
    if (begins) nextTitle_ = std::move(*begun);
    if (chapters_.textChapters) {
        // A chapter with no word yet (the first, before its first word) goes on instead.
        const bool cut = begins && chapterHasWords_;
        chapterHasWords_ = true;
        return cut;
    }
    const std::int64_t length = word.sample - chapterStart_;
    if (length < *chapters_.samples) return false;
    return sentence || length >= *chapters_.samples * 3 / 2;
}

void ChapterFiles::MarkChapters(const speech::TextMark& word) {
    if (std::optional<std::string> title = PassChapters(word)) {
        // The speech before the text's first chapter is a chapter of its own, called as the book is.
        if (marked_ == 0 && chapterHasWords_) {
            writer_->MarkChapter({0, book_.title.empty() ? plan_.file.stem().string() : book_.title});
            ++marked_;
        }
        writer_->MarkChapter({marked_++ == 0 ? 0 : word.sample, std::move(*title)});
    }
    chapterHasWords_ = true;
}

std::int64_t ChapterFiles::PauseBefore(std::int64_t sample) const {
    // What comes before the first word is the start of its file.
    if (!lastWord_) return heldStart_;
    // No further back than the word before, where it began before this one.
    const std::int64_t from = std::max({sample - kPauseBack, *lastWord_ < sample ? *lastWord_ : 0, heldStart_});
    const std::int64_t to = std::min(sample + kPauseAhead, taken_.load());
    if (to <= from) return std::clamp(sample, heldStart_, taken_.load());
    const std::span<const std::int16_t> window(held_.data() + (from - heldStart_), static_cast<std::size_t>(to - from));
    const auto mark = static_cast<std::size_t>(std::max<std::int64_t>(sample - from, 0));
    return from + static_cast<std::int64_t>(PausePoint(window, mark));
}

bool ChapterFiles::WriteHeld(std::int64_t sample) {
    const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(sample - heldStart_, 0, held_.size()));
    if (count == 0) return true;
    std::vector<std::int16_t> written(held_.begin(), held_.begin() + count);
    held_.erase(held_.begin(), held_.begin() + count);
    heldStart_ += static_cast<std::int64_t>(count);
    return writer_->Write(std::move(written));
}

void ChapterFiles::LookAt(speech::TextMark word) {
    const bool sentence = BeginsSentence(text_, word.position.At());
    const bool chapter = BeginsChapter(word);
    const bool cut = chapters_.Splits() && CutsAt(word, sentence);
    const std::int64_t told = word.sample;
    // A sentence's cue, a chapter's mark and a cut begin in the pause before the word.
    if (sentence || chapter || cut) word.sample = PauseBefore(word.sample);
    lastWord_ = told;
    if (marks_) MarkChapters(word);
    if (cut) {
        WriteHeld(word.sample);
        FinishChapter(word.sample, static_cast<std::size_t>(std::max(word.position.At(), 0)));
        chapterStart_ = word.sample;
        StartChapter();
    }
    Subtitle(word);
}

void ChapterFiles::LookAtWords(bool all) {
    while (!words_.empty() && (all || words_.front().sample + kPauseAhead <= taken_)) {
        const speech::TextMark word = words_.front();
        words_.pop_front();
        LookAt(word);
    }
}

bool ChapterFiles::Take(std::vector<std::int16_t> samples, std::span<const speech::TextMark> words) {
    if (failure_) return false;
    for (speech::TextMark word : words) {
        reached_ = std::max<std::int32_t>(reached_, word.End().At());
        word.sample += textStart_;
        words_.push_back(word);
    }
    taken_ += static_cast<std::int64_t>(samples.size());
    held_.insert(held_.end(), samples.begin(), samples.end());
    try {
        LookAtWords(false);
        // What no word not looked at yet may be cut before is written.
        return WriteHeld(taken_ - kPauseAhead - kPauseBack);
    } catch (const SayError& error) {
        if (!failure_) failure_ = error.what();
        return false;  // failure_ says what; Finish reports it
    }
}

void ChapterFiles::Finish() {
    if (failure_) throw SayError(ExitStatus::OutputUnwritable, *failure_);
    LookAtWords(true);
    WriteHeld(taken_);
    FinishChapter(taken_);
}

}  // namespace say
