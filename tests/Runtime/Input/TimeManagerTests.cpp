#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

namespace
{
// The real clock, driven by the tests: nanosecond ticks from an arbitrary start.
const uint64_t kStartTicks = 5000000000ull;
uint64_t gTicks = kStartTicks;
uint64_t FakeTicks()
{
    return gTicks;
}

const float kOneThird = 1.0f / 3.0f;

class TimeManagerTest : public ManagerTest
{
protected:
    TimeManagerTest() : ManagerTest({&RegisterClass_TimeManager}) {}

    void SetUp() override
    {
        ManagerTest::SetUp();
        SetMachTimebaseOverride(1, 1);
        SetMachTickSourceOverride(&FakeTicks);
        gTicks = kStartTicks;
        ResetTimeSinceStartup();
        // The first reading fixes real time 0 at kStartTicks.
        GetTimeSinceStartup();
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager);
        ASSERT_NE(m_Time, nullptr);
    }

    void TearDown() override
    {
        ManagerTest::TearDown();
        SetIsWorldPlaying(true);
        SetMachTickSourceOverride(nullptr);
        ClearMachTimebaseOverride();
        ResetTimeSinceStartup();
    }

    static void AdvanceRealTime(double seconds)
    {
        gTicks += static_cast<uint64_t>(std::llround(seconds * 1e9));
    }

    // One frame of the given real length; answers how far game time moved.
    double Frame(double seconds)
    {
        const double before = m_Time->GetCurTime();
        AdvanceRealTime(seconds);
        m_Time->Update();
        return m_Time->GetCurTime() - before;
    }

    // Past the reset frame and the standard step that follows it: game time now follows real time.
    void SettleAfterReset()
    {
        Frame(0.0);
        Frame(0.0);
    }

    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, RegisteredManagerStartsReset)
{
    ExpectRegisteredManager(*m_Time, CLASS_TimeManager, "TimeManager", CLASS_GlobalGameManager);

    SetManagerInTable(ManagerTable::kTimeManager, m_Time);
    EXPECT_EQ(GetTimeManager(), m_Time);

    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_EQ(m_Time->GetFrameCount(), 0);
    EXPECT_EQ(m_Time->GetDrawFrameCount(), 0);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    EXPECT_FLOAT_EQ(m_Time->GetFixedClock().inverseDelta, 50.0f);
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
}

TEST_F(TimeManagerTest, ResetOutsidePlayZeroesTheDelta)
{
    SetIsWorldPlaying(false);
    m_Time->ResetTime();
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 0.0f);
}

TEST_F(TimeManagerTest, FirstFramesAfterResetKeepThenStepThenFollowRealTime)
{
    const float scales[] = {1.0f, 2.0f, 0.5f};
    for (float scale : scales)
    {
        SCOPED_TRACE(scale);
        m_Time->SetTimeScale(scale);
        m_Time->ResetTime();
        // The reset frame keeps the time, however long it took.
        EXPECT_EQ(Frame(5.0), 0.0);
        EXPECT_EQ(m_Time->GetFrameCount(), 1);
        EXPECT_EQ(m_Time->GetDrawFrameCount(), 1);
        // Then one standard step, scaled, with the running average started afresh.
        EXPECT_NEAR(Frame(5.0), 0.02 * scale, 1e-7);
        EXPECT_EQ(m_Time->GetActiveClock().smoothingWeight, 0.0f);
        EXPECT_EQ(m_Time->GetFrameClock().smoothingWeight, 0.0f);
        // Then real time, scaled; the first average equals the first delta.
        EXPECT_NEAR(Frame(0.1), 0.1 * scale, 1e-6);
        EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), m_Time->GetDeltaTime());
        EXPECT_EQ(m_Time->GetFrameCount(), 3);
    }
}

