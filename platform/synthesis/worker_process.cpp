#include "platform/synthesis/worker_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/log.h"

extern char** environ;

namespace synthesis {

namespace {
constexpr int kWorkerSocket = 3;
// How long a worker whose socket has closed may take to end by itself.
constexpr int kLingerMilliseconds = 500;
}  // namespace

std::optional<WorkerProcess> WorkerProcess::Start(const std::filesystem::path& executable, std::string& problem) {
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        problem = std::string("cannot make a socket: ") + std::strerror(errno);
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy: the worker's end survives as descriptor 3.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], kWorkerSocket);
    // What a worker or its engine says on standard error (glibc's fatal
    // messages among it) belongs in the debug log, never in the user's terminal.
    if (!logging::Enabled()) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The worker starts with default signal actions and nothing blocked, whatever this thread has.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A session of its own: no terminal whose signals reach the worker, and none
    // that glibc writes its fatal messages to instead of standard error.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string program = executable.string();
    const std::string parent = std::to_string(getpid());
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(sockets[1]);
    if (error != 0) {
        close(sockets[0]);
        problem = "cannot start " + program + ": " + std::strerror(error);
        return std::nullopt;
    }
    fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    return WorkerProcess{pid, sockets[0]};
}

WorkerProcess::Ending WorkerProcess::End(bool ending) {
    if (socket >= 0) close(socket);
    socket = -1;
    Ending ended{"gone", false};
    if (pid <= 0) return ended;
    int status = 0;
    pid_t reaped = 0;
    // A process whose socket has closed is on its way out: it is given a moment to go by itself.
    for (int waited = 0; ending && reaped == 0 && waited < kLingerMilliseconds; ++waited) {
        reaped = waitpid(pid, &status, WNOHANG);
        if (reaped < 0 && errno == EINTR) reaped = 0;
        if (reaped == 0) usleep(1000);
    }
    if (reaped <= 0) {
        kill(pid, SIGKILL);
        ending = false;  // what ends it now is our kill
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ended.description = DescribeEnd(status);
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ended.fromOutside = ending && (signal == SIGKILL || signal == SIGTERM || signal == SIGINT || signal == SIGHUP);
    pid = -1;
    return ended;
}

std::string DescribeEnd(int waitStatus) {
    if (WIFEXITED(waitStatus)) return "exit code " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus))
        return "signal " + std::to_string(WTERMSIG(waitStatus)) + " (" + strsignal(WTERMSIG(waitStatus)) + ")";
    return "status " + std::to_string(waitStatus);
}

}  // namespace synthesis
