/*
 * Keeps one bit per possible block start in a five-step radix tree: four inner nodes chosen by
 * successive address bits, then a leaf of bit words. Registering finds or builds the path, sets
 * the bit and raises the counts along it; unregistering does the reverse and gives back emptied
 * nodes, so a live node always has something registered beneath it. Both, like lookups, first try
 * the remembered path of the last address, which is sound only while releasing an inner node
 * forgets it. Released nodes may wait as spares and must therefore be all zero.
 */
#include "Runtime/Allocator/OwnershipBitmap.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

namespace
{
// Index bits of each inner level, from the root down, and the shift of its lowest bit.
const int kLevelBits[OwnershipBitmap::kLevelCount] = {9, 9, 9, 8};
// Each shift is the next level's shift plus that level's bits (13 + 8 = 21, 21 + 9 = 30), so the
// levels cover bits 13 to 47 without gap or overlap.
const int kLevelShift[OwnershipBitmap::kLevelCount] = {39, 30, 21, 13};

inline size_t LevelIndex(uintptr_t address, int level)
{
    // Address 0x2230 gives entry 1 at level 3 (0x2230 >> 13) and entry 0 at the levels above.
    return (address >> kLevelShift[level]) & ((uintptr_t(1) << kLevelBits[level]) - 1);
}
} // namespace

struct OwnershipBitmap::Leaf
{
    // A word covers 32 * 16 = 512 bytes of address space, and the whole leaf 8 KiB.
    uint32_t words[kLeafWords];
    uint32_t count; // number of set bits
};

namespace
{
inline size_t EntryCount(int level)
{
    return size_t(1) << kLevelBits[level];
}

inline size_t& NodeCount(void* node, int level)
{
    // The count sits directly behind the last entry, which is why GetInnerNodeBytes adds one
    // size_t.
    return *reinterpret_cast<size_t*>(static_cast<void**>(node) + EntryCount(level));
}

inline void*& NodeEntry(void* node, int level, uintptr_t address)
{
    return static_cast<void**>(node)[LevelIndex(address, level)];
}
} // namespace

size_t OwnershipBitmap::GetInnerNodeBytes(int level)
{
    return EntryCount(level) * sizeof(void*) + sizeof(size_t);
}

namespace
{
// A real key is a 48-bit address shifted right by 21, so it has at most 27 bits and cannot equal
// this value.
const uintptr_t kNoCachedLeaf = ~uintptr_t(0);
}

OwnershipBitmap::OwnershipBitmap() : m_Root(nullptr), m_NodeBytes(0), m_CachedLeafKey(kNoCachedLeaf)
{
    for (void*& spare : m_SpareNodes)
        spare = nullptr;
}

OwnershipBitmap::~OwnershipBitmap()
{
    // FreeSubtree bypasses ReleaseNode, so the byte total is reset by hand and the spares, which
    // are not in the tree, are freed separately.
    if (m_Root != nullptr)
        FreeSubtree(m_Root, 0);
    m_Root = nullptr;
    m_NodeBytes = 0;
    for (void*& spare : m_SpareNodes)
    {
        LowLevelAllocator::Free(spare);
        spare = nullptr;
    }
}

void* OwnershipBitmap::MakeNode(int level)
{
    const size_t bytes = level < kLevelCount ? GetInnerNodeBytes(level) : size_t(kLeafNodeBytes);
    void* node = m_SpareNodes[level];
    if (node != nullptr)
        m_SpareNodes[level] = nullptr;
    else
        node = LowLevelAllocator::Calloc(1, bytes);
    if (node != nullptr)
        m_NodeBytes += bytes;
    return node;
}

bool OwnershipBitmap::FindCachedPath(uintptr_t address, void** path) const
{
    // Bits 21 and up pick the entries of levels 0 to 2 and so fix all four inner nodes; one cached
    // path serves a 2 MiB range. True may still come with a null leaf, which callers must check.
    if ((address >> 21) != m_CachedLeafKey)
        return false;
    for (int level = 0; level < kLevelCount; ++level)
        path[level] = m_CachedPath[level];
    // The leaf itself is read from the last inner node: leaves come and go more often than inner nodes.
    path[kLevelCount] = NodeEntry(path[kLevelCount - 1], kLevelCount - 1, address);
    return true;
}

void OwnershipBitmap::CachePath(uintptr_t address, void* const* path) const
{
    for (int level = 0; level < kLevelCount; ++level)
        m_CachedPath[level] = path[level];
    m_CachedLeafKey = address >> 21;
}

void OwnershipBitmap::ReleaseNode(void* node, int level)
{
    // Releasing a leaf keeps the cache, because only inner nodes are taken from it.
    if (level < kLevelCount)
        m_CachedLeafKey = kNoCachedLeaf;
    m_NodeBytes -= level < kLevelCount ? GetInnerNodeBytes(level) : size_t(kLeafNodeBytes);
    if (m_SpareNodes[level] == nullptr)
        m_SpareNodes[level] = node;
    else
        LowLevelAllocator::Free(node);
}

