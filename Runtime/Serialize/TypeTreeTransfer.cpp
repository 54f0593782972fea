#include "Runtime/Serialize/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectAddress, int objectSize)
    : m_TypeTree(tree), m_ActiveFather(nullptr), m_Flags(flags),
      m_ObjectAddress(static_cast<const char*>(objectAddress)), m_ObjectSize(objectSize), m_Index(0),
      m_TypelessPending(false)
{
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* fieldAddress,
                                     uint32_t metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        node->m_MetaFlag = (m_ActiveFather->m_MetaFlag | metaFlags) &
                           ~static_cast<uint32_t>(TypeTree::kAnyChildUsesAlignBytesFlag);
    }
    node->m_Name = name != nullptr ? name : "";
    node->m_Type = typeName != nullptr ? typeName : "";
    node->m_ByteSize = 0;
    if ((node->m_MetaFlag & TypeTree::kIgnoreIndexFlag) != 0 && (m_Flags & kIgnoreFlaggedIndices) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_Index++;
    node->m_ByteOffset = -1;
    const char* field = static_cast<const char*>(fieldAddress);
    if (m_ObjectAddress != nullptr && field != nullptr && field >= m_ObjectAddress &&
        field < m_ObjectAddress + (m_ObjectSize > 0 ? m_ObjectSize : 0))
        node->m_ByteOffset = static_cast<int32_t>(field - m_ObjectAddress);
    node->m_DirectPtr = const_cast<void*>(fieldAddress);
    m_ActiveFather = node;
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
    int32_t size = 0;
    BeginTransfer("size", "SInt32", nullptr, 0);
    TransferBasicData(size);
    EndTransfer();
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
    uint8_t element = 0;
    BeginTransfer("data", "UInt8", nullptr, flags);
    TransferBasicData(element);
    EndTransfer();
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
