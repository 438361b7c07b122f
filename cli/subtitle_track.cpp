#include "cli/subtitle_track.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "cli/say_error.h"
#include "cli/sentences.h"
#include "cli/translation.h"
#include "platform/automation/utf.h"
#include "platform/synthesis/protocol.h"
#include "platform/text/characters.h"
#include "platform/text/lower_case.h"

namespace say {

namespace {

std::int64_t Milliseconds(std::int64_t sample) {
    return std::llround(static_cast<double>(sample) * 1000.0 / synthesis::kSampleRate);
}

// "01:02:03,456" (SubRip) or "01:02:03.456" (WebVTT).
std::string ClockTime(std::int64_t sample, char beforeMilliseconds) {
    const std::int64_t ms = Milliseconds(sample);
    char time[32];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld%c%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60), beforeMilliseconds,
                  static_cast<long long>(ms % 1000));
    return time;
}

// "[62:03.46]": LRC counts minutes on past the hour.
std::string LyricsTime(std::int64_t sample) {
    const std::int64_t hundredths = (Milliseconds(sample) + 5) / 10;
    char time[32];
    std::snprintf(time, sizeof time, "[%02lld:%02lld.%02lld]", static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
    return time;
}

// WebVTT's cue text is markup: its three special characters are written as references.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace

std::optional<SubtitleTrack::Format> SubtitleTrack::FormatOf(const std::filesystem::path& file) {
    const std::string extension = text::LowerCase(file.extension().string());
    if (extension == ".srt") return Format::SubRip;
    if (extension == ".vtt") return Format::WebVtt;
    if (extension == ".lrc") return Format::Lyrics;
    return std::nullopt;
}

SubtitleTrack::SubtitleTrack(const std::filesystem::path& file, speech::NamedBy by)
    : file_(speech::FileToReplace(file, by)), format_(*FormatOf(file)) {
    if (!underway_.Open(file_, by)) {
        Fail();
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot write %s: %s"), {file.string(), error_.message()}));
    }
    if (format_ == Format::WebVtt) Put("WEBVTT\n\n");
}

void SubtitleTrack::BeginText(std::u16string_view text) { text_ = text; }

void SubtitleTrack::EndText(std::size_t next) {
    // A sentence runs to the end of its text at the most: its words are all there is of it.
    if (open_ && !open_->text) open_->text = TextOf(*open_, SentenceStart(next));
    text_ = {};
}

std::size_t SubtitleTrack::SentenceStart(std::size_t position) const {
    std::size_t start = std::min(position, text_.size());
    while (start > 0) {
        const char32_t c = text::CharacterBefore(text_, start);
        // A typewriter's quotation mark opens what follows where a blank or the start stands before it.
        const bool opens =
            text::IsOpening(c) || (text::IsStraightQuote(c) && (start == 1 || text::IsBlank(text_[start - 2])));
        if (!opens) break;
        start -= c > 0xFFFF ? 2 : 1;
    }
    return start;
}

void SubtitleTrack::Word(std::int32_t position, std::int64_t sample) {
    // A sentence's cue begins with the quotation marks or brackets that open it, before its first word.
    const std::size_t from = SentenceStart(static_cast<std::size_t>(std::max(position, 0)));
    if (open_ && (open_->text || position > open_->from) && BeginsSentence(text_, position)) {
        Write(*open_, sample, from);
        open_.reset();
    }
    if (!open_) open_ = Open{sample, static_cast<std::int32_t>(from), std::nullopt};
}

void SubtitleTrack::Complete(std::int64_t endSample) {
    if (open_) Write(*open_, endSample, text_.size());
    open_.reset();
    // The last line of lyrics is cleared when the speech ends.
    if (format_ == Format::Lyrics && written_ > 0) Put(LyricsTime(endSample) + "\n");
    if (error_) {
        underway_.Close(false);
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot write %s: %s"), {file_.string(), error_.message()}));
    }
}

void SubtitleTrack::PutInPlace() {
    if (!underway_.PutInPlace(file_)) Fail();
    underway_.Close(!error_);
    if (error_)
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot write %s: %s"), {file_.string(), error_.message()}));
}

// The cue's sentence on one line: its blanks and line breaks, however many, one space; none where a
// line break parts two Chinese characters (a sentence wrapped in the middle).
std::string SubtitleTrack::TextOf(const Open& cue, std::size_t to) const {
    if (cue.text) return *cue.text;
    std::u16string line;
    bool blank = false, lineBreak = false;
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(cue.from, 0)), text_.size());
    for (std::size_t at = from; at < std::min(to, text_.size()); ++at) {
        const char16_t c = text_[at];
        if (text::IsBlank(c)) {
            blank = true;
            lineBreak = lineBreak || text::IsLineBreak(c);
            continue;
        }
        const bool joined = lineBreak && !line.empty() && text::JoinsAcrossLineBreak(line.back(), c);
        if (blank && !line.empty() && !joined) line += u' ';
        blank = lineBreak = false;
        line += c;
    }
    return automation::Utf16ToUtf8(line);
}

void SubtitleTrack::Write(const Open& cue, std::int64_t endSample, std::size_t to) {
    const std::string text = TextOf(cue, to);
    if (text.empty() || endSample <= cue.sample) return;
    ++written_;
    switch (format_) {
    case Format::SubRip:
        Put(std::to_string(written_) + "\n" + ClockTime(cue.sample, ',') + " --> " + ClockTime(endSample, ',') + "\n" +
            text + "\n\n");
        break;
    case Format::WebVtt:
        Put(ClockTime(cue.sample, '.') + " --> " + ClockTime(endSample, '.') + "\n" + Escaped(text) + "\n\n");
        break;
    case Format::Lyrics: Put(LyricsTime(cue.sample) + text + "\n"); break;
    }
}

void SubtitleTrack::Put(const std::string& bytes) {
    if (!error_ && !underway_.Write(bytes.data(), bytes.size())) Fail();
}

// A call of the system failed: errno says why. The first reason counts.
void SubtitleTrack::Fail() {
    if (!error_) error_ = {errno ? errno : EIO, std::system_category()};
}

}  // namespace say
