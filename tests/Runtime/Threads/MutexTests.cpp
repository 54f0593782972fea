/*
 * Checks from short-lived helper threads that IsLocked tells whether the calling thread would be
 * kept out, and that the owner may lock again. Each helper is joined before its answer is read, so
 * plain bools are enough.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Threads/Mutex.h"

namespace
{
TEST(MutexTest, IsLockedOnlyFromOtherThreads)
{
    Mutex mutex;
    bool lockedFromOther = false;
    // Starts as the opposite of the expected answer, so a probe that never ran would fail the
    // test.
    bool tryLockFromOther = true;

    std::thread freeCheck([&] { lockedFromOther = mutex.IsLocked(); });
    freeCheck.join();
    EXPECT_FALSE(lockedFromOther);

    mutex.Lock();
    // The owner's own probe succeeds (the mutex is recursive) and is released at once.
    EXPECT_FALSE(mutex.IsLocked());
    std::thread heldCheck(
        [&]
        {
            lockedFromOther = mutex.IsLocked();
            tryLockFromOther = mutex.TryLock();
        });
    heldCheck.join();
    EXPECT_TRUE(lockedFromOther);
    EXPECT_FALSE(tryLockFromOther);
    mutex.Unlock();

    std::thread releasedCheck([&] { lockedFromOther = mutex.IsLocked(); });
    releasedCheck.join();
    EXPECT_FALSE(lockedFromOther);
}

TEST(MutexTest, IsRecursive)
{
    Mutex mutex;
    {
        Mutex::AutoLock outer(mutex);
        Mutex::AutoLock inner(mutex);
        // This third level needs its own Unlock, as the guards give back only theirs. A level left
        // over would show up as locked from the other thread.
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    }
    bool lockedFromOther = true;
    std::thread check([&] { lockedFromOther = mutex.IsLocked(); });
    check.join();
    EXPECT_FALSE(lockedFromOther);
}
} // namespace
