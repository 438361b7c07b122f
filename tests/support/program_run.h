#pragma once

#include <string>
#include <vector>

/** What a program run by a test did. */
struct ProgramRun {
    int status = -1;  // exit status, or 128 + the signal
    std::string out, err;
};

/**
 * Runs @p arguments (the program first, found on the PATH where it has no
 * folder) to its end, with @p input on its
 * standard input and @p variables ("NAME=value") added to its environment.
 */
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::vector<std::string>& variables = {});
