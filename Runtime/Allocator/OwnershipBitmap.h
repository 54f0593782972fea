#pragma once
// A radix table with one bit per 16-byte unit of the 48-bit user address space: it answers whether a
// block start was registered. Four inner levels (bits 47-39, 38-30, 29-21, 20-13) lead to leaves of
// 16 words of 32 bits (bits 12-9 pick the word, 8-4 the bit). Nodes come from LowLevelAllocator, are
// made when first needed and freed when their subtree empties. Not thread-safe: the owner locks.

#include <cstddef>
#include <cstdint>

class OwnershipBitmap
{
public:
    enum
    {
        kAddressBits = 48,
        kLeafWords = 16,
        kLeafNodeBytes = kLeafWords * 4 + 4, // 16 words and the count
        kLevelCount = 4,
    };

    OwnershipBitmap();
    ~OwnershipBitmap();
    OwnershipBitmap(const OwnershipBitmap&) = delete;
    OwnershipBitmap& operator=(const OwnershipBitmap&) = delete;

    // False for addresses at or above 2^48, which the table cannot describe.
    // Only 16-byte aligned addresses below 2^48 can be registered.
    static bool CanRegister(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        return (address >> kAddressBits) == 0 && (address & 15) == 0;
    }

    // False when the address cannot be registered or a node could not be made (then nothing changed).
    bool Register(const void* ptr);
    // False when the address was not registered (then nothing changed).
    bool Unregister(const void* ptr) { return UnregisterAddress(reinterpret_cast<uintptr_t>(ptr)); }
    // Takes the address as a number, for blocks the C library has already moved or given back.
    bool UnregisterAddress(uintptr_t address);
    bool Contains(const void* ptr) const;
    bool IsEmpty() const { return m_Root == nullptr; }

    // Bytes held by live nodes (spare nodes kept for reuse are not live); the owner counts them as overhead.
    size_t GetNodeBytes() const { return m_NodeBytes; }
    static size_t GetInnerNodeBytes(int level);

private:
    struct Leaf;

    void FreeSubtree(void* node, int level);
    // Emptied nodes are all zero, so one per level is kept for reuse: a heap that empties and refills
    // (one block allocated and freed in a loop) does not make and free a whole path every time.
    void* MakeNode(int level);
    void ReleaseNode(void* node, int level);

    // The path (root to leaf) of the last leaf used: neighbouring blocks skip the walk. Cleared whenever
    // a node is released.
    bool FindCachedPath(uintptr_t address, void** path) const;
    void CachePath(uintptr_t address, void* const* path) const;
    // Fills the path from root to leaf for an address whose nodes all exist; false when one is missing.
    bool FindPath(uintptr_t address, void** path) const;

    void* m_Root; // an inner node: its entries followed by one count word
    size_t m_NodeBytes;
    void* m_SpareNodes[kLevelCount + 1];
    mutable uintptr_t m_CachedLeafKey;
    mutable void* m_CachedPath[kLevelCount + 1];
};
