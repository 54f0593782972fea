/*
 * Keeps a component's membership in its managers in step with its enabled flag and its game
 * object's active state. PostLoad, SetEnabled and Deactivate all go through UpdateEnabledState,
 * which acts only when the wanted membership differs from m_AddedToManager. Reading stored data
 * changes m_Enabled alone; membership follows when PostLoad runs.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

Behaviour::Behaviour(MemoryLabel label) : Component(label), m_Enabled(1), m_AddedToManager(0) {}

Behaviour::~Behaviour() = default;

void Behaviour::PostLoad(int mode)
{
    Component::PostLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

int Behaviour::GetClassID() const
{
    return CLASS_Behaviour;
}

void Behaviour::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Behaviour::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Behaviour::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Component::Transfer(transfer);
}

void Behaviour::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void Behaviour::Deactivate(int)
{
    // m_Enabled is left alone, so a later update with an active game object joins again.
    UpdateEnabledState(false);
}

void Behaviour::Update() {}

void Behaviour::FixedUpdate() {}

void Behaviour::LateUpdate() {}

void Behaviour::SetEnabled(bool value)
{
    // Compared as booleans because a loaded byte may be nonzero without being 1: a stored 2
    // already counts as enabled.
    if ((m_Enabled != 0) == value)
        return;
    m_Enabled = value ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool wanted = active && m_Enabled != 0;
    if (wanted == (m_AddedToManager != 0))
        return;
    if (wanted)
    {
        // Set before the call, so a nested UpdateEnabledState from inside AddToManager sees the
        // new state and does not join twice.
        m_AddedToManager = 1;
        AddToManager();
    }
    else
    {
        m_AddedToManager = 0;
        RemoveFromManager();
    }
}

bool Behaviour::IsGameObjectActive()
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void RegisterClass_Behaviour()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_Behaviour, CLASS_Component, "Behaviour", static_cast<int>(sizeof(Behaviour)),
                          &ProduceAbstractObject, true);
}
