#pragma once
// One node of a type tree: the description of a serialized field and, through its children, of every
// field inside it. A node owns its children (kept in label "TypeTree", addresses stable while the node
// lives); the parent pointer is null at the root. Not thread-safe; one thread builds or reads a tree.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"

// Blocks of label "TypeTree" for the children lists. Each thread keeps a bounded number of the node
// blocks it frees and hands them to the next tree it builds, because the same trees are built and
// dropped over and over (one per object written or compared); the rest goes back to the memory manager.
void* AllocateTypeTreeBlock(size_t bytes);
void FreeTypeTreeBlock(void* block, size_t bytes);
// How many freed blocks the calling thread keeps at most.
constexpr int kKeptTypeTreeBlocks = 256;
// The blocks the calling thread keeps now.
int KeptTypeTreeBlockCount();

template <class T> class TypeTreeAllocator
{
public:
    typedef T value_type;
    typedef std::true_type is_always_equal;

    template <class U> struct rebind
    {
        typedef TypeTreeAllocator<U> other;
    };

    TypeTreeAllocator() noexcept = default;
    template <class U> TypeTreeAllocator(const TypeTreeAllocator<U>&) noexcept {}

    MemoryLabel GetLabel() const { return kMemTypeTree; }

    T* allocate(size_t count)
    {
        const size_t bytes = count > SIZE_MAX / sizeof(T) ? SIZE_MAX : count * sizeof(T);
        return static_cast<T*>(AllocateTypeTreeBlock(bytes));
    }
    void deallocate(T* block, size_t count) { FreeTypeTreeBlock(block, count * sizeof(T)); }

    template <class U> bool operator==(const TypeTreeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const TypeTreeAllocator<U>&) const { return false; }
};

class TypeTree
{
public:
    typedef std::list<TypeTree, TypeTreeAllocator<TypeTree>> TypeTreeList;

    enum
    {
        // Persistent pointers inside the field are followed by the id collector.
        kCollectPointersFlag = 0x40,
        // With transfer flag 0x20 the node gets no index.
        kIgnoreIndexFlag = 0x1000,
        // The stream is aligned to 4 bytes after the field.
        kAlignBytesFlag = 0x4000,
        // Some field inside the node aligns; never inherited.
        kAnyChildUsesAlignBytesFlag = 0x8000,
    };

    TypeTree();
    // A fresh node under father with its names and meta flags: what a transfer appends for each field.
    TypeTree(TypeTree* father, const char* name, const char* type, uint32_t metaFlags);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // A fresh node: no children, no parent, empty names, size 0, index -1, version 1, offset -1.
    void Reset();

    // The node reached by following field names joined by '.', or null when a part has no match.
    const TypeTree* FindChildByPath(const char* path) const;
    TypeTree* FindChildByPath(const char* path);

    TypeTreeList m_Children;
    TypeTree* m_Father;
    std::string m_Type;
    std::string m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    int32_t m_IsArray;
    int32_t m_Version;
    uint32_t m_MetaFlag;
    // The field's byte offset inside the object, -1 outside it.
    int32_t m_ByteOffset;
    // Meaningful only while the transfer that built the tree runs.
    void* m_DirectPtr;

private:
    void CopyFieldsFrom(const TypeTree& other);
};

// Byte size, names, version, the align bit and the children in order; index, offset and other flags
// are not compared.
bool CompareTypeTrees(const TypeTree& a, const TypeTree& b);
