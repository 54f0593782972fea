#pragma once
// The legacy particle emitter (abstract, class 88): it owns its particles, emits them at a rate or in
// one-shot bursts, and once a frame drives the animator, world collider and renderer of its game object
// (found by class id). Emitters on active game objects are in one program-wide list that
// UpdateAllEmitters walks; the walk survives emitters joining and leaving meanwhile (scripts run inside
// it). Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/Particle.h"
#include "Runtime/Utilities/LinkedList.h"
#include "core-math/Matrix3x3.h"

class ParticleEmitter : public Halvo::Component
{
public:
    explicit ParticleEmitter(MemoryLabel label);
    // Leaves the list.
    ~ParticleEmitter() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Snaps the spawn point when active, empties a one-shot emitter, joins the list when active.
    void PostLoad(int mode) override;
    // Clears everEmitted and leaves the list.
    void Deactivate(int mode) override;

    // Nothing below a frame delta of 1e-4; otherwise every listed emitter's frame, in list order.
    static void UpdateAllEmitters();
    // The emitters in the list, in order (tests and tools).
    static size_t GetEmitterListSize();

    void UpdateEmitter(float dt);
    void EmitForFrame(float dt);
    // Appends up to count particles (never beyond 16250 held); an inverse delta time of 0 gives them no
    // share of the emitter's motion.
    void EmitParticles(uint32_t count, float invDeltaTime);
    void ComputeEmissionFrame(float invDeltaTime, Vector3f& baseVelocity, Matrix3x3f& rotation);
    virtual void InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation,
                                  uint32_t first) = 0;

    void SnapEmitterPosition();
    void ClearParticles();
    void SetEmit(bool emit);
    void SetInEmitterList(bool want);
    bool IsInEmitterList() const { return m_ListNode.IsInList(); }
    // The script burst: snaps the spawn point and emits; a negative count emits nothing.
    void EmitFromScript(int count);

    // Storage reserved for a frame: a negative or non-finite limit gives 0.
    uint32_t ComputeCapacity() const;

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    const ParticleEmitterInfo& GetInfo() const { return m_Info; }
    const Vector3f& GetEmitterPosition() const { return m_EmitterPosition; }
    const Vector3f& GetPreviousEmitterPosition() const { return m_PreviousEmitterPosition; }
    float GetEmissionAccumulator() const { return m_EmissionAccumulator; }

    float m_MinSize;
    float m_MaxSize;
    float m_MinEnergy;
    float m_MaxEnergy;
    float m_MinEmission;
    float m_MaxEmission;
    float m_EmitterVelocityScale;
    Vector3f m_WorldVelocity;
    Vector3f m_LocalVelocity;
    Vector3f m_TangentVelocity;
    Vector3f m_RndVelocity;
    bool m_UseWorldSpace;
    bool m_RndRotation;
    float m_RndAngularVelocity;
    float m_AngularVelocity;
    bool m_Enabled;
    bool m_Emit;
    bool m_OneShot;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_ParticleEmitter; }
    static const char* GetClassStringStatic() { return "ParticleEmitter"; }

protected:
    bool HasActiveGameObject() const;

    Vector3f m_EmitterPosition;
    Vector3f m_PreviousEmitterPosition;
    ParticleArray m_Particles;
    ParticleEmitterInfo m_Info;
    float m_EmissionAccumulator;
    bool m_SnapOnNextEmission;
    ListNode<ParticleEmitter> m_ListNode;
};

template <class TransferFunction> inline void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_Emit, "m_Emit", 2048);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", 2048);
    transfer.Transfer(m_MaxSize, "maxSize", 2048);
    transfer.Transfer(m_MinEnergy, "minEnergy", 2048);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", 2048);
    transfer.Transfer(m_MinEmission, "minEmission", 2048);
    transfer.Transfer(m_MaxEmission, "maxEmission", 2048);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", 2048);
    transfer.Transfer(m_LocalVelocity, "localVelocity", 2048);
    transfer.Transfer(m_RndVelocity, "rndVelocity", 2048);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_AngularVelocity, "angularVelocity", 2048);
    transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", 2048);
    transfer.Transfer(m_RndRotation, "rndRotation", 2048);
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

// The ellipsoid emitter (class 15), the only concrete emitter: particles spawn inside an ellipsoid of
// half-axes m_Ellipsoid, outside the inner fraction m_MinEmitterRange.
class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    explicit EllipsoidParticleEmitter(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f& rotation,
                          uint32_t first) override;
    // Eleven draws of the spawn generator, twelve with rndRotation, in the order of the steps.
    void SpawnParticle(Particle& particle, const Vector3f& baseVelocity, const Matrix3x3f& rotation, float dt);

    Vector3f m_Ellipsoid;
    float m_MinEmitterRange;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_EllipsoidParticleEmitter; }
    static const char* GetClassStringStatic() { return "EllipsoidParticleEmitter"; }
};

template <class TransferFunction> inline void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    ParticleEmitter::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", 2048);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

// Abstract: no factory. Registers Component (and its bases) first when missing.
void RegisterClass_ParticleEmitter();
void RegisterClass_EllipsoidParticleEmitter();
