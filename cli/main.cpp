// tessavo-say: Tessavo's speech from the command line (see tessavo-say.1).
#include <string>
#include <vector>

#include "cli/message_line.h"
#include "cli/say.h"
#include "cli/translation.h"
#include "platform/process/termination.h"

int main(int argc, char** argv) {
    // Ctrl+C and kill end the program at once, leaving no file under way behind.
    termination::InstallHandlers();
    say::UseTheUsersLanguage();
    try {
        const say::SayOptions options = say::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
        return static_cast<int>(say::Say(options));
    } catch (const say::SayError& error) {
        if (*error.what()) say::WriteMessageLine(error.what());
        return static_cast<int>(error.Status());
    }
}
