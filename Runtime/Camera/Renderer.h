#pragma once
// The base of every component that draws: its list of materials and its lightmap index. Abstract; mesh
// renderers and the other kinds derive. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/PersistentPointer.h"

namespace Halvo
{
class Material;
}

class Renderer : public Halvo::Component
{
public:
    explicit Renderer(MemoryLabel label);
    ~Renderer() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    // The material at index; an empty reference outside the list.
    PPtr<Halvo::Material> GetMaterial(int index) const;
    // Stores the material at index, growing the list as needed; a negative index is refused (logged).
    void SetMaterial(PPtr<Halvo::Material> material, int index);
    const std::vector<PPtr<Halvo::Material>>& GetMaterials() const { return m_Materials; }

    // -1 when the renderer uses no lightmap.
    int GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }
    // -1 (or 255) clears; any other value outside 0 to 254 is refused (logged).
    void SetLightmapIndex(int index);
    bool HasLightmapIndex() const { return m_LightmapIndex != kNoLightmap; }

    // Component fields, then m_Materials and m_LightmapIndex.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Renderer; }
    static const char* GetClassStringStatic() { return "Renderer"; }

    // The stored index of "no lightmap".
    static const uint8_t kNoLightmap = 255;

private:
    std::vector<PPtr<Halvo::Material>> m_Materials;
    uint8_t m_LightmapIndex;
};

template <class TransferFunction> inline void Renderer::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex");
    transfer.Align();
    transfer.Transfer(m_Materials, "m_Materials");
}

// Abstract: its factory yields no object. Registers Component (and its bases) first when missing.
void RegisterClass_Renderer();
