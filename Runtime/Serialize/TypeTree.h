#pragma once
// One node of a type tree: the description of a serialized field and, through its children, of every
// field inside it. A node owns its children, which are linked in place (one block of label "TypeTree"
// per node, addresses stable while the node lives); the parent pointer is null at the root. Names are
// pointers to text that lives as long as the process (see TypeTreeName), so building and copying a tree
// never copies a string. Not thread-safe; one thread builds or reads a tree.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <iterator>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

// Blocks of label "TypeTree", one per node. Each thread keeps a bounded number of the node blocks it
// frees and hands them to the next tree it builds, because the same trees are built and dropped over and
// over (one per object written or compared); the rest goes back to the memory manager.
void* AllocateTypeTreeBlock(size_t bytes);
void FreeTypeTreeBlock(void* block, size_t bytes);
// How many freed blocks the calling thread keeps at most.
constexpr int kKeptTypeTreeBlocks = 256;
// The blocks the calling thread keeps now.
int KeptTypeTreeBlockCount();

// Node blocks taken from the calling thread's keep several at a time, so a transfer that appends many
// nodes pays for the keep once a batch; the blocks left over go back to the keep when the batch ends.
// When the keep is empty a block comes straight from the memory manager, one at a time.
class TypeTreeBlockBatch
{
public:
    TypeTreeBlockBatch() = default;
    TypeTreeBlockBatch(const TypeTreeBlockBatch&) = delete;
    TypeTreeBlockBatch& operator=(const TypeTreeBlockBatch&) = delete;
    ~TypeTreeBlockBatch()
    {
        if (m_Count > 0)
            GiveBack();
    }

    // A block of one node's size.
    void* Take() { return m_Count > 0 ? m_Blocks[--m_Count] : Refill(); }
    // Whether TakeSpare may be called: a block is at hand without going to the keep.
    bool HasSpare() const { return m_Count > 0; }
    void* TakeSpare() { return m_Blocks[--m_Count]; }

private:
    static constexpr int kBatchSize = 32;
    void* Refill();
    void GiveBack();

    void* m_Blocks[kBatchSize];
    int m_Count = 0;
};

namespace TypeTreeText
{
// The program's own read-only text, [gReadOnlyLow, gReadOnlyLow + gReadOnlySpan); found while the
// program's statics are set up, before any other thread runs. A span of 0 means not found yet.
extern uintptr_t gReadOnlyLow;
extern uintptr_t gReadOnlySpan;
// Text that is not the program's own: null becomes "", the rest is copied once into a pool that is
// never freed, so equal texts share one copy.
const char* KeepCopy(const char* text);
const char* KeepCopy(const char* text, size_t length);

// Whether text lies in the program's read-only literals.
inline bool IsProgramText(const char* text)
{
    return reinterpret_cast<uintptr_t>(text) - gReadOnlyLow < gReadOnlySpan;
}
// Text that stays readable and unchanged for the life of the process: literals of the program as they
// are, anything else (a buffer, a std::string, a runtime's metadata) as a pooled copy.
inline const char* Keep(const char* text)
{
    return IsProgramText(text) ? text : KeepCopy(text);
}
} // namespace TypeTreeText

// A type or field name of a node. Holds a pointer to kept text (never null), so copies are free and a
// name stays valid after whatever it was made from is gone.
class TypeTreeName
{
public:
    TypeTreeName() noexcept : m_Text("") {}
    TypeTreeName(const char* text) : m_Text(TypeTreeText::Keep(text)) {}
    explicit TypeTreeName(const std::string& text) : m_Text(TypeTreeText::KeepCopy(text.c_str(), text.size()))
    {
    }
    // Text the caller knows is kept already (TypeTreeText::Keep would give it back as it is).
    static TypeTreeName FromKeptText(const char* text) noexcept
    {
        TypeTreeName name;
        name.m_Text = text;
        return name;
    }
    TypeTreeName& operator=(const char* text)
    {
        m_Text = TypeTreeText::Keep(text);
        return *this;
    }
    TypeTreeName& operator=(const std::string& text)
    {
        m_Text = TypeTreeText::KeepCopy(text.c_str(), text.size());
        return *this;
    }

