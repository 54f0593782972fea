#pragma once
// Which 4 KiB pages hold live low-level blocks, and which held one at some time. A free of a pointer no
// allocator owns asks here before it reads the bytes before that pointer: a page with a live block is
// mapped, a page that never held one belongs to the C library alone, and a page that held one before
// may have been given back to the system (a large block is unmapped when it is freed).
//
// One 32-bit counter per page of the 48-bit address space: bits 0-30 count the live blocks overlapping
// the page, bit 31 says a block was there once. Two levels: a static table indexed by address bits
// 30-47 points to leaves of 2^18 counters (1 MiB, one per GiB of addresses), mapped on first use and
// never given back, so a lookup is two dependent loads and needs no lock.

#include <atomic>
#include <cstddef>
#include <cstdint>

class HeldPages
{
public:
    enum State
    {
        kNeverHeld,
        kHeldBefore,
        kHeld
    };

    enum : uint32_t
    {
        kPageShift = 12,
        kLeafBits = 18,
        kTopBits = 18,
        kAddressBits = 48,
        kEverHeldBit = 0x80000000u,
        kCountMask = 0x7FFFFFFFu,
    };

    // Counts a live block over [start, start + size). False when a leaf cannot be mapped; nothing is
    // counted then.
    static bool Take(const void* start, size_t size);
    // Ends what Take counted for the same range.
    static void Give(const void* start, size_t size);
    // A counted block resized from the old range to the new one: only the pages the two do not share
    // change, so a block growing in place costs its new pages, not all of them. False when a leaf cannot
    // be mapped; the old range is still counted then.
    static bool Retake(const void* oldStart, size_t oldSize, const void* newStart, size_t newSize);

    static State Query(const void* ptr)
    {
        const uint32_t counter = Counter(ptr);
        if ((counter & kCountMask) != 0)
            return kHeld;
        return counter != 0 ? kHeldBefore : kNeverHeld;
    }

    // True when a live block overlaps ptr's page, so reading there cannot fault.
    static bool IsHeld(const void* ptr) { return (Counter(ptr) & kCountMask) != 0; }

    // Copies the size bytes at ptr without touching them from user code: false when any of them is not
    // mapped (or the copy could not be made). A system call: only for rare paths.
    static bool ReadSafely(const void* ptr, void* out, size_t size);

private:
    static bool MapLeaves(uintptr_t first, uintptr_t last);
    static void TakePages(uintptr_t first, uintptr_t last);
    static void GivePages(uintptr_t first, uintptr_t last);

    static uint32_t Counter(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if ((address >> kAddressBits) != 0)
            return 0;
        const std::atomic<uint32_t>* leaf =
            s_Leaves[address >> (kPageShift + kLeafBits)].load(std::memory_order_acquire);
        if (leaf == nullptr)
            return 0;
        return leaf[(address >> kPageShift) & ((1u << kLeafBits) - 1)].load(std::memory_order_relaxed);
    }

    static std::atomic<std::atomic<uint32_t>*> s_Leaves[1u << kTopBits];
};
