#pragma once
// The mesh asset: vertex channels in streams (VertexData), one 16-bit index buffer cut into submeshes with
// a topology each, local bounds, optional skinning data (an influence record per vertex, a bind pose per
// bone), and the device copy made from them on demand. Script-facing writers check their inputs, keep
// index buffer and submeshes contiguous and tell the mesh's users what changed ("OnDidModifyMesh",
// "OnDidModifyMeshBounds", "OnDidModifyMeshDelete"). The stored form is in MeshSerialization.cpp, the
// quantised one in CompressedMesh. Main thread only; skinning jobs read the block between the device's
// skinning brackets.

#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/AABB.h"
#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Vector2.h"
#include "core-math/Vector3.h"
#include "core-math/Vector4.h"

class GfxDevice;
class Mesh;
class MessageIdentifier;
class VBO;
struct VertexBufferData;
struct IndexBufferData;

struct SubMesh
{
    uint32_t firstByte;
    uint32_t indexCount;
    int topology;
    uint32_t firstVertex;
    uint32_t vertexCount;
    AABB localAABB;

    SubMesh()
        : firstByte(0), indexCount(0), topology(0), firstVertex(0), vertexCount(0),
          localAABB(Vector3f(), Vector3f())
    {
    }

    // Five words and a box in memory order: binary reads copy it whole.
    static constexpr bool kSerializedAsPlainBytes = true;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(topology, "topology");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

struct BoneInfluence2
{
    float weight[2];
    int boneIndex[2];
};

// A holder of a bare pointer to a mesh (the render loops' per-frame renderers). Told with kind 0 that the
// mesh is going (it must drop the pointer; the mesh unlinks it afterwards) and with kind 1 that bounds or
// indices changed.
class MeshDataUser : public LinkedListElement
{
public:
    virtual ~MeshDataUser() {}
    virtual void OnMeshDataChanged(Mesh& mesh, int kind) = 0;
};

// Flags of Mesh::SetIndices.
enum
{
    kMeshIndices16Bit = 1,
    kMeshRebuildCollision = 4,
};

class Mesh : public NamedObject
{
public:
    typedef dynamic_array<uint8_t> IndexContainer;
    typedef dynamic_array<SubMesh> SubMeshContainer;
    typedef dynamic_array<uint32_t> TemporaryIndexContainer;

    explicit Mesh(MemoryLabel label, ObjectCreationMode mode = CreateAndRegister);
    // Tells the users, gives the device copy back and frees every array.
    ~Mesh() override;

    int GetClassID() const override;
    void PostLoad(int mode) override;
    // Cooks the collision data the usage flags ask for ahead (the loading thread).
    void PostLoadOnLoadingThread() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    // Loaded data that breaks the mesh's invariants is cut back to what is sound (one error names the
    // mesh): skin of the wrong count dropped, submeshes outside or out of step with the index buffer or
    // with indices past the vertices emptied, unreadable vertex layouts dropped.
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // --- queries
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    int GetSubMeshCount() const { return static_cast<int>(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SubMeshes[index]; }
    const SubMeshContainer& GetSubMeshes() const { return m_SubMeshes; }
    int GetPrimitiveCount() const;
    // Null when the index buffer is empty; index below the submesh count.
    const uint16_t* GetSubMeshIndices(int submesh) const;
    const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }
    bool ValidateIndices(uint32_t vertexCount, const uint16_t* indices, size_t count) const;
    bool ValidateIndices(uint32_t vertexCount) const;
    const VertexChannelsLayout& GetChannelFormats() const;
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexData& GetVertexData() const { return m_VertexData; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(int level) { m_MeshCompression = static_cast<uint8_t>(level); }
    int GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(int level) { m_StreamCompression = static_cast<uint8_t>(level); }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    bool GetVerticesDirty() const { return m_VerticesDirty; }
    bool GetIndicesDirty() const { return m_IndicesDirty; }
    bool GetMarkedDynamic() const { return m_MarkedDynamic; }
    int GetOwnerInstanceID() const { return m_OwnerInstanceID; }

    // --- vertex data. The writers do nothing while m_StreamCompression is not 0.
    void SetVertices(const Vector3f* positions, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const Vector4f* tangents, size_t count);
    // Set 0 is "uv", set 1 "uv2".
    void SetUV(int set, const Vector2f* uv, size_t count);
    void SetColors(const ColorRGBAf* colors, size_t count);
    void SetColors32(const ColorRGBA32* colors, size_t count);
    // Each writes GetVertexCount() values; channels the mesh lacks write nothing.
    void ExtractVertices(Vector3f* out) const;
    // Components of any stored format as floats (half and byte channels converted).
    void ExtractChannelFloats(int channel, float* out, int dimension) const;
    void ExtractUV(int set, Vector2f* out) const;
    void ExtractColors(ColorRGBAf* out) const;
    void ExtractColors32(ColorRGBA32* out) const;
    bool HasChannel(int channel) const { return m_VertexData.HasChannel(channel); }

    // Both answer the channels now present that were not before.
    uint32_t SetVertexCountAndChannels(uint32_t vertexCount, uint32_t channels);
    uint32_t ResizeVertices(uint32_t vertexCount, uint32_t channels, const VertexStreamsLayout& streams,
                            const VertexChannelsLayout& formats);
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
    void EnsureColors(uint32_t channels);
    void ApplyVertexFormat();
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);
    void MarkDynamic() { m_MarkedDynamic = true; }
    void SwizzleVertexColorsIfNeeded();

