#pragma once
// The vertex exchange between a skinned mesh renderer and a kit cloth that follows it: after skinning,
// ReceiveSkinnedVertices hands the skinned positions (and normals) to the cloth as the points it is held
// to; after the cloth's step, ReturnSimulatedVertices writes the simulated points back into the
// renderer's skinned output. A 16-bit map ties each renderer vertex to its cloth vertex, so seams share
// one. The class is not registered: nothing creates one from a file or a script, and the renderer's
// cloth reference stays null, so the player never reaches this code; tests drive it directly. Main
// thread only; the renderer's arrays must stay valid from one call to the next. Being unregistered it has
// no class id of its own.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "core-math/Matrix3x3.h"
#include "core-math/Vector3.h"

namespace physkit
{
class Cloth;
}
class SkinnedMeshRenderer;

// out = m · v for a column-major 3x3 matrix.
void MultiplyVectorByMatrix3x3(Vector3f& out, const float* m, const Vector3f& v);

class SkinnedCloth : public Halvo::Component
{
public:
    explicit SkinnedCloth(MemoryLabel label);
    ~SkinnedCloth() override;

    // positions, and normals and tangents when not null, each entry stride bytes apart.
    void ReceiveSkinnedVertices(void* positions, void* normals, void* tangents, int stride);
    void ReturnSimulatedVertices();

    // Brings the cloth in line with the renderer's mesh: the cloth mesh, the buffers (one cloth vertex
    // per mesh vertex), the identity map and both counts; makes the kit cloth when there is none.
    virtual void Rebuild();

    physkit::Cloth* GetKitCloth() const { return m_Cloth; }
    std::vector<Vector3f>& GetClothPositions() { return m_ClothPositions; }
    std::vector<Vector3f>& GetClothNormals() { return m_ClothNormals; }
    const std::vector<uint16_t>& GetIndexMap() const { return m_IndexMap; }

protected:
    // Rebuild's result, for other rebuild rules: the buffers are sized to clothVertices.
    void SetLayout(InstanceID clothMesh, int clothVertices, const std::vector<uint16_t>& map);
    SkinnedMeshRenderer* FindRenderer() const;

private:
    InstanceID m_ClothMesh;
    physkit::Cloth* m_Cloth;
    int m_ClothVertexCount;
    std::vector<Vector3f> m_ClothPositions;
    std::vector<Vector3f> m_ClothNormals;
    std::vector<uint16_t> m_IndexMap;
    int m_MappedVertexCount;
    bool m_FirstExchange;
    uint8_t* m_RendererPositions;
    uint8_t* m_RendererNormals;
    uint8_t* m_RendererTangents;
    Matrix3x3f m_RootRotation;
    int m_Stride;
};
