/*
 * Keeps the active emitters in one list and, once a frame, has each emit new particles and pass
 * its array and summary to the animator, the collider and the renderer on the same game object.
 * UpdateEmitter fixes that order: emission comes first, so new particles are already aged and
 * moved in the frame they are born. EmitForFrame decides how many, EmitParticles makes room for
 * them, and InitNewParticles, supplied by the ellipsoid emitter, fills them in. The previous and
 * current emitter positions span one frame's movement and must be snapped together whenever
 * earlier movement should not count.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRandom.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/Rand.h"
#include "core-math/Quaternion.h"

namespace
{
// The list is a ring with this object as its head, so a walk ends when it gets back to the list
// itself.
LinkedList& GetEmitterList()
{
    static LinkedList list;
    return list;
}

// u·a + (1 − u)·b for a fresh draw u.
inline float RandomBetween(Rand& random, float a, float b)
{
    const float u = random.GetFloat();
    return u * a + (1.0f - u) * b;
}

inline Vector3f NormalizeOrZero(const Vector3f& v)
{
    // Offsets at or near the centre have no usable direction; zero leaves the velocity alone
    // instead of dividing by almost nothing.
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

ParticleEmitterInfo::ParticleEmitterInfo()
    : sizeLimit(0.0f), grownSizeLimit(0.0f), energyLimit(0.0f), inWorldSpace(false), everEmitted(false),
      emittingNow(false)
{
    // Inverted infinite bounds let the first Encapsulate set both corners to its point.
    ResetBounds();
}

void ParticleEmitterInfo::ResetBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    boundsMin = Vector3f(inf, inf, inf);
    boundsMax = Vector3f(-inf, -inf, -inf);
}

ParticleEmitter::ParticleEmitter(MemoryLabel label)
    : Component(label), m_MinSize(0.1f), m_MaxSize(0.1f), m_MinEnergy(3.0f), m_MaxEnergy(3.0f), m_MinEmission(50.0f),
      m_MaxEmission(50.0f), m_EmitterVelocityScale(0.05f), m_UseWorldSpace(true), m_RndRotation(false),
      m_RndAngularVelocity(0.0f), m_AngularVelocity(0.0f), m_Enabled(true), m_Emit(true), m_OneShot(false),
      m_Particles(kMemParticles), m_EmissionAccumulator(0.0f), m_SnapOnNextEmission(true), m_ListNode(this)
{
}

ParticleEmitter::~ParticleEmitter()
{
    // A node left in the list would lead UpdateAllEmitters to a destroyed emitter.
    m_ListNode.RemoveFromList();
}

int ParticleEmitter::GetClassID() const
{
    return CLASS_ParticleEmitter;
}

void ParticleEmitter::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleEmitter::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleEmitter::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Component::Transfer(transfer);
}

void ParticleEmitter::TransferTypeTree(TypeTreeTransfer& transfer)
{
    // The root is opened by hand so that version 2 is set on it before the fields follow.
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

bool ParticleEmitter::HasActiveGameObject() const
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// Snapping keeps the jump to the loaded position from counting as movement, and a one-shot emitter
// is emptied so that it can fire its burst again.
void ParticleEmitter::PostLoad(int mode)
{
    Component::PostLoad(mode);
    if (HasActiveGameObject())
        SnapEmitterPosition();
    if (m_OneShot)
        ClearParticles();
    SetInEmitterList(HasActiveGameObject());
}

void ParticleEmitter::Deactivate(int mode)
{
    Component::Deactivate(mode);
    // After reactivation an animator that is only armed must see a new emission before it may
    // destroy the game object.
    m_Info.everEmitted = false;
    SetInEmitterList(false);
}

void ParticleEmitter::UpdateAllEmitters()
{
    TraceServiceCall("ParticleEmitter::UpdateAllEmitters");
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Written as a negated test so that a NaN step is refused as well as a paused one.
    if (!(dt >= 0.0001f))
        return;
    // A cursor node follows the walk: whatever scripts unlink or append meanwhile, the element after the
    // cursor is the next one to visit.
    LinkedList& list = GetEmitterList();
    ListNode<ParticleEmitter> cursor(nullptr);
    LinkedListElement* element = list.next;
    while (element != &list)
    {
        cursor.InsertAfter(*element);
        ParticleEmitter* emitter = static_cast<ListNode<ParticleEmitter>*>(element)->GetData();
        // A cursor carries no emitter, so a walk started from inside an update skips the outer
        // walk's cursor here.
        if (emitter != nullptr)
            emitter->UpdateEmitter(dt);
        // Read from the cursor, not from element, whose emitter may have been destroyed during its
        // update.
        element = cursor.next;
        cursor.RemoveFromList();
    }
}

size_t ParticleEmitter::GetEmitterListSize()
{
    return GetEmitterList().Size();
}

void ParticleEmitter::SetInEmitterList(bool want)
{
    // Makes repeated calls harmless: a linked node is not inserted twice, nor an unlinked one
    // removed.
    if (want == m_ListNode.IsInList())
        return;
    if (want)
    {
        LinkedList& list = GetEmitterList();
        // The element before the head is the tail, so emitters are updated in the order they were
        // linked.
        m_ListNode.InsertAfter(*list.prev);
    }
    else
        m_ListNode.RemoveFromList();
}

void ParticleEmitter::UpdateEmitter(float dt)
{
    Halvo::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !m_Enabled)
        return;
    // Kept so that later checks can ask whether this emitter still exists without touching its
    // members.
    const InstanceID self = GetInstanceID();

    m_Info.sizeLimit = m_MaxSize;
    m_Info.grownSizeLimit = m_MaxSize;
    // The same 0 to 1e20 range SpawnParticle applies, with NaN turned into 0, so the animator's
    // growth power gets a usable exponent.
    m_Info.energyLimit = m_MaxEnergy < 0.0f ? 0.0f : (m_MaxEnergy > 1e20f ? 1e20f : m_MaxEnergy);
    if (!(m_Info.energyLimit == m_Info.energyLimit))
        m_Info.energyLimit = 0.0f;
    m_Info.inWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_Info.everEmitted = true;
    m_Info.emittingNow = m_Emit;

    ParticleAnimator* animator = static_cast<ParticleAnimator*>(gameObject->FindComponentDerivedFrom(CLASS_ParticleAnimator));
    if (m_Emit)
    {
        // A one-shot emitter fires again whenever its array is empty. When the animator is about
        // to destroy the game object, another burst would refill the array and keep the effect
        // alive, so emission is skipped and AnimateParticles sees it empty.
        if (animator == nullptr || !m_OneShot || !m_Particles.empty() || !animator->ShouldAutodestruct(m_Info))
            EmitForFrame(dt);
        if (animator != nullptr)
            animator->AnimateParticles(m_Particles, m_Info, dt);
    }
    else if (animator != nullptr)
        animator->AnimateParticles(m_Particles, m_Info, dt);

    // Looked up by ID because this object may be gone by now.
    if (Object::FindLoadedObjectByID(self) == nullptr)
        return;
    if (WorldParticleCollider* collider =
            static_cast<WorldParticleCollider*>(gameObject->FindComponentDerivedFrom(CLASS_WorldParticleCollider)))
    {
        collider->CollideParticles(m_Particles, m_Info, dt);
        // A message handler may have destroyed the emitter or its game object.
        if (Object::FindLoadedObjectByID(self) == nullptr)
            return;
        gameObject = GetGameObjectPtr();
        if (gameObject == nullptr)
            return;
    }
    if (Renderer* renderer = static_cast<Renderer*>(gameObject->FindComponentDerivedFrom(CLASS_ParticleRenderer)))
        renderer->SetPendingUpdate(true);
}

// A one-shot emitter needs room for one burst, rounded to the nearest count. A steady one needs
// its highest rate times its longest life, rounded up: 12.5 a second living 1 second gives 13.
// std::fmin passes over a NaN and returns the other argument, so the limits themselves are tested
// for being finite.
uint32_t ParticleEmitter::ComputeCapacity() const
{
    float wanted;
    if (m_OneShot)
        wanted = std::fmin(m_MaxEmission, static_cast<float>(kMaxParticleCount)) + 0.5f;
    else
        wanted = std::fmin(m_MaxEmission * m_MaxEnergy, static_cast<float>(kMaxParticleCount)) + 0.99999994f;
    // A negative or non-finite limit from a file reserves nothing rather than a wrapped huge count.
    if (!(wanted >= 0.0f) || !std::isfinite(m_MaxEmission) || (!m_OneShot && !std::isfinite(m_MaxEnergy)))
        return 0;
    return static_cast<uint32_t>(wanted);
}

void ParticleEmitter::EmitForFrame(float dt)
{
    const uint32_t capacity = ComputeCapacity();
    m_Particles.reserve(capacity);

    // Particles per second for a steady emitter, the whole burst for a one-shot one. With a
    // capacity of 0 a positive rate drops to 0 and nothing is emitted.
    float rate = RandomBetween(GetParticleEmitterRandom(), m_MinEmission, m_MaxEmission);
    if (static_cast<float>(capacity) < rate)
        rate = static_cast<float>(capacity);

    uint32_t count = 0;
    if (m_OneShot)
    {
        if (m_Particles.empty() && rate > 0.0f)
            count = static_cast<uint32_t>(rate + 0.5f);
    }
    else
    {
        // The fraction is carried over, so low rates still emit. At 50 a second and a dt of 0.016,
        // s is 0.8 and nothing comes out; the next frame s is 1.6, one particle is emitted and 0.6
        // stays.
        const float s = rate * dt + m_EmissionAccumulator;
        // 4294967040 is the largest float below 2^32; at or above it the cast to uint32_t is not
        // attempted.
        count = s > 0.0f && s < 4294967040.0f ? static_cast<uint32_t>(s) : 0;
        m_EmissionAccumulator = s - static_cast<float>(count);
        if (!std::isfinite(m_EmissionAccumulator) || m_EmissionAccumulator < 0.0f)
            m_EmissionAccumulator = 0.0f;
    }
    // Keeps the array within the memory it already has. The accumulator was reduced by the full
    // count before this, so particles that do not fit are dropped, not put off to a later frame.
    const uint32_t room = static_cast<uint32_t>(m_Particles.capacity() - m_Particles.size());
    if (count > room)
        count = room;

    // Done even when count is 0; otherwise the next emission would treat several frames of
    // movement as one. In local space the emitter sits at its own origin and never moves.
    if (m_UseWorldSpace)
    {
        m_PreviousEmitterPosition = m_EmitterPosition;
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
        if (transform != nullptr)
            m_EmitterPosition = transform->GetPosition();
    }
    else
    {
        m_PreviousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
        m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The inverse step turns the distance the emitter moved into a velocity.
    if (count >= 1)
        EmitParticles(count, dt > 0.00001f ? 1.0f / dt : 1.0f);
}

void ParticleEmitter::EmitParticles(uint32_t count, float invDeltaTime)
{
    if (count == 0)
        return;
    // On the very first emission both positions are made equal, so particles are not strewn along
    // a line from a stale position.
    if (m_SnapOnNextEmission)
    {
        SnapEmitterPosition();
        m_SnapOnNextEmission = false;
    }
    const uint32_t first = static_cast<uint32_t>(m_Particles.size());
    uint32_t newCount = first + count;
    // The second test catches the unsigned sum wrapping round. With 16200 held and 100 asked for,
    // newCount becomes 16250 and only 50 are made.
    if (newCount > kMaxParticleCount || newCount < first)
        newCount = kMaxParticleCount;
    if (newCount <= first)
        return;
    // Particles from index first onward are new; InitNewParticles writes only those and leaves the
    // living ones alone.
    m_Particles.resize_initialized(newCount, Particle());
    Vector3f baseVelocity;
    Matrix3x3f rotation;
    ComputeEmissionFrame(invDeltaTime, baseVelocity, rotation);
    InitNewParticles(m_Particles, baseVelocity, rotation, first);
}

// Gives the velocity shared by the new particles and the rotation for their offsets, both in the
// space the particles are simulated in. In local space the rotation is the identity, and the world
// velocity is turned into the emitter's axes instead.
void ParticleEmitter::ComputeEmissionFrame(float invDeltaTime, Vector3f& baseVelocity, Matrix3x3f& rotation)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (m_UseWorldSpace)
    {
        if (transform != nullptr)
        {
            m_EmitterPosition = transform->GetPosition();
            QuaternionToMatrix(transform->GetRotation(), rotation);
        }
        else
            rotation.SetIdentity();
        // An emitter that moved 0.2 units in 0.02 seconds passes on 0.2·50·0.05 = 0.5 units per
        // second at the default scale. An invDeltaTime of 0 removes this share.
        baseVelocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                       (m_EmitterPosition - m_PreviousEmitterPosition) * invDeltaTime * m_EmitterVelocityScale;
    }
    else
    {
        rotation.SetIdentity();
        baseVelocity = m_LocalVelocity;
        if (transform != nullptr)
            baseVelocity += transform->InverseTransformDirection(m_WorldVelocity);
        else
            baseVelocity += m_WorldVelocity;
    }
}

void ParticleEmitter::SnapEmitterPosition()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransformPtr() : nullptr;
    if (m_UseWorldSpace && transform != nullptr)
        m_EmitterPosition = transform->GetPosition();
    else
        m_EmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Equal positions mean no movement: nothing is spread along a path and no emitter velocity is
    // inherited.
    m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    // The list follows whether the game object is active, not whether there are particles, so an
    // emptied emitter stays listed.
    SetInEmitterList(HasActiveGameObject());
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Emit == emit)
        return;
    m_Emit = emit;
    SetInEmitterList(HasActiveGameObject());
    // Positions are not tracked while emission is off; without the snap the first new particles
    // would spread from where the emitter was switched off.
    if (emit)
        SnapEmitterPosition();
}

// Works whatever m_Emit and m_Enabled say, and only kMaxParticleCount limits the total, not
// ComputeCapacity. The snap and the 0 mean that script bursts inherit no emitter movement. A count
// of 0 or less still snaps the position.
void ParticleEmitter::EmitFromScript(int count)
{
    SnapEmitterPosition();
    if (count > 0)
        EmitParticles(static_cast<uint32_t>(count), 0.0f);
}

// --- the ellipsoid emitter

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemoryLabel label)
    : ParticleEmitter(label), m_Ellipsoid(1.0f, 1.0f, 1.0f), m_MinEmitterRange(0.0f)
{
}

int EllipsoidParticleEmitter::GetClassID() const
{
    return CLASS_EllipsoidParticleEmitter;
}

void EllipsoidParticleEmitter::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void EllipsoidParticleEmitter::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void EllipsoidParticleEmitter::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Component::Transfer(transfer);
}

void EllipsoidParticleEmitter::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(2);
    Transfer(transfer);
    transfer.EndTransfer();
}

void EllipsoidParticleEmitter::InitNewParticles(ParticleArray& particles, const Vector3f& baseVelocity,
                                                const Matrix3x3f& rotation, uint32_t first)
{
    // The frame step is fetched again here because callers pass none; without a time manager it is
    // 0.
    TimeManager* time = GetTimeManager();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = first; i < particles.size(); ++i)
    {
        SpawnParticle(particles[i], baseVelocity, rotation, dt);
        // Covers new particles at their birth position; an animator that steps them later resets
        // the bounds and builds them again.
        m_Info.Encapsulate(particles[i].position);
    }
}

// Fills every field of one particle. The random draws come from one sequence, so adding, removing
// or reordering them changes the values of all later ones; the rotation draw is made only when
// m_RndRotation is set.
void EllipsoidParticleEmitter::SpawnParticle(Particle& particle, const Vector3f& baseVelocity,
                                             const Matrix3x3f& rotation, float dt)
{
    Rand& random = GetEllipsoidParticleEmitterRandom(0);
    const float kTwoPi = 6.2831855f;

    float energy = RandomBetween(random, m_MinEnergy, m_MaxEnergy);
    energy = energy < 0.0f ? 0.0f : (energy > 1e20f ? 1e20f : energy);
    if (!(energy == energy))
        energy = 0.0f;
    particle.initialEnergy = energy;
    // The animator subtracts dt in the same frame, so the extra lets even a particle with no
    // energy outlive its first step. With 3 seconds and a dt of 0.02 it starts at 3.021 and has
    // 3.001 after that step.
    particle.energy = energy + dt + 0.001f;

    float u = random.GetFloat();
    // Moves the particle along its velocity by a random part of the frame, as if born at some
    // moment within it; otherwise each frame's particles would start in visible clumps.
    particle.position = m_PreviousEmitterPosition + baseVelocity * ((1.0f - u) * dt);
    u = random.GetFloat();
    // A separate draw places it somewhere along the emitter's path this frame, which fills the
    // gaps behind a fast emitter.
    particle.position += (m_EmitterPosition - m_PreviousEmitterPosition) * u;

    // A point of the ellipsoid, outside its inner m_MinEmitterRange share.
    float u1 = random.GetFloat();
    float u2 = random.GetFloat();
    float u3 = random.GetFloat();
    // An even z and an even angle give points spread evenly over the unit sphere, without crowding
    // at the poles.
    float z = 1.0f - 2.0f * u1;
    float theta = (1.0f - u2) * kTwoPi;
    // The cube root spreads points evenly by volume. A range of 0 fills the whole ellipsoid, 0.5
    // keeps k between about 0.794 and 1, and 1 leaves only the surface.
    float k = std::pow((1.0f - u3) + m_MinEmitterRange * u3, 0.33333334f);
    // Rounding could push 1 − z² just below 0, where the square root would be NaN.
    float s = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    const Vector3f offset(m_Ellipsoid.x * s * std::cos(theta) * k, m_Ellipsoid.y * s * std::sin(theta) * k,
                          m_Ellipsoid.z * z * k);
    // offset itself stays unrotated, because the tangent directions below are built from it in the
    // emitter's axes.
    particle.position += rotation.MultiplyVector3(offset);

    particle.velocity = baseVelocity;
    u1 = random.GetFloat();
    u2 = random.GetFloat();
    u3 = random.GetFloat();
    z = 1.0f - 2.0f * u1;
    theta = (1.0f - u2) * kTwoPi;
    // The same even spread without a hollow centre: the random velocity fills an ellipsoid whose
    // half-axes are m_RndVelocity.
    k = std::pow(u3, 0.33333334f);
    s = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    particle.velocity += rotation.MultiplyVector3(Vector3f(m_RndVelocity.x * s * std::cos(theta) * k,
                                                           m_RndVelocity.y * s * std::sin(theta) * k,
                                                           m_RndVelocity.z * z * k));

    if (m_RndRotation)
        particle.rotation = (1.0f - random.GetFloat()) * kTwoPi;
    else
        particle.rotation = 0.0f;

    u = random.GetFloat();
    // Lies within m_AngularVelocity ± m_RndAngularVelocity and is turned from degrees to radians:
    // 90 degrees per second become about 1.571.
    particle.angularVelocity = (m_AngularVelocity + m_RndAngularVelocity * (1.0f - 2.0f * u)) / 360.0f * 2.0f * 3.14159265f;

    // Around the emitter's y axis, the second direction's y left 0, and outward from the centre.
    const Vector3f t1 = NormalizeOrZero(Vector3f(offset.z, 0.0f, -offset.x));
    const Vector3f t2 = NormalizeOrZero(Vector3f(offset.x, 0.0f, -offset.y));
    const Vector3f t3 = NormalizeOrZero(offset);
    particle.velocity += rotation.MultiplyVector3(t1 * m_TangentVelocity.x);
    particle.velocity += rotation.MultiplyVector3(t2 * m_TangentVelocity.y);
    particle.velocity += rotation.MultiplyVector3(t3 * m_TangentVelocity.z);

    // White stays unless an animator with colour animation overwrites it in its step.
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = RandomBetween(random, m_MinSize, m_MaxSize);
}

// Registered as abstract, since only derived emitters know how to fill new particles; Component
// must be known before it can be named as the base.
void RegisterClass_ParticleEmitter()
{
    if (Object::ClassIDToRecord(CLASS_Component) == nullptr)
        RegisterClass_Component();
    Object::RegisterClass(CLASS_ParticleEmitter, CLASS_Component, "ParticleEmitter",
                          static_cast<int>(sizeof(ParticleEmitter)), &ProduceAbstractObject, true);
}

// Registers ParticleEmitter first when it is missing, which in turn brings in Component, so the
// whole base chain exists.
void RegisterClass_EllipsoidParticleEmitter()
{
    if (Object::ClassIDToRecord(CLASS_ParticleEmitter) == nullptr)
        RegisterClass_ParticleEmitter();
    Object::RegisterClass(CLASS_EllipsoidParticleEmitter, CLASS_ParticleEmitter, "EllipsoidParticleEmitter",
                          static_cast<int>(sizeof(EllipsoidParticleEmitter)), &ProduceObject<EllipsoidParticleEmitter>,
                          false);
}
