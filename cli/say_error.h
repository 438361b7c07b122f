#pragma once

#include <stdexcept>
#include <string>

/**
 * How tessavo-say ends, as its exit status (listed in --help and the man
 * page), and the error that ends it early: one line for standard error.
 */
namespace say {

enum class ExitStatus {
    Done = 0,
    BadUsage = 2,
    InputUnreadable = 3,
    OutputUnwritable = 4,
    NoSuchVoice = 5,
    EngineUnavailable = 6,
};

/** Ends the program with @p status after saying what failed. */
class SayError : public std::runtime_error {
public:
    SayError(ExitStatus status, const std::string& what) : std::runtime_error(what), status_(status) {}
    ExitStatus Status() const { return status_; }

private:
    ExitStatus status_;
};

}  // namespace say
