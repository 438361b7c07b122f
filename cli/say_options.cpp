/*
 * Turns the argument list into a filled SayOptions, or stops at the first problem it meets with a
 * message for the user. One table of options drives both the parser and the help text, and the
 * parsed line is then queried by long option name. Values are read and range-checked into the
 * struct, with checks of combinations in between. Many of those checks read fields that earlier
 * statements have filled, so moving a check or an assignment can let a bad combination through.
 * File names are only stored here; none is opened.
 */
#include "cli/say_options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command_line.h"
#include "cli/say_error.h"
#include "cli/subtitle_track.h"
#include "cli/translation.h"
#include "platform/automation/utf.h"

namespace say {

namespace {

const char kProgram[] = "tessavo-say";

constexpr const char* kDescription = Later(
    "Speaks text aloud, or into a sound file, with the speech voices Tessavo speaks with. "
    "The text comes from the files named, in order, or from standard input.");

// Each entry gives the short letter ('\0' where there is none), the long name, the name of the
// value (nullptr for a plain switch) and the help. The last field, set only for --pinyin, lets the
// value be left out. ParseCommandLine asks for options by these long names as strings, so renaming
// one here means changing its lookups there too.
constexpr OptionInfo kOptions[] = {
    {'h', "help", nullptr, Later("Shows this help.")},
    {'V', "version", nullptr, Later("Shows the version.")},
    {'o', "output", "file",
     Later("Writes the speech into <file> instead of speaking it aloud; - is standard output. Its "
           "extension chooses the kind: .wav, .flac, .ogg (Vorbis), .opus, .mp3 or .m4b (an audiobook "
           "with the document's chapters, title, author and cover).")},
    {'O', "output-folder", "folder",
     Later("Writes a file for each chapter of the documents into <folder>, made where it is missing, "
           "each named by its number and title (\"003 第三章 回家.mp3\") and tagged as a track of the book. "
           "Its kind: --type, else mp3.")},
    {'\0', "type", "kind",
     Later("The kind of file to write, whatever its name: wav, flac, ogg, opus, mp3 or m4b. Default "
           "for standard output: wav, with a header that leaves the length open, as sox writes it.")},
    {'t', "text", "text", Later("Speaks <text> itself instead of reading files or standard input.")},
    {'\0', "voice", "voice",
     Later("The voice, by its description (\"English (America)\"), its short name as --list-voices "
           "shows it (slt), a language code (zh, en-us, zh_TW, yue) or the name Chinese users give "
           "their language (普通话, 中文, 粤语). Default: the voice for the user's language.")},
    {'\0', "rate", "rate", Later("The speech rate, -10 (a third as fast) to 10 (three times as fast).")},
    {'\0', "volume", "volume", Later("The volume, 0 to 100.")},
    {'\0', "format", "name", Later("A WAV format by its name in Tessavo's window, e.g. \"48kHZ 16 Bit Stereo\".")},
    {'\0', "sample-rate", "hz", Later("The file's sample rate in Hz. Default: 22050 (48000 for .opus).")},
    {'\0', "bits", "bits", Later("8 or 16 bits per sample, for .wav and .flac. Default: 16.")},
    {'\0', "channels", "channels", Later("1 (mono) or 2 (stereo). Default: 1.")},
    {'\0', "split-minutes", "minutes",
     Later("Writes chapters of about <minutes> each, cut where a sentence ends (its full stop, "
           "question or exclamation mark in any script, a blank line, or a short line without a mark; "
           "another single line break is a space): FILE-001.ext, FILE-002.ext, ...")},
    {'\0', "split-chapters", nullptr,
     Later("Writes a file for each chapter of the documents (EPUB: each part of the book and each "
           "chapter heading; HTML and Markdown: each top-level heading; plain text: each chapter line, "
           "such as 第一章 or Chapter XII): FILE-001.ext, FILE-002.ext, ...")},
    {'\0', "resume", nullptr,
     Later("Goes on with a conversion into a file per chapter that was interrupted: the chapters whose "
           "files are there and whole are kept, the rest are spoken. Needs --split-chapters or -O.")},
    {'\0', "subtitles", "file",
     Later("Also writes subtitles that follow the speech into <file>: a cue per sentence, timed from "
           "its first word, as SubRip (.srt), WebVTT (.vtt) or LRC lyrics (.lrc). With a file per "
           "chapter, each has its own, named as its file is and timed from its start.")},
    {'\0', "from", "format",
     Later("What the inputs are: text, html (HTML and XHTML), epub (EPUB books), markdown, odt "
           "(OpenDocument text), docx (Word), fb2 (FictionBook), subtitles (SubRip, WebVTT) or pdf, "
           "documents spoken as a reader sees them. Default: each input's own, by its name (.html, "
           ".htm, .xhtml, .epub, .md, .markdown, .odt, .docx, .fb2, .srt, .vtt, .pdf) or its first "
           "bytes.")},
    {'\0', "alt-text", nullptr,
     Later("Also reads documents' images by their alternative text (HTML's alt, a picture's "
           "description in Word and LibreOffice, FictionBook's alt), where the image stands.")},
    {'\0', "text-only", nullptr,
     Later("Prints the text that would be spoken, as it is read from the inputs, instead of speaking "
           "it.")},
    {'\0', "encoding", "name",
     Later("The input's encoding (an iconv name such as GB18030). Default: a byte-order mark, else "
           "UTF-8, else the legacy encoding of the user's language, else the one detected.")},
    {'\0', "pronunciations", "file",
     Later("Speaks the words <file> lists as it says, before anything else: a word a line, then how it is "
           "spoken, as pinyin with tone numbers for Chinese (重庆 chong2qing4) or as a respelling for "
           "other languages (Tessavo tess ah vo). A broken line is told and skipped. Default: "
           "~/.config/tessavo/pronunciations.txt, where there is one.")},
    {'\0', "phonemes", nullptr,
     Later("Prints the phonemes the text would be spoken with, a line per clause, instead of speaking "
           "it: espeak-ng's phoneme mnemonics (as espeak-ng -x shows them), or flite's phones.")},
    {'\0', "ipa", nullptr, Later("Prints the phonemes as --phonemes does, in the International Phonetic Alphabet.")},
    {'\0', "pinyin", "spoken",
     Later("Prints the text with its Chinese characters as pinyin, a syllable with its tone marked for "
           "each (\"nǐ hǎo\"), and the rest as it stands, instead of speaking it: the tones a dictionary "
           "gives, or with =spoken those of connected speech (\"ní hǎo\", \"yí ge\"), numbers read out."),
     true},
    {'\0', "list-voices", nullptr, Later("Lists the installed voices and their language codes.")},
    {'q', "quiet", nullptr, Later("Shows no progress.")},
};

// Serves the help text only: the parser is given kOptions alone and hands the file names back as
// positional arguments.
constexpr ArgumentsInfo kFiles{"files", "[files...]", Later("Text files to speak, in order; - is standard input.")};

// The numbers repeat the values of ExitStatus by hand, so a status added or renumbered there has
// to be changed here as well.
constexpr const char* kExitStatuses = Later(
    "Exit status:\n"
    "  0  done\n"
    "  2  bad usage\n"
    "  3  input unreadable or undecodable\n"
    "  4  output not writable\n"
    "  5  no such voice\n"
    "  6  speech engine unavailable\n");

// Being noreturn, it lets callers go on as if the check had passed, such as reading an optional
// right after testing that it is filled.
[[noreturn]] void BadUsage(const std::string& what) { throw SayError(ExitStatus::BadUsage, what); }

// The value of @p option, a whole number from @p low to @p high (@p otherwise when it is not given), or bad
// usage naming the option.
int WholeNumber(const CommandLine& line, const char* option, int low, int high, int otherwise) {
    // The value stays optional here so that an option left out gives the default, while one given
    // as an empty string is refused below.
    const std::optional<std::string> given = line.Value(option);
    if (!given) return otherwise;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(given->c_str(), &end, 10);
    // The empty string needs its own test, since strtol reads it as 0 with nothing left over. *end
    // catches leftovers ("12x") and text without a number ("abc"). errno, cleared beforehand
    // because strtol never resets it, catches numbers too big for long. The range is compared as
    // long, before the narrowing to int, so a huge value cannot wrap round into the range.
    if (given->empty() || *end || errno || value < low || value > high)
        BadUsage(Worded(T("--%s takes a whole number from %s to %s, not \"%s\""),
                        {option, std::to_string(low), std::to_string(high), *given}));
    return static_cast<int>(value);
}

// Keeps "not given" apart from every number, for settings whose default is chosen elsewhere. The 0
// passed on is only a filler, as the missing option has already returned.
std::optional<int> OptionalWholeNumber(const CommandLine& line, const char* option, int low, int high) {
    if (!line.IsSet(option)) return std::nullopt;
    return WholeNumber(line, option, low, high, 0);
}

}  // namespace

SayOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    const CommandLine line(kOptions, arguments);
    // Comes before --help and --version, so a line the parser cannot take is refused even when it
    // also asks for help.
    if (!line.Error().empty()) BadUsage(line.Error());
    // Answered before values and combinations are checked: "--help --bits 9" shows the help and
    // does not complain about the 9. With --version also given, help wins.
    if (line.IsSet("help")) {
        std::fputs(HelpText(kProgram, kDescription, kOptions, kFiles).c_str(), stdout);
        std::printf("\n%s", T(kExitStatuses));
        std::exit(0);
    }
    if (line.IsSet("version")) {
        std::printf("%s %s\n", kProgram, TESSAVO_VERSION);
        std::exit(0);
    }

