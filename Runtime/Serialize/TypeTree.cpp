#include "Runtime/Serialize/TypeTree.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string_view>
#include <unordered_set>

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

// The freed node blocks of one thread, all of one size (a node's); given back when the thread ends.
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

namespace
{
inline void* AllocateFrom(KeptBlocks& kept, size_t bytes)
{
    if (kept.count > 0 && bytes == kept.blockSize)
    {
        void* block = kept.blocks[--kept.count];
        MarkHandedOut(block, bytes);
        return block;
    }
    return AllocateAlignedWithLabel(bytes, kTypeTreeBlockAlignment, kMemTypeTree, kAllocateOptionNone,
                                    __FILE__, __LINE__);
}

inline void FreeInto(KeptBlocks& kept, void* block, size_t bytes)
{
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
} // namespace

void* AllocateTypeTreeBlock(size_t bytes)
{
    return AllocateFrom(t_KeptBlocks, bytes);
}

void FreeTypeTreeBlock(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    FreeInto(t_KeptBlocks, block, bytes);
}

void* TypeTreeBlockBatch::Refill()
{
    KeptBlocks& kept = t_KeptBlocks;
    if (kept.count == 0 || kept.blockSize != sizeof(TypeTree))
        return AllocateFrom(kept, sizeof(TypeTree));
    const int taken = kept.count < kBatchSize ? kept.count : kBatchSize;
    kept.count -= taken;
    for (int i = 0; i < taken; ++i)
    {
        // In the keep's order, so nodes come out as they would one at a time.
        void* block = kept.blocks[kept.count + i];
        MarkHandedOut(block, sizeof(TypeTree));
        m_Blocks[i] = block;
    }
    m_Count = taken - 1;
    return m_Blocks[taken - 1];
}

void TypeTreeBlockBatch::GiveBack()
{
    KeptBlocks& kept = t_KeptBlocks;
    while (m_Count > 0)
        FreeInto(kept, m_Blocks[--m_Count], sizeof(TypeTree));
}

int KeptTypeTreeBlockCount()
{
    return t_KeptBlocks.count;
}

namespace TypeTreeText
{
uintptr_t gReadOnlyLow = 0;
uintptr_t gReadOnlySpan = 0;

namespace
{
constexpr int kMaxReadOnlyRanges = 8;

// The segments of the program itself that are mapped without write access: its literals live there and
// neither change nor go away while the process runs. Shared libraries are left out (they can be unloaded).
struct ReadOnlyRanges
{
    uintptr_t low[kMaxReadOnlyRanges];
    uintptr_t high[kMaxReadOnlyRanges];
    int count = 0;

    ReadOnlyRanges()
    {
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) -> int
            {
                ReadOnlyRanges& ranges = *static_cast<ReadOnlyRanges*>(data);
                for (int i = 0; i < info->dlpi_phnum && ranges.count < kMaxReadOnlyRanges; ++i)
                {
                    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0 || segment.p_memsz == 0)
                        continue;
                    ranges.low[ranges.count] = info->dlpi_addr + segment.p_vaddr;
                    ranges.high[ranges.count] = ranges.low[ranges.count] + segment.p_memsz;
                    ++ranges.count;
                }
                // The first object listed is the program.
                return 1;
            },
            this);
        // The inline check takes the range holding this file's own literals.
        const uintptr_t literal = reinterpret_cast<uintptr_t>("");
        for (int i = 0; i < count; ++i)
            if (literal >= low[i] && literal < high[i])
            {
                gReadOnlyLow = low[i];
                gReadOnlySpan = high[i] - low[i];
            }
    }

    bool Contains(const char* text) const
    {
        const uintptr_t at = reinterpret_cast<uintptr_t>(text);
        for (int i = 0; i < count; ++i)
            if (at >= low[i] && at < high[i])
                return true;
        return false;
    }
};

const ReadOnlyRanges& GetReadOnlyRanges()
{
    static const ReadOnlyRanges ranges;
    return ranges;
}

// Looked up before the program's first tree is built, so the inline check is ready from the start.
[[maybe_unused]] const bool gRangesFound = GetReadOnlyRanges().count > 0;

constexpr size_t kPoolChunkSize = 16 * 1024;

// Copied texts, one copy each; never freed (nodes anywhere may point at them until the process ends).
struct TextPool
{
    std::mutex lock;
    std::unordered_set<std::string_view> texts;
    char* chunk = nullptr;
    size_t left = 0;

    const char* Find(std::string_view text)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = texts.find(text);
        if (found != texts.end())
            return found->data();
        const size_t bytes = text.size() + 1;
        char* copy;
        if (bytes > kPoolChunkSize / 4)
            copy = static_cast<char*>(AllocateWithLabel(bytes, kMemTypeTree, __FILE__, __LINE__));
        else
        {
            if (bytes > left)
            {
                chunk =
                    static_cast<char*>(AllocateWithLabel(kPoolChunkSize, kMemTypeTree, __FILE__, __LINE__));
                left = kPoolChunkSize;
            }
            copy = chunk;
            chunk += bytes;
            left -= bytes;
        }
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
        texts.insert(std::string_view(copy, text.size()));
        return copy;
    }
};

