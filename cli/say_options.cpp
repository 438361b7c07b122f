#include "cli/say_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "cli/lower_case.h"
#include "cli/say_error.h"
#include "cli/subtitle_track.h"

namespace say {

namespace {

const char kDescription[] =
    "Speaks text aloud, or into a sound file, with the speech voices Tessavo speaks with.\n"
    "The text comes from the files named, in order, or from standard input.";

const char kExitStatuses[] =
    "\nExit status:\n"
    "  0  done\n"
    "  2  bad usage\n"
    "  3  input unreadable or undecodable\n"
    "  4  output not writable\n"
    "  5  no such voice\n"
    "  6  speech engine unavailable\n";

std::string Local(const QString& text) { return text.toLocal8Bit().toStdString(); }

[[noreturn]] void BadUsage(const QString& what) { throw SayError(ExitStatus::BadUsage, Local(what)); }

// A whole number from @p low to @p high, or bad usage naming the option.
int WholeNumber(const QCommandLineParser& parser, const QString& option, int low, int high) {
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < low || value > high)
        BadUsage(QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                     .arg(option)
                     .arg(low)
                     .arg(high)
                     .arg(parser.value(option)));
    return value;
}

std::optional<int> OptionalWholeNumber(const QCommandLineParser& parser, const QString& option, int low, int high) {
    if (!parser.isSet(option)) return std::nullopt;
    return WholeNumber(parser, option, low, high);
}

}  // namespace