    const char* c_str() const noexcept { return m_Text; }
    size_t size() const noexcept { return std::strlen(m_Text); }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return m_Text[0] == '\0'; }
    void clear() noexcept { m_Text = ""; }
    operator std::string() const { return std::string(m_Text); }

    friend bool operator==(const TypeTreeName& a, const TypeTreeName& b)
    {
        return a.m_Text == b.m_Text || std::strcmp(a.m_Text, b.m_Text) == 0;
    }
    friend bool operator==(const TypeTreeName& a, const char* b)
    {
        return b != nullptr && std::strcmp(a.m_Text, b) == 0;
    }
    friend bool operator==(const char* a, const TypeTreeName& b) { return b == a; }
    friend bool operator==(const TypeTreeName& a, const std::string& b) { return b.compare(a.m_Text) == 0; }
    friend bool operator==(const std::string& a, const TypeTreeName& b) { return b == a; }
    template <class Other> friend bool operator!=(const TypeTreeName& a, const Other& b) { return !(a == b); }
    friend bool operator!=(const char* a, const TypeTreeName& b) { return !(b == a); }
    friend bool operator!=(const std::string& a, const TypeTreeName& b) { return !(b == a); }
    friend bool operator<(const TypeTreeName& a, const TypeTreeName& b)
    {
        return std::strcmp(a.m_Text, b.m_Text) < 0;
    }

    friend std::string operator+(const TypeTreeName& a, const char* b) { return std::string(a.m_Text) + b; }
    friend std::string operator+(const TypeTreeName& a, const std::string& b) { return a.m_Text + b; }
    friend std::string operator+(const char* a, const TypeTreeName& b) { return std::string(a) + b.m_Text; }
    friend std::string operator+(const std::string& a, const TypeTreeName& b) { return a + b.m_Text; }
    friend std::string operator+(std::string&& a, const TypeTreeName& b)
    {
        return std::move(a.append(b.m_Text));
    }

private:
    const char* m_Text;
};

std::ostream& operator<<(std::ostream& out, const TypeTreeName& name);

class TypeTree
{
public:
    // The children of a node, in order: a list linked through the nodes themselves. Owns its nodes.
    class TypeTreeList
    {
    public:
        template <class Node> class Iterator
        {
        public:
            typedef std::bidirectional_iterator_tag iterator_category;
            typedef TypeTree value_type;
            typedef std::ptrdiff_t difference_type;
            typedef Node* pointer;
            typedef Node& reference;

            Iterator() = default;
            Iterator(Node* node, const TypeTreeList* list) : m_Node(node), m_List(list) {}
            // An iterator converts to a const_iterator.
            template <class Other, class = typename std::enable_if<std::is_const<Node>::value &&
                                                                   !std::is_const<Other>::value>::type>
            Iterator(const Iterator<Other>& other) : m_Node(other.m_Node), m_List(other.m_List)
            {
            }

            reference operator*() const { return *m_Node; }
            pointer operator->() const { return m_Node; }
            Iterator& operator++()
            {
                m_Node = m_Node->m_Next;
                return *this;
            }
            Iterator operator++(int)
            {
                Iterator before = *this;
                ++*this;
                return before;
            }
            Iterator& operator--()
            {
                m_Node = m_Node != nullptr ? m_Node->m_Prev : m_List->m_Last;
                return *this;
            }
            Iterator operator--(int)
            {
                Iterator before = *this;
                --*this;
                return before;
            }
            template <class Other> bool operator==(const Iterator<Other>& other) const
            {
                return m_Node == other.m_Node;
            }
            template <class Other> bool operator!=(const Iterator<Other>& other) const
            {
                return m_Node != other.m_Node;
            }

        private:
            template <class> friend class Iterator;
            Node* m_Node = nullptr;
            const TypeTreeList* m_List = nullptr;
        };
        typedef Iterator<TypeTree> iterator;
        typedef Iterator<const TypeTree> const_iterator;
        typedef TypeTree value_type;
        typedef size_t size_type;

        TypeTreeList() noexcept : m_First(nullptr), m_Last(nullptr), m_Size(0) {}
        TypeTreeList(const TypeTreeList&) = delete;
        TypeTreeList& operator=(const TypeTreeList&) = delete;
        ~TypeTreeList() { clear(); }

        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        TypeTree& front() { return *m_First; }
        const TypeTree& front() const { return *m_First; }
        TypeTree& back() { return *m_Last; }
        const TypeTree& back() const { return *m_Last; }
        iterator begin() { return iterator(m_First, this); }
        iterator end() { return iterator(nullptr, this); }
        const_iterator begin() const { return const_iterator(m_First, this); }
        const_iterator end() const { return const_iterator(nullptr, this); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }

