#pragma once
// The raw system heap below the default and stack allocators. Every block carries a 32-byte header (its
// size in the first word), so blocks stay 16-byte aligned and what the allocators above write right
// before their data lies past the words the C library writes into a chunk it takes back (up to 32
// bytes into it for its large free lists). Every block's pages are counted in HeldPages while it lives.
// Thread-safe like the C library heap.

#include <atomic>
#include <cstddef>

class LowLevelAllocator
{
public:
    // Null when the heap fails or size + kHeaderSize does not fit in size_t.
    static void* Malloc(size_t size);
    // On failure the old block stays valid and null is answered.
    static void* Realloc(void* ptr, size_t size);
    static void* Calloc(size_t count, size_t size);
    static void Free(void* ptr);

    enum
    {
        kHeaderSize = 32
    };

    // Tests force heap failures: the next count - 1 requests succeed, the count-th and every later one
    // fail until the countdown is set again (0 turns forced failures off). Process-wide.
    static void SetFailureCountdownForTests(int count);
    // True while a countdown is set: caches above this heap then ask it for every block.
    static bool FailuresArmedForTests() { return s_FailureCountdown.load(std::memory_order_relaxed) != 0; }
    // The countdown itself (0: off).
    static std::atomic<int> s_FailureCountdown;
};
