#include "platform/process/termination.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "platform/threads/mutex.h"

namespace termination {

namespace {

// If raising the signal again should somehow not end the process, it exits
// this long afterwards all the same, with the shell's code for that signal.
constexpr std::chrono::seconds kLastResort{1};

int signalPipe[2] = {-1, -1};

threads::Mutex registryMutex;
std::map<std::uint64_t, std::function<void()>> cleanups GUARDED_BY(registryMutex);
std::uint64_t nextId GUARDED_BY(registryMutex) = 1;
// Set once the clean-ups have run: the process is about to die by its signal.
bool ending GUARDED_BY(registryMutex) = false;

// Only async-signal-safe calls here: the signal number goes down the pipe.
void NoteSignal(int signal) {
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

[[noreturn]] void DieBy(int signal) {
    {
        threads::MutexLock lock(registryMutex);
        for (auto& [id, cleanup] : cleanups) cleanup();
        ending = true;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
    kill(getpid(), signal);
    std::this_thread::sleep_for(kLastResort);
    _exit(128 + signal);
}

void WatchSignals() {
    pthread_setname_np(pthread_self(), "tessavo-signals");
    for (;;) {
        unsigned char number = 0;
        const ssize_t got = read(signalPipe[0], &number, 1);
        if (got == 1) DieBy(number);
        if (got < 0 && errno == EINTR) continue;
        return;  // the pipe is gone: nothing can arrive any more
    }
}

}  // namespace

void InstallHandlers() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
        std::thread(WatchSignals).detach();
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGINT, SIGTERM}) {
            // A signal the program was started to ignore (nohup, a background job) stays ignored.
            struct sigaction inherited {};
            sigaction(signal, nullptr, &inherited);
            if (inherited.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
        }
    });
}

Cleanup::Cleanup(std::function<void()> action) {
    threads::MutexLock lock(registryMutex);
    if (ending) {
        // The clean-ups have run and the process dies in a moment: what this one would guard (a file
        // about to be made) must not come into being after them.
        lock.Unlock();
        for (;;) pause();
    }
    id_ = nextId++;
    cleanups.emplace(id_, std::move(action));
}

Cleanup::~Cleanup() {
    threads::MutexLock lock(registryMutex);
    cleanups.erase(id_);
}

}  // namespace termination
