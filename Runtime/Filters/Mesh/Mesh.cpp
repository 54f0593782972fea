#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kMeshFile = "Runtime/Filters/Mesh/Mesh";
}

Mesh::Mesh(MemoryLabel label)
    : NamedObject(label), m_Vertices(STLAllocator<Vector3f>(kMemGeometry)),
      m_Triangles(STLAllocator<uint16_t>(kMemGeometry)), m_BoundsCenter(Vector3f::zero()),
      m_BoundsExtent(Vector3f::zero()), m_HasBounds(false)
{
}

int Mesh::GetClassID() const
{
    return CLASS_Mesh;
}

void Mesh::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Mesh::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
    RecalculateBounds();
    if (!AreTrianglesValid(m_Triangles.data(), m_Triangles.size()))
    {
        LogMessageString(FormatString("Mesh '%s' has triangles that do not fit its %d vertices; they are dropped.",
                                      GetName(), static_cast<int>(m_Vertices.size())),
                         0, kMeshFile, __LINE__, kLogModeError, GetInstanceID());
        m_Triangles.clear();
    }
}

void Mesh::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Mesh::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    if (vertices == nullptr)
        count = 0;
    m_Vertices.assign(vertices, vertices + count);
    RecalculateBounds();
    // Fewer vertices may leave triangles pointing past the end.
    if (!AreTrianglesValid(m_Triangles.data(), m_Triangles.size()))
        m_Triangles.clear();
}

bool Mesh::AreTrianglesValid(const uint16_t* indices, size_t count) const
{
    if (count % 3 != 0)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (indices[i] >= m_Vertices.size())
            return false;
    }
    return true;
}

bool Mesh::SetTriangles(const uint16_t* indices, size_t count)
{
    if (indices == nullptr)
        count = 0;
    if (!AreTrianglesValid(indices, count))
    {
        LogMessageString(FormatString("Mesh '%s': %d triangle indices do not fit its %d vertices.", GetName(),
                                      static_cast<int>(count), static_cast<int>(m_Vertices.size())),
                         0, kMeshFile, __LINE__, kLogModeError, GetInstanceID());
        m_Triangles.clear();
        return false;
    }
    m_Triangles.assign(indices, indices + count);
    return true;
}

void Mesh::RecalculateBounds()
{
    Vector3f minimum = Vector3f::zero();
    Vector3f maximum = Vector3f::zero();
    m_HasBounds = false;
    for (const Vector3f& v : m_Vertices)
    {
        // A NaN or infinite position would make every bounds derived from it meaningless.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            continue;
        if (!m_HasBounds)
        {
            minimum = maximum = v;
            m_HasBounds = true;
            continue;
        }
        minimum = Vector3f(std::min(minimum.x, v.x), std::min(minimum.y, v.y), std::min(minimum.z, v.z));
        maximum = Vector3f(std::max(maximum.x, v.x), std::max(maximum.y, v.y), std::max(maximum.z, v.z));
    }
    m_BoundsCenter = (minimum + maximum) * 0.5f;
    m_BoundsExtent = (maximum - minimum) * 0.5f;
}

void RegisterClass_Mesh()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Mesh, CLASS_NamedObject, "Mesh", static_cast<int>(sizeof(Mesh)),
                          &ProduceObject<Mesh>, false);
}
