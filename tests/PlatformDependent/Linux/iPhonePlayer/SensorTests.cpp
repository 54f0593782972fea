/*
 * Sends accelerometer, compass, location and gyroscope readings by hand and checks what the
 * getters return. Readings tied to the device's axes are turned to match the screen orientation,
 * which the code asks for through a function the fixture installs; a case changes it by writing
 * gOrientation. Accelerometer samples arrive only through an installed delegate, and gyroscope
 * readings only once a motion manager has been started. All of this state is shared by the
 * process, so the fixture resets it around each case.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Accelerometer.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"

namespace
{
int gOrientation = 1;
int CurrentOrientation()
{
    return gOrientation;
}

// The delegate's handler as the application host installs it.
void Delegate(void*, double x, double y, double z, double timestamp)
{
    // The sample is stored first and marked as seen afterwards. The mark is a separate call, so a
    // delegate without it would deliver values while WasAccelerometerSampleSeen() stayed false.
    AccelerometerSampleReceived(x, y, z, timestamp);
    NoteAccelerometerSampleSeen();
}

class SensorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gOrientation = 1;
        SetScreenOrientationQuery(&CurrentOrientation);
        ResetAccelerometerState();
        InitInputState();
    }
    void TearDown() override
    {
        // Removes the pointer to this suite's function, so that code running after the case no
        // longer reads gOrientation.
        SetScreenOrientationQuery(nullptr);
        ResetMotionManager();
        // One case switches the gyroscope off in the profile, while the last case starts one
        // without setting a profile. It depends on this reset to find the gyroscope present again.
        ResetDeviceProfile();
        ResetAccelerometerState();
        CleanupInputState();
    }
};

TEST_F(SensorTest, VectorsAreReExpressedInTheScreenOrientation)
{
    struct Case
    {
        int orientation;
        Vector3f expected;
    };
    // Orientation 2 negates x and y, 3 maps (x, y) to (-y, x), and 4 maps it to (y, -x). For
    // example, (1, 2, 3) in orientation 3 gives (-2, 1, 3). Values outside 1 to 4, here 0 and 7,
    // leave the vector as it is, and z does not change in any row.
    const Case cases[] = {
        {1, Vector3f(1.0f, 2.0f, 3.0f)},  {2, Vector3f(-1.0f, -2.0f, 3.0f)}, {3, Vector3f(-2.0f, 1.0f, 3.0f)},
        {4, Vector3f(2.0f, -1.0f, 3.0f)}, {0, Vector3f(1.0f, 2.0f, 3.0f)},   {7, Vector3f(1.0f, 2.0f, 3.0f)},
    };
    for (const Case& c : cases)
    {
        gOrientation = c.orientation;
        EXPECT_EQ(CompensateForOrientation(Vector3f(1.0f, 2.0f, 3.0f)), c.expected) << c.orientation;
    }
    // The unit x axis of the device, through the delegate, in each orientation.
    SetAccelerometerDelegate(&Delegate, nullptr);
    const std::pair<int, Vector3f> samples[] = {
        {3, Vector3f(0.0f, 1.0f, 0.0f)}, {4, Vector3f(0.0f, -1.0f, 0.0f)}, {2, Vector3f(-1.0f, 0.0f, 0.0f)}};
    for (const auto& sample : samples)
    {
        // Has to be set before the sample is sent, so that the sample is turned by this row's
        // orientation and not by the one before.
        gOrientation = sample.first;
        PlatformAccelerometerSample(1.0, 0.0, 0.0, 1.0);
        EXPECT_EQ(GetAcceleration(), sample.second) << sample.first;
    }
    EXPECT_TRUE(WasAccelerometerSampleSeen());
}

TEST_F(SensorTest, SamplesOfATouchFrameAreListedWithTheirTimeGaps)
{
    SetAccelerometerDelegate(&Delegate, nullptr);
    PlatformAccelerometerSample(0.0, 0.0, -1.0, 10.0);
    PlatformAccelerometerSample(0.0, 0.5, -1.0, 10.0166);
    ASSERT_EQ(GetAccelerationEventCount(), 2u);
    AccelerationEvent first, second;
    ASSERT_TRUE(GetAccelerationEvent(0, first));
    ASSERT_TRUE(GetAccelerationEvent(1, second));
    // The first sample has none before it in the list, so its gap is 0. The second has 10.0166 -
    // 10.0 = 0.0166, checked with a tolerance because the times are doubles and the gap is a
    // float.
    EXPECT_EQ(first.deltaTime, 0.0f);
    EXPECT_NEAR(second.deltaTime, 0.0166f, 1e-5f);
    EXPECT_EQ(second.y, 0.5f);
    // Valid indices end at count - 1, so with two samples index 2 is refused by a false return.
    EXPECT_FALSE(GetAccelerationEvent(2, first));

    // The next touch frame's first sample empties the list first.
    EndTouchFrame();
    PlatformAccelerometerSample(0.0, 0.0, -1.0, 10.0332);
    EXPECT_EQ(GetAccelerationEventCount(), 1u);
    // While frames stop, the list keeps only the newest samples.
    for (int i = 0; i < kMaxAccelerationEvents + 10; ++i)
        PlatformAccelerometerSample(i, 0.0, 0.0, 11.0 + i);
    ASSERT_EQ(GetAccelerationEventCount(), static_cast<size_t>(kMaxAccelerationEvents));
    ASSERT_TRUE(GetAccelerationEvent(kMaxAccelerationEvents - 1, first));
    EXPECT_EQ(first.x, static_cast<float>(kMaxAccelerationEvents + 9));

    // Resetting the input state forgets the samples.
    CleanupInputState();
    EXPECT_EQ(GetAccelerationEventCount(), 0u);
    EXPECT_EQ(GetAcceleration(), Vector3f());
}

TEST_F(SensorTest, WithoutADelegateNoSampleArrives)
{
    PlatformAccelerometerSample(1.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(GetAcceleration(), Vector3f());
    EXPECT_FALSE(WasAccelerometerSampleSeen());
    // Installs the delegate and drops it at once, so the second half checks that a removed
    // delegate gets no samples, not just one that was never there.
    SetAccelerometerDelegate(&Delegate, nullptr);
    DropAccelerometerDelegate();
    EXPECT_FALSE(HasAccelerometerDelegate());
    PlatformAccelerometerSample(1.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(GetAccelerationEventCount(), 0u);
}

TEST_F(SensorTest, HeadingsTurnWithTheScreen)
{
    struct Case
    {
        int orientation;
        float expected;
    };
    // The turn is added to the heading of 10: 0 for orientation 1, 180 for 2, 90 for 3 and 270 for
    // 4. Orientation 3 has to stay last, because the checks after the loop read the heading it
    // leaves behind.
    const Case cases[] = {{4, 280.0f}, {2, 190.0f}, {1, 10.0f}, {3, 100.0f}};
    for (const Case& c : cases)
    {
        gOrientation = c.orientation;
        LocationDidUpdateHeading(10.0, 10.0, 1.0, 2.0, 3.0, 99.5);
        EXPECT_FLOAT_EQ(GetLastHeading().magneticHeading, c.expected) << c.orientation;
        EXPECT_FLOAT_EQ(GetLastHeading().trueHeading, c.expected) << c.orientation;
    }
    // Orientation 3: the raw field's x and y turn, z stays.
    EXPECT_EQ(GetLastHeading().raw, Vector3f(-2.0f, 1.0f, 3.0f));
    EXPECT_EQ(GetLastHeading().timestamp, 99.5);
    EXPECT_EQ(GetHeadingStatus(), kLocationRunning);

    LocationDidUpdate(true, 52.5, 13.25, 30.0, 5.0, 8.0, 1000.0);
    EXPECT_EQ(GetLocationStatus(), kLocationRunning);
    EXPECT_EQ(GetLastLocation().latitude, 52.5);
    EXPECT_EQ(GetLastLocation().longitude, 13.25f);
    LocationDidUpdate(false, 52.5, 13.25, 30.0, 5.0, 8.0, 1000.0);
    // With false as the first argument the coordinates passed along are not taken: the latitude
    // goes back to 0 instead of staying at 52.5.
    EXPECT_EQ(GetLastLocation().latitude, 0.0);
    LocationDidFail();
    EXPECT_EQ(GetLocationStatus(), kLocationFailed);
    // One failure call marks both services as failed, although the heading was running until then.
    EXPECT_EQ(GetHeadingStatus(), kLocationFailed);
    EXPECT_FALSE(LocationShouldDisplayHeadingCalibration());
}

TEST_F(SensorTest, TheMotionStateRestsWithoutAGyroscope)
{
    // Puts the state away from rest on purpose. Without this, the zeros expected below would also
    // pass if UpdateMotionState() did nothing.
    SetMotionGravity(Vector3f(1.0f, 0.0f, 0.0f));
    SetMotionAttitude(Quaternionf(1.0f, 0.0f, 0.0f, 0.0f));
    DeviceProfile profile;
    profile.gyroscope = false;
    SetDeviceProfile(profile);
    StartGyroscope();
    EXPECT_TRUE(IsGyroscopeUnavailable());
    EXPECT_FALSE(HasMotionManager());
    // Samples without a manager reach nothing.
    PlatformGyroSample(Vector3f(1.0f, 2.0f, 3.0f));
    UpdateMotionState();
    const MotionState& motion = GetMotionState();
    EXPECT_EQ(motion.gravity, Vector3f());
    EXPECT_EQ(motion.rotationRate, Vector3f());
    EXPECT_EQ(motion.rotationRateUnbiased, Vector3f());
    EXPECT_EQ(motion.userAcceleration, Vector3f());
    EXPECT_EQ(motion.attitude.w, 1.0f);
    EXPECT_EQ(motion.attitude.x, 0.0f);

    // The attitude rule: the identity turns into the orientation's own quaternion.
    const Quaternionf q = CompensateAttitudeForOrientation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 3);
    // Both parts have the size of the square root of one half, which is a quarter turn about z. A
    // quaternion and its negative describe the same rotation, but the signs are checked here, so
    // flipping both would fail the case.
    EXPECT_FLOAT_EQ(q.z, 0.70710677f);
    EXPECT_FLOAT_EQ(q.w, -0.70710677f);
    // The squared length of this quaternion is 0.95, not 1. Orientation 1 must hand it back
    // untouched: normalising it would move y from 0.2 to about 0.205.
    const Quaternionf same = CompensateAttitudeForOrientation(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), 1);
    EXPECT_EQ(same.y, 0.2f);
}

// With a gyroscope in the profile the manager runs at 30 updates a second; every reading is re-expressed in
// the screen orientation at each update, the attitude by the orientation's quaternion.
TEST_F(SensorTest, AGyroscopeFromTheProfileFeedsTheMotionStateInTheScreenOrientation)
{
    StartGyroscope();
    ASSERT_TRUE(HasMotionManager());
    EXPECT_FALSE(IsGyroscopeUnavailable());
    // 1 / 30 of a second as a float.
    EXPECT_FLOAT_EQ(0.033333335f, GetMotionUpdateInterval());
    // Running, but nothing read yet: rest.
    UpdateMotionState();
    EXPECT_EQ(Vector3f(), GetMotionState().rotationRate);
    EXPECT_EQ(1.0f, GetMotionState().attitude.w);

    PlatformGyroSample(Vector3f(1.0f, 0.0f, 0.0f));
    const Quaternionf attitude(0.0f, 0.0f, 0.0f, 1.0f);
    // The vectors are, in order, the unbiased rotation rate, gravity and the user's acceleration.
    // The plain rotation rate comes from the gyroscope sample above instead.
    PlatformDeviceMotionSample(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),
                               attitude);
    const struct
    {
        int orientation;
        Vector3f rate;
        Vector3f gravity;
    } cases[] = {
        {1, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)},
        {2, Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)},
        {3, Vector3f(0.0f, 1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {4, Vector3f(0.0f, -1.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f)},
    };
    // The samples are sent once, and each update starts from them again, not from the last result.
    // In orientation 3 the rate (1, 0, 0) becomes (0, 1, 0); turning the result of orientation 2,
    // (-1, 0, 0), would have given (0, -1, 0).
    for (const auto& c : cases)
    {
        gOrientation = c.orientation;
        UpdateMotionState();
        const MotionState& motion = GetMotionState();
        EXPECT_EQ(c.rate, motion.rotationRate) << c.orientation;
        EXPECT_EQ(c.gravity, motion.gravity) << c.orientation;
        EXPECT_EQ(CompensateForOrientation(Vector3f(1.0f, 0.0f, 0.0f)), motion.userAcceleration);
        EXPECT_EQ(CompensateForOrientation(Vector3f(0.0f, 1.0f, 0.0f)), motion.rotationRateUnbiased);
        const Quaternionf expected = CompensateAttitudeForOrientation(attitude, c.orientation);
        EXPECT_EQ(expected.z, motion.attitude.z) << c.orientation;
        EXPECT_EQ(expected.w, motion.attitude.w) << c.orientation;
    }
    // Started once: a second start changes nothing.
    StartGyroscope();
    EXPECT_TRUE(HasMotionManager());
}
} // namespace
