/*
 * Passes skinned vertices between a renderer's buffers and a kit cloth. ReceiveSkinnedVertices
 * copies positions and normals into the cloth arrays through an index map, hands them to the cloth
 * as constraints and remembers the buffer addresses. ReturnSimulatedVertices then rotates the
 * arrays by the inverse root bone rotation and writes them back to those addresses. The two calls
 * belong in pairs, and the renderer's buffers must stay alive in between.
 */
#include "Runtime/Dynamics/SkinnedCloth.h"

#include <cstring>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Quaternion.h"

namespace
{
// The address comes from a byte stride and need not be aligned for a float, so the twelve bytes
// are copied rather than read through a cast pointer.
Vector3f Load(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v.x, at, 12);
    return v;
}

void Store(uint8_t* at, const Vector3f& v)
{
    std::memcpy(at, &v.x, 12);
}
} // namespace

// The matrix is stored by columns: for v = (0, 1, 0) the result is m[3], m[4], m[5]. The output
// must not be the same object as v, because out.x is written before v.x is read for the other
// rows.
void MultiplyVectorByMatrix3x3(Vector3f& out, const float* m, const Vector3f& v)
{
    out.x = m[0] * v.x + m[3] * v.y + m[6] * v.z;
    out.y = m[1] * v.x + m[4] * v.y + m[7] * v.z;
    out.z = m[2] * v.x + m[5] * v.y + m[8] * v.z;
}

SkinnedCloth::SkinnedCloth(MemoryLabel label)
    : Component(label), m_ClothMesh(0), m_Cloth(nullptr), m_ClothVertexCount(0), m_MappedVertexCount(0),
      m_FirstExchange(true), m_RendererPositions(nullptr), m_RendererNormals(nullptr), m_RendererTangents(nullptr),
      m_Stride(0)
{
}

SkinnedCloth::~SkinnedCloth()
{
    delete m_Cloth;
}

SkinnedMeshRenderer* SkinnedCloth::FindRenderer() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return DynamicObjectCast<SkinnedMeshRenderer>(gameObject->FindComponentDerivedFrom(CLASS_SkinnedMeshRenderer));
}

void SkinnedCloth::SetLayout(InstanceID clothMesh, int clothVertices, const std::vector<uint16_t>& map)
{
    m_ClothMesh = clothMesh;
    // A negative count becomes 0, so the array sizes below cannot wrap around.
    m_ClothVertexCount = clothVertices > 0 ? clothVertices : 0;
    m_ClothPositions.assign(static_cast<size_t>(m_ClothVertexCount), Vector3f(0, 0, 0));
    m_ClothNormals.assign(static_cast<size_t>(m_ClothVertexCount), Vector3f(0, 0, 0));
    m_IndexMap = map;
    m_MappedVertexCount = static_cast<int>(map.size());
    if (m_Cloth == nullptr)
        m_Cloth = new physkit::Cloth();
}

void SkinnedCloth::Rebuild()
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // The map is 16-bit: a mesh past that many vertices cannot be tied to a cloth.
    const int count = mesh != nullptr && mesh->GetVertexCount() <= 65536 ? static_cast<int>(mesh->GetVertexCount()) : 0;
    std::vector<uint16_t> map(static_cast<size_t>(count));
    // The map is the identity, one cloth vertex per mesh vertex. With 65536 vertices the last
    // index is 65535, the largest that fits.
    for (int i = 0; i < count; ++i)
        map[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    SetLayout(mesh != nullptr ? mesh->GetInstanceID() : 0, count, map);
}

