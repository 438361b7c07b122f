#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

/**
 * A synthesis worker's process, seen from the program: started from its
 * executable with one end of a socket pair as its descriptor 3, in a
 * process group of its own (a Ctrl+C in the terminal is the program's to
 * handle), and told the program's process id so that it can check it is
 * still the program's child.
 */
namespace synthesis {

struct WorkerProcess {
    pid_t pid = -1;
    int socket = -1; /**< the program's end: non-blocking, closed on exec */

    /** Starts @p executable; nullopt, with the reason in @p problem, when it cannot be started. */
    static std::optional<WorkerProcess> Start(const std::filesystem::path& executable, std::string& problem);

    /** Kills the process at once, closes the socket and reaps the process. Describes how it ended. */
    std::string End();
};

/** How a reaped process ended, for a note: "exit code 3", "signal 11 (Segmentation fault)". */
std::string DescribeEnd(int waitStatus);

}  // namespace synthesis
