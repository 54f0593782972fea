#include "Runtime/Allocator/LowLevelAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

std::atomic<int> LowLevelAllocator::s_FailureCountdown(0);

namespace
{

// True when a forced failure applies to this request.
bool ForcedFailure()
{
    int count = LowLevelAllocator::s_FailureCountdown.load(std::memory_order_relaxed);
    if (count == 0)
        return false;
    if (count == 1)
        return true;
    // Several threads may race on the countdown; only the exact count matters to single-threaded tests.
    LowLevelAllocator::s_FailureCountdown.compare_exchange_strong(count, count - 1, std::memory_order_relaxed);
    return false;
}
} // namespace

void LowLevelAllocator::SetFailureCountdownForTests(int count)
{
    s_FailureCountdown.store(count < 0 ? 0 : count);
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kHeaderSize || ForcedFailure())
        return nullptr;
    char* block = static_cast<char*>(malloc(size + kHeaderSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kHeaderSize;
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kHeaderSize || ForcedFailure())
        return nullptr;
    char* block = static_cast<char*>(realloc(static_cast<char*>(ptr) - kHeaderSize, size + kHeaderSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    return block + kHeaderSize;
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    if (size != 0 && count > (SIZE_MAX - kHeaderSize) / size)
        return nullptr;
    if (ForcedFailure())
        return nullptr;
    const size_t bytes = count * size;
    char* block = static_cast<char*>(calloc(1, bytes + kHeaderSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = bytes;
    return block + kHeaderSize;
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr == nullptr)
        return;
    free(static_cast<char*>(ptr) - kHeaderSize);
}
