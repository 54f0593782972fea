/*
 * Builds a type tree from the begin, basic and end calls an object makes while it describes its
 * fields. m_ActiveFather is the open node: new nodes go under it, or into the root while it is
 * null, and m_Index numbers them. A run of children can also be recorded between BeginFragment and
 * EndFragment, then replayed by AppendFragment at another address once FragmentFits agrees.
 * GenerateTypeTree drives a complete build for one object.
 */
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <iterator>

// The null m_ActiveFather makes the first begin call fill the given tree itself instead of
// appending a child. A null address or a size of 0 or less leaves an empty object span.
TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectAddress, int objectSize)
    : m_TypeTree(tree), m_ActiveFather(nullptr), m_Flags(flags),
      m_ObjectAddress(static_cast<const char*>(objectAddress)), m_ObjectSize(objectSize),
      m_ObjectSpan(objectAddress != nullptr && objectSize > 0 ? static_cast<uintptr_t>(objectSize) : 0),
      m_Index(0), m_TypelessPending(false)
{
}

namespace
{
// Children inherit their parent's flags except the inner-align bit, which describes a node's own
// content: parent 0x8001 with field flags 0x4000 gives 0x4001.
constexpr uint32_t kInheritedFlagsMask = ~static_cast<uint32_t>(TypeTree::kAnyChildUsesAlignBytesFlag);
} // namespace

// The block must have room for one node and passes to the parent's list. The returned reference
// stays good while siblings are added, since nodes never move.
inline TypeTree& TypeTreeTransfer::AppendNode(TypeTree& parent, void* block, TypeTreeName name,
                                              TypeTreeName type, uint32_t metaFlags, const void* fieldAddress)
{
    const uint32_t flags = (parent.m_MetaFlag | metaFlags) & kInheritedFlagsMask;
    TypeTree& node = parent.m_Children.emplace_back_in(block, &parent, name, type, flags);
    // The index is chosen from the merged flags, so an ignore-index flag inherited from the parent
    // counts too.
    node.m_Index = NextIndex(flags);
    node.m_ByteOffset = OffsetOf(fieldAddress, -1);
    node.m_DirectPtr = const_cast<void*>(fieldAddress);
    return node;
}

// The common node (literal names, a block at hand) is appended without a call; the rest takes the general
// way.
void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* fieldAddress,
                                     uint32_t metaFlags)
{
    // This test must come first: TakeSpare does not check for an empty batch, and FromKeptText
    // stores the pointers without copying the text.
    if (!CanAppendInline(name, typeName))
        return BeginAnyTransfer(name, typeName, fieldAddress, metaFlags);
    m_ActiveFather = &AppendNode(*m_ActiveFather, m_Blocks.TakeSpare(), TypeTreeName::FromKeptText(name),
                                 TypeTreeName::FromKeptText(typeName), metaFlags, fieldAddress);
}

__attribute__((noinline)) void TypeTreeTransfer::BeginAnyTransfer(const char* name, const char* typeName,
                                                                  const void* fieldAddress,
                                                                  uint32_t metaFlags)
{
    if (m_ActiveFather != nullptr)
    {
        m_ActiveFather = &AppendNode(*m_ActiveFather, m_Blocks.Take(), TypeTreeName(name),
                                     TypeTreeName(typeName), metaFlags, fieldAddress);
        return;
    }
    // The root is filled in place and its children, version and array mark are left alone, so the
    // tree has to be reset before a build.
    TypeTree& root = m_TypeTree;
    root.m_Father = nullptr;
    root.m_MetaFlag = metaFlags;
    root.m_Name = name;
    root.m_Type = typeName;
    root.m_ByteSize = 0;
    root.m_Index = NextIndex(metaFlags);
    root.m_ByteOffset = OffsetOf(fieldAddress, -1);
    root.m_DirectPtr = const_cast<void*>(fieldAddress);
    m_ActiveFather = &root;
}

// Opened and closed at once: a leaf never carries the inner-align flag up, so only the size adds.
void TypeTreeTransfer::TransferBasicNode(const char* name, const char* typeName, int32_t byteSize,
                                         uint32_t metaFlags, const void* fieldAddress)
{
    if (!CanAppendInline(name, typeName))
        return TransferAnyBasicNode(name, typeName, byteSize, metaFlags, fieldAddress);
    TypeTree& parent = *m_ActiveFather;
    AppendNode(parent, m_Blocks.TakeSpare(), TypeTreeName::FromKeptText(name),
               TypeTreeName::FromKeptText(typeName), metaFlags, fieldAddress)
        .m_ByteSize = byteSize;
    AddChildSize(parent, byteSize);
}