    SayOptions options;
    options.inputs = line.Positional();
    // An empty --text still fills options.text, which keeps it distinct from no --text at all,
    // where the inputs are read.
    if (line.IsSet("text")) {
        if (!options.inputs.empty()) BadUsage(T("--text takes the place of input files: give one or the other"));
        options.text = automation::Utf8ToUtf16(*line.Value("text"));
    }
    // Options that shape a file mean nothing when speaking aloud: refused rather than ignored.
    if (line.IsSet("output") && line.IsSet("output-folder")) BadUsage(T("give one of -o and -O"));
    // Either destination makes these five options acceptable. Without one, even a valid value is
    // refused, as in "--bits 16 notes.txt".
    if (!line.IsSet("output") && !line.IsSet("output-folder"))
        for (const char* fileOption : {"format", "sample-rate", "bits", "channels", "type"})
            if (line.IsSet(fileOption))
                BadUsage(Worded(T("--%s applies only to a file written with -o"), {fileOption}));
    if (line.IsSet("output")) options.output = *line.Value("output");
    // The folder shares options.output with the file name, and outputFolder tells which it is. The
    // later tests of options.output therefore cover -O too. As giving both was refused above,
    // neither overwrites the other.
    options.outputFolder = line.IsSet("output-folder");
    if (options.outputFolder) options.output = *line.Value("output-folder");
    if (line.IsSet("type")) options.type = *line.Value("type");
    if (line.IsSet("voice")) options.voice = *line.Value("voice");
    // The defaults here, 0 and 100, are the ones SayOptions starts with; keep the two in step.
    options.rate = WholeNumber(line, "rate", -10, 10, 0);
    options.volume = WholeNumber(line, "volume", 0, 100, 100);
    if (line.IsSet("format")) options.format = *line.Value("format");
    options.sampleRate = OptionalWholeNumber(line, "sample-rate", 1000, 384000);
    options.bits = OptionalWholeNumber(line, "bits", 8, 16);
    // The range check alone would let 9 to 15 through: 12 passes it and is stopped here, while 7
    // has already failed with the range message.
    if (options.bits && *options.bits != 8 && *options.bits != 16) BadUsage(T("--bits takes 8 or 16"));
    options.channels = OptionalWholeNumber(line, "channels", 1, 2);
    if (line.IsSet("split-minutes")) {
        // Read as C reads it whatever the user's locale: a full stop before the fraction.
        const std::string given = *line.Value("split-minutes");
        double minutes = 0;
        const auto [end, error] = std::from_chars(given.data(), given.data() + given.size(), minutes);
        // The whole string must be used up, so "5min" and "2,5" are refused. from_chars also reads
        // "nan" and "inf": writing the test as !(minutes > 0) rejects the first, since a
        // comparison with NaN is false, and isfinite rejects the second.
        if (error != std::errc() || end != given.data() + given.size() || !(minutes > 0) || !std::isfinite(minutes))
            BadUsage(T("--split-minutes takes a number of minutes above 0"));
        options.splitMinutes = minutes;
    }
    if (line.IsSet("subtitles")) {
        options.subtitles = *line.Value("subtitles");
        // SubtitleTrack's constructor takes the result of FormatOf without testing it, so an
        // unknown extension has to be stopped here. Case does not matter: "book.SRT" passes.
        if (!SubtitleTrack::FormatOf(*options.subtitles)) BadUsage(T("--subtitles writes a .srt, .vtt or .lrc file"));
    }
    if (line.IsSet("from")) {
        const auto from = InputFormatNamed(*line.Value("from"));
        if (!from) BadUsage(Worded(T("--from takes %s"), {InputFormatNames()}));
        options.from = *from;
    }
    options.textOnly = line.IsSet("text-only");
    options.reading.alternativeText = line.IsSet("alt-text");
    // Asks the command line itself about --phonemes, --ipa and --pinyin, because their fields are
    // filled only further down; options.output is already set, from -o or -O.
    if (options.textOnly && (options.output || line.IsSet("phonemes") || line.IsSet("ipa") || line.IsSet("pinyin")))
        BadUsage(T("--text-only prints the text and speaks nothing"));
    if (line.IsSet("pinyin")) {
        const std::string how = *line.Value("pinyin");
        // A bare --pinyin arrives as an empty value, which is accepted.
        if (!how.empty() && how != "spoken")
            BadUsage(Worded(T("--pinyin takes no value but =spoken, not \"%s\""), {how}));
        if (options.output || line.IsSet("phonemes") || line.IsSet("ipa"))
            BadUsage(T("--pinyin prints the text as pinyin: leave out --output, --phonemes and --ipa"));
        // Three states result: unset without the option, false for a bare --pinyin (citation
        // tones) and true for --pinyin=spoken.
        options.pinyin = how == "spoken";
    }
    if (line.IsSet("encoding")) options.encoding = *line.Value("encoding");
    if (line.IsSet("pronunciations")) options.pronunciations = *line.Value("pronunciations");
    if (line.IsSet("phonemes")) options.transcription = synthesis::Transcription::Phonemes;
    // Assigned after --phonemes, so --ipa wins when both are given.
    if (line.IsSet("ipa")) options.transcription = synthesis::Transcription::Ipa;
    if (options.transcription && options.output)
        BadUsage(T("--phonemes and --ipa print the phonemes and write no --output"));
    options.listVoices = line.IsSet("list-voices");
    options.quiet = line.IsSet("quiet");
    // A line with -O passes this test, as its folder is in options.output; it is turned away
    // further down, with a message that names -O.
    if (options.splitMinutes && !options.output) BadUsage(T("--split-minutes needs --output"));
    if (options.subtitles && !options.output) BadUsage(T("--subtitles needs --output"));
    // -O implies a file per chapter. Setting this before the checks below lets them treat both
    // options alike and look at outputFolder only to word the message.
    options.splitChapters = line.IsSet("split-chapters") || options.outputFolder;
    options.resume = line.IsSet("resume");
    if (options.resume && !options.splitChapters)
        BadUsage(T("--resume goes on with a file per chapter: it needs --split-chapters or -O"));
    if (options.splitChapters && options.splitMinutes)
        BadUsage(options.outputFolder ? T("-O writes a file per chapter: leave out --split-minutes")
                                      : T("give one of --split-minutes and --split-chapters"));
    // With -O the output is always filled, so only "-O -" can fail here. With --split-chapters
    // alone, both a missing --output and "-" do.
    if (options.splitChapters && (!options.output || options.output == "-"))
        BadUsage(options.outputFolder ? T("-O needs a folder, not standard output")
                                      : T("--split-chapters writes files: it needs --output with a file name"));
    // A missing output was refused earlier, so standard output is the one case left to rule out.
    if (options.splitMinutes && options.output == "-") BadUsage(T("--split-minutes writes files, not standard output"));
    return options;
}

}  // namespace say
