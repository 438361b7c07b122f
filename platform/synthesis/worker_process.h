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

    /** How a worker's process ended. */
    struct Ending {
        std::string description; /**< "exit code 3", "signal 11 (Segmentation fault)" */
        /** Ended by a signal from outside (kill, a Ctrl+C to its group, ...), not by its own fault or by us. */
        bool fromOutside = false;
    };

    /**
     * Closes the socket and reaps the process: one that is @p ending already
     * (its socket has closed) is waited for; any other is killed first.
     */
    Ending End(bool ending = false);
};

/** How a reaped process ended, for a note: "exit code 3", "signal 11 (Segmentation fault)". */
std::string DescribeEnd(int waitStatus);

}  // namespace synthesis