__attribute__((noinline)) void TypeTreeTransfer::TransferAnyBasicNode(const char* name, const char* typeName,
                                                                      int32_t byteSize, uint32_t metaFlags,
                                                                      const void* fieldAddress)
{
    TypeTree* parent = m_ActiveFather;
    // With no node open the value is itself the root. Its size is set between begin and end, while
    // m_ActiveFather still points at it.
    if (parent == nullptr)
    {
        BeginTransfer(name, typeName, fieldAddress, metaFlags);
        m_ActiveFather->m_ByteSize = byteSize;
        EndTransfer();
        return;
    }
    AppendNode(*parent, m_Blocks.Take(), TypeTreeName(name), TypeTreeName(typeName), metaFlags, fieldAddress)
        .m_ByteSize = byteSize;
    AddChildSize(*parent, byteSize);
}

void TypeTreeTransfer::EndVariableSizeTransfer()
{
    if (m_ActiveFather == nullptr)
        return;
    // A size of -1 marks a length that varies with the data; it has to be stored before
    // EndTransfer, while this node is still the open one.
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

// Leaves the array node open with its "size" child in place; the caller appends the one element
// node next and then closes the array. SkipElements relies on this order, taking the last child as
// the element. The address is dropped, so the array node has no offset or direct pointer.
void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, const void*,
                                          uint32_t metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    TransferBasicNode("size", "SInt32", static_cast<int32_t>(sizeof(int32_t)), 0);
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_Version = version;
}

// Marks the last child appended, not the open node, so it must follow the end of the field to be
// aligned. Before the first child it does nothing.
void TypeTreeTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= TypeTree::kAlignBytesFlag;
    m_ActiveFather->m_MetaFlag |= TypeTree::kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::TransferTypeless(uint32_t*, const char* name, int metaFlags)
{
    const uint32_t flags = static_cast<uint32_t>(metaFlags);
    BeginArrayTransfer(name, "TypelessData", nullptr, flags);
    TransferBasicNode("data", "UInt8", static_cast<int32_t>(sizeof(uint8_t)), flags);
    EndVariableSizeTransfer();
    // Called after the array is closed, so that the mark lands on the array node and not on its
    // "data" child.
    Align();
    m_TypelessPending = true;
}

void TypeTreeTransfer::TransferTypelessData(uint32_t, const void*, int)
{
    m_TypelessPending = false;
}

void TypeTreeTransfer::TransferPPtrFields()
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    Transfer(fileID, "m_FileID", 1);
    Transfer(pathID, "m_PathID", 1);
}

namespace
{
// Visits a node before its children, the order in which AppendPlaced later consumes the relative
// marks; the two walks must stay alike.
template <class Visit> void PreOrder(TypeTree& node, Visit& visit)
{
    visit(node);
    for (TypeTree& child : node.m_Children)
        PreOrder(child, visit);
}
} // namespace

// Notes where the run starts. The same node must be open again at EndFragment, with the earlier
// children still there; false means no node is open to record under.
bool TypeTreeTransfer::BeginFragment(FragmentMark& mark) const
{
    if (m_ActiveFather == nullptr)
        return false;
    mark.father = m_ActiveFather;
    mark.children = m_ActiveFather->m_Children.size();
    mark.index = m_Index;
    mark.lastChildFlags =
        m_ActiveFather->m_Children.empty() ? 0 : m_ActiveFather->m_Children.back().m_MetaFlag;
    return true;
}

