/*
 * Passes each allocator call on to the instance held in the calling thread's pthread slot, so one
 * front object serves many threads without a lock. Allocate, Reallocate, Deallocate and GetPtrSize
 * use the slot unchecked, so SetCurrentAllocator must have run on that thread first. The
 * containment test, TryDeallocate and the byte counters accept an empty slot and answer false or
 * 0.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include "Runtime/Allocator/StackAllocator.h"

template <class UnderlyingAllocator>
TLSAllocator<UnderlyingAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // The key gets no destructor, so a thread that exits leaves its allocator for whoever set the
    // slot to delete.
    pthread_key_create(&m_UniqueThreadAllocator, nullptr);
}

template <class UnderlyingAllocator> TLSAllocator<UnderlyingAllocator>::~TLSAllocator()
{
    // Must precede the key's deletion: setting a slot through a deleted key is undefined.
    SetCurrentAllocator(nullptr);
    pthread_key_delete(m_UniqueThreadAllocator);
}

template <class UnderlyingAllocator>
void TLSAllocator<UnderlyingAllocator>::SetCurrentAllocator(UnderlyingAllocator* allocator)
{
    pthread_setspecific(m_UniqueThreadAllocator, allocator);
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Allocate(size_t size, size_t alignment)
{
    return GetCurrentAllocator()->Allocate(size, alignment);
}

template <class UnderlyingAllocator>
void* TLSAllocator<UnderlyingAllocator>::Reallocate(void* ptr, size_t size, size_t alignment)
{
    return GetCurrentAllocator()->Reallocate(ptr, size, alignment);
}

template <class UnderlyingAllocator> void TLSAllocator<UnderlyingAllocator>::Deallocate(void* ptr)
{
    GetCurrentAllocator()->Deallocate(ptr);
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetPtrSize(const void* ptr)
{
    return GetCurrentAllocator()->GetPtrSize(ptr);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::Contains(const void* ptr)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr && allocator->Contains(ptr);
}

template <class UnderlyingAllocator> bool TLSAllocator<UnderlyingAllocator>::TryDeallocate(void* ptr)
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    // On false ptr is untouched, so the caller can still offer it to another allocator.
    if (allocator == nullptr || !allocator->Contains(ptr))
        return false;
    allocator->Deallocate(ptr);
    return true;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetAllocatedBytes()
{
    // Covers the calling thread alone; it is not a sum over all threads.
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetAllocatedBytes() : 0;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetUsedBytesWithOverhead()
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetUsedBytesWithOverhead() : 0;
}

template <class UnderlyingAllocator> size_t TLSAllocator<UnderlyingAllocator>::GetReservedBytes()
{
    UnderlyingAllocator* allocator = GetCurrentAllocator();
    return allocator != nullptr ? allocator->GetReservedBytes() : 0;
}

// The member bodies live in this source file, so another underlying type needs its own
// instantiation here to link.
template class TLSAllocator<StackAllocator>;
