#pragma once
// A component that can be switched on and off and takes part in the update phases. A behaviour is in its
// managers exactly while it is enabled and its game object is active in the hierarchy; how it joins and
// leaves is up to each concrete kind (AddToManager, RemoveFromManager), so every kind can register with
// whatever lists it needs. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"

class Behaviour : public Halvo::Component
{
public:
    explicit Behaviour(MemoryLabel label);
    // Concrete kinds leave their lists in their own destructors (their nodes unlink themselves).
    ~Behaviour() override;

    // Decides membership from the game object's active state; the mode is not looked at.
    void PostLoad(int mode) override;
    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    // The Component part only: a behaviour holds no references of its own.
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    // Root "Base" of type "Behaviour" holding the Component fields and m_Enabled.
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // The game object was deactivated: leaves the managers.
    void Deactivate(int mode) override;

    // The phase calls of the managers' passes; empty here.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    // Stores the flag and brings membership in line; nothing at all when the flag is unchanged.
    virtual void SetEnabled(bool value);
    // Called only by UpdateEnabledState, on a change of membership, with m_AddedToManager already updated.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    // Whether the last membership call was AddToManager.
    bool IsAddedToManager() const { return m_AddedToManager != 0; }
    // Membership follows (active and enabled).
    void UpdateEnabledState(bool active);

    // Component fields, then m_Enabled ("UInt8", meta flags 257), then alignment to 4 bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Behaviour; }
    static const char* GetClassStringStatic() { return "Behaviour"; }

    // Class initialisation and cleanup: create and delete the phase managers.
    static void InitializeClass();
    static void CleanupClass();

private:
    // The game object exists and is active in its hierarchy.
    bool IsGameObjectActive();

    uint8_t m_Enabled;
    uint8_t m_AddedToManager;
};

template <class TransferFunction> inline void Behaviour::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}

// Registers Component (and its bases) first when it is missing. Abstract: its factory yields no object.
void RegisterClass_Behaviour();
