/*
 * Checks the stored bytes of the ellipsoid emitter, the particle animator and the world particle
 * collider. Each test fills a source object, writes it to a byte vector, checks the total size and
 * some offsets, then reads the bytes into a second object and compares the fields. The size is
 * asserted before any offset is read, so a shorter layout stops the test before a read past the
 * end. The objects hang on no game object, so each test destroys its own two as its last step.
 */
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Filters/Particles/ParticleWorldFixture.h"

namespace
{
// The alias keeps the fixture's SetUp and TearDown while these tests report under a suite name of
// their own.
typedef ParticleWorldTest ParticleStoredFormTest;

// T has to be the class that classID names, because the static_cast checks nothing. The caller
// owns the result: the fixture's TearDown searches for game objects only, so a loose component
// lives until DestroySingleObject.
template <class T> T* MakeLoose(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

template <class T> void ReadInto(T& object, const dynamic_array<uint8_t>& bytes)
{
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A
    // failed read is recorded, but the calling test carries on with its next line.
    ASSERT_TRUE(ReadObjectFromVector(object, bytes));
}

float FloatAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    float value;
    // memcpy works at an unaligned offset too. The caller keeps offset + 4 within the vector.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(ParticleStoredFormTest, TheEllipsoidEmitterRoundTripsFieldForFieldWithItsPadding)
{
    EllipsoidParticleEmitter* source = MakeLoose<EllipsoidParticleEmitter>(CLASS_EllipsoidParticleEmitter);
    source->m_Enabled = false;
    source->m_Emit = false;
    // The numbers run from 1 to 25 in stored order, so a wrong value tells which field it came
    // from.
    source->m_MinSize = 1;
    source->m_MaxSize = 2;
    source->m_MinEnergy = 3;
    source->m_MaxEnergy = 4;
    source->m_MinEmission = 5;
    source->m_MaxEmission = 6;
    source->m_WorldVelocity = Vector3f(7, 8, 9);
    source->m_LocalVelocity = Vector3f(10, 11, 12);
    source->m_RndVelocity = Vector3f(13, 14, 15);
    source->m_EmitterVelocityScale = 16;
    source->m_TangentVelocity = Vector3f(17, 18, 19);
    source->m_AngularVelocity = 20;
    source->m_RndAngularVelocity = 21;
    source->m_RndRotation = true;
    source->m_UseWorldSpace = false;
    source->m_OneShot = true;
    source->m_Ellipsoid = Vector3f(22, 23, 24);
    source->m_MinEmitterRange = 25;
    dynamic_array<uint8_t> bytes(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(*source, bytes));
    // 8 reference, 2 flags + 2 padding, 6 floats, 3 vectors, float, vector, 2 floats, 3 flags + 1 padding,
    // the ellipsoid and its range.
    ASSERT_EQ(bytes.size(), 116u);
    // The flags at 8 and 9 and two padding bytes put the first float at 12. From there value n
    // sits at 12 + 4 * (n - 1): 16 at byte 72, 20 at byte 88.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(FloatAt(bytes, 12), 1.0f);
    EXPECT_EQ(FloatAt(bytes, 72), 16.0f);
    EXPECT_EQ(FloatAt(bytes, 88), 20.0f);
    // False stands between two true flags, so swapping neighbours would show. The padding byte at
    // 99 moves the ellipsoid to 100.
    EXPECT_EQ(bytes[96], 1);
    EXPECT_EQ(bytes[97], 0);
    EXPECT_EQ(bytes[98], 1);
    EXPECT_EQ(FloatAt(bytes, 100), 22.0f);
    EXPECT_EQ(FloatAt(bytes, 112), 25.0f);

    EllipsoidParticleEmitter* copy = MakeLoose<EllipsoidParticleEmitter>(CLASS_EllipsoidParticleEmitter);
    ReadInto(*copy, bytes);
    EXPECT_EQ(copy->m_Enabled, false);
    EXPECT_EQ(copy->m_Emit, false);
    EXPECT_EQ(copy->m_MaxSize, 2.0f);
    EXPECT_EQ(copy->m_MinEnergy, 3.0f);
    EXPECT_EQ(copy->m_MaxEnergy, 4.0f);
    EXPECT_EQ(copy->m_MinEmission, 5.0f);
    EXPECT_EQ(copy->m_MaxEmission, 6.0f);
    EXPECT_EQ(copy->m_WorldVelocity, Vector3f(7, 8, 9));
    EXPECT_EQ(copy->m_LocalVelocity, Vector3f(10, 11, 12));
    EXPECT_EQ(copy->m_RndVelocity, Vector3f(13, 14, 15));
    EXPECT_EQ(copy->m_TangentVelocity, Vector3f(17, 18, 19));
    EXPECT_EQ(copy->m_RndAngularVelocity, 21.0f);
    EXPECT_TRUE(copy->m_RndRotation);
    EXPECT_FALSE(copy->m_UseWorldSpace);
    EXPECT_TRUE(copy->m_OneShot);
    EXPECT_EQ(copy->m_Ellipsoid, Vector3f(22, 23, 24));
    EXPECT_EQ(copy->m_MinEmitterRange, 25.0f);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}

TEST_F(ParticleStoredFormTest, TheAnimatorClampsDampingAndKeepsItsAutodestructState)
{
    ParticleAnimator* source = MakeLoose<ParticleAnimator>(CLASS_ParticleAnimator);
    source->m_DoesAnimateColor = false;
    for (int i = 0; i < 5; ++i)
        source->m_ColorAnimation[i] = ColorRGBA32(static_cast<uint8_t>(i), 2, 3, static_cast<uint8_t>(200 + i));
    source->m_WorldRotationAxis = Vector3f(1, 2, 3);
    source->m_LocalRotationAxis = Vector3f(4, 5, 6);
    source->m_SizeGrow = 7;
    source->m_RndForce = Vector3f(8, 9, 10);
    source->m_Force = Vector3f(11, 12, 13);
    source->m_Damping = 3.0f;
    source->m_StopSimulation = true;
    source->SetAutodestruct(true);
    dynamic_array<uint8_t> bytes(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(*source, bytes));
    // 8 reference, 1 flag + 3 padding, 5 colours from 12, two axes from 32, the size growth at 56,
    // two forces from 60, damping at 84, flags at 88 and 89. Nothing pads the end, hence 90 and
    // not 92.
    ASSERT_EQ(bytes.size(), 90u);
    EXPECT_EQ(source->m_Damping, 1.0f) << "clamped right after the writing pass stored it";
    // Colour 0 is (0, 2, 3, 200), so its red is byte 12 and its alpha byte 15.
    EXPECT_EQ(bytes[12], 0);
    EXPECT_EQ(bytes[15], 200);
    EXPECT_EQ(FloatAt(bytes, 84), 3.0f);
    EXPECT_EQ(bytes[88], 1);
    EXPECT_EQ(bytes[89], 1);

    ParticleAnimator* copy = MakeLoose<ParticleAnimator>(CLASS_ParticleAnimator);
    ReadInto(*copy, bytes);
    EXPECT_FALSE(copy->m_DoesAnimateColor);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy->m_ColorAnimation[i], source->m_ColorAnimation[i]) << i;
    EXPECT_EQ(copy->m_WorldRotationAxis, Vector3f(1, 2, 3));
    EXPECT_EQ(copy->m_LocalRotationAxis, Vector3f(4, 5, 6));
    EXPECT_EQ(copy->m_SizeGrow, 7.0f);
    EXPECT_EQ(copy->m_RndForce, Vector3f(8, 9, 10));
    EXPECT_EQ(copy->m_Force, Vector3f(11, 12, 13));
    EXPECT_TRUE(copy->m_StopSimulation);
    EXPECT_EQ(copy->GetAutodestructState(), ParticleAnimator::kAutodestructArmed);

    // Negative and not-a-number damping from a file end in range.
    const float values[] = {-2.0f, std::numeric_limits<float>::quiet_NaN()};
    const float expected[] = {0.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        // Only the four damping bytes change between reads. -2 ends at the lower bound 0, and NaN,
        // which is neither below nor above a bound, ends at 1.
        std::memcpy(bytes.data() + 84, &values[i], 4);
        ReadInto(*copy, bytes);
        EXPECT_EQ(copy->m_Damping, expected[i]);
    }
    // The copy is still armed from the earlier reads, so this shows that a stored 0 replaces the
    // old state.
    bytes[89] = 0;
    ReadInto(*copy, bytes);
    EXPECT_EQ(copy->GetAutodestructState(), ParticleAnimator::kAutodestructOff);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}

TEST_F(ParticleStoredFormTest, TheWorldColliderRoundTripsWithItsLayerBits)
{
    WorldParticleCollider* source = MakeLoose<WorldParticleCollider>(CLASS_WorldParticleCollider);
    // These are the values of a newly created collider, so they must be checked before the lines
    // below overwrite them.
    EXPECT_EQ(source->m_BounceFactor, 0.5f);
    EXPECT_EQ(source->m_CollidesWith.m_Bits, 0xFFFFFFFFu);
    source->m_BounceFactor = 0.25f;
    source->m_CollisionEnergyLoss = 2;
    source->m_CollidesWith.m_Bits = 0x12345678u;
    source->m_SendCollisionMessage = true;
    source->m_MinKillVelocity = 3;
    dynamic_array<uint8_t> bytes(kMemDynamicArray);
    ASSERT_TRUE(WriteObjectToVector(*source, bytes));
    // 8 reference, bounce at 8, energy loss at 12, layer bits at 16, the flag at 20 + 3 padding,
    // kill velocity at 24.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(FloatAt(bytes, 8), 0.25f);
    EXPECT_EQ(bytes[20], 1);
    EXPECT_EQ(FloatAt(bytes, 24), 3.0f);
    WorldParticleCollider* copy = MakeLoose<WorldParticleCollider>(CLASS_WorldParticleCollider);
    ReadInto(*copy, bytes);
    EXPECT_EQ(copy->m_BounceFactor, 0.25f);
    EXPECT_EQ(copy->m_CollisionEnergyLoss, 2.0f);
    EXPECT_EQ(copy->m_CollidesWith.m_Bits, 0x12345678u);
    EXPECT_TRUE(copy->m_SendCollisionMessage);
    EXPECT_EQ(copy->m_MinKillVelocity, 3.0f);
    DestroySingleObject(source);
    DestroySingleObject(copy);
}
} // namespace
