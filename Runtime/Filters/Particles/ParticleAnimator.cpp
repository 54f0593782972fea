/*
 * Steps an emitter's particles once a frame and rebuilds the bounds and grown size limit in the
 * emitter's summary. The emitter lends its own array, so particles removed here are gone there
 * too. AnimateParticles chooses between autodestruct, standing still and stepping; StepParticles
 * then ages, colours and moves the survivors and closes the gaps. The autodestruct state goes from
 * armed to had-particles when the first non-empty array arrives, and a later empty array can then
 * end the game object.
 */
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/GameCode/DestroyDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/Rand.h"

namespace
{
// a + (b − a)·w / 256 per channel, red/blue and green/alpha pairs at once.
inline uint32_t BlendPacked(uint32_t a, uint32_t b, uint32_t w)
{
    // Each channel has a 16-bit lane, so negative differences may wrap and the mask drops what
    // spills over. From 10 to 180 with w = 128 the result is 10 + 170·128/256 = 95.
    const uint32_t even =
        ((a & 0x00FF00FFu) + ((w * ((b & 0x00FF00FFu) - (a & 0x00FF00FFu))) >> 8)) & 0x00FF00FFu;
    // The difference is taken 8 bits down, so multiplying by w puts it back in place without a
    // shift.
    const uint32_t odd =
        (w * (((b >> 8) & 0x00FF00FFu) - ((a >> 8) & 0x00FF00FFu)) + (a & 0xFF00FF00u)) & 0xFF00FF00u;
    return even | odd;
}
} // namespace

ParticleAnimator::ParticleAnimator(MemoryLabel label)
    : Component(label), m_Damping(1.0f), m_SizeGrow(0.0f), m_DoesAnimateColor(true), m_StopSimulation(false),
      m_Autodestruct(0)
{
    m_ColorAnimation[0] = ColorRGBA32(255, 255, 255, 10);
    m_ColorAnimation[1] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[2] = ColorRGBA32(255, 255, 255, 255);
    m_ColorAnimation[3] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[4] = ColorRGBA32(255, 255, 255, 10);
}

int ParticleAnimator::GetClassID() const
{
    return CLASS_ParticleAnimator;
}

void ParticleAnimator::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleAnimator::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleAnimator::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Component::Transfer(transfer);
}

void ParticleAnimator::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

// An armed animator that has seen no particles yet still fires if the emitter has emitted and is
// now off.
bool ParticleAnimator::ShouldAutodestruct(const ParticleEmitterInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff || !IsGameRunning())
        return false;
    return m_Autodestruct == kAutodestructHadParticles || (info.everEmitted && !info.emittingNow);
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    if (particles.empty())
    {
        if (ShouldAutodestruct(info))
            DestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    // Must precede the stop test, so that a stopped simulation still records that it had
    // particles.
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructHadParticles;
    if (m_StopSimulation)
        return;
    info.ResetBounds();
    StepParticles(particles, info, dt);
    // A particle grows for at most energyLimit seconds: size 0.1, growth 0.5 and 3 seconds give
    // 0.1·1.5³ = 0.3375. When shrinking, the starting size is the largest.
    if (m_SizeGrow >= 0.0f)
        info.grownSizeLimit = info.sizeLimit * std::pow(m_SizeGrow + 1.0f, info.energyLimit);
    else
        info.grownSizeLimit = info.sizeLimit;
}

void ParticleAnimator::StepParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    const Vector3f forceStep = m_Force * dt;
    const Vector3f randomStep = m_RndForce * dt;
    Vector3f axis;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    // Both axes must be in the space the velocities use, so only the one from the other space is
    // turned.
    if (info.inWorldSpace)
        axis = m_WorldRotationAxis + (transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis)
                                                          : m_LocalRotationAxis);
    else
        axis = (transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis) +
               m_LocalRotationAxis;
    const Vector3f axisStep = axis * dt;
    // Raising to dt makes damping and growth per-second factors: two half steps multiply to the
    // same as one full step.
    const float dampingFactor = std::pow(m_Damping, dt);
    const float growthFactor = std::pow(m_SizeGrow + 1.0f, dt);
    uint32_t table[5];
    // Reversed because energy counts down: table[4] is the colour at birth, table[0] the one at
    // death.
    for (int i = 0; i < 5; ++i)
        table[i] = m_ColorAnimation[4 - i].GetUInt32();
    // Keeps k at 3 or less, so table[k + 1] stays inside the five entries.
    const float top = 4.0f - 0.00001f;
    const bool animateColor = m_DoesAnimateColor;
    Rand& random = GetParticleAnimatorRandom();

    Particle* data = particles.data();
    size_t count = particles.size();
    size_t i = 0;
    while (i < count)
    {
        Particle& p = data[i];
        p.energy -= dt;
        // The last particle fills the gap and i stays put, so the moved one is stepped next. Array
        // order is not kept.
        if (!(p.energy > 0.0f))
        {
            p = data[count - 1];
            --count;
            continue;
        }
        if (animateColor)
        {
            // With 2.25 of 3 seconds left t is 3, which picks table[3], the second animation
            // colour.
            float t = p.energy * 4.0f / p.initialEnergy;
            t = t < top ? t : top;
            if (!(t >= 0.0f))
                t = 0.0f;
            const int k = static_cast<int>(t);
            const uint32_t w = static_cast<uint32_t>((t - static_cast<float>(k)) * 255.0f + 0.5f);
            p.color.SetUInt32(BlendPacked(table[k], table[k + 1], w));
        }
        Vector3f velocity = p.velocity * dampingFactor + forceStep;
        float u = random.GetFloat();
        // Equals randomStep.x·(1 − 2u): a step of 0.2 and u = 0.25 add 0.1.
        velocity.x += u * -randomStep.x + (1.0f - u) * randomStep.x;
        u = random.GetFloat();
        velocity.y += u * -randomStep.y + (1.0f - u) * randomStep.y;
        u = random.GetFloat();
        velocity.z += u * -randomStep.z + (1.0f - u) * randomStep.z;
        velocity += Cross(axisStep, velocity);
        p.velocity = velocity;
        p.position += velocity * dt;
        p.size *= growthFactor;
        info.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    particles.resize_uninitialized(count);
}

void RegisterClass_ParticleAnimator()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_ParticleAnimator, CLASS_Component, "ParticleAnimator",
                          static_cast<int>(sizeof(ParticleAnimator)), &ProduceObject<ParticleAnimator>, false);
}