void OwnershipBitmap::FreeSubtree(void* node, int level)
{
    for (size_t i = 0; i < EntryCount(level); ++i)
    {
        void* child = static_cast<void**>(node)[i];
        if (child == nullptr)
            continue;
        // Leaves hold bits rather than pointers, so the recursion must stop above them.
        if (level + 1 < kLevelCount)
            FreeSubtree(child, level + 1);
        else
            LowLevelAllocator::Free(child);
    }
    LowLevelAllocator::Free(node);
}

bool OwnershipBitmap::Register(const void* ptr)
{
    if (!CanRegister(ptr))
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);

    // Find or make the path first, so a failed node allocation leaves the counts untouched.
    void* path[kLevelCount + 1];
    if (!FindCachedPath(address, path))
    {
        // Marks the nodes made by this call; those found already in place hold other blocks and
        // must survive an undo.
        bool made[kLevelCount + 1] = {};
        void** slot = &m_Root;
        for (int level = 0; level <= kLevelCount; ++level)
        {
            if (*slot == nullptr)
            {
                void* node = MakeNode(level);
                if (node == nullptr)
                {
                    // Undo the nodes made on this path, deepest first; they are still empty.
                    for (int undo = level - 1; undo >= 0 && made[undo]; --undo)
                    {
                        void** parentSlot =
                            undo == 0 ? &m_Root : &NodeEntry(path[undo - 1], undo - 1, address);
                        *parentSlot = nullptr;
                        ReleaseNode(path[undo], undo);
                    }
                    return false;
                }
                *slot = node;
                made[level] = true;
            }
            path[level] = *slot;
            if (level < kLevelCount)
                slot = &NodeEntry(path[level], level, address);
        }
        CachePath(address, path);
    }
    else if (path[kLevelCount] == nullptr)
    {
        void* leaf = MakeNode(kLevelCount);
        if (leaf == nullptr)
            return false;
        NodeEntry(path[kLevelCount - 1], kLevelCount - 1, address) = leaf;
        path[kLevelCount] = leaf;
    }

    // An inner count moves by 4 per block beneath it, so it reaches 0 exactly when its subtree empties.
    Leaf* leaf = static_cast<Leaf*>(path[kLevelCount]);
    // For 0x2230 the word is (0x2230 >> 9) & 15 = 1 and the bit is (0x2230 >> 4) & 31 = 3.
    const uint32_t bit = uint32_t(1) << ((address >> 4) & 31);
    uint32_t& word = leaf->words[(address >> 9) & (kLeafWords - 1)];
    if ((word & bit) != 0)
        return true; // already registered: counts stay exact
    word |= bit;
    ++leaf->count;
    for (int level = 0; level < kLevelCount; ++level)
        NodeCount(path[level], level) += 4;
    return true;
}

bool OwnershipBitmap::FindPath(uintptr_t address, void** path) const
{
    if (FindCachedPath(address, path))
        return true;
    // Callers check that the root exists before coming here.
    path[0] = m_Root;
    for (int level = 0; level < kLevelCount; ++level)
    {
        path[level + 1] = NodeEntry(path[level], level, address);
        if (path[level + 1] == nullptr)
            return false;
    }
    CachePath(address, path);
    return true;
}

bool OwnershipBitmap::UnregisterAddress(uintptr_t address)
{
    if (!CanRegister(reinterpret_cast<const void*>(address)) || m_Root == nullptr)
        return false;
    void* path[kLevelCount + 1];
    if (!FindPath(address, path))
        return false;
    Leaf* leaf = static_cast<Leaf*>(path[kLevelCount]);
    if (leaf == nullptr)
        return false;
    const uint32_t bit = uint32_t(1) << ((address >> 4) & 31);
    uint32_t& word = leaf->words[(address >> 9) & (kLeafWords - 1)];
    if ((word & bit) == 0)
        return false;
    word &= ~bit;

    // Shrink the counts from the leaf up; a node whose count reaches 0 is freed and unlinked.
    bool freeChild = --leaf->count == 0;
    if (freeChild)
        ReleaseNode(leaf, kLevelCount);
    for (int level = kLevelCount - 1; level >= 0; --level)
    {
        if (freeChild)
            NodeEntry(path[level], level, address) = nullptr;
        // The entry is cleared before the count is tested, so a node reaching 0 is already all
        // zero when released. The count is not read again after that, since ReleaseNode may free
        // the node.
        size_t& count = NodeCount(path[level], level);
        count -= 4;
        freeChild = count == 0;
        if (freeChild)
            ReleaseNode(path[level], level);
    }
    if (freeChild)
        m_Root = nullptr;
    return true;
}

bool OwnershipBitmap::Contains(const void* ptr) const
{
    if (!CanRegister(ptr) || m_Root == nullptr)
        return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    void* path[kLevelCount + 1];
    // Even this const lookup can rewrite the cached path, so concurrent readers need the owner's
    // lock too.
    if (!FindPath(address, path))
        return false;
    const Leaf* leaf = static_cast<const Leaf*>(path[kLevelCount]);
    if (leaf == nullptr)
        return false;
    const uint32_t bit = uint32_t(1) << ((address >> 4) & 31);
    return (leaf->words[(address >> 9) & (kLeafWords - 1)] & bit) != 0;
}
