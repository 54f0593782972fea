#pragma once
// The thread-local front of the temporary allocators ("ALLOC_TEMP_THREAD"): each thread's own
// UnderlyingAllocator sits in a thread-local slot, and the front forwards to the calling thread's one.
// The front never owns the per-thread allocators: whoever sets a slot deletes its allocator.

#include <pthread.h>

#include "Runtime/Allocator/BaseAllocator.h"

template <class UnderlyingAllocator> class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    // Clears the calling thread's slot and deletes the key; no per-thread allocator is deleted.
    ~TLSAllocator() override;

    // The calling thread's allocator, or null.
    UnderlyingAllocator* GetCurrentAllocator() const
    {
        return static_cast<UnderlyingAllocator*>(pthread_getspecific(m_UniqueThreadAllocator));
    }
    void SetCurrentAllocator(UnderlyingAllocator* allocator);

    // Forwarded unconditionally: only called for threads that have an allocator.
    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;

    bool Contains(const void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    size_t GetAllocatedBytes() override;
    size_t GetUsedBytesWithOverhead() override;
    size_t GetReservedBytes() override;
    bool IsSharedBetweenThreads() override { return false; }

private:
    pthread_key_t m_UniqueThreadAllocator;
};
