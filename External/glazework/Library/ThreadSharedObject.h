#pragma once
// A reference-counted object that may be released from any thread: the count starts at 1, Retain and
// Release change it atomically with a full barrier, and the release that reaches 0 deletes the object.

#include <cstdint>

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void Retain() { __atomic_add_fetch(&m_RefCount, 1, __ATOMIC_SEQ_CST); }
    // Deletes the object when this was the last reference; the caller's pointer is then dangling.
    void Release()
    {
        if (__atomic_sub_fetch(&m_RefCount, 1, __ATOMIC_SEQ_CST) == 0)
            delete this;
    }
    int32_t GetRefCount() const { return __atomic_load_n(&m_RefCount, __ATOMIC_SEQ_CST); }

protected:
    virtual ~ThreadSharedObject() {}

private:
    int32_t m_RefCount;
};
