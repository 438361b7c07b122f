#include "cli/say.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cli/chapter_files.h"
#include "cli/message_line.h"
#include "cli/output_plan.h"
#include "cli/progress_line.h"
#include "cli/text_input.h"
#include "cli/translation.h"
#include "cli/voice_choice.h"
#include "platform/automation/utf.h"
#include "platform/language/chinese_reading.h"
#include "platform/language/pronunciations.h"
#include "platform/chinese/mandarin_reading.h"
#include "platform/chinese/pinyin_text.h"
#include "platform/chinese/user_words.h"
#include "platform/process/helper_folder.h"
#include "platform/process/termination.h"
#include "platform/speech/audio_output.h"
#include "platform/speech/file_speech.h"
#include "platform/speech/sound_file_check.h"
#include "platform/speech/transcription.h"
#include "platform/speech/voice_catalogue.h"
#include "platform/speech/voice_player.h"
#include "platform/speech/voice_settings.h"
#include "platform/synthesis/synthesis_service.h"
#include "platform/text/characters.h"

namespace say {

namespace {

// How often the program looks whether the speech is done (and the progress line is due).
constexpr auto kLookInterval = std::chrono::milliseconds(10);

const std::vector<speech::VoiceInfo>& Voices() {
    const auto& voices = speech::InstalledVoices();
    // The supervisor has said why on standard error.
    if (voices.empty()) throw SayError(ExitStatus::EngineUnavailable, "");
    return voices;
}

// How many columns @p text takes on a terminal.
std::size_t Columns(const std::string& text) { return text::TerminalColumns(automation::Utf8ToUtf16(text)); }

// Whether the user reads Chinese: their voices are listed with the names they call them by too.
bool ReadsChinese(const std::string& locale) { return locale.starts_with("zh") || locale.starts_with("yue"); }

void ListVoices() {
    const std::string locale = speech::UserLocale();
    const bool chinese = ReadsChinese(locale);
    std::vector<std::vector<std::string>> rows{{T("Voice")}};
    if (chinese) rows[0].push_back(T("Name"));
    rows[0].insert(rows[0].end(), {T("Short"), T("Language codes")});
    for (const auto& voice : Voices()) {
        std::string codes;
        for (const auto& language : voice.languages) codes += (codes.empty() ? "" : " ") + language.tag;
        rows.push_back({voice.name});
        if (chinese) rows.back().push_back(VoiceNameIn(voice, locale));
        rows.back().insert(rows.back().end(), {ShortName(voice), codes});
    }
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], Columns(row[column]));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t column = 0; column + 1 < row.size(); ++column)
            line += row[column] + std::string(widths[column] - Columns(row[column]) + 2, ' ');
        std::printf("%s%s\n", line.c_str(), row.back().c_str());
    }
}

// The voice asked for; else the one for the document's language; else the one for the user's.
speech::VoiceSettings SettingsOf(const SayOptions& options, const std::string& documentLanguage) {
    speech::VoiceSettings settings;
    settings.voice = Voices().front();  // the user's language first, as in the window
    if (!options.voice && !documentLanguage.empty())
        if (const auto found = VoiceForLanguage(Voices(), documentLanguage)) settings.voice = *found;
    if (options.voice) {
        const auto found = FindVoice(Voices(), *options.voice);
        if (!found) {
            std::string nearest;
            for (const std::string& name : NearestVoices(Voices(), *options.voice, 5))
                nearest += (nearest.empty() ? "" : "; ") + name;
            throw SayError(ExitStatus::NoSuchVoice,
                           Worded(T("no voice \"%s\"; the nearest are: %s"), {*options.voice, nearest}));
        }
        settings.voice = *found;
    }
    settings.rate = options.rate;
    settings.volume = options.volume;
    return settings;
}

// The text, a parcel at a time, and how far the speech of the parcel being spoken is in the whole.
class Parcels {
public:
    explicit Parcels(TextSource& source) : source_(source) {}

    /** The next parcel; none at the end. */
    std::optional<std::u16string> Next() {
        if (parcel_) offset_ += static_cast<std::int64_t>(parcel_->size());
        start_ = source_.Fraction();
        parcel_ = source_.Next();
        return parcel_;
    }

    /** The share of the whole spoken once the parcel's speech has reached @p reached; negative when unknown. */
    double Fraction(std::int32_t reached) const {
        const double end = source_.Fraction();
        if (end < 0 || !parcel_ || parcel_->empty()) return end;
        return start_ + (end - start_) * static_cast<double>(reached) / static_cast<double>(parcel_->size());
    }

