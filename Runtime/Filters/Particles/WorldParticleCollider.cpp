/*
 * Bounces particles off colliders, working in place on the array it is given. CollideParticles
 * casts a world-space ray along each particle's last step, writes the reflected state back in the
 * space the particles are stored in, sends the optional messages, then removes the particle or
 * adds it to the bounds in info. Message handlers can change the array or destroy objects, so the
 * pass looks both up again after sending.
 */
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include <cmath>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Ray.h"

void SetParticleLayerMaskVersion(TypeTreeTransfer& transfer)
{
    // Overload resolution prefers this non-template function for a type tree; the other transfers
    // get the empty template, so they carry no version.
    transfer.SetVersion(2);
}

WorldParticleCollider::WorldParticleCollider(MemoryLabel label) : Component(label)
{
    Reset();
}

void WorldParticleCollider::Reset()
{
    Component::Reset();
    m_MinKillVelocity = 0.0f;
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    // All 32 bits set: a new collider hits every layer.
    m_CollidesWith.m_Bits = 0xFFFFFFFFu;
    m_SendCollisionMessage = false;
}

int WorldParticleCollider::GetClassID() const
{
    return CLASS_WorldParticleCollider;
}

void WorldParticleCollider::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void WorldParticleCollider::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void WorldParticleCollider::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    // The fields of this class are plain numbers and flags, so only the Component part can hold
    // references to remap.
    Component::Transfer(transfer);
}

void WorldParticleCollider::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void WorldParticleCollider::CollideParticles(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    PhysicsManager* physics = GetPhysicsManager();
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (physics == nullptr || gameObject == nullptr)
        return;
    // IDs are taken before any handler runs, because afterwards this object or its game object may
    // be gone and only a lookup by ID can tell.
    const InstanceID self = GetInstanceID();
    const InstanceID ownerID = gameObject->GetInstanceID();
    const float killSpeed2 = m_MinKillVelocity * m_MinKillVelocity;
    const bool local = !info.inWorldSpace;
    Matrix4x4f toWorld;
    if (local)
    {
        Transform* transform = gameObject->GetTransformPtr();
        if (transform != nullptr)
            toWorld = transform->GetLocalToWorldMatrixNoScale();
    }
    // Kept apart because the way back to local space subtracts it by hand before applying the
    // inverse to the remaining vector.
    const Vector3f translation(toWorld.Get(0, 3), toWorld.Get(1, 3), toWorld.Get(2, 3));

    size_t i = 0;
    // The array is read afresh every round: message handlers may emit or clear.
    while (i < particles.size())
    {
        Particle& p = particles[i];
        const Vector3f position = local ? toWorld.MultiplyPoint3(p.position) : p.position;
        const Vector3f velocity = local ? toWorld.MultiplyVector3(p.velocity) : p.velocity;
        const Vector3f d = velocity * dt;
        const float length = Magnitude(d);
        // Avoids dividing by a near-zero length. The negated test also catches NaN, which a plain
        // "less than" would let through.
        if (!(length >= 0.00001f))
        {
            ++i;
            continue;
        }
        const Vector3f direction = d / length;
        RaycastHitRecord hit;
        // The ray starts where the particle was one step ago and ends half a size beyond its
        // present position. With speed 10, dt 0.02 and size 0.1 the step is 0.2 and the ray 0.25
        // long.
        if (!physics->RaycastClosest(Ray(position - d, direction), length + 0.5f * p.size,
                                     static_cast<int>(m_CollidesWith.m_Bits), hit))
        {
            ++i;
            continue;
        }
        const Vector3f bounced = velocity * m_BounceFactor;
        // Mirrors the damped velocity about the surface. Velocity (3, -4, 0) with factor 0.5
        // becomes (1.5, -2, 0); against normal (0, 1, 0) the dot product is -2, giving (1.5, 2,
        // 0).
        const Vector3f newVelocity = bounced - 2.0f * Dot(hit.normal, bounced) * hit.normal;
        // Slightly more than half a size off the surface, so a particle of size 2 rests 1.02 away
        // and does not touch it.
        const Vector3f newPosition = hit.point + hit.normal * (0.51f * p.size);
        if (local)
        {
            p.velocity = toWorld.InverseMultiplyVector3Affine(newVelocity);
            p.position = toWorld.InverseMultiplyVector3Affine(newPosition - translation);
        }
        else
        {
            p.velocity = newVelocity;
            p.position = newPosition;
        }
        p.energy -= m_CollisionEnergyLoss;

        if (m_SendCollisionMessage && hit.collider != nullptr)
        {
            Halvo::GameObject* other = hit.collider->GetGameObjectPtr();
            const InstanceID otherID = other != nullptr ? other->GetInstanceID() : 0;
            MessageData toSelf;
            toSelf.SetObject(other, CLASS_GameObject);
            SendMessage(kParticleCollision, toSelf);
            // A handler that destroyed the collider (or the emitter with its game object) ends the pass.
            if (Object::FindLoadedObjectByID(self) == nullptr)
                return;
            if (Halvo::GameObject* stillOther = static_cast<Halvo::GameObject*>(Object::FindLoadedObjectByID(otherID)))
            {
                Halvo::GameObject* owner = static_cast<Halvo::GameObject*>(Object::FindLoadedObjectByID(ownerID));
                MessageData toOther;
                toOther.SetObject(owner, CLASS_GameObject);
                stillOther->SendMessageToComponents(kParticleCollision, toOther);
            }
            if (Object::FindLoadedObjectByID(self) == nullptr || Object::FindLoadedObjectByID(ownerID) == nullptr)
                return;
            if (GetGameObjectPtr() == nullptr || GetGameObjectPtr()->FindComponentDerivedFrom(CLASS_ParticleEmitter) == nullptr)
                return;
            // The handlers may have cleared or refilled the array: the particle is there only when i still is.
            if (i >= particles.size())
                break;
        }
        // Fetched again because handlers may have reallocated the array, leaving p dangling; slot
        // i may even hold another particle now.
        Particle& after = particles[i];
        // Only particles that hit something get here. With the default kill velocity of 0 the
        // speed test never succeeds, and only spent energy removes a particle.
        if (!(after.energy > 0.0f) || SqrMagnitude(after.velocity) < killSpeed2)
        {
            // The last particle fills the gap and i stays put, so the moved one is tested next.
            // With five particles and i at 1, slot 4 moves to slot 1 and the size drops to 4.
            // Array order is not kept.
            after = particles[particles.size() - 1];
            particles.resize_uninitialized(particles.size() - 1);
            continue;
        }
        info.Encapsulate(after.position);
        ++i;
    }
}

void RegisterClass_WorldParticleCollider()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_WorldParticleCollider, CLASS_Component, "WorldParticleCollider",
                          static_cast<int>(sizeof(WorldParticleCollider)), &ProduceObject<WorldParticleCollider>,
                          false);
}
