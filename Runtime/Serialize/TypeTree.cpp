#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define HALVO_TYPETREE_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVO_TYPETREE_POISON 1
#endif
#endif
#ifdef HALVO_TYPETREE_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace
{
constexpr size_t kTypeTreeBlockAlignment = 16;

// A kept block stays unusable to the address checker until it is handed out again.
inline void MarkKept(void* block, size_t bytes)
{
#ifdef HALVO_TYPETREE_POISON
    ASAN_POISON_MEMORY_REGION(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

inline void MarkHandedOut(void* block, size_t bytes)
{
#ifdef HALVO_TYPETREE_POISON
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

// The freed node blocks of one thread, all of one size (a list node's); given back when the thread ends.
// A tree freed after that (by a later thread-exit or static destructor) goes straight back.
struct KeptBlocks
{
    size_t blockSize = 0;
    int count = 0;
    bool closed = false;
    void* blocks[kKeptTypeTreeBlocks];

    ~KeptBlocks()
    {
        closed = true;
        while (count > 0)
        {
            void* block = blocks[--count];
            MarkHandedOut(block, blockSize);
            FreeWithLabel(block, kMemTypeTree);
        }
    }
};

thread_local KeptBlocks t_KeptBlocks;
} // namespace

void* AllocateTypeTreeBlock(size_t bytes)
{
    KeptBlocks& kept = t_KeptBlocks;
    if (kept.count > 0 && bytes == kept.blockSize)
    {
        void* block = kept.blocks[--kept.count];
        MarkHandedOut(block, bytes);
        return block;
    }
    return AllocateAlignedWithLabel(bytes, kTypeTreeBlockAlignment, kMemTypeTree, kAllocateOptionNone,
                                    __FILE__, __LINE__);
}

void FreeTypeTreeBlock(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    KeptBlocks& kept = t_KeptBlocks;
    if (kept.closed)
    {
        FreeWithLabel(block, kMemTypeTree);
        return;
    }
    if (kept.count == 0)
        kept.blockSize = bytes;
    if (bytes == kept.blockSize && kept.count < kKeptTypeTreeBlocks)
    {
        MarkKept(block, bytes);
        kept.blocks[kept.count++] = block;
        return;
    }
    FreeWithLabel(block, kMemTypeTree);
}

int KeptTypeTreeBlockCount()
{
    return t_KeptBlocks.count;
}

TypeTree::TypeTree()
    : m_Father(nullptr), m_ByteSize(0), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlag(0),
      m_ByteOffset(-1), m_DirectPtr(nullptr)
{
}

TypeTree::TypeTree(TypeTree* father, const char* name, const char* type, uint32_t metaFlags)
    : m_Father(father), m_Type(type), m_Name(name), m_ByteSize(0), m_Index(-1), m_IsArray(0), m_Version(1),
      m_MetaFlag(metaFlags), m_ByteOffset(-1), m_DirectPtr(nullptr)
{
}

// A copy keeps no parent of its own; its children are built in place and point at it.
TypeTree::TypeTree(const TypeTree& other)
    : m_Father(nullptr), m_Type(other.m_Type), m_Name(other.m_Name), m_ByteSize(other.m_ByteSize),
      m_Index(other.m_Index), m_IsArray(other.m_IsArray), m_Version(other.m_Version),
      m_MetaFlag(other.m_MetaFlag), m_ByteOffset(other.m_ByteOffset), m_DirectPtr(other.m_DirectPtr)
{
    for (const TypeTree& child : other.m_Children)
        m_Children.emplace_back(child).m_Father = this;
}

void TypeTree::CopyFieldsFrom(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    // A node's own parent stays; copied children point at their new parent.
    CopyFieldsFrom(other);
    auto source = other.m_Children.begin();
    auto target = m_Children.begin();
    for (; source != other.m_Children.end() && target != m_Children.end(); ++source, ++target)
    {
        *target = *source;
        target->m_Father = this;
    }
    m_Children.erase(target, m_Children.end());
    for (; source != other.m_Children.end(); ++source)
        m_Children.emplace_back(*source).m_Father = this;
    return *this;
}

void TypeTree::Reset()
{
    m_Children.clear();
    m_Father = nullptr;
    m_Type.clear();
    m_Name.clear();
    m_ByteSize = 0;
    m_Index = -1;
    m_IsArray = 0;
    m_Version = 1;
    m_MetaFlag = 0;
    m_ByteOffset = -1;
    m_DirectPtr = nullptr;
}

const TypeTree* TypeTree::FindChildByPath(const char* path) const
{
    if (path == nullptr)
        return nullptr;
    const TypeTree* node = this;
    const char* part = path;
    for (;;)
    {
        const char* dot = std::strchr(part, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - part) : std::strlen(part);
        const TypeTree* match = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && child.m_Name.compare(0, length, part, length) == 0)
            {
                match = &child;
                break;
            }
        }
        if (match == nullptr)
            return nullptr;
        node = match;
        if (dot == nullptr)
            return node;
        part = dot + 1;
    }
}

TypeTree* TypeTree::FindChildByPath(const char* path)
{
    return const_cast<TypeTree*>(static_cast<const TypeTree*>(this)->FindChildByPath(path));
}

bool CompareTypeTrees(const TypeTree& a, const TypeTree& b)
{
    if (a.m_ByteSize != b.m_ByteSize || a.m_Version != b.m_Version || a.m_Name != b.m_Name ||
        a.m_Type != b.m_Type)
        return false;
    if ((a.m_MetaFlag & TypeTree::kAlignBytesFlag) != (b.m_MetaFlag & TypeTree::kAlignBytesFlag))
        return false;
    if (a.m_Children.size() != b.m_Children.size())
        return false;
    auto ia = a.m_Children.begin();
    auto ib = b.m_Children.begin();
    for (; ia != a.m_Children.end(); ++ia, ++ib)
    {
        if (!CompareTypeTrees(*ia, *ib))
            return false;
    }
    return true;
}
