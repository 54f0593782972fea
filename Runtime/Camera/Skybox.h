#pragma once
// The sky component and sky drawing: a cube centred on the camera, far beyond the far plane, drawn before
// the transparent objects with a projection that puts it just in front of the far end of the depth range.
// Main thread, with the drawing context current.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PersistentPointer.h"

class Camera;
namespace Halvo
{
class Material;
}

enum
{
    kSkyboxFaceCount = 6,
    kSkyboxVerticesPerFace = 4
};

// One vertex of the cube table: position, then texture coordinate (20 bytes).
struct SkyboxVertex
{
    float x, y, z;
    float u, v;
};

// The cube, face by face.
extern const SkyboxVertex kSkyboxVertices[kSkyboxFaceCount * kSkyboxVerticesPerFace];

class Skybox : public Behaviour
{
public:
    explicit Skybox(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void Reset() override;
    // The camera finds its sky component itself; there is no manager to join.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // The material reference resolved (live object, else loaded); null when empty or unresolvable.
    Halvo::Material* GetMaterial() const;
    void SetMaterial(Halvo::Material* material);
    // The reference as stored, resolved only when drawn (tools write references of any class).
    void SetMaterialInstanceID(InstanceID id) { m_CustomSkybox.SetInstanceID(id); }

    // Draws the sky of the material around the camera; nothing for a null material.
    static void RenderSkybox(Halvo::Material* material, const Camera& camera);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Skybox; }
    static const char* GetClassStringStatic() { return "Skybox"; }

private:
    PPtr<Halvo::Material> m_CustomSkybox;
};

template <class TransferFunction> inline void Skybox::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox");
}

void RegisterClass_Skybox();
