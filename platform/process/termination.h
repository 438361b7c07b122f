#pragma once

#include <cstdint>
#include <functional>

/**
 * Ending the program by SIGINT or SIGTERM, at any moment.
 *
 * The signal handlers only note the signal. A thread of their own then runs
 * the clean-ups registered at that moment (removing a file under way, say),
 * restores the signal's default action and raises the signal again, so that
 * the process dies by it and its parent sees which one. This works whatever
 * the other threads are doing, a window's thread blocked in a wait included,
 * and never depends on an event loop.
 */
namespace termination {

/**
 * Installs the handlers for SIGINT and SIGTERM and starts their thread.
 * A signal that the program was started to ignore (by nohup, say) stays
 * ignored. Call early; later calls do nothing.
 */
void InstallHandlers();

/**
 * A clean-up that runs should the process be ended by a signal while this
 * object lives. It runs on the termination thread while the other threads go
 * on, so it must be short and safe at any moment (unlinking a path is).
 * Destroying it waits for the clean-ups if they are running. Register it
 * before making what it removes: once the clean-ups have run, a thread that
 * registers another waits there for the end, so nothing is made after them.
 */
class Cleanup {
public:
    explicit Cleanup(std::function<void()> action);
    ~Cleanup();
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;

private:
    std::uint64_t id_;
};

}  // namespace termination