    /** How many of the text's own chapters have begun once the parcel's speech has reached @p reached. */
    int ChaptersBegun(std::int32_t reached) const {
        const std::vector<TextSource::Chapter>& chapters = source_.Chapters();
        return static_cast<int>(
            std::count_if(chapters.begin(), chapters.end(),
                          [&](const TextSource::Chapter& chapter) { return chapter.start <= offset_ + reached; }));
    }

    /**
     * Leaves out the text before @p start (UTF-16 units in the whole text):
     * parcels that end before it, and the start of the one it is in. The
     * parcel handed out last, as it now is; none when nothing is left.
     */
    std::optional<std::u16string> SkipTo(std::int64_t start) {
        while (parcel_ && offset_ + static_cast<std::int64_t>(parcel_->size()) <= start) Next();
        if (parcel_ && offset_ < start) {
            parcel_->erase(0, static_cast<std::size_t>(start - offset_));
            offset_ = start;
        }
        return parcel_;
    }

    /** The text's own chapters that begin in the parcel handed out last. */
    std::vector<TextChapter> Chapters() const {
        std::vector<TextChapter> chapters;
        const std::int64_t end = offset_ + static_cast<std::int64_t>(parcel_ ? parcel_->size() : 0);
        for (const TextSource::Chapter& chapter : source_.Chapters())
            if (chapter.start >= offset_ && chapter.start < end)
                chapters.push_back({static_cast<std::int32_t>(chapter.start - offset_), chapter.title});
        return chapters;
    }

    /** The error for speech of the parcel that could not be finished: what was not spoken, and why. */
    SayError Unspoken(const speech::SpeechFailure& failure) const {
        return SayError(
            ExitStatus::EngineUnavailable,
            Worded(T("characters %s-%s of the text were not spoken: %s"),
                   {std::to_string(offset_ + failure.position.At() + 1),
                    std::to_string(offset_ + static_cast<std::int64_t>(parcel_->size())), T(failure.why.c_str())}));
    }

private:
    TextSource& source_;
    std::optional<std::u16string> parcel_;
    std::int64_t offset_ = 0;  // the units of the parcels before this one
    double start_ = 0;         // the share of the whole before this parcel
};

// The sound output, loaded in the background from the run's start and let go of however the run ends (a mistake
// in the input included: its loading thread must be ended before the program is).
struct SoundOutput {
    SoundOutput() { speech::PrepareAudio(); }
    ~SoundOutput() { speech::ShutdownAudio(); }
};

// Speaks on the sound output, parcel after parcel.
void SpeakAloud(Parcels& parcels, const speech::VoiceSettings& settings, ProgressLine& progress) {
    auto player = std::make_shared<speech::VoicePlayer>(synthesis::TheSynthesis());
    player->SetSettings(settings);
    const auto start = std::chrono::steady_clock::now();
    const auto heard = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (const auto parcel = parcels.Next()) {
        if (!player->Speak(*parcel)) throw SayError(ExitStatus::OutputUnwritable, T("no sound output to speak on"));
        for (;;) {
            const speech::StatusSnapshot status = player->Status();
            if (status.runningState == speech::kRunningStateDone) break;
            progress.Show({parcels.Fraction(status.wordPosition), heard()});
            std::this_thread::sleep_for(kLookInterval);
        }
        if (const auto failure = player->Failed()) throw parcels.Unspoken(*failure);
    }
    progress.Close({1.0, heard()});
}

// The tags of the files: the book's title (else the file's name), author and cover where its document has them.
speech::SoundFileTags BookTags(const TextSource& source, const OutputPlan& plan) {
    const documents::DocumentText& book = source.Book();
    speech::SoundFileTags tags;
    tags.title = book.title.empty() && !ToStandardOutput(plan) ? plan.file.stem().string() : book.title;
    tags.artist = book.author;
    tags.date = book.date;
    tags.cover = book.cover.bytes;
    tags.coverType = book.cover.type;
    if (!source.Chapters().empty()) tags.genre = "Audiobook";
    return tags;
}

// The files of a text split at its own chapters, in order: where each begins in the text, and its title. The
// text before its first chapter, where it has words, has a file of its own, called as the book is.
std::vector<TextSource::Chapter> ChapterFileStarts(const TextSource& source, const std::u16string& firstParcel,
                                                   const std::string& bookTitle) {
    const std::vector<TextSource::Chapter>& chapters = source.Chapters();
    std::vector<TextSource::Chapter> files;
    const std::u16string_view before =
        std::u16string_view(firstParcel)
            .substr(0, chapters.empty() ? std::u16string_view::npos : static_cast<std::size_t>(chapters.front().start));
    if (std::any_of(before.begin(), before.end(), [](char16_t c) { return !text::IsBlank(c); }))
        files.push_back({0, bookTitle});
    files.insert(files.end(), chapters.begin(), chapters.end());
    return files;
}

