/*
 * Counts the holders of a background operation and keeps at most one continuation for the code
 * waiting on it. SetContinuation stores a callback, a cleanup, user data and the owner's id.
 * RunContinuation uses them up by resuming the owner and then cleaning up, while DropContinuation
 * does the cleanup alone. The callback pointer doubles as the "is set" flag, and the mutex guards
 * the count only, not these fields.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/LogAssert.h"

AsyncOperation::AsyncOperation()
    : m_RetainCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr),
      m_CoroutineUserData(nullptr), m_CoroutineOwner(0)
{
}

AsyncOperation::~AsyncOperation()
{
    // The derived part of the operation is already destroyed when the cleanup runs from here.
    DropContinuation();
}

void* AsyncOperation::operator new(size_t size)
{
    return AllocateAlignedWithLabel(size, kDefaultMemoryAlignment, kMemDefault, kAllocateOptionNone, __FILE__,
                                    __LINE__);
}

void AsyncOperation::operator delete(void* ptr) noexcept
{
    FreeWithLabel(ptr, kMemDefault);
}

void AsyncOperation::Retain()
{
    Mutex::AutoLock lock(m_RetainCountMutex);
    HalvoAssert(m_RetainCount > 0);
    ++m_RetainCount;
}

void AsyncOperation::Release()
{
    bool last;
    {
        Mutex::AutoLock lock(m_RetainCountMutex);
        HalvoAssert(m_RetainCount > 0);
        // Decided under the same lock as the decrement, so one caller alone sees 1: when two
        // holders release at once, the first finds 2 and the second finds 1 and deletes.
        last = m_RetainCount == 1;
        --m_RetainCount;
    }
    // The mutex is a member: it must be unlocked before the object goes.
    if (last)
        delete this;
}

int AsyncOperation::GetRetainCount()
{
    Mutex::AutoLock lock(m_RetainCountMutex);
    return m_RetainCount;
}

void AsyncOperation::SetContinuation(CoroutineCallback* callback, Object* owner, void* userData,
                                     CleanupCallback* cleanup)
{
    DropContinuation();
    if (callback == nullptr)
    {
        // An empty continuation is never run or dropped: release its user data now, not never.
        if (cleanup != nullptr)
            cleanup(userData);
        return;
    }
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_CoroutineUserData = userData;
    m_CoroutineOwner = owner != nullptr ? owner->GetInstanceID() : 0;
}

void AsyncOperation::RunContinuation()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Cleared first: the resumed code may yield this operation again or drop its last reference.
    CoroutineCallback* callback = m_CoroutineCallback;
    CleanupCallback* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    const InstanceID ownerID = m_CoroutineOwner;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineOwner = 0;

    Object* owner = ownerID != 0 ? Object::FindObjectByID(ownerID) : nullptr;
    // Without an owner, or with one that no longer resolves, the callback is skipped and the user
    // data is only cleaned up.
    if (owner != nullptr)
        callback(owner, userData);
    // Reads locals only, since the callback may have deleted this operation.
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::DropContinuation()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CleanupCallback* cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    m_CoroutineCallback = nullptr;
    m_CoroutineCleanup = nullptr;
    m_CoroutineUserData = nullptr;
    m_CoroutineOwner = 0;
    if (cleanup != nullptr)
        cleanup(userData);
}