    // --- indices and submeshes
    bool SetIndices(const void* indices, size_t count, uint32_t submesh, int topology, int flags);
    bool SetIndicesFromInt32(const int32_t* indices, size_t count, uint32_t submesh, int topology)
    {
        return SetIndices(indices, count, submesh, topology, kMeshRebuildCollision);
    }
    // 16-bit indices of vertices the caller laid out itself, which states the vertex range they span and the
    // box of the positions they name, so neither is found again from the indices. The range is checked
    // against the vertex count; the box must be that of the named positions.
    bool SetIndicesWithKnownRange(const uint16_t* indices, size_t count, uint32_t submesh, int topology,
                                  uint32_t firstVertex, uint32_t vertexCount, const MinMaxBox& box);
    void SetSubMeshCount(uint32_t count);
    // Submesh indices are compared unsigned, so negative ones are out of bounds.
    void GetIndices(TemporaryIndexContainer& out, uint32_t submesh) const;
    void AppendTriangles(TemporaryIndexContainer& out, uint32_t submesh) const;
    void GetTriangles(TemporaryIndexContainer& out, uint32_t submesh) const;
    void GetAllTriangles(TemporaryIndexContainer& out) const;
    void GetStripIndices(TemporaryIndexContainer& out, uint32_t submesh) const;
    void UpdateSubMeshVertexRange(int submesh);

    // --- bounds
    void ComputeBounds();
    void RecalculateBounds();
    void RecalculateSubMeshBounds(int submesh);
    void SetBounds(const AABB& box);

    // --- skin
    bool SetBoneWeights(const BoneInfluence* influences, size_t count);
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_Skin; }
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_BindPose; }
    // Null without skin or for a count other than 1, 2, 4 (records of int, BoneInfluence2, BoneInfluence).
    const void* GetBoneInfluences(int bonesPerVertex);
    int GetMaxBoneIndex();
    // The smallest bone index of the influences (0 without skin); negative ones name no bone.
    int GetMinBoneIndex();
    const dynamic_array<MinMaxBox>& GetPerBoneBounds();

    // --- device copy. The buffer is the mesh's and lives until the next change of the indices to none,
    // or the mesh's end. Null without indices or device.
    void GetVertexBufferData(VertexBufferData& out, uint32_t channels);
    void GetIndexBufferData(IndexBufferData& out) const;
    void CreateOrUpdateVBO(uint32_t channels);
    VBO* GetSharedVBO(uint32_t channels);
    bool UploadToVBO(uint32_t channels, VBO& vbo);
    VBO* GetVBOIfCreated() const { return m_VBO; }
    // The channels the device copy holds.
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    void SetDeviceMarker(uint32_t marker)
    {
        m_DeviceMarker = marker;
        m_DeviceMarkerPending = true;
    }
    void ReleaseDeviceMarker();

    // --- users. Object users receive the mesh messages; data users are told (kind 0) to drop their
    // pointer when the mesh dies. The elements belong to the users.
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.PushFront(node); }
    void AddDataUser(MeshDataUser& user) { m_DataUsers.PushFront(user); }
    void SendMessageToObjectUsers(const MessageIdentifier& message);
    void NotifyDataUsers(int kind);
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);

    // --- collision data for the physics kit
    CollisionMeshData& GetCollisionMesh() { return m_CollisionMesh; }
    PhysicsKitMesh* GetSharedConvexMesh() { return m_CollisionMesh.GetSharedConvexMesh(*this); }
    PhysicsKitMesh* GetSharedTriangleMesh() { return m_CollisionMesh.GetSharedTriangleMesh(*this); }
    void SetMeshUsageFlags(int flags) { m_MeshUsageFlags = flags; }

    // --- copies
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    // The owner's own copy of mesh (a new mesh for null); the game being stopped is logged.
    static Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner);

    static int GetClassIDStatic() { return CLASS_Mesh; }
    static const char* GetClassStringStatic() { return "Mesh"; }

private:
    friend class CompressedMesh;
    bool CheckWriter(uint32_t bit, size_t count, const void* values, const char* name);
    void ReplaceSubMeshIndices(uint32_t submesh, size_t count, const void* indices, int topology, int flags);
    void ClearSkinCaches();
    void DestroyVBO();
    void RepairLoadedData(std::string& problems);

    VertexData m_VertexData;
    uint8_t m_MeshCompression;
    uint8_t m_StreamCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    int m_MeshUsageFlags;
    IndexContainer m_IndexBuffer;
    SubMeshContainer m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<MinMaxBox> m_CachedBonesAABB;
    dynamic_array<BoneInfluence> m_Skin;
    dynamic_array<BoneInfluence2> m_CachedSkin2;
    dynamic_array<int> m_CachedSkin1;
    int m_MaxBoneIndex;
    int m_MinBoneIndex;
    bool m_MinBoneIndexValid;
    AABB m_LocalAABB;
    LinkedList m_ObjectUsers;
    LinkedList m_DataUsers;
    uint32_t m_DeviceMarker;
    bool m_DeviceMarkerPending;
    int m_OwnerInstanceID;
    VBO* m_VBO;
    GfxDevice* m_VBODevice;
    uint32_t m_ChannelsInVBO;
    bool m_VerticesDirty;
    bool m_IndicesDirty;
    bool m_MarkedDynamic;
    bool m_VertexColorsSwizzled;
    CollisionMeshData m_CollisionMesh;
};

// Registers NamedObject (and its bases) first when they are missing.
void RegisterClass_Mesh();
