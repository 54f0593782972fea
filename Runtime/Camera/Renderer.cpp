#include "Runtime/Camera/Renderer.h"

#include "Runtime/Graphics/Material.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kRendererFile = "Runtime/Camera/Renderer";
// More materials than any renderer draws with; keeps a wild index from growing the list without bound.
const int kMaximumMaterialCount = 4096;
} // namespace

Renderer::Renderer(MemoryLabel label) : Component(label), m_LightmapIndex(kNoLightmap) {}

Renderer::~Renderer() = default;

int Renderer::GetClassID() const
{
    return CLASS_Renderer;
}

void Renderer::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Renderer::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Renderer::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void Renderer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

PPtr<Halvo::Material> Renderer::GetMaterial(int index) const
{
    if (index < 0 || index >= GetMaterialCount())
        return PPtr<Halvo::Material>();
    return m_Materials[index];
}

void Renderer::SetMaterial(PPtr<Halvo::Material> material, int index)
{
    if (index < 0 || index >= kMaximumMaterialCount)
    {
        LogMessage("Material index out of range.", 0, kRendererFile, __LINE__, kLogModeError,
                   GetInstanceID());
        return;
    }
    if (index >= GetMaterialCount())
        m_Materials.resize(static_cast<size_t>(index) + 1);
    m_Materials[index] = material;
}

void Renderer::SetLightmapIndex(int index)
{
    if (index == -1 || index == kNoLightmap)
    {
        m_LightmapIndex = kNoLightmap;
        return;
    }
    if (index < 0 || index > 254)
    {
        LogMessage("Lightmap index out of range.", 0, kRendererFile, __LINE__, kLogModeError,
                   GetInstanceID());
        return;
    }
    m_LightmapIndex = static_cast<uint8_t>(index);
}

void RegisterClass_Renderer()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Renderer, CLASS_Component, "Renderer", static_cast<int>(sizeof(Renderer)),
                          &ProduceAbstractObject, true);
}
