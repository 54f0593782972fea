#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

Mesh::Mesh(MemoryLabel label)
    : NamedObject(label), m_Vertices(STLAllocator<Vector3f>(kMemGeometry)), m_BoundsCenter(Vector3f::zero()),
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