TEST_F(TimeManagerTest, FrameAdvanceIsClampedAndScaled)
{
    struct Case
    {
        float scale;
        double frameSeconds;
        double expectedAdvance;
        double tolerance;
    };
    const Case cases[] = {
        {1.0f, 2.0, kOneThird, 1e-7},       // long frame: the maximum allowed timestep
        {2.0f, 2.0, 2.0 * kOneThird, 1e-7}, // ... scaled
        {1.0f, 0.0, 1e-5, 1e-9},            // no time passed: time still moves forward
        {3.0f, 0.0, 3e-5, 1e-9},            //
        {0.0f, 2.0, 0.0, 0.0},              // time scale 0: time stands still on every path
        {0.0f, 0.0, 0.0, 0.0},              //
        {0.0f, 0.1, 0.0, 0.0},              //
        {1.0f, 0.1, 0.1, 1e-9},             // unscaled: real time
        {0.5f, 0.1, 0.05, 1e-7},            // scaled
        {-1.0f, 0.1, -0.1, 1e-7},           // backwards
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " frame " << c.frameSeconds);
        m_Time->SetTimeScale(1.0f);
        m_Time->ResetTime();
        SettleAfterReset();
        m_Time->SetTimeScale(c.scale);
        EXPECT_NEAR(Frame(c.frameSeconds), c.expectedAdvance, c.tolerance);
        // Unscaled, the smallest step is too short for an inverse.
        if (c.frameSeconds == 0.0 && c.scale == 1.0f)
        {
            EXPECT_LE(std::fabs(m_Time->GetDeltaTime()), 1e-5f);
            EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
        }
        if (c.scale == 0.0f)
        {
            EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        }
    }
}

TEST_F(TimeManagerTest, ExcessOfALongFrameIsNeverCaughtUp)
{
    SettleAfterReset();
    EXPECT_NEAR(Frame(2.0), kOneThird, 1e-7);
    // Real time is now far ahead of game time; the next short frame advances by its own length only.
    EXPECT_NEAR(Frame(0.1), 0.1, 1e-6);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.1f, 1e-6f);
}

