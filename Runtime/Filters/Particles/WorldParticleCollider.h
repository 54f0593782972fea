#pragma once
// The world particle collider (class 76): bounces the particles of the emitter on its game object off the
// physics scene, one closest-hit ray per moving particle per frame, and optionally tells both game objects
// ("OnParticleCollision"). Message handlers run inside the pass: it goes on over the array as they left
// it, and stops when they destroyed the emitter. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/Particle.h"

class TypeTreeTransfer;

// A 32-bit layer mask as files store it ("BitField", one "m_Bits").
struct ParticleLayerMask
{
    uint32_t m_Bits;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

void SetParticleLayerMaskVersion(TypeTreeTransfer& transfer);
template <class TransferFunction> inline void SetParticleLayerMaskVersion(TransferFunction&) {}

template <class TransferFunction> inline void ParticleLayerMask::Transfer(TransferFunction& transfer)
{
    SetParticleLayerMaskVersion(transfer);
    transfer.Transfer(m_Bits, "m_Bits", 0x400001);
}

class WorldParticleCollider : public Halvo::Component
{
public:
    explicit WorldParticleCollider(MemoryLabel label);

    int GetClassID() const override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void CollideParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt);

    float m_MinKillVelocity;
    float m_BounceFactor;
    float m_CollisionEnergyLoss;
    ParticleLayerMask m_CollidesWith;
    bool m_SendCollisionMessage;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_WorldParticleCollider; }
    static const char* GetClassStringStatic() { return "WorldParticleCollider"; }
};

template <class TransferFunction> inline void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

void RegisterClass_WorldParticleCollider();
