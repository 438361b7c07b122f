#pragma once

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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

/**
 * The order in which the speech service's locks nest: a thread that holds a
 * mutex of one rank takes only mutexes of later ranks. The sound device's
 * lock comes first (SDL holds it while our callback takes the player's); a
 * player or a file's speech submits and cancels jobs under its own lock, so
 * the pool's comes after; a sound file's queue comes last. A lock taken
 * against this order ends the program with a line saying which, in every
 * build, so that tests meet an inversion on the path that has it rather than
 * in a rare deadlock. Mutexes outside the order are Unranked.
 */
enum class LockRank { Unranked, AudioDevice, Speech, Pool, SoundFile };

namespace lock_order {

/** The ranked mutexes this thread holds, in the order it took them. */
inline thread_local LockRank held[8];
inline thread_local int heldCount = 0;

inline const char* Name(LockRank rank) {
    switch (rank) {
    case LockRank::AudioDevice: return "the audio device";
    case LockRank::Speech: return "a player or a file's speech";
    case LockRank::Pool: return "a worker pool";
    case LockRank::SoundFile: return "a sound file";
    case LockRank::Unranked: break;
    }
    return "an unranked mutex";
}

/** Notes that this thread takes a mutex of @p rank; ends the program if it holds one of the same or a later rank. */
inline void Taking(LockRank rank) {
    if (rank == LockRank::Unranked) return;
    for (int i = 0; i < heldCount; ++i) {
        if (held[i] >= rank) {
            std::fprintf(stderr, "lock order broken: %s taken while %s is held\n", Name(rank), Name(held[i]));
            std::abort();
        }
    }
    if (heldCount < static_cast<int>(std::size(held))) held[heldCount] = rank;
    ++heldCount;
}

/** Notes that this thread has let go of a mutex of @p rank. */
inline void Released(LockRank rank) {
    if (rank == LockRank::Unranked) return;
    const int count = std::min(heldCount, static_cast<int>(std::size(held)));
    for (int i = count - 1; i >= 0; --i) {
        if (held[i] != rank) continue;
        for (int j = i; j + 1 < count; ++j) held[j] = held[j + 1];
        break;
    }
    --heldCount;
}

}  // namespace lock_order

class TESSAVO_THREAD_ANNOTATION(capability("mutex")) Mutex {
public:
    explicit Mutex(LockRank rank = LockRank::Unranked) : rank_(rank) {}
    void lock() ACQUIRE() {
        lock_order::Taking(rank_);
        mutex_.lock();
    }
    void unlock() RELEASE() {
        mutex_.unlock();
        lock_order::Released(rank_);
    }

private:
    friend class MutexLock;
    const LockRank rank_;
    std::mutex mutex_;
};

/**
 * Holds a Mutex for its scope. Unlock and Lock let go of it for a stretch
 * (a call that must not run under it); Wait lets go of it while waiting on a
 * condition variable, and holds it again when it returns.
 */
class TESSAVO_THREAD_ANNOTATION(scoped_lockable) MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : rank_(mutex.rank_), lock_(mutex.mutex_, std::defer_lock) {
        Lock();
    }
    ~MutexLock() RELEASE() {
        if (lock_.owns_lock()) Unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void Unlock() RELEASE() {
        lock_.unlock();
        lock_order::Released(rank_);
    }
    void Lock() ACQUIRE() {
        lock_order::Taking(rank_);
        lock_.lock();
    }

    /** Waits until @p condition is notified (or wakes spuriously): callers loop on their own test. */
    void Wait(std::condition_variable& condition) { condition.wait(lock_); }

    /** As Wait, but for no longer than until @p deadline: false once it has passed. */
    template <class Clock, class Duration>
    bool WaitUntil(std::condition_variable& condition, std::chrono::time_point<Clock, Duration> deadline) {
        return condition.wait_until(lock_, deadline) == std::cv_status::no_timeout;
    }

private:
    const LockRank rank_;
    std::unique_lock<std::mutex> lock_;
};

}  // namespace threads
