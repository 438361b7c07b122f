#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/**
 * A command line read against the options a program takes, by glibc's
 * getopt_long: options and file names in any order, "--" ends the options,
 * "-" is a file name (standard input), a long option may be shortened as
 * long as it stays unique, and an option's value is the next word or
 * follows "=" ("--rate 3", "--rate=3", "-o out.wav", "-oout.wav"), but for
 * an option whose value may be left out, where it only follows "=".
 */
namespace say {

/** One option, as the command line takes it and its help describes it. */
struct OptionInfo {
    char shortName;             /**< '\0' when it has none */
    const char* longName;       /**< without the leading "--" */
    const char* valueName;      /**< what its value is called in the help; nullptr when it takes none */
    const char* description;    /**< one paragraph, wrapped by HelpText */
    bool valueOptional = false; /**< its value may be left out; given, it follows "=" ("--pinyin=spoken") */
};

class CommandLine {
public:
    /** Reads @p arguments (the program's own name first) against @p options; see Error. */
    CommandLine(std::span<const OptionInfo> options, const std::vector<std::string>& arguments);

    /** What is wrong with the command line, in one sentence ("Unknown option 'x'."); empty when nothing is. */
    const std::string& Error() const { return error_; }
    /** Whether the option called @p longName was given. */
    bool IsSet(std::string_view longName) const;
    /** The value given to the option called @p longName, the last one if it was given more than once. */
    std::optional<std::string> Value(std::string_view longName) const;
    /** The words that are no options nor their values, in order. */
    const std::vector<std::string>& Positional() const { return positional_; }

private:
    std::vector<std::pair<std::string, std::string>> given_;  // long name, value ("" without one), in order
    std::vector<std::string> positional_;
    std::string error_;
};

/** The words of a command line that are no options, as its help describes them. */
struct ArgumentsInfo {
    const char* name;        /**< "files" */
    const char* syntax;      /**< as the usage line shows them: "[files...]" */
    const char* description; /**< one paragraph */
};

/**
 * The help of a program called @p program: its usage line, @p description,
 * its options and its @p arguments, all in the user's language (the texts
 * given here are looked up in the catalogue: translation.h), the
 * descriptions wrapped in a column of their own to lines of at most 79
 * columns.
 */
std::string HelpText(std::string_view program, const char* description, std::span<const OptionInfo> options,
                     const ArgumentsInfo& arguments);

/** @p english as it is, marked for the catalogue: for texts looked up where they are used, not where they stand. */
constexpr const char* Later(const char* english) { return english; }

}  // namespace say