// How many of the chapters' files that @p starts begin, from the first, are whole already, with their @p subtitles
// where they are asked for (a subtitle file is there whole or not at all): a resumed job keeps them.
std::size_t WholeChapterFiles(const OutputPlan& plan, const std::vector<TextSource::Chapter>& starts,
                              const std::optional<std::filesystem::path>& subtitles) {
    std::size_t whole = 0;
    for (; whole < starts.size(); ++whole) {
        const int number = static_cast<int>(whole) + 1;
        if (!speech::SoundFileIsWhole(ChapterFileName(plan, number, starts[whole].title), plan.kind)) break;
        std::error_code error;
        if (subtitles && !std::filesystem::is_regular_file(
                             ChapterSubtitlesName(plan, *subtitles, number, starts[whole].title), error))
            break;
    }
    return whole;
}

// The line that ends a job which wrote @p files: what they are, with the text's @p chapters, @p seconds of speech.
std::string Summary(const OutputPlan& plan, const std::vector<std::filesystem::path>& files, int chapters,
                    double seconds) {
    std::vector<std::string> written;
    std::uintmax_t bytes = 0;
    for (const auto& file : files) {
        written.push_back(ToStandardOutput(plan) ? T("standard output") : file.string());
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error) bytes += size;
    }
    return SummaryText(written, chapters, seconds, bytes);
}

void WriteFiles(const SayOptions& options, TextSource& source, Parcels& parcels, const speech::VoiceSettings& settings,
                ProgressLine& progress) {
    const OutputPlan plan = PlanOutput(options);
    ChapterPlan chapters;
    if (options.splitMinutes) chapters = ChapterPlan(std::llround(*options.splitMinutes * 60 * synthesis::kSampleRate));
    if (options.splitChapters) chapters = ChapterPlan::AtTextChapters();
    std::optional<std::filesystem::path> subtitles;
    if (options.subtitles) subtitles = *options.subtitles;
    // The first parcel is read before the files are started: a document's title, cover and chapters come with it.
    auto parcel = parcels.Next();
    const speech::SoundFileTags book = BookTags(source, plan);
    FirstFile first;
    // A part of some minutes is titled after the text's chapter it begins in: the first, where the text begins with it.
    if (chapters.samples && parcel)
        if (const auto starts = ChapterFileStarts(source, *parcel, ""); !starts.empty())
            first.title = starts.front().title;
    if (chapters.textChapters) {
        const std::vector<TextSource::Chapter> starts = ChapterFileStarts(source, *parcel, book.title);
        // Resumed, the chapters whose files are whole are kept, and speech begins with the first that is not.
        const std::size_t kept = options.resume ? WholeChapterFiles(plan, starts, subtitles) : 0;
        if (kept > 0 && kept == starts.size()) {
            if (!options.quiet)
                WriteMessageLine(Worded(T("all %s chapters are written already"), {std::to_string(kept)}));
            return;
        }
        if (!starts.empty()) {
            first = {static_cast<int>(kept) + 1, starts[kept].title};
            parcel = parcels.SkipTo(starts[kept].start);
        }
    }
    auto files = std::make_shared<ChapterFiles>(plan, chapters, subtitles, book, first);
    synthesis::SynthesisService& pool = synthesis::TheSynthesis();
    const auto audio = [&files] { return static_cast<double>(files->SamplesTaken()) / synthesis::kSampleRate; };
    // Later documents' chapters are known once their text is reached.
    const auto textChapters = [&source] { return static_cast<int>(source.Chapters().size()); };
    // Each parcel's speech follows the last one's into the same files.
    for (; parcel; parcel = parcels.Next()) {
        files->BeginText(*parcel, parcels.Chapters());
        auto speech = std::make_shared<speech::FileSpeech>(pool, files, 2 * pool.MaxWorkers());
        speech->Speak(std::move(*parcel), settings);
        while (!speech->Done()) {
            const int begun = textChapters() ? std::max(1, parcels.ChaptersBegun(files->TextReached())) : 0;
            progress.Show({parcels.Fraction(files->TextReached()), audio(), begun, textChapters()});
            std::this_thread::sleep_for(kLookInterval);
        }
        if (const auto failure = speech->Failed()) throw parcels.Unspoken(*failure);
    }
    files->Finish();
    progress.Close({1.0, audio(), textChapters(), textChapters()},
                   Summary(plan, files->Written(), textChapters(), audio()));
    if (const int skipped = files->SkippedStretches())
        WriteMessageLine(Worded(
            TN("%s stretch of the text could not be spoken and is missing",
               "%s stretches of the text could not be spoken and are missing", static_cast<unsigned long>(skipped)),
            {std::to_string(skipped)}));
}

