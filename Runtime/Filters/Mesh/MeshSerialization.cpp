// The mesh's stored form (type version 8) and the checks that make loaded data safe to use.

#include <cstring>
#include <string>

#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Reported as the source file in the damage message.
const char* const kMeshFile = "Runtime/Filters/Mesh/LodMesh";

// Type-tree nodes whose type names the generic visitor would spell otherwise ("int", "bool").
void Leaf(TypeTreeTransfer& transfer, const char* name, const char* type, int size, uint32_t flags)
{
    transfer.TransferBasicNode(name, type, size, flags);
}

// Runs element once, between the array's begin and end, so the nodes it writes describe one
// element and nest under "Array".
template <class Element>
void VectorNode(TypeTreeTransfer& transfer, const char* name, uint32_t flags, Element element)
{
    transfer.BeginTransfer(name, "vector", nullptr, flags);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    element();
    transfer.EndVariableSizeTransfer();
    transfer.EndTransfer();
}

void Vector3Node(TypeTreeTransfer& transfer, const char* name)
{
    transfer.BeginTransfer(name, "Vector3f", nullptr, 0);
    Leaf(transfer, "x", "float", 4, 0);
    Leaf(transfer, "y", "float", 4, 0);
    Leaf(transfer, "z", "float", 4, 0);
    transfer.EndTransfer();
}

void AABBNode(TypeTreeTransfer& transfer, const char* name, uint32_t flags)
{
    transfer.BeginTransfer(name, "AABB", nullptr, flags);
    Vector3Node(transfer, "m_Center");
    Vector3Node(transfer, "m_Extent");
    transfer.EndTransfer();
}
} // namespace

// The order of fields and Align calls is the stored format. TransferRead and TransferTypeTree walk
// the same sequence, so a field added or moved here has to change in all three, or the reader and
// the described layout stop matching the bytes.
void Mesh::TransferWrite(BinaryWriteTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    // Five one-byte fields come just before, so padding is needed ahead of the index buffer. The
    // reader aligns at the same point.
    transfer.Align();
    // Written in both modes. An uncompressed mesh stores it as constructed, so the list of fields
    // does not depend on the compression setting.
    CompressedMesh compressed;
    if (m_MeshCompression != 0)
    {
        // The quantised form carries indices, vertices and skin; bind poses stay inline.
        IndexContainer noIndices(kMemGeometryTemp);
        transfer.Transfer(noIndices, "m_IndexBuffer", 1);
        transfer.Align();
        dynamic_array<BoneInfluence> noSkin(kMemGeometryTemp);
        transfer.Transfer(noSkin, "m_Skin", 1);
        transfer.Transfer(m_BindPose, "m_BindPose", 1);
        VertexData empty;
        empty.TransferWrite(transfer);
        // This only fills the local object; its bytes go out further down, after the Align.
        compressed.Compress(*this, m_MeshCompression);
    }
    else
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(m_Skin, "m_Skin", 1);
        transfer.Transfer(m_BindPose, "m_BindPose", 1);
        m_VertexData.TransferWrite(transfer);
    }
    transfer.Align();
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
}

// Reads the fields in TransferWrite's order, collects what is wrong with them as text, and leaves
// the fixing and the single log message to RepairLoadedData.
void Mesh::TransferRead(BinaryReadTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", 1);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", 1);
    transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1);
    transfer.Align();
    // These starting values stand for a compressed mesh, since the state of its ignored inline
    // vertex data is no reason to report damage.
    bool vertexLayoutSound = true;
    bool shortBlock = false;
    if (m_MeshCompression != 0)
    {
        // Inline data a compressed mesh carries is read past and ignored.
        IndexContainer ignoredIndices(kMemGeometryTemp);
        transfer.Transfer(ignoredIndices, "m_IndexBuffer", 1);
        transfer.Align();
        dynamic_array<BoneInfluence> ignoredSkin(kMemGeometryTemp);
        transfer.Transfer(ignoredSkin, "m_Skin", 1);
        transfer.Transfer(m_BindPose, "m_BindPose", 1);
        VertexData ignored;
        ignored.TransferRead(transfer);
    }
    else
    {
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer", 1);
        transfer.Align();
        transfer.Transfer(m_Skin, "m_Skin", 1);
        transfer.Transfer(m_BindPose, "m_BindPose", 1);
        // The two results differ in weight: a false return means the layout is unusable, while
        // shortBlock marks a usable layout with too few bytes behind it.
        vertexLayoutSound = m_VertexData.TransferRead(transfer, &shortBlock);
    }
    transfer.Align();
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    // Has to wait until the compressed block has been read. The stored bounds are read afterwards,
    // so they replace whatever m_LocalAABB held by then.
    if (m_MeshCompression != 0)
        compressed.Decompress(*this);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);

    // Each problem is a phrase that starts with a space and ends with a semicolon;
    // RepairLoadedData relies on that when it builds the message.
    std::string problems;
    if (!vertexLayoutSound)
        problems += " its vertex layout cannot be used (vertices dropped);";
    if (shortBlock)
        problems += " its vertex data is shorter than its layout (zero-filled);";
    // The arrays were just replaced, so both flags are raised and the skin caches dropped before
    // the repair works on them.
    m_VerticesDirty = true;
    m_IndicesDirty = true;
    ClearSkinCaches();
    RepairLoadedData(problems);
}

