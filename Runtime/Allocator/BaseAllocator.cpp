/*
 * Gives concrete allocators their shared defaults: a distinct id, ownership-checked free and
 * resize built on the virtual Contains, Deallocate and Reallocate, and error logging for bad
 * frees.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>
#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Threads build their stack allocators concurrently, so the id counter is atomic.
std::atomic<int> s_NextAllocatorIdentifier(16);
} // namespace

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1)), m_TotalRequestedBytes(0),
      m_TotalReservedBytes(0), m_BookKeepingMemoryUsage(0), m_PeakRequestedBytes(0), m_NumAllocations(0)
{
}

BaseAllocator::~BaseAllocator() {}

// Null tells the caller that no resize took place; an allocator that can resize overrides this.
void* BaseAllocator::Reallocate(void*, size_t, size_t)
{
    return nullptr;
}

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

bool BaseAllocator::TryReallocate(void* ptr, size_t size, size_t alignment, void*& result)
{
    // Cleared first, so a foreign block leaves no stale pointer in result.
    result = nullptr;
    if (!Contains(ptr))
        return false;
    result = Reallocate(ptr, size, alignment);
    return true;
}

void BaseAllocator::ReportForeignBlock(const char* file, int line) const
{
    char text[160];
    // A long name is cut so that text holds at most 159 characters and its terminator.
    snprintf(text, sizeof(text), "%s cannot free a block it does not own", m_Name);
    LogMessage(text, 0, file, line, kLogModeError);
}

void BaseAllocator::ReportDoubleFree(const char* file, int line) const
{
    char text[160];
    snprintf(text, sizeof(text), "%s cannot free a block that is already free", m_Name);
    LogMessage(text, 0, file, line, kLogModeError);
}