// Copies the children added since the mark into the fragment, in a form independent of index and
// address. On false the fragment may be untouched or already filled, and must not be replayed.
bool TypeTreeTransfer::EndFragment(const FragmentMark& mark, Fragment& fragment, const void* base,
                                   size_t size) const
{
    TypeTree* father = mark.father;
    if (father == nullptr || father != m_ActiveFather || father->m_Children.size() < mark.children)
        return false;
    auto first = father->m_Children.begin();
    std::advance(first, static_cast<std::ptrdiff_t>(mark.children));
    // An Align that marked a node before the run would be lost on replay.
    if (mark.children > 0 && std::prev(first)->m_MetaFlag != mark.lastChildFlags)
        return false;
    fragment.holder.Reset();
    fragment.relative.clear();
    fragment.indexCount = m_Index - mark.index;
    fragment.byteSize = 0;
    fragment.fatherFlags = 0;
    // The recorded nodes already carry flags inherited from this father, so they suit only a
    // father with equal flags.
    fragment.recordedFatherFlags = father->m_MetaFlag & kInheritedFlagsMask;
    fragment.recordedIndexRule = m_Flags & kIgnoreFlaggedIndices;
    const char* low = static_cast<const char*>(base);
    const char* high = low + size;
    bool replayable = true;
    for (auto it = first; it != father->m_Children.end(); ++it)
    {
        // One variable-size child makes the whole run variable: sizes 4, -1, 8 give -1, not 11.
        if (fragment.byteSize == -1 || it->m_ByteSize == -1)
            fragment.byteSize = -1;
        else
            fragment.byteSize += it->m_ByteSize;
        if ((it->m_MetaFlag & (TypeTree::kAlignBytesFlag | TypeTree::kAnyChildUsesAlignBytesFlag)) != 0)
            fragment.fatherFlags |= TypeTree::kAnyChildUsesAlignBytesFlag;
        TypeTree& copy = fragment.holder.m_Children.emplace_back(*it);
        copy.m_Father = &fragment.holder;
        auto record = [&](TypeTree& node)
        {
            // An offset belongs to one place in one object, so a node that has one rules out
            // replay elsewhere.
            if (node.m_ByteOffset != -1)
                replayable = false;
            // Indices become distances from the mark: 7 recorded after a mark of 5 is kept as 2,
            // and a replay starting at 20 makes it 22. A node without an index keeps -1.
            if (node.m_Index != -1)
                node.m_Index -= mark.index;
            const char* direct = static_cast<const char*>(node.m_DirectPtr);
            const bool inside = direct != nullptr && direct >= low && direct < high;
            fragment.relative.push_back(inside ? 1 : 0);
            // The pointer field now holds a distance from base: 0x1010 with base 0x1000 becomes
            // 0x10, and a replay at 0x2000 gives 0x2010. Pointers outside the range stay as they
            // are, which the mark of 0 records.
            if (inside)
                node.m_DirectPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(direct - low));
        };
        PreOrder(copy, record);
    }
    return replayable;
}

bool TypeTreeTransfer::FragmentFits(const Fragment& fragment, const void* base, size_t size) const
{
    if (m_ActiveFather == nullptr ||
        (m_ActiveFather->m_MetaFlag & kInheritedFlagsMask) != fragment.recordedFatherFlags ||
        (m_Flags & kIgnoreFlaggedIndices) != fragment.recordedIndexRule)
        return false;
    // Offsets are recorded only for fields inside the transfer's object, which the recorded nodes never were.
    const char* low = static_cast<const char*>(base);
    // The ranges are half-open, so touching is allowed: for an object at 0x1000 of size 0x100, a
    // base of 0x1100 fits, while 0x10F0 with size 0x20 overlaps and is refused.
    return m_ObjectAddress == nullptr || m_ObjectSize <= 0 || low + size <= m_ObjectAddress ||
           low >= m_ObjectAddress + m_ObjectSize;
}

namespace
{
// Appends a copy of recorded and everything below it under father in one walk: indices move by start,
// and the nodes the fragment marks (in pre-order, from relative on) get their addresses placed at low.
void AppendPlaced(TypeTreeBlockBatch& blocks, TypeTree& father, const TypeTree& recorded, int32_t start,
                  const char* low, const uint8_t*& relative)
{
    TypeTree& node = father.m_Children.emplace_back_from(blocks, &father, recorded);
    if (node.m_Index != -1)
        node.m_Index += start;
    // The mark is consumed for each node, set or not; relative is a reference shared by the
    // recursion, so it stays in step with the walk.
    if (*relative++ != 0)
        node.m_DirectPtr = const_cast<char*>(low + reinterpret_cast<uintptr_t>(node.m_DirectPtr));
    for (const TypeTree& child : recorded.m_Children)
        AppendPlaced(blocks, node, child, start, low, relative);
}
} // namespace

// Needs a true result from FragmentFits for the same base first, as the open node is used here
// without a null check.
void TypeTreeTransfer::AppendFragment(const Fragment& fragment, const void* base)
{
    TypeTree* father = m_ActiveFather;
    const char* low = static_cast<const char*>(base);
    const uint8_t* relative = fragment.relative.data();
    for (const TypeTree& recorded : fragment.holder.m_Children)
        AppendPlaced(m_Blocks, *father, recorded, m_Index, low, relative);
    // Moved only after the walk, because the recorded indices all count from the same start.
    m_Index += fragment.indexCount;
    AddChildSize(*father, fragment.byteSize);
    father->m_MetaFlag |= fragment.fatherFlags;
}

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    // Clears children left from an earlier build, which the transfer would otherwise append to.
    tree.Reset();
    const ClassRecord* record = Object::ClassIDToRecord(object.GetClassID());
    // A class without a record gets size 0, which gives the transfer an empty object span.
    const int size = record != nullptr ? record->size : 0;
    TypeTreeTransfer transfer(tree, flags, &object, size);
    object.TransferTypeTree(transfer);
}
