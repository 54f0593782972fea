#include "Runtime/Allocator/LowLevelAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/HeldPages.h"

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

namespace
{
// Header words: the size, then whether the block's pages are counted in HeldPages (a resize whose new
// range could not be counted keeps its block uncounted rather than lose it).
enum : size_t
{
    kUncounted = 0,
    kCounted = 1,
};

void* Finish(char* block, size_t size, bool counted)
{
    size_t* header = reinterpret_cast<size_t*>(block);
    header[0] = size;
    header[1] = counted ? kCounted : kUncounted;
    return block + LowLevelAllocator::kHeaderSize;
}

char* BlockOf(void* ptr)
{
    return static_cast<char*>(ptr) - LowLevelAllocator::kHeaderSize;
}

void GiveBlock(char* block)
{
    const size_t* header = reinterpret_cast<const size_t*>(block);
    if (header[1] == kCounted)
        HeldPages::Give(block, header[0] + LowLevelAllocator::kHeaderSize);
}
} // namespace

void* LowLevelAllocator::Malloc(size_t size)
{
    if (size > SIZE_MAX - kHeaderSize || ForcedFailure())
        return nullptr;
    char* block = static_cast<char*>(malloc(size + kHeaderSize));
    if (block == nullptr)
        return nullptr;
    if (!HeldPages::Take(block, size + kHeaderSize))
    {
        free(block);
        return nullptr;
    }
    return Finish(block, size, true);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return Malloc(size);
    if (size > SIZE_MAX - kHeaderSize || ForcedFailure())
        return nullptr;
    char* oldBlock = BlockOf(ptr);
    const size_t oldSize = reinterpret_cast<const size_t*>(oldBlock)[0];
    const bool oldCounted = reinterpret_cast<const size_t*>(oldBlock)[1] == kCounted;
    // Only the old range's address is needed once the block moved (hidden from the compiler, which
    // would take the number for a use of the freed pointer).
    uintptr_t oldAddress = reinterpret_cast<uintptr_t>(oldBlock);
    __asm__("" : "+r"(oldAddress));
    char* block = static_cast<char*>(realloc(oldBlock, size + kHeaderSize));
    if (block == nullptr)
        return nullptr;
    // The new range is counted before the old one is given, so pages both share never read as free.
    bool counted;
    if (oldCounted)
    {
        const void* oldRange = reinterpret_cast<const void*>(oldAddress);
        counted = HeldPages::Retake(oldRange, oldSize + kHeaderSize, block, size + kHeaderSize);
        if (!counted)
            HeldPages::Give(oldRange, oldSize + kHeaderSize);
    }
    else
        counted = HeldPages::Take(block, size + kHeaderSize);
    return Finish(block, size, counted);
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
    if (!HeldPages::Take(block, bytes + kHeaderSize))
    {
        free(block);
        return nullptr;
    }
    return Finish(block, bytes, true);
}

void LowLevelAllocator::Free(void* ptr)
{
    if (ptr == nullptr)
        return;
    char* block = BlockOf(ptr);
    GiveBlock(block);
    free(block);
}
