/*
 * A file-wide atomic total is raised by a hook on each observed allocation; constructing a counter
 * zeroes it before installing the hook, and destruction removes the hook.
 */
#include "tests/Runtime/IMGUI/AllocationCounter.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
std::atomic<size_t> gNewCount{0};

void CountNew(size_t)
{
    gNewCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

NewCounter::NewCounter()
{
    gNewCount.store(0, std::memory_order_relaxed);
    SetGlobalNewObserver(&CountNew);
}

NewCounter::~NewCounter()
{
    SetGlobalNewObserver(nullptr);
}

size_t NewCounter::GetCount() const
{
    return gNewCount.load(std::memory_order_relaxed);
}