// Walks the submeshes in order and copies the indices of the sound ones into a new buffer, then
// refreshes what depends on them. It needs vertices, skin and indices already loaded, and adds its
// findings to those the caller passes in.
void Mesh::RepairLoadedData(std::string& problems)
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    // An empty skin is valid and means the mesh is not skinned. Otherwise there must be exactly
    // one influence record per vertex.
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
    {
        problems += " its bone weights do not match its vertices (dropped);";
        m_Skin.clear();
    }

    // Submeshes must follow each other through the index buffer, each inside it with indices that name
    // vertices; one that does not is emptied and the buffer closed up behind it.
    IndexContainer repaired(kMemVertexData);
    // Enough for the whole loop: accepted submeshes never overlap, so the copied bytes cannot
    // exceed the old buffer.
    repaired.reserve(m_IndexBuffer.size());
    uint32_t expected = 0;
    const size_t bufferBytes = m_IndexBuffer.size();
    for (size_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        SubMesh& sub = m_SubMeshes[i];
        // Summed in 64 bits so that a huge count cannot wrap. With firstByte 0 and indexCount
        // 2147483648 the end is 4294967296, which fails the size test; in 32 bits it would be 0
        // and pass.
        const uint64_t end = static_cast<uint64_t>(sub.firstByte) + 2ull * sub.indexCount;
        bool sound = sub.firstByte == expected && end <= bufferBytes && sub.topology >= 0 &&
                     sub.topology < kPrimitiveTypeCount;
        // Indices are read only after the range test has passed. The start is also even by then,
        // because expected begins at 0 and grows by two bytes per index.
        if (sound)
            sound = ValidateIndices(vertexCount,
                                    reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + sub.firstByte),
                                    sub.indexCount);
        // expected is the byte where the next submesh has to start. Say submesh 0 has 6 indices
        // from byte 0 and one names a missing vertex: it is emptied, but expected still becomes
        // 12, so submesh 1 starting at byte 12 is accepted and then moved to byte 0.
        if (sound)
            expected = static_cast<uint32_t>(end);
        else
        {
            problems += FormatString(" submesh %d does not fit its index buffer or vertices (emptied);",
                                     static_cast<int>(i));
            // The next submesh is judged against where this one claimed to end, when that is sane.
            if (end <= bufferBytes && sub.firstByte == expected)
                expected = static_cast<uint32_t>(end);
            // Emptied rather than removed, so later submeshes keep their numbers.
            sub.indexCount = 0;
            if (sub.topology < 0 || sub.topology >= kPrimitiveTypeCount)
                sub.topology = kPrimitiveTriangles;
        }
        // For a sound submesh this differs from the old firstByte only when an earlier one was
        // emptied.
        const uint32_t first = static_cast<uint32_t>(repaired.size());
        if (sub.indexCount != 0)
        {
            const uint8_t* source = m_IndexBuffer.data() + sub.firstByte;
            // The new bytes need no clearing because the copy below fills them all. The source
            // pointer stays valid, as it points into the old buffer and not the one being resized.
            repaired.resize_uninitialized(first + 2u * sub.indexCount);
            std::memcpy(repaired.data() + first, source, 2u * sub.indexCount);
        }
        sub.firstByte = first;
    }
    // An emptied submesh already explains a shorter buffer, so leftover bytes are mentioned only
    // when nothing else was found.
    if (repaired.size() != m_IndexBuffer.size() && problems.empty())
        problems += " its index buffer holds bytes no submesh uses (dropped);";
    m_IndexBuffer.swap(repaired);
    // Comes after the swap, so the ranges are updated against the indices that were kept.
    for (int i = 0; i < GetSubMeshCount(); ++i)
        UpdateSubMeshVertexRange(i);

    // Stored formats the engine does not draw are converted to the ones it does.
    SetVertexCountAndChannels(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());

    if (!problems.empty())
    {
        // Drops the last semicolon so that the format's full stop ends the sentence, as in "is
        // damaged: its vertex layout cannot be used (vertices dropped)."
        problems.pop_back();
        LogMessageString(FormatString("Mesh '%s' is damaged:%s.", GetName(), problems.c_str()), 0, kMeshFile,
                         __LINE__, kLogModeError, GetInstanceID());
    }
}

