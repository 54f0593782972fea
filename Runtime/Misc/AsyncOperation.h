#pragma once
// The reference-counted base of every operation that finishes in the background and that a script can
// wait for (level loads, the preload manager's operations). A coroutine that yields an operation is
// resumed through the operation's continuation.
//
// Ownership: create with plain `new` (the class places itself in labelled memory); the creator holds the
// first reference. Every holder calls Retain once and Release once; the release that drops the last
// reference deletes the operation, so never delete one directly or use it after your own Release.
// Threading: Retain and Release may be called from any thread at once (the count is guarded by the
// operation's mutex). The continuation is set, run and dropped on the main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/Mutex.h"

class Object;
typedef int32_t InstanceID;

class AsyncOperation
{
public:
    // Resumes the waiting code with its owner (the live owning object) and user data.
    typedef void CoroutineCallback(Object* owner, void* userData);
    // Releases whatever the user data holds; runs exactly once per continuation that was set.
    typedef void CleanupCallback(void* userData);

    // Reference count 1 (the creator's reference), no continuation.
    AsyncOperation();
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual bool IsFinished() = 0;
    // 0 to 1.
    virtual float ReadProgress() = 0;
    virtual int ReadPriority() { return 0; }
    virtual void WritePriority(int) {}
    virtual bool MayActivate() { return true; }
    virtual void SetMayActivate(bool) {}

    void Retain();
    // The release that drops the count from 1 deletes the operation after the mutex is let go.
    void Release();
    // The current reference count, for diagnostics and tests; may be stale as soon as it is read.
    int GetRetainCount();

    // Replaces any earlier continuation (whose cleanup runs first, so its user data is not leaked). A null
    // callback leaves the continuation empty (cleanup still runs once for the given user data). owner may be
    // null (none); it is kept by instance id, so it may be destroyed meanwhile.
    void SetContinuation(CoroutineCallback* callback, Object* owner, void* userData,
                         CleanupCallback* cleanup);
    // If set: calls the callback with (owner, user data) when the owner still resolves to a live object
    // (loading it if needed), then the cleanup with the user data. The continuation is cleared before either
    // runs, so the callback may set a new one or release the operation.
    void RunContinuation();
    // If set: calls only the cleanup with the user data and clears the continuation.
    void DropContinuation();
    // The scripting host refuses a second coroutine waiting on an operation that already has one.
    bool HasContinuation() const { return m_CoroutineCallback != nullptr; }
    InstanceID GetContinuationOwnerID() const { return m_CoroutineOwner; }

    // Operations live in labelled memory whatever the global allocator does.
    static void* operator new(size_t size);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* ptr) noexcept;
    static void operator delete(void*, void*) noexcept {}

protected:
    // Drops a continuation still set, so its user data is released with the operation.
    virtual ~AsyncOperation();

private:
    int m_RetainCount;
    Mutex m_RetainCountMutex;

    CoroutineCallback* m_CoroutineCallback;
    CleanupCallback* m_CoroutineCleanup;
    void* m_CoroutineUserData;
    InstanceID m_CoroutineOwner;
};