TextPool& GetTextPool()
{
    static TextPool* pool = new TextPool();
    return *pool;
}

// The texts this thread copied last, by source address: the same field name pointer comes back for every
// object of a class. An entry is used only while its source still reads the same.
struct RecentCopy
{
    const char* source;
    const char* kept;
};
constexpr size_t kRecentCopies = 64;
thread_local RecentCopy t_RecentCopies[kRecentCopies];
} // namespace

const char* KeepCopy(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return "";
    const ReadOnlyRanges& ranges = GetReadOnlyRanges();
    if (ranges.Contains(text))
        return text;
    RecentCopy& recent = t_RecentCopies[(reinterpret_cast<uintptr_t>(text) >> 3) % kRecentCopies];
    if (recent.source == text && std::strcmp(recent.kept, text) == 0)
        return recent.kept;
    const char* kept = GetTextPool().Find(std::string_view(text));
    recent.source = text;
    recent.kept = kept;
    return kept;
}

const char* KeepCopy(const char* text, size_t length)
{
    // A name ends at its first NUL, as the C string it is read back as.
    const size_t end = std::char_traits<char>::length(text);
    if (end < length)
        length = end;
    if (length == 0)
        return "";
    return GetTextPool().Find(std::string_view(text, length));
}
} // namespace TypeTreeText

std::ostream& operator<<(std::ostream& out, const TypeTreeName& name)
{
    return out << name.c_str();
}

static_assert(std::is_trivially_destructible<TypeTreeName>::value, "a freed node runs no destructor");

void TypeTree::TypeTreeList::clear() noexcept
{
    TypeTree* node = m_First;
    if (node == nullptr)
        return;
    m_First = nullptr;
    m_Last = nullptr;
    m_Size = 0;
    KeptBlocks& kept = t_KeptBlocks;
    // The keep's checks, made once for the whole walk rather than per node.
    const bool keeps = !kept.closed && (kept.count == 0 || kept.blockSize == sizeof(TypeTree));
    if (keeps)
        kept.blockSize = sizeof(TypeTree);
    while (node != nullptr)
    {
        TypeTree* next = node->m_Next;
        // The node's own children go to the front of what is left, so no walk needs a stack.
        const TypeTreeList& children = node->m_Children;
        if (children.m_First != nullptr)
        {
            children.m_Last->m_Next = next;
            next = children.m_First;
        }
        // What is left of the node (names, numbers) needs no destructor.
        if (keeps && kept.count < kKeptTypeTreeBlocks)
        {
            MarkKept(node, sizeof(TypeTree));
            kept.blocks[kept.count++] = node;
        }
        else
            FreeInto(kept, node, sizeof(TypeTree));
        node = next;
    }
}

void TypeTree::CopyChildren(const TypeTree& other, TypeTree* father, TypeTreeList& list)
{
    KeptBlocks& kept = t_KeptBlocks;
    const TypeTree* source = other.m_Children.m_First;
    if (source == nullptr)
        return;
    // A pre-order walk without a stack however deep the tree: a copy whose children are being made holds
    // its source in its address field until it is left.
    TypeTree* parent = father;
    TypeTreeList* into = &list;
    for (;;)
    {
        TypeTree* copy = new (AllocateFrom(kept, sizeof(TypeTree))) TypeTree(parent, *source);
        into->Link(copy);
        if (source->m_Children.m_First != nullptr)
        {
            copy->m_DirectPtr = const_cast<TypeTree*>(source);
            parent = copy;
            into = &copy->m_Children;
            source = source->m_Children.m_First;
            continue;
        }
        while (source->m_Next == nullptr)
        {
            if (parent == father)
                return;
            TypeTree* left = parent;
            source = static_cast<const TypeTree*>(left->m_DirectPtr);
            left->m_DirectPtr = source->m_DirectPtr;
            parent = left->m_Father;
            into = parent == father ? &list : &parent->m_Children;
        }
        source = source->m_Next;
    }
}

// A copy keeps no parent of its own; its children are built in place and point at it.
TypeTree::TypeTree(const TypeTree& other) : TypeTree(nullptr, other)
{
    CopyChildren(other, this, m_Children);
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
    // Copied before anything of this node is dropped: other may lie below it. A node's own parent stays;
    // copied children point at their new parent.
    TypeTreeList copies;
    CopyChildren(other, this, copies);
    TypeTree fields;
    fields.CopyFieldsFrom(other);
    m_Children.clear();
    CopyFieldsFrom(fields);
    std::swap(m_Children.m_First, copies.m_First);
    std::swap(m_Children.m_Last, copies.m_Last);
    std::swap(m_Children.m_Size, copies.m_Size);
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
            const char* name = child.m_Name.c_str();
            if (std::strncmp(name, part, length) == 0 && name[length] == '\0')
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
