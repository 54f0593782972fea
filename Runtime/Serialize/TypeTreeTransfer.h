#pragma once
// The visitor that records the fields a transfer function visits as a TypeTree: names, type names,
// byte sizes (-1 when variable), versions, meta flags and offsets inside the object. The tree it fills
// belongs to the caller and must outlive the transfer. One thread, one object at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

class TypeTreeTransfer
{
public:
    enum
    {
        // Nodes flagged TypeTree::kIgnoreIndexFlag get index -1.
        kIgnoreFlaggedIndices = 0x20,
    };

    // objectAddress and objectSize bound the offsets recorded; null records none.
    TypeTreeTransfer(TypeTree& tree, uint32_t flags, const void* objectAddress, int objectSize);
    TypeTreeTransfer(const TypeTreeTransfer&) = delete;
    TypeTreeTransfer& operator=(const TypeTreeTransfer&) = delete;

    uint32_t GetFlags() const { return m_Flags; }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    bool IsSerializedFileData() const { return (m_Flags & kSerializedFileData) != 0; }

    void BeginTransfer(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags);
    void EndTransfer()
    {
        TypeTree* child = m_ActiveFather;
        if (child == nullptr)
            return;
        TypeTree* parent = child->m_Father;
        m_ActiveFather = parent;
        if (parent == nullptr)
            return;
        AddChildSize(*parent, child->m_ByteSize);
        parent->m_MetaFlag |=
            child->m_MetaFlag & static_cast<uint32_t>(TypeTree::kAnyChildUsesAlignBytesFlag);
    }
    void EndVariableSizeTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, const void* sizeAddress,
                            uint32_t metaFlags);
    // A leaf opened, given its byte size and closed: BeginTransfer, the size, EndTransfer. The address, when
    // given, is recorded as for BeginTransfer (script fields live outside the object, so binders need it).
    void TransferBasicNode(const char* name, const char* typeName, int32_t byteSize, uint32_t metaFlags,
                           const void* fieldAddress = nullptr);
    void SetVersion(int version);
    void Align();

    // The node being filled; null before the root opens and after it closes.
    TypeTree* GetActiveNode() { return m_ActiveFather; }

    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        // A basic value is a leaf: opened, sized and closed in one step.
        if constexpr (SerializeTraits<T>::kIsBasicType)
            TransferBasicNode(name, SerializeTraits<T>::GetTypeString(), static_cast<int32_t>(sizeof(T)),
                              static_cast<uint32_t>(metaFlags), &data);
        else
        {
            BeginTransfer(name, SerializeTraits<T>::GetTypeString(), &data, static_cast<uint32_t>(metaFlags));
            SerializeTraits<T>::Transfer(data, *this);
            EndTransfer();
        }
    }

    template <class T> void TransferBasicData(T&)
    {
        m_ActiveFather->m_ByteSize = static_cast<int32_t>(sizeof(T));
    }

    template <class String> void TransferString(String&)
    {
        BeginArrayTransfer("Array", "Array", nullptr, 0);
        char element = 0;
        Transfer(element, "data");
        EndVariableSizeTransfer();
        // The string node itself is variable-size.
        m_ActiveFather->m_ByteSize = -1;
    }

    template <class Array> void TransferSTLStyleArray(Array&, int metaFlags = 0)
    {
        typedef typename Array::value_type Element;
        BeginArrayTransfer("Array", "Array", nullptr, static_cast<uint32_t>(metaFlags));
        // A stand-in element: it lies outside the object, so its node has no offset.
        Element element{};
        Transfer(element, "data");
        if (SerializeTraits<Element>::kAlignsAsArrayElement)
            Align();
        EndVariableSizeTransfer();
    }

    // "TypelessData" holding "size" and bytes of "data"; the stream aligns after it.
    void TransferTypeless(uint32_t* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(uint32_t byteSize, const void* data, int metaFlags = 0);
    // Between TransferTypeless and TransferTypelessData.
    bool IsTypelessPending() const { return m_TypelessPending; }

    template <class T> void TransferPPtr(PPtr<T>&) { TransferPPtrFields(); }

    // The nodes one pass appends under the active node, kept to be appended again for another object of
    // the same layout without running the pass. Addresses inside [base, base + size) of the recorded
    // object move with the object; indices follow the transfer's count.
    struct Fragment
    {
        // Children of the holder are the recorded nodes; their indices count from 0.
        TypeTree holder;
        // Per node in pre-order: whether its address is an offset from the object's base.
        std::vector<uint8_t> relative;
        int32_t indexCount = 0;
        // What the appended nodes gave the active node.
        int32_t byteSize = 0;
        uint32_t fatherFlags = 0;
        // The active node's inherited flags and the transfer's index rule it was recorded under.
        uint32_t recordedFatherFlags = 0;
        uint32_t recordedIndexRule = 0;
    };
    struct FragmentMark
    {
        TypeTree* father = nullptr;
        size_t children = 0;
        int32_t index = 0;
        uint32_t lastChildFlags = 0;
    };
    // Marks where a pass starts appending; false when no node is active.
    bool BeginFragment(FragmentMark& mark) const;
    // Records what was appended since the mark; false when it cannot be replayed (a node outside the
    // run changed, or a node lies inside the transfer's object).
    bool EndFragment(const FragmentMark& mark, Fragment& fragment, const void* base, size_t size) const;
    // Whether the fragment fits the active node and the transfer now.
    bool FragmentFits(const Fragment& fragment, const void* base, size_t size) const;
    // Appends the fragment's nodes for the object at base; the caller checks FragmentFits first.
    void AppendFragment(const Fragment& fragment, const void* base);

private:
    void TransferPPtrFields();
    // The node of a field under parent, in block: inherited flags, index, offset and address set, size 0.
    TypeTree& AppendNode(TypeTree& parent, void* block, TypeTreeName name, TypeTreeName type,
                         uint32_t metaFlags, const void* fieldAddress);
    // BeginTransfer and TransferBasicNode for any node: the root, text to keep, a batch to refill.
    void BeginAnyTransfer(const char* name, const char* typeName, const void* fieldAddress,
                          uint32_t metaFlags);
    void TransferAnyBasicNode(const char* name, const char* typeName, int32_t byteSize, uint32_t metaFlags,
                              const void* fieldAddress);
    // Whether a node with these names can be appended without a call.
    bool CanAppendInline(const char* name, const char* typeName) const
    {
        return m_ActiveFather != nullptr && m_Blocks.HasSpare() && TypeTreeText::IsProgramText(name) &&
               TypeTreeText::IsProgramText(typeName);
    }
    static void AddChildSize(TypeTree& parent, int32_t byteSize)
    {
        if (parent.m_ByteSize == -1 || byteSize == -1)
            parent.m_ByteSize = -1;
        else
            parent.m_ByteSize += byteSize;
    }
    // -1 for a node flagged kIgnoreIndexFlag when the transfer ignores those, else the next number.
    int32_t NextIndex(uint32_t nodeMetaFlags)
    {
        if ((nodeMetaFlags & TypeTree::kIgnoreIndexFlag) != 0 && (m_Flags & kIgnoreFlaggedIndices) != 0)
            return -1;
        return m_Index++;
    }

    // The field's offset inside the transfer's object, or otherwise when it lies outside.
    int32_t OffsetOf(const void* fieldAddress, int32_t otherwise) const
    {
        const uintptr_t offset =
            reinterpret_cast<uintptr_t>(fieldAddress) - reinterpret_cast<uintptr_t>(m_ObjectAddress);
        return fieldAddress != nullptr && offset < m_ObjectSpan ? static_cast<int32_t>(offset) : otherwise;
    }

    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather;
    uint32_t m_Flags;
    const char* m_ObjectAddress;
    int m_ObjectSize;
    // The object's size when an address was given, else 0: no field lies inside.
    uintptr_t m_ObjectSpan;
    TypeTreeBlockBatch m_Blocks;
    int m_Index;
    bool m_TypelessPending;
};

// Resets tree and fills it from the object's type-tree transfer; the object's size comes from its class
// record.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags = 0);

// The root node "Base" of type typeName around the fields of T's transfer function: the body of the
// type-tree overrides.
template <class T>
inline void TransferTypeTreeRoot(T& object, TypeTreeTransfer& transfer, const char* typeName)
{
    transfer.BeginTransfer("Base", typeName, &object, 0);
    object.T::Transfer(transfer);
    transfer.EndTransfer();
}