TEST_F(TimeManagerTest, NearlyOneTimeScaleTakesRealTimeExactly)
{
    struct Case
    {
        float scale;
        bool exact;
    };
    const Case cases[] = {{1.0f, true}, {1.0000001f, true}, {1.00001f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        m_Time->SetTimeScale(1.0f);
        m_Time->ResetTime();
        SettleAfterReset();
        m_Time->SetTimeScale(c.scale);
        Frame(0.1);
        Frame(0.1);
        const double realSinceOrigin = m_Time->GetLastRealTimeSample();
        EXPECT_EQ(m_Time->GetCurTime() == realSinceOrigin, c.exact);
        EXPECT_NEAR(m_Time->GetDeltaTime(), 0.1f * c.scale, 1e-6f);
    }
}

TEST_F(TimeManagerTest, SetTimeDeltasAndRunningAverage)
{
    m_Time->SetTime(0.1);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 10.0f);
    EXPECT_FLOAT_EQ(m_Time->GetSmoothDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(m_Time->GetActiveClock().smoothingWeight, 0.2f);

    // weight 0.36: the new delta counts 0.2 / 0.36.
    m_Time->SetTime(0.3);
    EXPECT_FLOAT_EQ(m_Time->GetActiveClock().smoothingWeight, 0.36f);
    EXPECT_NEAR(m_Time->GetSmoothDeltaTime(), 0.2f * (0.2f / 0.36f) + 0.1f * (1.0f - 0.2f / 0.36f), 1e-6f);
    EXPECT_DOUBLE_EQ(m_Time->GetPreviousTime(), 0.1);

    // A tiny step has an inverse of 1; time 0 reports one standard step.
    m_Time->SetTime(0.300001);
    EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
    m_Time->SetTime(0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);

    // SetTime moves the origin: the next frame measures from the time set, not from the reset.
    AdvanceRealTime(10.0);
    m_Time->SetTime(42.0);
    m_Time->Update(); // reset frame
    m_Time->Update(); // standard step
    EXPECT_NEAR(m_Time->GetCurTime(), 42.02, 1e-9);
    EXPECT_NEAR(Frame(0.25), 0.25, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsAfterResetAndCatchUpLimit)
{
    // Directly after a reset one step is taken without advancing.
    ASSERT_TRUE(m_Time->AdvanceFixedTime());
    EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_FALSE(m_Time->AdvanceFixedTime());
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());

    // No step until the dynamic time reaches 0.02.
    SettleAfterReset(); // dynamic time 0.02
    EXPECT_NEAR(m_Time->GetFrameClock().clockTime, 0.02, 1e-9);
    ASSERT_TRUE(m_Time->AdvanceFixedTime());
    EXPECT_NEAR(m_Time->GetCurTime(), 0.02, 1e-9);
    EXPECT_DOUBLE_EQ(m_Time->GetPreviousTime(), 0.0);
    EXPECT_FALSE(m_Time->AdvanceFixedTime());
    EXPECT_NEAR(m_Time->GetCurTime(), 0.02, 1e-9); // active is the dynamic state again

    // A frame of 2 s: 1/3 s of game time, so 16 steps, never more than 17 per frame.
    Frame(2.0);
    int steps = 0;
    while (m_Time->AdvanceFixedTime() && steps < 1000)
    {
        ++steps;
        EXPECT_LE(m_Time->GetCurTime(), m_Time->GetFrameClock().clockTime);
    }
    EXPECT_EQ(steps, 16);
    EXPECT_GT(m_Time->GetFixedClock().clockTime + 0.02, m_Time->GetFrameClock().clockTime);
}

TEST_F(TimeManagerTest, ZeroTimeScaleRunsOnlyTheForcedStep)
{
    m_Time->SetTimeScale(0.0f);
    EXPECT_TRUE(m_Time->AdvanceFixedTime());
    EXPECT_FALSE(m_Time->AdvanceFixedTime());
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.5);
        EXPECT_FALSE(m_Time->AdvanceFixedTime());
    }
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
}

TEST_F(TimeManagerTest, PauseAndLevelLoadRestartSmoothly)
{
    SettleAfterReset();
    Frame(1.0 / 3.0 - 0.02); // dynamic time 1/3
    const double beforePause = m_Time->GetCurTime();

    // A pause of 100 s advances by one standard step, scaled, and is not caught up afterwards.
    m_Time->SetTimeScale(2.0f);
    m_Time->SmoothAfterPause();
    EXPECT_NEAR(Frame(100.0), 0.04, 1e-7);
    EXPECT_NEAR(Frame(0.1), 0.2, 1e-6);
    EXPECT_NEAR(m_Time->GetCurTime() - beforePause, 0.24, 1e-6);

    // A level load: the next frame keeps the time, the one after steps; level time counts from the load.
    m_Time->SetTimeScale(1.0f);
    const double loadedAt = m_Time->GetCurTime();
    m_Time->MarkLevelLoaded();
    EXPECT_DOUBLE_EQ(m_Time->GetLevelLoadShift(), -loadedAt);
    EXPECT_EQ(m_Time->GetLevelTime(), 0.0);
    EXPECT_EQ(Frame(3.0), 0.0);
    EXPECT_NEAR(Frame(3.0), 0.02, 1e-7);
    EXPECT_NEAR(Frame(0.1), 0.1, 1e-6);
    EXPECT_NEAR(m_Time->GetLevelTime(), 0.12, 1e-6);

    // A reset clears the level shift and the counters.
    m_Time->ResetTime();
    EXPECT_EQ(m_Time->GetLevelLoadShift(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 0);
}

TEST_F(TimeManagerTest, RealtimeCountsFromTheLastReset)
{
    AdvanceRealTime(1.5);
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 1.5, 1e-9);
    m_Time->ResetTime();
    EXPECT_EQ(m_Time->GetRealtimeSinceStartup(), 0.0);
    // The time scale does not touch real time.
    m_Time->SetTimeScale(0.0f);
    AdvanceRealTime(2.25);
    m_Time->Update();
    EXPECT_NEAR(m_Time->GetRealtimeSinceStartup(), 2.25, 1e-9);
}

