#pragma once
// The base of every collider: whether it is enabled and whether it is a trigger. Abstract; the shapes
// derive. There is no physics scene yet, so colliders hold their settings only. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "core-math/AABB.h"

class MeshFilter;

class Collider : public Halvo::Component
{
public:
    explicit Collider(MemoryLabel label);

    int GetClassID() const override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) { m_IsTrigger = trigger; }

    // Component fields, then m_IsTrigger and m_Enabled.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_Collider; }
    static const char* GetClassStringStatic() { return "Collider"; }

protected:
    // The mesh filter of the game object the shapes fit themselves to; null when detached or absent.
    MeshFilter* FindMeshFilter() const;
    // The object's box as drawn, in its own space (renderer first, else the mesh filter's mesh); false
    // without a source or for an empty box, when the shape keeps its defaults.
    bool GetObjectBounds(AABB& out) const;

private:
    bool m_IsTrigger;
    bool m_Enabled;
};

template <class TransferFunction> inline void Collider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

// Abstract: its factory yields no object. Registers Component (and its bases) first when missing.
void RegisterClass_Collider();
