#pragma once
// A physic material: frictions, bounciness, how two materials combine, and a second friction pair along
// an anisotropy direction. Each loaded material owns one kit material in the main scene; colliders name it
// by the kit's material index. The manager's default material is also copied into kit material 0. Main
// thread only.

#include "Runtime/BaseClasses/NamedObject.h"
#include "core-math/Vector3.h"

namespace physkit
{
class Material;
struct MaterialDesc;
} // namespace physkit

class PhysicMaterial : public NamedObject
{
public:
    explicit PhysicMaterial(MemoryLabel label);
    // Releases the kit material from the main scene.
    ~PhysicMaterial() override;

    int GetClassID() const override;
    void Reset() override;
    // Pushes the fields to the kit (creating the kit material when there is none).
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // -1 while no kit material exists.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    physkit::Material* GetKitMaterial() const { return m_Material; }
    void CopyToDefaultMaterial() const;
    // The kit description the fields give (before the anisotropy step).
    void BuildDescription(physkit::MaterialDesc& desc) const;

    // For scene rebuilds: forget the kit material after saving its description; re-create from it.
    void DetachFromScene(physkit::MaterialDesc& saved);
    void AttachToScene(const physkit::MaterialDesc& saved);

    float GetDynamicFriction() const { return m_DynamicFriction; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    float GetStaticFriction() const { return m_StaticFriction; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float value) { m_Bounciness = value; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& d) { m_FrictionDirection2 = d; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_PhysicMaterial; }
    static const char* GetClassStringStatic() { return "PhysicMaterial"; }

private:
    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    int m_MaterialIndex;
    physkit::Material* m_Material;
};

template <class TransferFunction> inline void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", 2048);
    transfer.Transfer(m_StaticFriction, "staticFriction", 2048);
    transfer.Transfer(m_Bounciness, "bounciness", 2048);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

void RegisterClass_PhysicMaterial();