void SkinnedCloth::ReceiveSkinnedVertices(void* positions, void* normals, void* tangents, int stride)
{
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (renderer == nullptr || positions == nullptr || stride < 12)
        return;
    Mesh* mesh = renderer->GetMesh();
    Mesh* clothMesh = m_ClothMesh != 0 ? PPtr<Mesh>(m_ClothMesh).Get() : nullptr;
    // A different mesh, a missing one or a changed vertex count makes the old map useless, so the
    // layout is rebuilt before any index is used.
    if (mesh != clothMesh || clothMesh == nullptr ||
        static_cast<int>(clothMesh->GetVertexCount()) != m_MappedVertexCount)
        Rebuild();

    const Transform* root = renderer->GetActualRootBone();
    Quaternionf r = root != nullptr ? root->GetRotation() : Quaternionf(0, 0, 0, 1);
    // Negating x, y and z inverts a unit rotation, so m_RootRotation turns world directions into
    // the root bone's space.
    r.x = -r.x;
    r.y = -r.y;
    r.z = -r.z;
    QuaternionToMatrix(r, m_RootRotation);

    const uint8_t* p = static_cast<const uint8_t*>(positions);
    const uint8_t* n = static_cast<const uint8_t*>(normals);
    for (int i = 0; i < m_MappedVertexCount; ++i)
    {
        const uint16_t c = m_IndexMap[static_cast<size_t>(i)];
        // A map entry past the cloth's buffers (a rebuild rule gone wrong) is skipped, not written.
        if (c >= m_ClothVertexCount)
            continue;
        // The stride is in bytes: vertex 2 with a stride of 40 starts at byte 80.
        const size_t at = static_cast<size_t>(i) * static_cast<size_t>(stride);
        m_ClothPositions[c] = Load(p + at);
        if (n != nullptr)
            m_ClothNormals[c] = Load(n + at);
    }
    if (m_Cloth != nullptr)
    {
        // Only the first exchange sets the cloth's own positions; later ones update just the
        // constraints, which leaves the simulated positions alone.
        if (m_FirstExchange)
            m_Cloth->setPositions(m_ClothPositions.data(), m_ClothVertexCount, 12);
        m_Cloth->setConstrainPositions(m_ClothPositions.data(), m_ClothVertexCount, 12);
        if (n != nullptr)
            m_Cloth->setConstrainNormals(m_ClothNormals.data(), m_ClothVertexCount, 12);
    }
    m_FirstExchange = false;
    m_RendererPositions = static_cast<uint8_t*>(positions);
    m_RendererNormals = static_cast<uint8_t*>(normals);
    m_RendererTangents = static_cast<uint8_t*>(tangents);
    m_Stride = stride;
}

void SkinnedCloth::ReturnSimulatedVertices()
{
    if (m_RendererPositions == nullptr)
        return;
    // The arrays are rotated in place, so they have to be refilled by ReceiveSkinnedVertices
    // before the next return, or the rotation would be applied twice.
    for (Vector3f& v : m_ClothPositions)
        v = m_RootRotation.MultiplyVector3(v);
    for (Vector3f& v : m_ClothNormals)
        v = m_RootRotation.MultiplyVector3(v);
    const size_t stride = static_cast<size_t>(m_Stride);
    for (int i = 0; i < m_MappedVertexCount; ++i)
    {
        const uint16_t c = m_IndexMap[static_cast<size_t>(i)];
        if (c >= m_ClothVertexCount)
            continue;
        Store(m_RendererPositions + static_cast<size_t>(i) * stride, m_ClothPositions[c]);
        if (m_RendererNormals != nullptr)
            Store(m_RendererNormals + static_cast<size_t>(i) * stride, m_ClothNormals[c]);
    }
    // Tangents have no cloth array and are rotated directly in the renderer's buffer. Only the
    // first three floats change, so anything stored behind them in the vertex is kept.
    if (m_RendererTangents != nullptr)
        for (int i = 0; i < m_MappedVertexCount; ++i)
        {
            uint8_t* at = m_RendererTangents + static_cast<size_t>(i) * stride;
            Vector3f t;
            MultiplyVectorByMatrix3x3(t, m_RootRotation.GetPtr(), Load(at));
            Store(at, t);
        }
}