// Prints @p text on standard output, whatever bytes it holds (a NUL among them).
void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Ends what was printed with a line break; throws SayError(OutputUnwritable) when it could not all be written.
void EndPrinting() {
    std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw SayError(ExitStatus::OutputUnwritable,
                       Worded(T("cannot write %s: %s"), {T("standard output"), std::strerror(errno)}));
}

void PrintText(Parcels& parcels) {
    while (const auto parcel = parcels.Next()) Print(automation::Utf16ToUtf8(*parcel));
    EndPrinting();
}

// The text's Chinese characters as pinyin, with the table beside the workers and the user's own Han words; the
// rest of the text, respellings and all, stays as it stands.
void PrintPinyin(Parcels& parcels, bool spoken, const language::PronunciationList& pronunciations) {
    const chinese::ReadingTable table(process::HelperFolder() / "mandarin.table");
    if (!table.Usable())
        throw SayError(ExitStatus::EngineUnavailable, Worded(T("cannot read Mandarin: %s"), {table.Problem()}));
    std::vector<std::string> problems;  // told already, as the list was read
    const std::vector<chinese::UserWord> userWords = chinese::UserWordsOf(table, pronunciations, problems);
    while (const auto parcel = parcels.Next()) {
        // As spoken, numbers are read out first, as the voices read them.
        const std::u16string text =
            spoken ? language::ReadNumbersInChinese(*parcel, language::ChineseVariety::Mandarin).Spoken() : *parcel;
        Print(chinese::PinyinForReaders(chinese::ReadMandarin(table, text, userWords), table, spoken));
    }
    EndPrinting();
}

// The user's pronunciation list, the one named or their own, for the voices (whose workers take it from the
// environment) and for --pinyin; its broken lines are told. A list named that cannot be read ends the run.
language::PronunciationList UsePronunciations(const std::optional<std::string>& named) {
    if (named) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(*named, error);
        if (!std::filesystem::is_regular_file(path, error))
            throw SayError(ExitStatus::InputUnreadable, Worded(T("cannot read %s: %s"), {*named, T("no such file")}));
        setenv("TESSAVO_PRONUNCIATIONS", path.c_str(), 1);
    }
    language::PronunciationList list = language::ReadPronunciations(language::PronunciationsPath());
    for (const std::string& problem : list.problems) WriteMessageLine(problem);
    return list;
}

void PrintTranscription(Parcels& parcels, const speech::VoiceSettings& settings, synthesis::Transcription notation) {
    while (const auto parcel = parcels.Next()) {
        const speech::Transcript transcript =
            speech::Transcribe(synthesis::TheSynthesis(), *parcel, settings, notation);
        for (const std::string& line : transcript.lines) std::printf("%s\n", line.c_str());
        if (transcript.failure) throw parcels.Unspoken(*transcript.failure);
    }
}

}  // namespace

ExitStatus Say(const SayOptions& options) {
    // The engines start, and the sound output loads, while the input is read.
    const bool printsText = options.textOnly || options.pinyin;
    const language::PronunciationList pronunciations = UsePronunciations(options.pronunciations);
    if (!printsText) synthesis::TheSynthesis().Start();
    std::optional<SoundOutput> output;
    if (!options.listVoices && !options.output && !options.transcription && !printsText) output.emplace();
    if (options.listVoices) {
        ListVoices();
        return ExitStatus::Done;
    }
    // What can be checked without the engine is checked before anything is read or spoken.
    if (options.output) PlanOutput(options);
    TextSource source = options.text ? TextSource(*options.text)
                                     : TextSource(options.inputs, options.encoding, text::TextLocale(),
                                                  TextSource::kParcelLength, options.from, options.reading);
    Parcels parcels(source);
    if (options.textOnly) {
        PrintText(parcels);
        return ExitStatus::Done;
    }
    if (options.pinyin) {
        PrintPinyin(parcels, *options.pinyin, pronunciations);
        return ExitStatus::Done;
    }
    const speech::VoiceSettings settings = SettingsOf(options, source.Language());
    ProgressLine progress(!options.quiet);
    // The progress line is ended before whatever the shell writes after a Ctrl+C.
    const termination::Cleanup endLine([quiet = options.quiet] {
        if (!quiet && isatty(STDERR_FILENO)) std::fputc('\n', stderr);
    });
    if (options.transcription)
        PrintTranscription(parcels, settings, *options.transcription);
    else if (options.output)
        WriteFiles(options, source, parcels, settings, progress);
    else
        SpeakAloud(parcels, settings, progress);
    return ExitStatus::Done;
}

}  // namespace say