void Mesh::TransferRemapPPtrs(PPtrRemapTransfer&)
{
    // A mesh references no other object.
}

// Describes the layout that TransferWrite produces, with most nodes spelled out by hand. Only the
// shape matters here, not the values of this mesh.
void Mesh::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(8);
    NamedObject::Transfer(transfer);
    VectorNode(transfer, "m_SubMeshes", 1,
               [&]
               {
                   // One element takes 44 bytes: five four-byte fields and a box of six floats.
                   transfer.BeginTransfer("data", "SubMesh", nullptr, 0);
                   transfer.SetVersion(2);
                   Leaf(transfer, "firstByte", "UInt32", 4, 0);
                   Leaf(transfer, "indexCount", "UInt32", 4, 0);
                   Leaf(transfer, "topology", "int", 4, 0);
                   Leaf(transfer, "firstVertex", "UInt32", 4, 0);
                   Leaf(transfer, "vertexCount", "UInt32", 4, 0);
                   AABBNode(transfer, "localAABB", 0);
                   transfer.EndTransfer();
               });
    Leaf(transfer, "m_MeshCompression", "UInt8", 1, 1);
    Leaf(transfer, "m_StreamCompression", "UInt8", 1, 1);
    Leaf(transfer, "m_IsReadable", "bool", 1, 1);
    Leaf(transfer, "m_KeepVertices", "bool", 1, 1);
    Leaf(transfer, "m_KeepIndices", "bool", 1, 1);
    transfer.Align();
    // The buffer is described as bytes although each index takes two, so 12 indices appear as 24
    // elements. This is also why firstByte counts bytes.
    VectorNode(transfer, "m_IndexBuffer", 1, [&] { Leaf(transfer, "data", "UInt8", 1, 0); });
    transfer.Align();
    VectorNode(transfer, "m_Skin", 1,
               [&]
               {
                   // Four weights followed by four bone indices, 32 bytes per vertex.
                   transfer.BeginTransfer("data", "BoneInfluence", nullptr, 0);
                   static const char* const kWeights[] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
                   static const char* const kIndices[] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]",
                                                          "boneIndex[3]"};
                   for (const char* name : kWeights)
                       Leaf(transfer, name, "float", 4, 0);
                   for (const char* name : kIndices)
                       Leaf(transfer, name, "int", 4, 0);
                   transfer.EndTransfer();
               });
    VectorNode(transfer, "m_BindPose", 1,
               [&]
               {
                   // A throwaway matrix, there to give the visitor a type to describe.
                   Matrix4x4f pose;
                   transfer.Transfer(pose, "data");
               });
    transfer.BeginTransfer("m_VertexData", "VertexData", &m_VertexData, 1);
    m_VertexData.TransferTypeTree(transfer);
    transfer.EndTransfer();
    transfer.Align();
    CompressedMesh compressed;
    transfer.Transfer(compressed, "m_CompressedMesh", 1);
    AABBNode(transfer, "m_LocalAABB", 1);
    Leaf(transfer, "m_MeshUsageFlags", "int", 4, 1);
    transfer.EndTransfer();
}
