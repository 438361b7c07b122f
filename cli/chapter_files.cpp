#include "cli/chapter_files.h"

#include <unistd.h>

#include <cstdio>

#include "cli/say_error.h"
#include "cli/sentences.h"

namespace say {

namespace {

// How the messages name @p file.
std::string Named(const std::filesystem::path& file) { return file == "-" ? "standard output" : file.string(); }

}  // namespace

ChapterFiles::ChapterFiles(const OutputPlan& plan, ChapterPlan chapters,
                           const std::optional<std::filesystem::path>& subtitles)
    : plan_(plan), chapters_(chapters) {
    std::error_code error;
    if (ToStandardOutput(plan_) && isatty(STDOUT_FILENO))
        throw SayError(ExitStatus::OutputUnwritable, "will not write sound to a terminal: redirect standard output");
    if (!ToStandardOutput(plan_) && std::filesystem::is_directory(plan_.file, error))
        throw SayError(ExitStatus::OutputUnwritable, "cannot write " + plan_.file.string() + ": it is a folder");
    StartChapter();
    if (subtitles) subtitles_.emplace(*subtitles);
}

std::filesystem::path ChapterFiles::FileName(int chapter) const {
    if (!chapters_.Splits()) return plan_.file;
    char number[16];
    std::snprintf(number, sizeof number, "-%03d", chapter);
    std::filesystem::path name = plan_.file;
    return name.replace_filename(plan_.file.stem().string() + number + plan_.file.extension().string());
}

void ChapterFiles::StartChapter() {
    writing_ = FileName(++chapter_);
    std::error_code error;
    writer_ = ToStandardOutput(plan_)
                  ? speech::SoundFileWriter::CreateOn(STDOUT_FILENO, plan_.format, plan_.kind, &error)
                  : speech::SoundFileWriter::Create(writing_, plan_.format, plan_.kind, &error);
    if (!writer_) {
        failure_ = "cannot write " + Named(writing_) + ": " + error.message();
        throw SayError(ExitStatus::OutputUnwritable, *failure_);
    }
}

void ChapterFiles::FinishChapter() {
    if (!writer_->Finish()) {
        failure_ = "cannot write " + Named(writing_) + ": " + writer_->Error().message();
        throw SayError(ExitStatus::OutputUnwritable, *failure_);
    }
    written_.push_back(writing_);
    writer_.reset();
}

void ChapterFiles::BeginText(std::u16string text, std::vector<std::int32_t> chapterStarts) {
    cuts_.assign(chapterStarts.begin(), chapterStarts.end());
    if (subtitles_) subtitles_->EndText();
    text_ = std::move(text);
    if (subtitles_) subtitles_->BeginText(text_);
    textStart_ = taken_;
    reached_ = 0;
    // A word of the last text not looked at yet ends it: the new text's first word begins a sentence anyway.
    words_.clear();
}

bool ChapterFiles::CutsAt(const speech::TextMark& word) {
    if (chapters_.textChapters) {
        bool begins = false;
        while (!cuts_.empty() && cuts_.front() <= word.position.At()) {
            cuts_.pop_front();
            begins = true;
        }
        // A chapter with no word yet (the first, before its first word) goes on instead.
        const bool cut = begins && chapterHasWords_;
        chapterHasWords_ = true;
        return cut;
    }
    const std::int64_t length = word.sample - chapterStart_;
    if (length < *chapters_.samples) return false;
    return BeginsSentence(text_, word.position.At()) || length >= *chapters_.samples * 3 / 2;
}

bool ChapterFiles::Take(std::vector<std::int16_t> samples, std::span<const speech::TextMark> words) {
    if (failure_) return false;
    for (const auto& word : words) {
        reached_ = std::max<std::int32_t>(reached_, word.End().At());
        if (subtitles_) subtitles_->Word(word.position.At(), word.sample + textStart_);
    }
    const std::int64_t first = taken_;
    taken_ = first + static_cast<std::int64_t>(samples.size());
    try {
        if (chapters_.Splits()) {
            // Words may come ahead of their speech: each is looked at once its speech is here.
            for (speech::TextMark word : words) {
                word.sample += textStart_;
                words_.push_back(word);
            }
            std::size_t at = 0;
            while (!words_.empty() && words_.front().sample < taken_) {
                const speech::TextMark word = words_.front();
                words_.pop_front();
                if (!CutsAt(word)) continue;
                const auto cut = static_cast<std::size_t>(std::max<std::int64_t>(word.sample - first, at));
                if (cut > at) writer_->Write({samples.begin() + at, samples.begin() + cut});
                at = cut;
                FinishChapter();
                StartChapter();
                chapterStart_ = word.sample;
            }
            samples.erase(samples.begin(), samples.begin() + at);
        }
        return samples.empty() || writer_->Write(std::move(samples));
    } catch (const SayError&) {
        return false;  // failure_ says what; Finish reports it
    }
}

void ChapterFiles::Finish() {
    if (failure_) throw SayError(ExitStatus::OutputUnwritable, *failure_);
    FinishChapter();
    if (subtitles_) {
        subtitles_->EndText();
        subtitles_->Finish(taken_);
    }
}

}  // namespace say
