#pragma once
// The particle animator (class 12): ages, colours, damps, pushes, turns, moves and grows the particles of
// the emitter on its game object, which calls it once a frame. With autodestruct it destroys its game
// object once a finished effect has no particles left. Main thread only.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/Particle.h"
#include "core-math/Color.h"

class ParticleAnimator : public Halvo::Component
{
public:
    explicit ParticleAnimator(MemoryLabel label);

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    void AnimateParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt);
    bool ShouldAutodestruct(const ParticleEmitterInfo& info) const;
    // The per-particle pass: dead particles are swapped out with the last one.
    void StepParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt);

    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1,
        kAutodestructHadParticles = 2,
    };
    int GetAutodestructState() const { return m_Autodestruct; }
    void SetAutodestruct(bool on) { m_Autodestruct = on ? (m_Autodestruct != 0 ? m_Autodestruct : 1) : 0; }

    Vector3f m_WorldRotationAxis;
    Vector3f m_LocalRotationAxis;
    Vector3f m_RndForce;
    Vector3f m_Force;
    float m_Damping;
    float m_SizeGrow;
    ColorRGBA32 m_ColorAnimation[5];
    bool m_DoesAnimateColor;
    bool m_StopSimulation;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_ParticleAnimator; }
    static const char* GetClassStringStatic() { return "ParticleAnimator"; }

private:
    int m_Autodestruct;
};

template <class TransferFunction> inline void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    static const char* const kColorNames[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                               "colorAnimation[3]", "colorAnimation[4]"};
    Component::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    for (int i = 0; i < 5; ++i)
        transfer.Transfer(m_ColorAnimation[i], kColorNames[i], 2048);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", 2048);
    transfer.Transfer(m_RndForce, "rndForce", 2048);
    transfer.Transfer(m_Force, "force", 2048);
    transfer.Transfer(m_Damping, "damping", 2048);
    // Kept within [0, 1] whatever the file says, in every pass.
    m_Damping = m_Damping < 0.0f ? 0.0f : (m_Damping > 1.0f ? 1.0f : m_Damping);
    if (!(m_Damping == m_Damping))
        m_Damping = 1.0f;
    transfer.Transfer(m_StopSimulation, "stopSimulation", 1);
    bool autodestruct = m_Autodestruct != 0;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
        SetAutodestruct(autodestruct);
}

void RegisterClass_ParticleAnimator();
