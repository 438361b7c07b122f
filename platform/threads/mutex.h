#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

/**
 * A mutex and its lock that Clang's thread-safety analysis understands
 * (libstdc++'s std::mutex and std::lock_guard carry no annotations), so that
 * "this member is guarded by that mutex" is checked by the compiler rather
 * than only written in a comment. The annotations are empty for other
 * compilers; the Clang build turns their warnings into errors.
 */

#if defined(__clang__)
#define TESSAVO_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TESSAVO_THREAD_ANNOTATION(x)
#endif

/** A member that may only be touched with @p mutex held. */
#define GUARDED_BY(mutex) TESSAVO_THREAD_ANNOTATION(guarded_by(mutex))
/** A pointer whose target may only be touched with @p mutex held. */
#define PT_GUARDED_BY(mutex) TESSAVO_THREAD_ANNOTATION(pt_guarded_by(mutex))
/** A function that must be called with these mutexes held. */
#define REQUIRES(...) TESSAVO_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/** A function that must be called without these mutexes held (it takes them itself). */
#define EXCLUDES(...) TESSAVO_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
/** Mutexes that must be taken before this one, never after it. */
#define ACQUIRED_BEFORE(...) TESSAVO_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRE(...) TESSAVO_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TESSAVO_THREAD_ANNOTATION(release_capability(__VA_ARGS__))

namespace threads {

class TESSAVO_THREAD_ANNOTATION(capability("mutex")) Mutex {
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class MutexLock;
    std::mutex mutex_;
};

/**
 * Holds a Mutex for its scope. Unlock and Lock let go of it for a stretch
 * (a call that must not run under it); Wait lets go of it while waiting on a
 * condition variable, and holds it again when it returns.
 */
class TESSAVO_THREAD_ANNOTATION(scoped_lockable) MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Unlock() RELEASE() { lock_.unlock(); }
    void Lock() ACQUIRE() { lock_.lock(); }

    /** Waits until @p condition is notified (or wakes spuriously): callers loop on their own test. */
    void Wait(std::condition_variable& condition) { condition.wait(lock_); }

    /** As Wait, but for no longer than until @p deadline: false once it has passed. */
    template <class Clock, class Duration>
    bool WaitUntil(std::condition_variable& condition, std::chrono::time_point<Clock, Duration> deadline) {
        return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
    }

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace threads
