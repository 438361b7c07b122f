#include "cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "cli/translation.h"
#include "platform/automation/utf.h"
#include "platform/text/characters.h"

namespace say {

namespace {

// Columns, not bytes, count for the help's width: a Chinese character takes two.
std::size_t Width(std::string_view text) { return text::TerminalColumns(automation::Utf8ToUtf16(text)); }

// How an option is written in the help: "-o, --output <file>", "--quiet".
std::string Syntax(const OptionInfo& option) {
    std::string syntax = option.shortName ? std::string("-") + option.shortName + ", " : std::string();
    syntax += std::string("--") + option.longName;
    if (option.valueName && option.valueOptional)
        syntax += std::string("[=") + option.valueName + "]";
    else if (option.valueName)
        syntax += std::string(" <") + option.valueName + ">";
    return syntax;
}

bool IsWide(char16_t c) { return text::TerminalColumns(std::u16string_view(&c, 1)) == 2; }
// Marks a line must not begin with, and those it must not end with.
bool IsClosingMark(char16_t c) {
    return std::u16string_view(u"，。、；：！？）》」』”’").find(c) != std::u16string_view::npos;
}
bool IsOpeningMark(char16_t c) { return std::u16string_view(u"（《「『“‘").find(c) != std::u16string_view::npos; }

// The pieces of @p text a line may break between, each with whether a blank stands before it: runs of narrow
// characters, and single wide ones; a closing mark goes with the piece before it, an opening one with the next, and
// so does narrow punctuation that follows a Chinese character (回家.mp3).
std::vector<std::pair<std::u16string, bool>> Pieces(const std::u16string& text) {
    std::vector<std::pair<std::u16string, bool>> pieces;
    bool blankBefore = false, openingBefore = false;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == u' ') {
            blankBefore = true;
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        if (!IsWide(text[at]))
            while (end < text.size() && text[end] != u' ' && !IsWide(text[end])) ++end;
        const std::u16string piece = text.substr(at, end - at);
        const bool follows = !blankBefore && !pieces.empty();
        const char16_t last = follows ? pieces.back().first.back() : u' ';
        const bool narrowMark = piece[0] < 0x80 && std::ispunct(piece[0]) && IsWide(last) && !IsClosingMark(last);
        if ((follows && (IsClosingMark(piece[0]) || narrowMark)) || openingBefore)
            pieces.back().first += piece;
        else
            pieces.emplace_back(piece, blankBefore);
        openingBefore = IsOpeningMark(piece.back());
        blankBefore = false;
        at = end;
    }
    return pieces;
}

// @p text in lines of at most @p width columns, each line after the first indented by @p indent spaces: lines
// break at blanks, and between Chinese characters, never before a closing mark or after an opening one; a longer
// word stands alone.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t column = 0;
    for (const auto& [piece, blankBefore] : Pieces(automation::Utf8ToUtf16(text))) {
        const std::size_t columns = text::TerminalColumns(piece);
        const std::size_t gap = blankBefore && column > 0 ? 1 : 0;
        if (column > 0 && column + gap + columns > width) {
            out += '\n' + std::string(indent, ' ');
            column = 0;
        } else if (gap) {
            out += ' ';
            ++column;
        }
        out += automation::Utf16ToUtf8(piece);
        column += columns;
    }
    return out;
}

}  // namespace

CommandLine::CommandLine(std::span<const OptionInfo> options, const std::vector<std::string>& arguments) {
    // getopt_long's tables: the short options ("+" would stop at the first file name; we take both in any
    // order, as GNU tools do), and the long ones, whose index says which option was found.
    std::string shortOptions = ":";  // a missing value is told apart from an unknown option
    std::vector<option> longOptions;
    for (const OptionInfo& known : options) {
        if (known.shortName) {
            shortOptions += known.shortName;
            if (known.valueName) shortOptions += ':';
        }
        const int value = !known.valueName ? no_argument : known.valueOptional ? optional_argument : required_argument;
        longOptions.push_back({known.longName, value, nullptr, 0});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders the words it is given: it gets copies.
    std::vector<std::string> words = arguments;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    optind = 0;  // a full start: earlier readings leave getopt's state behind
    opterr = 0;  // mistakes are ours to word
    for (;;) {
        int index = -1;
        const int found = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), &index);
        if (found == -1) break;
        const char* word = argv[optind - 1];
        if (found == '?' || found == ':') {
            // The word as given, without its dashes and any "=value".
            std::string name = optopt ? std::string(1, static_cast<char>(optopt)) : std::string(word);
            if (!optopt) {
                name = name.substr(name.find_first_not_of('-'));
                name = name.substr(0, name.find('='));
            }
            const bool valueGiven = !optopt && std::strchr(word, '=');
            if (found == ':')  // a short option may end a group ("-qo"): it is named alone
                error_ = Worded(T("Missing value after '%s'."), {optopt ? "-" + name : std::string(word)});
            else if (valueGiven && std::any_of(options.begin(), options.end(), [&name](const OptionInfo& known) {
                         return name == known.longName && !known.valueName;
                     }))
                error_ = Worded(T("Unexpected value after '--%s'."), {name});
            else
                error_ = Worded(T("Unknown option '%s'."), {name});
            return;
        }
        if (index < 0)
            index =
                static_cast<int>(std::find_if(options.begin(), options.end(),
                                              [found](const OptionInfo& known) { return known.shortName == found; }) -
                                 options.begin());
        given_.emplace_back(options[static_cast<std::size_t>(index)].longName, optarg ? optarg : "");
    }
    for (int i = optind; i < argc; ++i) positional_.emplace_back(argv[static_cast<std::size_t>(i)]);
}

bool CommandLine::IsSet(std::string_view longName) const {
    return std::any_of(given_.begin(), given_.end(), [longName](const auto& given) { return given.first == longName; });
}

std::optional<std::string> CommandLine::Value(std::string_view longName) const {
    const auto last =
        std::find_if(given_.rbegin(), given_.rend(), [longName](const auto& given) { return given.first == longName; });
    if (last == given_.rend()) return std::nullopt;
    return last->second;
}

std::string HelpText(std::string_view program, const char* description, std::span<const OptionInfo> options,
                     const ArgumentsInfo& arguments) {
    constexpr std::size_t kLineWidth = 79;
    std::size_t column = Width(arguments.name);
    for (const OptionInfo& option : options) column = std::max(column, Width(Syntax(option)));
    column += 4;  // two spaces before the option, two after its longest
    const auto entry = [column](std::string_view name, std::string_view text) {
        std::string line = "  " + std::string(name);
        line += std::string(column - 2 - Width(name), ' ');
        return line + Wrapped(text, column, kLineWidth - column) + '\n';
    };
    std::string help = Worded(T("Usage: %s [options] %s"), {program, arguments.syntax}) + '\n';
    help += Wrapped(T(description), 0, kLineWidth) + "\n\n" + T("Options:") + '\n';
    for (const OptionInfo& option : options) help += entry(Syntax(option), T(option.description));
    help += std::string("\n") + T("Arguments:") + '\n' + entry(arguments.name, T(arguments.description));
    return help;
}

}  // namespace say
