#include <gtest/gtest.h>

#include <thread>

#include "platform/threads/mutex.h"

namespace {

using threads::LockRank;
using threads::Mutex;
using threads::MutexLock;

TEST(LockOrder, LocksTakenInTheirOrderNestAndComeApartInAnyOrder) {
    Mutex device(LockRank::AudioDevice), speech(LockRank::Speech), pool(LockRank::Pool), file(LockRank::SoundFile);
    {
        MutexLock outer(device);
        MutexLock middle(speech);
        MutexLock inner(pool);
        inner.Unlock();
        MutexLock last(file);
        middle.Unlock();  // let go out of order: what is held is still checked right
        last.Unlock();
        MutexLock again(pool);
    }
    // Everything was let go: a thread may start again from the last rank.
    MutexLock file_only(file);
    file_only.Unlock();
    MutexLock device_again(device);
}

TEST(LockOrderDeathTest, ALockTakenAgainstTheOrderEndsTheProgramSayingWhich) {
    const auto inverted = [] {
        Mutex speech(LockRank::Speech), pool(LockRank::Pool);
        MutexLock first(pool);
        MutexLock second(speech);
    };
    EXPECT_DEATH(inverted(), "lock order broken: a player or a file's speech taken while a worker pool is held");
    const auto twice = [] {
        Mutex one(LockRank::Pool), other(LockRank::Pool);
        MutexLock first(one);
        MutexLock second(other);
    };
    EXPECT_DEATH(twice(), "lock order broken: a worker pool taken while a worker pool is held");
}

TEST(LockOrder, EachThreadKeepsItsOwnAccount) {
    Mutex speech(LockRank::Speech), pool(LockRank::Pool);
    MutexLock held(pool);
    // Another thread holds nothing, so the earlier rank is allowed there.
    std::thread other([&speech] { MutexLock lock(speech); });
    other.join();
}

TEST(LockOrder, UnrankedMutexesAreNotChecked) {
    Mutex pool(LockRank::Pool), plain;
    MutexLock held(pool);
    MutexLock free(plain);
}

}  // namespace