SayOptions ParseCommandLine(const std::vector<std::string>& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Text files to speak, in order; - is standard input."),
                                 QStringLiteral("[files...]"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOptions({
        help,
        version,
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("Writes the speech into <file> instead of speaking it aloud; - is standard output. Its "
                        "extension chooses the kind: .wav, .flac, .ogg (Vorbis), .opus, .mp3 or .m4b (an audiobook "
                        "with the document's chapters, title, author and cover)."),
         QStringLiteral("file")},
        {{QStringLiteral("O"), QStringLiteral("output-folder")},
         QStringLiteral("Writes a file for each chapter of the documents into <folder>, made where it is missing, "
                        "each named by its number and title (\"003 第三章 回家.mp3\") and tagged as a track of the "
                        "book. Its kind: --type, else mp3."),
         QStringLiteral("folder")},
        {QStringLiteral("type"),
         QStringLiteral("The kind of file to write, whatever its name: wav, flac, ogg, opus, mp3 or m4b. Default for "
                        "standard output: wav, with a header that leaves the length open, as sox writes it."),
         QStringLiteral("kind")},
        {{QStringLiteral("t"), QStringLiteral("text")},
         QStringLiteral("Speaks <text> itself instead of reading files or standard input."),
         QStringLiteral("text")},
        {QStringLiteral("voice"),
         QStringLiteral("The voice, by its description (\"English (America)\"), its short name as --list-voices "
                        "shows it (slt), or a language code (zh, en-us). Default: the voice for the user's language."),
         QStringLiteral("voice")},
        {QStringLiteral("rate"), QStringLiteral("The speech rate, -10 (a third as fast) to 10 (three times as fast)."),
         QStringLiteral("rate"), QStringLiteral("0")},
        {QStringLiteral("volume"), QStringLiteral("The volume, 0 to 100."), QStringLiteral("volume"),
         QStringLiteral("100")},
        {QStringLiteral("format"),
         QStringLiteral("A WAV format by its name in Tessavo's window, e.g. \"48kHZ 16 Bit Stereo\"."),
         QStringLiteral("name")},
        {QStringLiteral("sample-rate"),
         QStringLiteral("The file's sample rate in Hz. Default: 22050 (48000 for .opus)."), QStringLiteral("hz")},
        {QStringLiteral("bits"), QStringLiteral("8 or 16 bits per sample, for .wav and .flac. Default: 16."),
         QStringLiteral("bits")},
        {QStringLiteral("channels"), QStringLiteral("1 (mono) or 2 (stereo). Default: 1."), QStringLiteral("channels")},
        {QStringLiteral("split-minutes"),
         QStringLiteral(
             "Writes chapters of about <minutes> each, cut where a sentence ends (its full stop, question or "
             "exclamation mark in any script, or a blank line; a single line break is a space): "
             "FILE-001.ext, FILE-002.ext, ..."),
         QStringLiteral("minutes")},
        {QStringLiteral("split-chapters"),
         QStringLiteral(
             "Writes a file for each chapter of the documents (EPUB: each part of the book and each "
             "chapter heading; HTML and Markdown: each top-level heading): FILE-001.ext, FILE-002.ext, ...")},
        {QStringLiteral("resume"),
         QStringLiteral("Goes on with a conversion into a file per chapter that was interrupted: the chapters whose "
                        "files are there and whole are kept, the rest are spoken. Needs --split-chapters or -O.")},
        {QStringLiteral("subtitles"),
         QStringLiteral("Also writes subtitles that follow the speech into <file>: a cue per sentence, timed from "
                        "its first word, as SubRip (.srt), WebVTT (.vtt) or LRC lyrics (.lrc). With chapters, "
                        "the times run on through them."),
         QStringLiteral("file")},
        {QStringLiteral("from"),
         QStringLiteral("What the inputs are: text, html (HTML and XHTML), epub (EPUB books), markdown, odt "
                        "(OpenDocument text), docx (Word), fb2 (FictionBook), subtitles (SubRip, WebVTT) or pdf, "
                        "documents spoken as a reader sees them. Default: each input's own, by its name (.html, .htm, "
                        ".xhtml, .epub, .md, .markdown, .odt, .docx, .fb2, .srt, .vtt, .pdf) or its first bytes."),
         QStringLiteral("format")},
        {QStringLiteral("alt-text"),
         QStringLiteral("Also reads documents' images by their alternative text (HTML's alt, a picture's description "
                        "in Word and LibreOffice, FictionBook's alt), where the image stands.")},
        {QStringLiteral("text-only"),
         QStringLiteral("Prints the text that would be spoken, as it is read from the inputs, instead of speaking "
                        "it.")},
        {QStringLiteral("encoding"),
         QStringLiteral("The input's encoding (an iconv name such as GB18030). Default: a byte-order mark, else UTF-8, "
                        "else the legacy encoding of the user's language, else the one detected."),
         QStringLiteral("name")},
        {QStringLiteral("phonemes"),
         QStringLiteral("Prints the phonemes the text would be spoken with, a line per clause, instead of speaking "
                        "it: espeak-ng's phoneme mnemonics (as espeak-ng -x shows them), or flite's phones.")},
        {QStringLiteral("ipa"), QStringLiteral("Prints the phonemes as --phonemes does, in the International Phonetic "
                                               "Alphabet.")},
        {QStringLiteral("list-voices"), QStringLiteral("Lists the installed voices and their language codes.")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("Shows no progress.")},
    });

    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromLocal8Bit(argument);
    if (!parser.parse(list)) BadUsage(parser.errorText());
    if (parser.isSet(help)) {
        // The usage line names the program as it is typed, not by the path it was started from.
        QString text = parser.helpText();
        if (!QCoreApplication::arguments().isEmpty())
            text.replace(QCoreApplication::arguments().constFirst(), QCoreApplication::applicationName());
        std::fputs(Local(text).c_str(), stdout);
        std::fputs(kExitStatuses, stdout);
        std::exit(0);
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", Local(QCoreApplication::applicationName()).c_str(),
                    Local(QCoreApplication::applicationVersion()).c_str());
        std::exit(0);
    }

    SayOptions options;
    for (const QString& input : parser.positionalArguments()) options.inputs.push_back(Local(input));
    if (parser.isSet(QStringLiteral("text"))) {
        if (!options.inputs.empty())
            BadUsage(QStringLiteral("--text takes the place of input files: give one or the other"));
        options.text = parser.value(QStringLiteral("text")).toStdU16String();
    }
    // Options that shape a file mean nothing when speaking aloud: refused rather than ignored.
    if (parser.isSet(QStringLiteral("output")) && parser.isSet(QStringLiteral("output-folder")))
        BadUsage(QStringLiteral("give one of -o and -O"));
    if (!parser.isSet(QStringLiteral("output")) && !parser.isSet(QStringLiteral("output-folder")))
        for (const char* fileOption : {"format", "sample-rate", "bits", "channels", "type"})
            if (parser.isSet(QString::fromLatin1(fileOption)))
                BadUsage(
                    QStringLiteral("--%1 applies only to a file written with -o").arg(QString::fromLatin1(fileOption)));
    if (parser.isSet(QStringLiteral("output"))) options.output = Local(parser.value(QStringLiteral("output")));
    options.outputFolder = parser.isSet(QStringLiteral("output-folder"));
    if (options.outputFolder) options.output = Local(parser.value(QStringLiteral("output-folder")));
    if (parser.isSet(QStringLiteral("type"))) options.type = Local(parser.value(QStringLiteral("type")));
    if (parser.isSet(QStringLiteral("voice"))) options.voice = Local(parser.value(QStringLiteral("voice")));
    options.rate = WholeNumber(parser, QStringLiteral("rate"), -10, 10);
    options.volume = WholeNumber(parser, QStringLiteral("volume"), 0, 100);
    if (parser.isSet(QStringLiteral("format"))) options.format = Local(parser.value(QStringLiteral("format")));
    options.sampleRate = OptionalWholeNumber(parser, QStringLiteral("sample-rate"), 1000, 384000);
    options.bits = OptionalWholeNumber(parser, QStringLiteral("bits"), 8, 16);
    if (options.bits && *options.bits != 8 && *options.bits != 16) BadUsage(QStringLiteral("--bits takes 8 or 16"));
    options.channels = OptionalWholeNumber(parser, QStringLiteral("channels"), 1, 2);
    if (parser.isSet(QStringLiteral("split-minutes"))) {
        bool ok = false;
        const double minutes = parser.value(QStringLiteral("split-minutes")).toDouble(&ok);
        if (!ok || !(minutes > 0)) BadUsage(QStringLiteral("--split-minutes takes a number of minutes above 0"));
        options.splitMinutes = minutes;
    }
    if (parser.isSet(QStringLiteral("subtitles"))) {
        options.subtitles = Local(parser.value(QStringLiteral("subtitles")));
        if (!SubtitleTrack::FormatOf(*options.subtitles))
            BadUsage(QStringLiteral("--subtitles writes a .srt, .vtt or .lrc file"));
    }
    if (parser.isSet(QStringLiteral("from"))) {
        const auto from = InputFormatNamed(Local(parser.value(QStringLiteral("from"))));
        if (!from) BadUsage(QStringLiteral("--from takes %1").arg(QString::fromStdString(InputFormatNames())));
        options.from = *from;
    }
    options.textOnly = parser.isSet(QStringLiteral("text-only"));
    options.reading.alternativeText = parser.isSet(QStringLiteral("alt-text"));
    if (options.textOnly &&
        (options.output || parser.isSet(QStringLiteral("phonemes")) || parser.isSet(QStringLiteral("ipa"))))
        BadUsage(QStringLiteral("--text-only prints the text and speaks nothing"));
    if (parser.isSet(QStringLiteral("encoding"))) options.encoding = Local(parser.value(QStringLiteral("encoding")));
    if (parser.isSet(QStringLiteral("phonemes"))) options.transcription = synthesis::Transcription::Phonemes;
    if (parser.isSet(QStringLiteral("ipa"))) options.transcription = synthesis::Transcription::Ipa;
    if (options.transcription && options.output)
        BadUsage(QStringLiteral("--phonemes and --ipa print the phonemes and write no --output"));
    options.listVoices = parser.isSet(QStringLiteral("list-voices"));
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    if (options.splitMinutes && !options.output) BadUsage(QStringLiteral("--split-minutes needs --output"));
    if (options.subtitles && !options.output) BadUsage(QStringLiteral("--subtitles needs --output"));
    options.splitChapters = parser.isSet(QStringLiteral("split-chapters")) || options.outputFolder;
    options.resume = parser.isSet(QStringLiteral("resume"));
    if (options.resume && !options.splitChapters)
        BadUsage(QStringLiteral("--resume goes on with a file per chapter: it needs --split-chapters or -O"));
    if (options.resume && options.subtitles)
        BadUsage(QStringLiteral("--resume cannot time subtitles for the chapters it keeps: leave out --subtitles"));
    if (options.splitChapters && options.splitMinutes)
        BadUsage(options.outputFolder ? QStringLiteral("-O writes a file per chapter: leave out --split-minutes")
                                      : QStringLiteral("give one of --split-minutes and --split-chapters"));
    if (options.splitChapters && (!options.output || options.output == "-"))
        BadUsage(options.outputFolder
                     ? QStringLiteral("-O needs a folder, not standard output")
                     : QStringLiteral("--split-chapters writes files: it needs --output with a file name"));
    if (options.splitMinutes && options.output == "-")
        BadUsage(QStringLiteral("--split-minutes writes files, not standard output"));
    return options;
}

}  // namespace say
