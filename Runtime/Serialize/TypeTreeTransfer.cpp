#include "Runtime/Serialize/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectAddress, int objectSize)
    : m_TypeTree(tree), m_ActiveFather(nullptr), m_Flags(flags),
      m_ObjectAddress(static_cast<const char*>(objectAddress)), m_ObjectSize(objectSize), m_Index(0),
      m_TypelessPending(false)
{
}

namespace
{
inline const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* fieldAddress,
                                     uint32_t metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
        node->m_Name = OrEmpty(name);
        node->m_Type = OrEmpty(typeName);
        node->m_ByteSize = 0;
        node->m_ByteOffset = -1;
    }
    else
    {
        // Built in place: names, parent and flags go straight into the new node, its size and offset
        // start as a fresh node's (0 and -1).
        node = &m_ActiveFather->m_Children.emplace_back(
            m_ActiveFather, OrEmpty(name), OrEmpty(typeName),
            (m_ActiveFather->m_MetaFlag | metaFlags) &
                ~static_cast<uint32_t>(TypeTree::kAnyChildUsesAlignBytesFlag));
    }
    node->m_Index = NextIndex(node->m_MetaFlag);
    const char* field = static_cast<const char*>(fieldAddress);
    if (m_ObjectAddress != nullptr && field != nullptr && field >= m_ObjectAddress &&
        field < m_ObjectAddress + (m_ObjectSize > 0 ? m_ObjectSize : 0))
        node->m_ByteOffset = static_cast<int32_t>(field - m_ObjectAddress);
    node->m_DirectPtr = const_cast<void*>(fieldAddress);
    m_ActiveFather = node;
}

void TypeTreeTransfer::TransferBasicNode(const char* name, const char* typeName, int32_t byteSize,
                                         uint32_t metaFlags, const void* fieldAddress)
{
    TypeTree* parent = m_ActiveFather;
    if (parent == nullptr)
    {
        BeginTransfer(name, typeName, fieldAddress, metaFlags);
        m_ActiveFather->m_ByteSize = byteSize;
        EndTransfer();
        return;
    }
    // Opened and closed at once: a leaf never carries the inner-align flag up, so only the size adds.
    TypeTree& node = parent->m_Children.emplace_back(
        parent, OrEmpty(name), OrEmpty(typeName),
        (parent->m_MetaFlag | metaFlags) & ~static_cast<uint32_t>(TypeTree::kAnyChildUsesAlignBytesFlag));
    node.m_Index = NextIndex(node.m_MetaFlag);
    node.m_ByteSize = byteSize;
    if (fieldAddress != nullptr)
    {
        const char* field = static_cast<const char*>(fieldAddress);
        if (m_ObjectAddress != nullptr && field >= m_ObjectAddress &&
            field < m_ObjectAddress + (m_ObjectSize > 0 ? m_ObjectSize : 0))
            node.m_ByteOffset = static_cast<int32_t>(field - m_ObjectAddress);
        node.m_DirectPtr = const_cast<void*>(fieldAddress);
    }
    if (parent->m_ByteSize == -1 || byteSize == -1)
        parent->m_ByteSize = -1;
    else
        parent->m_ByteSize += byteSize;
}

void TypeTreeTransfer::EndTransfer()
{
    if (m_ActiveFather == nullptr)
        return;
    TypeTree* child = m_ActiveFather;
    TypeTree* parent = child->m_Father;
    m_ActiveFather = parent;
    if (parent == nullptr)
        return;
    if (parent->m_ByteSize == -1 || child->m_ByteSize == -1)
        parent->m_ByteSize = -1;
    else
        parent->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & TypeTree::kAnyChildUsesAlignBytesFlag) != 0)
        parent->m_MetaFlag |= TypeTree::kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::EndVariableSizeTransfer()
{
    if (m_ActiveFather == nullptr)
        return;
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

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

void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    const ClassRecord* record = Object::ClassIDToRecord(object.GetClassID());
    const int size = record != nullptr ? record->size : 0;
    TypeTreeTransfer transfer(tree, flags, &object, size);
    object.TransferTypeTree(transfer);
}
