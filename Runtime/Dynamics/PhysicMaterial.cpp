/*
 * Keeps a serialized set of friction and bounce values in step with one kit material in the main
 * scene. Setters and loading change fields only; PostLoad carries them to the kit, first as a
 * description and then as an anisotropy direction and flag. When the scene is rebuilt,
 * DetachFromScene saves and releases the kit material and AttachToScene makes a new one, which may
 * have another index.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

// No kit material is made here; the index stays -1 and the pointer null until PostLoad runs with a
// scene.
PhysicMaterial::PhysicMaterial(MemoryLabel label)
    : NamedObject(label), m_FrictionDirection2(0, 0, 0), m_FrictionCombine(0), m_BounceCombine(0),
      m_DynamicFriction(0.4f), m_StaticFriction(0.4f), m_Bounciness(0.0f), m_DynamicFriction2(0.0f),
      m_StaticFriction2(0.0f), m_MaterialIndex(-1), m_Material(nullptr)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // After CleanupPhysics there is nothing to release: the scene is gone and the material was
    // detached before it went.
    physkit::Scene* scene = GetPhysicsScene();
    if (scene != nullptr && m_Material != nullptr)
        scene->releaseMaterial(*m_Material);
    m_Material = nullptr;
    m_MaterialIndex = -1;
}

int PhysicMaterial::GetClassID() const
{
    return CLASS_PhysicMaterial;
}

void PhysicMaterial::Reset()
{
    // Changes the fields alone; an existing kit material keeps its old values until the next
    // PostLoad.
    NamedObject::Reset();
    m_FrictionDirection2 = Vector3f(0, 0, 0);
    m_FrictionCombine = m_BounceCombine = 0;
    m_DynamicFriction = m_StaticFriction = 0.4f;
    m_Bounciness = m_DynamicFriction2 = m_StaticFriction2 = 0.0f;
}

void PhysicMaterial::BuildDescription(physkit::MaterialDesc& desc) const
{
    // A non-finite friction would spread through every contact's solve: the kit gets 0.
    desc.dynamicFriction = std::isfinite(m_DynamicFriction) ? m_DynamicFriction : 0.0f;
    desc.staticFriction = std::isfinite(m_StaticFriction) ? m_StaticFriction : 0.0f;
    // Restitution above 1 would add energy, below 0 means nothing: the kit gets [0, 1], the field stays.
    desc.restitution = std::min(1.0f, std::max(0.0f, m_Bounciness));
    if (std::isnan(m_Bounciness))
        desc.restitution = 0.0f;
    desc.dynamicFrictionV = std::isfinite(m_DynamicFriction2) ? m_DynamicFriction2 : 0.0f;
    desc.staticFrictionV = std::isfinite(m_StaticFriction2) ? m_StaticFriction2 : 0.0f;
    desc.frictionCombineMode = m_FrictionCombine;
    desc.restitutionCombineMode = m_BounceCombine;
    // Starting values: PostLoad sets the real direction and flag after the description is loaded.
    desc.dirOfAnisotropy = Vector3f(1, 0, 0);
    desc.flags = 0;
}

void PhysicMaterial::PostLoad(int mode)
{
    NamedObject::PostLoad(mode);
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    physkit::MaterialDesc desc;
    BuildDescription(desc);
    // An existing kit material is updated in place, so the index that colliders hold stays valid.
    if (m_Material != nullptr)
        m_Material->loadFromDesc(desc);
    else
    {
        m_Material = scene->createMaterial(desc);
        m_MaterialIndex = m_Material->getIndex();
    }
    const float length = Magnitude(m_FrictionDirection2);
    // Negated so that a NaN length also turns anisotropy off. A direction of (0, 3, 4) has length
    // 5 and is set as (0, 0.6, 0.8); one of length 0.05 counts as none.
    if (!(length >= 0.1f))
    {
        m_Material->setDirOfAnisotropy(Vector3f(0, 0, 0));
        m_Material->setFlag(physkit::kMaterialAnisotropic, false);
    }
    else
    {
        m_Material->setDirOfAnisotropy(m_FrictionDirection2 / length);
        m_Material->setFlag(physkit::kMaterialAnisotropic, true);
    }
    // Kit material 0 holds a copy, not a link, so it must be refreshed here, after the anisotropy
    // step, for the copy to include it.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetDefaultMaterial() == this)
        CopyToDefaultMaterial();
}

void PhysicMaterial::CopyToDefaultMaterial() const
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || m_Material == nullptr)
        return;
    // The source is the kit material's description, so field changes not yet pushed by PostLoad
    // are not copied.
    physkit::Material* defaults = scene->getMaterialFromIndex(0);
    if (defaults != nullptr)
        defaults->loadFromDesc(m_Material->getDesc());
}

void PhysicMaterial::DetachFromScene(physkit::MaterialDesc& saved)
{
    physkit::Scene* scene = GetPhysicsScene();
    // Without a kit material, saved stays as the caller passed it.
    if (m_Material == nullptr)
        return;
    m_Material->saveToDesc(saved);
    if (scene != nullptr)
        scene->releaseMaterial(*m_Material);
    m_Material = nullptr;
}

void PhysicMaterial::AttachToScene(const physkit::MaterialDesc& saved)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    m_Material = scene->createMaterial(saved);
    m_MaterialIndex = m_Material->getIndex();
    // m_Material is already set, so PostLoad updates it rather than creating a second one; the
    // current fields win over the saved description.
    PostLoad(0);
}

void PhysicMaterial::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicMaterial::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicMaterial::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void PhysicMaterial::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void RegisterClass_PhysicMaterial()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_PhysicMaterial, CLASS_NamedObject, "PhysicMaterial",
                          static_cast<int>(sizeof(PhysicMaterial)), &ProduceObject<PhysicMaterial>, false);
    // Data that spells the field "bouncyness" is matched to "bounciness", the name Transfer uses.
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}
