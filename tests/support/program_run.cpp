/*
 * Runs a program to its end and collects its output, its errors and its exit status through pipes.
 * A second thread writes the input while the calling one polls both outputs, so that neither
 * program waits forever on a full pipe. The child is waited for once both outputs have closed.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                      const std::vector<std::string>& variables) {
    std::vector<std::string> all(arguments);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The caller's variables go first, so a lookup that takes the first match prefers them to
    // inherited ones.
    std::vector<std::string> environment(variables);
    for (char** e = environ; *e; ++e) environment.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here, or the reads below would never see the end of its
    // output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ProgramRun run;
    if (spawned != 0) return run;
    std::thread feeder([fd = in[1], input] {
        // Holds for the whole process: a child that exits without reading its input makes write
        // fail instead of ending the caller.
        signal(SIGPIPE, SIG_IGN);
        for (std::size_t at = 0; at < input.size();) {
            const ssize_t n = write(fd, input.data() + at, input.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // Tells the child that its input has ended.
        close(fd);
    });
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    for (int open = 2; open > 0;) {
        poll(fds, 2, -1);
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as an event too, so the read that returns 0 is reached; poll skips
            // descriptors set to -1.
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char block[4096];
            const ssize_t n = read(fds[i].fd, block, sizeof block);
            if (n > 0) {
                sinks[i]->append(block, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    feeder.join();
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by signal 9 gives 137, as in a shell.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