TEST_F(TimeManagerTest, TypeTreeNamesThePersistentFields)
{
    TypeTree tree;
    GenerateTypeTree(*m_Time, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TimeManager");
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    ASSERT_EQ(tree.m_Children.size(), 3u);
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(child.m_Name, names[i]);
        EXPECT_EQ(child.m_Type, "float");
        EXPECT_EQ(child.m_ByteSize, 4);
        EXPECT_EQ(child.m_MetaFlag, 2048u);
        ++i;
    }
}

// Three floats in transfer order, as the binary transfer lays them out.
dynamic_array<uint8_t> PersistentFields(float fixedStep, float maximumStep, float scale)
{
    const float values[3] = {fixedStep, maximumStep, scale};
    dynamic_array<uint8_t> data;
    data.resize_uninitialized(sizeof(values));
    std::memcpy(data.data(), values, sizeof(values));
    return data;
}

TEST_F(TimeManagerTest, PersistentFieldsRoundTrip)
{
    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*m_Time, written));
    const dynamic_array<uint8_t> expected = PersistentFields(0.02f, 0.33333334f, 1.0f);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);
}

TEST_F(TimeManagerTest, LoadedValuesAreRepaired)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float fixedStep, maximumStep, scale;
        float expectedFixed, expectedMaximum, expectedScale;
    };
    const Case cases[] = {
        {0.05f, 0.5f, 2.0f, 0.05f, 0.5f, 2.0f},            // taken as stored
        {0.0f, kOneThird, 1.0f, 0.0001f, kOneThird, 1.0f}, // step clamped into [0.0001, 10]
        {20.0f, kOneThird, 1.0f, 10.0f, 10.0f, 1.0f},      // ... and the maximum raised to it
        {0.02f, 0.01f, 1.0f, 0.02f, 0.02f, 1.0f},          // maximum below the step
        {kNaN, kNaN, kNaN, 0.02f, kOneThird, 1.0f},        // values that would stall the fixed-step loop
        {0.02f, kInf, -kInf, 0.02f, kOneThird, 1.0f},      //
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fixedStep << " " << c.maximumStep << " " << c.scale);
        ASSERT_TRUE(ReadObjectFromVector(*m_Time, PersistentFields(c.fixedStep, c.maximumStep, c.scale)));
        m_Time->CheckConsistency();
        m_Time->PostLoad(1);
        EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), c.expectedMaximum);
        EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), c.expectedScale);
        EXPECT_FLOAT_EQ(m_Time->GetFixedClock().smoothedDelta, c.expectedFixed);
        EXPECT_FLOAT_EQ(m_Time->GetFixedClock().inverseDelta, 1.0f / c.expectedFixed);
    }

    // Post-load alone repairs too: the loaded data may not have been checked.
    ASSERT_TRUE(ReadObjectFromVector(*m_Time, PersistentFields(0.0f, kOneThird, 1.0f)));
    m_Time->PostLoad(1);
    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.0001f);
}

TEST_F(TimeManagerTest, SettersRefuseNonFiniteValues)
{
    LogCapture log;
    m_Time->SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    m_Time->SetMaximumDeltaTime(std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.CountMessages("Time scale must be a finite number."), 1u);
    EXPECT_EQ(log.CountMessages("Maximum allowed timestep must be a finite number."), 1u);
    EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), kOneThird);

    m_Time->SetFixedDeltaTime(0.5f);
    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(m_Time->GetFixedClock().inverseDelta, 2.0f);
    m_Time->SetMaximumDeltaTime(0.1f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 0.5f);
}
} // namespace