        // A new last child built from the arguments of a TypeTree constructor.
        template <class... Args> TypeTree& emplace_back(Args&&... args)
        {
            TypeTree* node =
                new (AllocateTypeTreeBlock(sizeof(TypeTree))) TypeTree(std::forward<Args>(args)...);
            Link(node);
            return *node;
        }
        TypeTree& push_back(const TypeTree& node) { return emplace_back(node); }
        // The same, built in a node block taken from the thread's keep or a batch.
        template <class... Args> TypeTree& emplace_back_in(void* block, Args&&... args)
        {
            TypeTree* node = new (block) TypeTree(std::forward<Args>(args)...);
            Link(node);
            return *node;
        }
        template <class... Args> TypeTree& emplace_back_from(TypeTreeBlockBatch& batch, Args&&... args)
        {
            return emplace_back_in(batch.Take(), std::forward<Args>(args)...);
        }
        // Frees every node below, without recursing however deep the tree.
        void clear() noexcept;

    private:
        friend class TypeTree;
        void Link(TypeTree* node)
        {
            node->m_Prev = m_Last;
            node->m_Next = nullptr;
            if (m_Last != nullptr)
                m_Last->m_Next = node;
            else
                m_First = node;
            m_Last = node;
            ++m_Size;
        }

        TypeTree* m_First;
        TypeTree* m_Last;
        size_t m_Size;
    };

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

    TypeTree() noexcept
        : m_Father(nullptr), m_ByteSize(0), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlag(0),
          m_ByteOffset(-1), m_DirectPtr(nullptr), m_Next(nullptr), m_Prev(nullptr)
    {
    }
    // A fresh node under father with its names and meta flags: what a transfer appends for each field.
    TypeTree(TypeTree* father, const char* name, const char* type, uint32_t metaFlags)
        : TypeTree(father, TypeTreeName(name), TypeTreeName(type), metaFlags)
    {
    }
    TypeTree(TypeTree* father, TypeTreeName name, TypeTreeName type, uint32_t metaFlags) noexcept
        : m_Father(father), m_Type(type), m_Name(name), m_ByteSize(0), m_Index(-1), m_IsArray(0),
          m_Version(1), m_MetaFlag(metaFlags), m_ByteOffset(-1), m_DirectPtr(nullptr), m_Next(nullptr),
          m_Prev(nullptr)
    {
    }
    // A node with other's names and numbers but none of its children, under father.
    TypeTree(TypeTree* father, const TypeTree& fieldsOf) noexcept
        : m_Father(father), m_Type(fieldsOf.m_Type), m_Name(fieldsOf.m_Name), m_ByteSize(fieldsOf.m_ByteSize),
          m_Index(fieldsOf.m_Index), m_IsArray(fieldsOf.m_IsArray), m_Version(fieldsOf.m_Version),
          m_MetaFlag(fieldsOf.m_MetaFlag), m_ByteOffset(fieldsOf.m_ByteOffset),
          m_DirectPtr(fieldsOf.m_DirectPtr), m_Next(nullptr), m_Prev(nullptr)
    {
    }
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // A fresh node: no children, no parent, empty names, size 0, index -1, version 1, offset -1.
    void Reset();

    // The node reached by following field names joined by '.', or null when a part has no match.
    const TypeTree* FindChildByPath(const char* path) const;
    TypeTree* FindChildByPath(const char* path);

    TypeTreeList m_Children;
    TypeTree* m_Father;
    TypeTreeName m_Type;
    TypeTreeName m_Name;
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
    // Appends copies of other's children (and everything below them) to list, their parent set to father.
    static void CopyChildren(const TypeTree& other, TypeTree* father, TypeTreeList& list);

    // Siblings, linked by the parent's list.
    TypeTree* m_Next;
    TypeTree* m_Prev;
};

// Byte size, names, version, the align bit and the children in order; index, offset and other flags
// are not compared.
bool CompareTypeTrees(const TypeTree& a, const TypeTree& b);
