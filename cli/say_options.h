#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/text_input.h"
#include "platform/synthesis/protocol.h"

/**
 * tessavo-say's command line: what to read, how to speak it and where to.
 */
namespace say {

struct SayOptions {
    std::vector<std::string> inputs;    /**< file names in order; "-" is standard input; none: standard input */
    std::optional<std::u16string> text; /**< the text itself, given on the command line instead of inputs */
    std::optional<std::string> output;  /**< the file to write, "-" for standard output; none: speak aloud */
    bool outputFolder = false;          /**< output is a folder, to hold a file per chapter named by its title */
    bool resume = false;                /**< keep the chapters' files already written, and speak the rest */
    std::optional<std::string> type;    /**< the kind of file by its extension's name ("mp3"), over the output's */
    std::optional<std::string> voice;   /**< a voice's description or a language code; none: the user's */
    int rate = 0;                       /**< -10 .. 10 */
    int volume = 100;                   /**< 0 .. 100 */
    std::optional<std::string> format;  /**< one of the 36 PCM formats by its shown name */
    std::optional<int> sampleRate;
    std::optional<int> bits;
    std::optional<int> channels;
    std::optional<double> splitMinutes;   /**< write chapters of about this length */
    bool splitChapters = false;           /**< write a file for each of the documents' chapters */
    std::optional<std::string> subtitles; /**< also write subtitles that follow the speech into this file */
    std::optional<std::string> encoding;
    std::optional<std::string> pronunciations; /**< the user's pronunciation list, instead of their own */
    InputFormat from = InputFormat::Found;     /**< what the inputs are */
    bool textOnly = false;                     /**< print the text that would be spoken instead of speaking it */
    documents::ReadingOptions reading;         /**< what of documents is read besides their text */
    /** Print the phonemes the text would be spoken with instead of speaking it. */
    std::optional<synthesis::Transcription> transcription;
    /** Print the text's Chinese as pinyin instead of speaking it: with citation tones, or (true) as spoken. */
    std::optional<bool> pinyin;
    bool listVoices = false;
    bool quiet = false;
};

/**
 * What the command line @p arguments (argv[0] first) asks for. Throws
 * SayError(BadUsage) for anything it cannot take. --help and --version are
 * answered here: the text on standard output, then the program exits with 0.
 */
SayOptions ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace say
