/*
 * Steps small particle worlds frame by frame and checks emission, spawning, animation and
 * collision on counts and values. A test builds a GameObject through the fixture, sets fields on
 * its emitter, animator or collider, runs Frame with a chosen time step and reads the emitter's
 * particle array. EmitFromScript adds particles outside the frame step where a test needs a known
 * number of them. Collision tests add a floor and, where messages matter, recorders whose handlers
 * can run in the middle of the particle pass. Field writes must come before the Frame or
 * EmitFromScript call that should see them.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Rand.h"
#include "tests/Runtime/Filters/Particles/ParticleWorldFixture.h"

namespace
{
using Halvo::GameObject;
// Google Test names a suite after the fixture type given to TEST_F, so an alias gives these tests
// a suite of their own without another class.
typedef ParticleWorldTest EmitterTest;
typedef ParticleWorldTest AnimatorTest;
typedef ParticleWorldTest WorldColliderTest;

const float kInf = std::numeric_limits<float>::infinity();

// A frame below 0.0001 s is skipped whole: the accumulator stays at zero, so the skipped time is
// not made up later. At 100000 per second, 0.00009 s would otherwise be worth 9 particles, and
// 0.0001 s is worth 10.
TEST_F(EmitterTest, FramesBelowTheSmallestDeltaTouchNoEmitter)
{
    GameObject& a = MakeEmitterObject("a", Vector3f(0, 0, 0), false, false);
    GameObject& b = MakeEmitterObject("b", Vector3f(0, 0, 0), false, false);
    EmitterOf(a).m_MinEmission = EmitterOf(a).m_MaxEmission = 100000.0f;
    EmitterOf(b).m_MinEmission = EmitterOf(b).m_MaxEmission = 100000.0f;
    Frame(0.00009f);
    EXPECT_EQ(EmitterOf(a).GetParticles().size(), 0u);
    EXPECT_EQ(EmitterOf(a).GetEmissionAccumulator(), 0.0f);
    Frame(0.0001f);
    EXPECT_GE(EmitterOf(a).GetParticles().size(), 1u);
    EXPECT_GE(EmitterOf(b).GetParticles().size(), 1u);
}

// The accumulator holds the part of a particle that is still owed. 50 per second times 0.016 s
// adds 0.8 per frame: the first frame owes 0.8 and emits none, the second reaches 1.6, emits one
// and keeps 0.6. Dropping the fraction would emit nothing at this frame rate.
TEST_F(EmitterTest, ContinuousEmissionCarriesTheFractionToTheNextFrame)
{
    GameObject& object = MakeEmitterObject("fountain", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    Frame(0.016f);
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
    EXPECT_NEAR(emitter.GetEmissionAccumulator(), 0.8f, 1e-4f);
    Frame(0.016f);
    EXPECT_EQ(emitter.GetParticles().size(), 1u);
    EXPECT_NEAR(emitter.GetEmissionAccumulator(), 0.6f, 1e-4f);
    for (int i = 0; i < 98; ++i)
        Frame(0.016f);
    // 100 frames of 0.016 s at 50 per second: 80 particles.
    EXPECT_EQ(emitter.GetParticles().size(), 80u);
}

TEST_F(EmitterTest, CapacityFollowsTheLimitsAndRefusesBrokenOnes)
{
    GameObject& object = MakeEmitterObject("e", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Continuous capacity is maxEmission times maxEnergy, cut to 16250, plus one slot: 50 * 3
    // gives 151 and 10000 * 10 gives 16251. A one-shot gets no extra slot, so 20000 gives 16250. A
    // negative, infinite or NaN limit gives 0.
    struct Row
    {
        float maxEmission, maxEnergy;
        bool oneShot;
        uint32_t capacity;
    } rows[] = {
        {50, 3, false, 151},       {10000, 10, false, 16251}, {20000, 1, true, 16250}, {2.5f, 1, false, 3},
        {-1, 3, false, 0},         {50, -3, false, 0},        {nan, 3, false, 0},      {50, nan, false, 0},
        {kInf, 3, false, 0},       {50, kInf, false, 0},      {-5, 1, true, 0},        {nan, 1, true, 0},
    };
    for (const Row& row : rows)
    {
        emitter.m_MaxEmission = row.maxEmission;
        emitter.m_MaxEnergy = row.maxEnergy;
        emitter.m_OneShot = row.oneShot;
        EXPECT_EQ(emitter.ComputeCapacity(), row.capacity) << row.maxEmission << " x " << row.maxEnergy;
    }
    // A broken limit from a file emits nothing and reserves nothing.
    emitter.m_OneShot = false;
    // NaN compares false with everything, so a plain check for a negative limit would let it
    // through.
    emitter.m_MaxEmission = nan;
    emitter.m_MaxEnergy = 3;
    Frame(0.5f);
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
    EXPECT_EQ(emitter.GetParticles().capacity(), 0u);
}

// One-second frames at 10000 per second make 10000, then a wanted 20000 that is cut to 16250; the
// 10 s life keeps particles from dying and making room. The reserved size stays one above the cap,
// as the capacity rule gives.
TEST_F(EmitterTest, NoEmitterHoldsMoreThanTheCap)
{
    GameObject& object = MakeEmitterObject("e", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_MinEmission = emitter.m_MaxEmission = 10000.0f;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 10.0f;
    for (int i = 0; i < 3; ++i)
    {
        Frame(1.0f);
        EXPECT_LE(emitter.GetParticles().size(), 16250u);
    }
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    EXPECT_EQ(emitter.GetParticles().capacity(), 16251u);
}

// For a one-shot the emission is a count and not a rate. A particle spawns with its energy plus dt
// plus 0.001, here 0.03 + 0.02 + 0.001 = 0.051, and the frames leave 0.031, 0.011 and then less
// than zero. Emission looks at the array before the animator removes the dead, so the third frame
// ends empty and the fourth bursts again.
TEST_F(EmitterTest, OneShotBurstsOnlyWhenEveryParticleDied)
{
    GameObject& object = MakeEmitterObject("burst", Vector3f(0, 0, 0), true, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_OneShot = true;
    emitter.m_MinEmission = emitter.m_MaxEmission = 20000.0f;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 0.03f;
    Frame(0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    Frame(0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    Frame(0.02f); // the burst dies (0.05 + dt + 0.001 spent)
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
    Frame(0.02f);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
}

// The second burst asks for 100 but has room for 16250 - 16200 = 50. A call for zero particles
// still moves both the current and the previous spawn point to the transform, which leaves no
// motion between them.
TEST_F(EmitterTest, ScriptBurstsStopAtTheCapAndSnapTheSpawnPoint)
{
    GameObject& object = MakeEmitterObject("e", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.EmitFromScript(16200);
    ASSERT_EQ(emitter.GetParticles().size(), 16200u);
    emitter.EmitFromScript(100);
    EXPECT_EQ(emitter.GetParticles().size(), 16250u);
    emitter.ClearParticles();
    object.GetTransformPtr()->SetPosition(Vector3f(3, 4, 5));
    emitter.EmitFromScript(0);
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
    EXPECT_EQ(emitter.GetEmitterPosition(), Vector3f(3, 4, 5));
    EXPECT_EQ(emitter.GetPreviousEmitterPosition(), Vector3f(3, 4, 5));
    // A negative count would wrap to a huge unsigned one: it emits nothing.
    emitter.EmitFromScript(-1);
    // The smallest int, written this way because 2147483648 does not fit an int before the minus
    // applies. Negating it overflows, so a check built on the negated count would miss it.
    emitter.EmitFromScript(-2147483647 - 1);
    EXPECT_EQ(emitter.GetParticles().size(), 0u);
}

// Moving 1 unit in 0.1 s is 10 units per second, and the expected 0.5 is a twentieth of that. The
// zero ellipsoid removes the random offset, leaving positions on the path travelled.
TEST_F(EmitterTest, WorldSpaceParticlesTakeAShareOfTheEmittersMotion)
{
    GameObject& object = MakeEmitterObject("moving", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.m_MinEmission = emitter.m_MaxEmission = 100.0f;
    Frame(0.1f);
    object.GetTransformPtr()->SetPosition(Vector3f(1, 0, 0));
    // Clearing removes the particles of the first frame but keeps the remembered spawn point; the
    // motion share below depends on it.
    emitter.ClearParticles();
    Frame(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 10u);
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_NEAR(p.velocity.x, 0.5f, 1e-4f);
        EXPECT_NEAR(p.velocity.y, 0.0f, 1e-6f);
        // Spread between the last and the current spawn point.
        EXPECT_GE(p.position.x, -1e-5f);
        EXPECT_LE(p.position.x, 1.0f + 1e-5f);
    }

    // In local space the emitter's motion gives nothing and positions stay local.
    emitter.m_UseWorldSpace = false;
    emitter.ClearParticles();
    object.GetTransformPtr()->SetPosition(Vector3f(2, 0, 0));
    Frame(0.1f);
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_EQ(p.velocity, Vector3f(0, 0, 0));
        EXPECT_EQ(p.position, Vector3f(0, 0, 0));
    }
}

// With a zero ellipsoid the offset from the centre has no length and so no direction; the velocity
// must be exactly zero, not NaN from a normalisation.
TEST_F(EmitterTest, AParticleAtTheCentreGetsNoTangentialVelocity)
{
    GameObject& object = MakeEmitterObject("e", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.m_TangentVelocity = Vector3f(3, 4, 5);
    emitter.EmitFromScript(5);
    for (const Particle& p : emitter.GetParticles())
        EXPECT_EQ(p.velocity, Vector3f(0, 0, 0));
    // Off centre, tangentVelocity.z pushes outward: a thin shell's particles move away from the centre.
    emitter.ClearParticles();
    emitter.m_Ellipsoid = Vector3f(1, 1, 1);
    // A range of 1 places the particles on the surface of the unit sphere. The position is then
    // the outward unit vector, and its dot product with the velocity is the outward speed, 2.
    emitter.m_MinEmitterRange = 1.0f;
    emitter.m_TangentVelocity = Vector3f(0, 0, 2);
    emitter.EmitFromScript(20);
    for (const Particle& p : emitter.GetParticles())
    {
        EXPECT_NEAR(Magnitude(p.position), 1.0f, 1e-4f);
        EXPECT_NEAR(Dot(p.velocity, p.position), 2.0f, 1e-3f);
    }
}

// Replays the emitter's random sequence with a second generator on seed 3. A particle consumes
// eleven draws: 0 sets the energy, 9 the angular velocity and 10 the size. The draws not compared
// here must still be taken, or the second particle would read the wrong numbers.
TEST_F(EmitterTest, SpawnDrawsInItsOrder)
{
    GameObject& object = MakeEmitterObject("e", Vector3f(0, 0, 0), false, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_MinEnergy = 1.0f;
    emitter.m_MaxEnergy = 3.0f;
    emitter.m_MinSize = 0.5f;
    emitter.m_MaxSize = 1.5f;
    emitter.m_Ellipsoid = Vector3f(0, 0, 0);
    emitter.m_AngularVelocity = 0.0f;
    emitter.m_RndAngularVelocity = 360.0f;
    const float dt = m_Time->GetDeltaTime();
    emitter.EmitFromScript(2);
    Rand spawn(3);
    for (int n = 0; n < 2; ++n)
    {
        float draws[11];
        for (float& draw : draws)
            draw = spawn.GetFloat();
        const Particle& p = emitter.GetParticles()[n];
        // A draw is the weight of the minimum: 0.25 gives 0.25 * 1 + 0.75 * 3 = 2.5. The
        // comparison is exact, so rearranging the terms could fail on rounding alone.
        const float energy = draws[0] * 1.0f + (1.0f - draws[0]) * 3.0f;
        EXPECT_EQ(p.initialEnergy, energy) << n;
        EXPECT_EQ(p.energy, energy + dt + 0.001f) << n;
        EXPECT_EQ(p.rotation, 0.0f);
        // Degrees per second become radians: a draw of 0.25 gives 360 * 0.5 = 180 degrees, about
        // 3.1416.
        EXPECT_NEAR(p.angularVelocity, 360.0f * (1.0f - 2.0f * draws[9]) / 360.0f * 2.0f * 3.14159265f, 1e-5f) << n;
        EXPECT_EQ(p.size, draws[10] * 0.5f + (1.0f - draws[10]) * 1.5f) << n;
        EXPECT_EQ(p.color, ColorRGBA32(255, 255, 255, 255));
    }
}

// Changes the emitter list from inside a collision message while the update walks it. The message
// from a removes b, the next entry, and appends c. The walk must neither touch the destroyed b nor
// stop before c, which shows it was reached by emitting 1000 * 0.02 = 20 particles in this same
// frame.
TEST_F(EmitterTest, TheWalkSurvivesEmittersLeavingAndJoiningOnTheWay)
{
    MakeFloor("floor");
    GameObject& a = MakeEmitterObject("a", Vector3f(0, 0, 0), false, true);
    GameObject& b = MakeEmitterObject("b", Vector3f(0, 0, 0), false, false);
    ParticleMessageRecorder& recorder = AddRecorder(a);
    ColliderOf(a).m_SendCollisionMessage = true;
    EmitterOf(a).m_Emit = false;
    EmitterOf(b).m_Emit = false;
    EmitterOf(a).EmitFromScript(1);
    EmitterOf(a).GetParticles()[0].position = Vector3f(0, 0.02f, 0);
    EmitterOf(a).GetParticles()[0].velocity = Vector3f(0, -10, 0);
    GameObject* joined = nullptr;
    recorder.onMessage = [&]
    {
        // A further message must not repeat the change, since b can be destroyed only once.
        if (joined != nullptr)
            return;
        // The next emitter goes away and a new one joins while the walk is on the first.
        b.Deactivate(0);
        // Ends the life of b; the reference must not be used after this.
        DestroyGameObjectAndLoadedComponents(b);
        joined = &MakeEmitterObject("c", Vector3f(0, 0, 0), false, false);
        EmitterOf(*joined).m_MinEmission = EmitterOf(*joined).m_MaxEmission = 1000.0f;
    };
    Frame(0.02f);
    ASSERT_EQ(ParticleMessageRecorder::Log().size(), 1u) << EmitterOf(a).GetParticles()[0].position.y;
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(ParticleEmitter::GetEmitterListSize(), 2u);
    // The one that joined at the end was reached in the same walk.
    EXPECT_EQ(EmitterOf(*joined).GetParticles().size(), 20u);
}

// --- the animator

TEST_F(AnimatorTest, DampingHalvesTheSpeedPerSecondAtAnyFrameRate)
{
    // Damping is a factor per second, so a frame applies it raised to the power of dt: at 30
    // frames per second about 0.977, which over 30 frames multiplies to 0.5 and takes 8 to 4. A
    // fixed factor per frame would give different speeds at 30 and 60.
    for (int fps : {30, 60})
    {
        GameObject& object = MakeEmitterObject("damped", Vector3f(0, 0, 0), true, false);
        EllipsoidParticleEmitter& emitter = EmitterOf(object);
        emitter.m_Emit = false;
        // Longer than the simulated second, so the particle survives to be measured.
        emitter.m_MinEnergy = emitter.m_MaxEnergy = 10.0f;
        AnimatorOf(object).m_Damping = 0.5f;
        emitter.EmitFromScript(1);
        emitter.GetParticles()[0].velocity = Vector3f(8, 0, 0);
        for (int i = 0; i < fps; ++i)
            Frame(1.0f / fps);
        EXPECT_NEAR(emitter.GetParticles()[0].velocity.x, 4.0f, 1e-3f) << fps;
        DestroyGameObjectAndLoadedComponents(object);
    }
}

// The limit is the largest size a particle may reach in its life: here 0.1 doubled three times,
// 0.8. Shrinking leaves it at 0.1, because newborn particles still have their full size.
TEST_F(AnimatorTest, GrowthRaisesTheSizeLimitOverTheLongestLife)
{
    GameObject& object = MakeEmitterObject("grow", Vector3f(0, 0, 0), true, false);
    AnimatorOf(object).m_SizeGrow = 1.0f;
    Frame(0.1f);
    ASSERT_FALSE(EmitterOf(object).GetParticles().empty());
    EXPECT_NEAR(EmitterOf(object).GetInfo().grownSizeLimit, 0.8f, 1e-6f);
    AnimatorOf(object).m_SizeGrow = -0.5f;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(EmitterOf(object).GetInfo().grownSizeLimit, 0.1f);
}

TEST_F(AnimatorTest, ANewbornShowsTheFirstKeyAfterThePackedBlend)
{
    GameObject& object = MakeEmitterObject("colour", Vector3f(0, 0, 0), true, false);
    ParticleAnimator& animator = AnimatorOf(object);
    // The blend gives second + floor((first - second) * 255 / 256). Red has 180 * 255 / 256 =
    // 179.3, so 20 + 179 = 199, one short of the key; green has -240 * 255 / 256 = -239.1, rounded
    // down to -240, so exactly 10.
    const ColorRGBA32 first(200, 10, 90, 30), second(20, 250, 0, 255);
    animator.m_ColorAnimation[0] = first;
    animator.m_ColorAnimation[1] = second;
    EmitterOf(object).m_Emit = false;
    EmitterOf(object).EmitFromScript(1);
    Frame(0.02f);
    // T[3] = key 1, T[4] = key 0, w = 255.
    const ColorRGBA32 got = EmitterOf(object).GetParticles()[0].color;
    // The packed blend rounds the step down, also when the channel falls.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(got[c], static_cast<uint8_t>(second[c] + std::floor((first[c] - second[c]) * 255 / 256.0))) << c;

    // Without colour animation the particle keeps the white it was spawned with.
    animator.m_DoesAnimateColor = false;
    EmitterOf(object).ClearParticles();
    EmitterOf(object).EmitFromScript(1);
    Frame(0.02f);
    EXPECT_EQ(EmitterOf(object).GetParticles()[0].color, ColorRGBA32(255, 255, 255, 255));
}

TEST_F(AnimatorTest, WhenTheLastParticleDiesTheBoundsStayEmpty)
{
    GameObject& object = MakeEmitterObject("short", Vector3f(0, 0, 0), true, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_Emit = false;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 0.01f;
    // Sets the time step that the spawn adds to the energy: 0.01 + 0.02 + 0.001 = 0.031, which the
    // 0.05 s frame uses up in one go.
    Frame(0.02f, false);
    emitter.EmitFromScript(3);
    Frame(0.05f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    // Inverted infinities are the empty box: growing it by a first point gives that point, whereas
    // a zero box would drag the bounds to the origin.
    EXPECT_EQ(emitter.GetInfo().boundsMin, Vector3f(kInf, kInf, kInf));
    EXPECT_EQ(emitter.GetInfo().boundsMax, Vector3f(-kInf, -kInf, -kInf));
}

// The spawn energy of 0.051 is used up in the third frame of 0.02 s. The end is noticed one frame
// later: with autodestruct the object's destruction is queued and no burst follows, without it a
// new burst of 5 starts.
TEST_F(AnimatorTest, AFinishedOneShotDestroysItsGameObjectOnlyWithAutodestruct)
{
    for (bool autodestruct : {true, false})
    {
        GameObject& object = MakeEmitterObject("effect", Vector3f(0, 0, 0), true, false);
        EllipsoidParticleEmitter& emitter = EmitterOf(object);
        emitter.m_OneShot = true;
        emitter.m_MinEmission = emitter.m_MaxEmission = 5.0f;
        emitter.m_MinEnergy = emitter.m_MaxEnergy = 0.03f;
        AnimatorOf(object).SetAutodestruct(autodestruct);
        Frame(0.02f);
        ASSERT_EQ(emitter.GetParticles().size(), 5u);
        Frame(0.02f);
        Frame(0.02f);
        EXPECT_EQ(emitter.GetParticles().size(), 0u) << "the burst died";
        EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
        Frame(0.02f);
        if (autodestruct)
        {
            EXPECT_EQ(emitter.GetParticles().size(), 0u);
            EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 1u);
            // Taken while the object is alive; running the queue destroys it, and the lookup
            // afterwards needs an id and not the pointer.
            const InstanceID id = object.GetInstanceID();
            m_Delayed->Update(~0);
            EXPECT_EQ(Object::FindLoadedObjectByID(id), nullptr);
        }
        else
        {
            EXPECT_EQ(emitter.GetParticles().size(), 5u) << "a new burst";
            EXPECT_EQ(m_Delayed->GetQueuedCallCount(), 0u);
            DestroyGameObjectAndLoadedComponents(object);
        }
    }
}

// Twenty frames of 0.1 s are far more than the life of 0.1 s, and the force would move the
// particles. Neither energy nor position may change at all, hence the exact comparisons.
TEST_F(AnimatorTest, StoppedSimulationFreezesParticlesForever)
{
    GameObject& object = MakeEmitterObject("frozen", Vector3f(0, 0, 0), true, false);
    EllipsoidParticleEmitter& emitter = EmitterOf(object);
    emitter.m_Emit = false;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 0.1f;
    AnimatorOf(object).m_StopSimulation = true;
    AnimatorOf(object).m_Force = Vector3f(0, -10, 0);
    emitter.EmitFromScript(2);
    // A copy, since a reference would compare the particle with itself.
    const Particle before = emitter.GetParticles()[0];
    for (int i = 0; i < 20; ++i)
        Frame(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 2u);
    EXPECT_EQ(emitter.GetParticles()[0].position, before.position);
    EXPECT_EQ(emitter.GetParticles()[0].energy, before.energy);
}

// --- the world collider over real physics

struct FallingParticle
{
    GameObject* object;
    EllipsoidParticleEmitter* emitter;
};

// Starts a particle just above the floor on its way down, on an object without an animator, so a
// test sees the collider's effect alone.
class WorldColliderFixture : public ParticleWorldTest
{
protected:
    // Emission is off and one particle is placed by script, then its position, velocity and energy
    // are overwritten so that no spawn value remains in them. Energy is written after the spawn to
    // hold exactly the given value, without the extra dt. The returned pointers are good until the
    // object is destroyed.
    FallingParticle MakeFalling(const char* name, float energy = 5.0f)
    {
        GameObject& object = MakeEmitterObject(name, Vector3f(0, 0, 0), false, true);
        EllipsoidParticleEmitter& emitter = EmitterOf(object);
        emitter.m_Emit = false;
        emitter.m_MinSize = emitter.m_MaxSize = 0.2f;
        emitter.EmitFromScript(1);
        Particle& p = emitter.GetParticles()[0];
        p.position = Vector3f(0, 0.05f, 0);
        p.velocity = Vector3f(0, -10, 0);
        p.energy = energy;
        return {&object, &emitter};
    }
};

// The particle falls at 10 and comes back at half of that, 5 upward. It ends 0.51 of its size
// above the floor, 0.51 * 0.2 = 0.102, slightly more than half its size. The bounds must cover
// this corrected place, not the one before the hit.
TEST_F(WorldColliderFixture, ABounceReflectsDampsAndSetsTheParticleDownInFront)
{
    MakeFloor("floor");
    FallingParticle falling = MakeFalling("particles");
    Frame(0.02f);
    ASSERT_EQ(falling.emitter->GetParticles().size(), 1u);
    const Particle& p = falling.emitter->GetParticles()[0];
    EXPECT_NEAR(p.velocity.y, 5.0f, 1e-3f);
    EXPECT_NEAR(p.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 0.51f * 0.2f, 1e-3f);
    EXPECT_GE(falling.emitter->GetInfo().boundsMax.y, 0.51f * 0.2f - 1e-3f);
}

TEST_F(WorldColliderFixture, EnergyLossKillSpeedAndTheLayerMaskDecide)
{
    MakeFloor("floor");
    // In the first row a cost of 1 exceeds the energy of 0.5. In the second the bounce leaves 10 *
    // 0.5 = 5, below the kill speed of 6; in the third it leaves 0, below 0.1. The fourth collides
    // with nothing and stays at 0.05 - 0.2 = -0.15.
    struct Row
    {
        float energyLoss, minKill, bounce;
        uint32_t mask;
        float energy;
        size_t survivors;
        float y;
    } rows[] = {
        {1.0f, 0.0f, 0.5f, 0xFFFFFFFFu, 0.5f, 0, 0},      // the collision costs more energy than is left
        {0.0f, 6.0f, 0.5f, 0xFFFFFFFFu, 5.0f, 0, 0},      // too slow after the bounce
        {0.0f, 0.1f, 0.0f, 0xFFFFFFFFu, 5.0f, 0, 0},      // a dead stop with a kill speed
        {0.0f, 0.0f, 0.5f, 0u, 5.0f, 1, 0.05f - 0.2f},    // no layer: straight through
    };
    for (const Row& row : rows)
    {
        FallingParticle falling = MakeFalling("particles", row.energy);
        WorldParticleCollider& collider = ColliderOf(*falling.object);
        collider.m_CollisionEnergyLoss = row.energyLoss;
        collider.m_MinKillVelocity = row.minKill;
        collider.m_BounceFactor = row.bounce;
        collider.m_CollidesWith.m_Bits = row.mask;
        // Positions move only through the animator: without one the particle stays, so a pass-through
        // keeps its place; move it as a frame would have.
        falling.emitter->GetParticles()[0].position.y += -10.0f * 0.02f;
        Frame(0.02f);
        EXPECT_EQ(falling.emitter->GetParticles().size(), row.survivors) << row.energyLoss << " " << row.minKill;
        // The rows with no survivor leave an empty array, so there is no particle to read.
        if (row.survivors == 1)
        {
            EXPECT_NEAR(falling.emitter->GetParticles()[0].position.y, row.y, 1e-5f);
        }
        DestroyGameObjectAndLoadedComponents(*falling.object);
    }
}

// One hit makes two messages in a fixed order: first to the particle object with the surface it
// struck, then to that surface's object with the particle's. The recorders share one log, which
// lets the test check the order across both.
TEST_F(WorldColliderFixture, EachHitTellsBothGameObjects)
{
    GameObject& floor = MakeFloor("floor");
    FallingParticle falling = MakeFalling("particles");
    ColliderOf(*falling.object).m_SendCollisionMessage = true;
    AddRecorder(*falling.object);
    AddRecorder(floor);
    Frame(0.02f);
    ASSERT_EQ(ParticleMessageRecorder::Log().size(), 2u);
    EXPECT_EQ(ParticleMessageRecorder::Log()[0].receiver, "particles");
    EXPECT_EQ(ParticleMessageRecorder::Log()[0].argument, "floor");
    EXPECT_EQ(ParticleMessageRecorder::Log()[1].receiver, "floor");
    EXPECT_EQ(ParticleMessageRecorder::Log()[1].argument, "particles");
}

// The handler runs inside the collision pass and changes the array being walked: it empties it,
// grows it, possibly moving its storage, or destroys its owner. After a clear or a destroy the
// second particle must not be visited, hence one message although two particles were falling.
TEST_F(WorldColliderFixture, HandlersThatClearEmitOrDestroyNeverLeaveThePassReadingStaleParticles)
{
    MakeFloor("floor");
    for (int action = 0; action < 3; ++action)
    {
        // The log outlives an iteration, and the counts below are for one action.
        ParticleMessageRecorder::Log().clear();
        FallingParticle falling = MakeFalling("particles");
        // A second falling particle behind the first.
        falling.emitter->EmitFromScript(1);
        // A copy of the first, so both are due to hit in the same frame and the pass has work left
        // after the first message.
        falling.emitter->GetParticles()[1] = falling.emitter->GetParticles()[0];
        ColliderOf(*falling.object).m_SendCollisionMessage = true;
        ParticleMessageRecorder& recorder = AddRecorder(*falling.object);
        EllipsoidParticleEmitter* emitter = falling.emitter;
        GameObject* object = falling.object;
        // After the third action the pointers are dangling; the id can still be looked up.
        const InstanceID id = object->GetInstanceID();
        recorder.onMessage = [emitter, object, action]
        {
            if (action == 0)
                emitter->ClearParticles();
            else if (action == 1)
                emitter->EmitFromScript(3);
            else
                DestroyGameObjectAndLoadedComponents(*object);
        };
        Frame(0.02f);
        if (action == 0)
        {
            EXPECT_EQ(emitter->GetParticles().size(), 0u);
            EXPECT_EQ(ParticleMessageRecorder::Log().size(), 1u);
        }
        else if (action == 1)
            EXPECT_GE(emitter->GetParticles().size(), 2u);
        else
        {
            EXPECT_EQ(Object::FindLoadedObjectByID(id), nullptr);
            EXPECT_EQ(ParticleMessageRecorder::Log().size(), 1u) << "the pass ended with the emitter";
        }
        if (Object::FindLoadedObjectByID(id) != nullptr)
            DestroyGameObjectAndLoadedComponents(*object);
    }
}
} // namespace
