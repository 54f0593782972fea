/*
 * Turns real time into game time. Update moves the frame clock once per frame, AdvanceFixedTime
 * lets a fixed clock catch up with it in equal steps, and a third, active clock is a copy of
 * whichever of the two is current; GetLevelTime reads that one. Real time is measured from an
 * origin that SetTime shifts, so that dropped, scaled or standard steps leave no gap to catch up.
 * Flags set by ResetTime, SmoothAfterPause and MarkLevelLoaded make the next updates ignore real
 * time.
 */
#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "PlatformDependent/Linux/PlatformServices.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kTimeManagerFile = "Runtime/Input/TimeManager";

const float kDefaultFixedTimestep = 0.02f;
const float kDefaultMaximumTimestep = 1.0f / 3.0f;
const float kMinimumFixedTimestep = 0.0001f;
const float kMaximumFixedTimestep = 10.0f;
// The standard step of a frame that may not follow real time (first frame after a pause or load).
const float kStandardStep = 0.02f;
// Time always moves forward by at least this much per frame, before scaling.
const float kMinimumFrameAdvance = 1e-5f;

double RealTime()
{
    return GetTimeSinceStartup();
}

void ZeroClock(ClockState& clock)
{
    clock.clockTime = 0.0;
    clock.previousTime = 0.0;
    clock.frameDelta = 0.0f;
    clock.smoothedDelta = 0.0f;
    clock.smoothingWeight = 0.0f;
    clock.inverseDelta = 0.0f;
}

// A step of 0 or below becomes 0.0001 and infinity becomes 10, so the inverse taken from the
// result never divides by zero.
float ClampFixedTimestep(float step)
{
    // A NaN step would never let the fixed-step loop end; it takes the default.
    if (step != step)
        return kDefaultFixedTimestep;
    if (step < kMinimumFixedTimestep)
        return kMinimumFixedTimestep;
    if (step > kMaximumFixedTimestep)
        return kMaximumFixedTimestep;
    return step;
}
} // namespace

TimeManager::TimeManager(MemoryLabel label)
    : GlobalGameManager(label), m_JustReset(false), m_JustResumed(false), m_FixedJustReset(false),
      m_FrameCounter(0), m_DrawFrameCounter(0), m_RealTimeOrigin(0.0), m_ResetRealTime(0.0),
      m_LevelLoadShift(0.0), m_LastRealTimeSample(0.0), m_InFixedStep(false), m_TimeScale(1.0f),
      m_MaxFrameAdvance(kDefaultMaximumTimestep)
{
    ZeroClock(m_FixedClock);
    ZeroClock(m_FrameClock);
    ZeroClock(m_ActiveClock);
    // ResetTime divides by the fixed step, so it must be set before the call.
    m_FixedClock.frameDelta = kDefaultFixedTimestep;
    ResetTime();
}

int TimeManager::GetClassID() const
{
    return CLASS_TimeManager;
}

void TimeManager::UpdateFixedDerivedFields()
{
    m_FixedClock.smoothedDelta = m_FixedClock.frameDelta;
    m_FixedClock.inverseDelta = 1.0f / m_FixedClock.frameDelta;
}

void TimeManager::PostLoad(int)
{
    // Data that skipped the consistency step must not leave a timestep that stalls the fixed-step loop.
    CheckConsistency();
    // CheckConsistency may change the step but does not refresh the fields derived from it.
    UpdateFixedDerivedFields();
}

void TimeManager::CheckConsistency()
{
    // The step is settled first because the maximum is compared with it: a step of 0.5 lifts the
    // default maximum of 1/3 to 0.5.
    m_FixedClock.frameDelta = ClampFixedTimestep(m_FixedClock.frameDelta);
    // Non-finite values would make the dynamic time non-finite, and the fixed-step loop would never end.
    if (!std::isfinite(m_MaxFrameAdvance))
        m_MaxFrameAdvance = kDefaultMaximumTimestep;
    if (m_MaxFrameAdvance < m_FixedClock.frameDelta)
        m_MaxFrameAdvance = m_FixedClock.frameDelta;
    if (!std::isfinite(m_TimeScale))
        m_TimeScale = 1.0f;
}

void TimeManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void TimeManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void TimeManager::ApplyDelta(ClockState& clock, float delta, float inverseDelta)
{
    clock.frameDelta = delta;
    clock.inverseDelta = inverseDelta;
    // After a reset the weight is 0, so the first average equals the first delta.
    clock.smoothingWeight = clock.smoothingWeight * 0.8f + 0.2f;
    // The weight runs 0.2, 0.36, 0.488 and on towards 1, so k falls from 1 to about 0.56 and on
    // towards 0.2. Deltas of 0.02 and then 0.03 average to about 0.0256.
    const float k = 0.2f / clock.smoothingWeight;
    clock.smoothedDelta = delta * k + clock.smoothedDelta * (1.0f - k);
}

void TimeManager::SetTime(double time)
{
    m_FrameClock.previousTime = m_FrameClock.clockTime;
    m_FrameClock.clockTime = time;
    // A clock set back to 0 reports one standard step.
    if (time == 0.0)
        ApplyDelta(m_FrameClock, kStandardStep, 50.0f);
    else
        ApplyDelta(m_FrameClock, static_cast<float>(time - m_FrameClock.previousTime));
    m_ActiveClock = m_FrameClock;
    // Game time and real time stay in step from here on.
    m_RealTimeOrigin = RealTime() - m_FrameClock.clockTime;
}

void TimeManager::Update()
{
    ++m_FrameCounter;
    ++m_DrawFrameCounter;

    // After ResetTime both flags are set: the first Update leaves the clock alone, the second
    // takes the standard step and the third follows real time again.
    if (m_JustReset)
    {
        m_JustReset = false;
        return;
    }
    if (m_JustResumed)
    {
        m_JustResumed = false;
        SetTime(m_FrameClock.clockTime + kStandardStep * m_TimeScale);
        // SetTime has just copied the frame clock, so both copies need the weight cleared; the
        // next delta then starts a new average.
        m_ActiveClock.smoothingWeight = 0.0f;
        m_FrameClock.smoothingWeight = 0.0f;
        return;
    }

    const double now = RealTime() - m_RealTimeOrigin;
    m_LastRealTimeSample = now;
    // Unscaled real time since the last update. At a scale of 0.5, 0.02 s moves the clock by 0.01;
    // had SetTime not shifted the origin, the next d would be 0.03 instead of 0.02.
    const double d = now - m_FrameClock.clockTime;

    // The limit applies before scaling: with the default 1/3 and a scale of 2, a stall of 2 s
    // advances the clock by about 0.67.
    if (d > m_MaxFrameAdvance)
    {
        // The excess is dropped: SetTime moves the real-time origin, so it is never caught up.
        SetTime(m_FrameClock.clockTime + m_MaxFrameAdvance * m_TimeScale);
        return;
    }
    if (d < kMinimumFrameAdvance)
    {
        SetTime(m_FrameClock.clockTime + kMinimumFrameAdvance * m_TimeScale);
        return;
    }
    if (std::fabs(m_TimeScale - 1.0f) < 1e-6f)
    {
        // Unscaled: take real time exactly, without moving the origin.
        m_FrameClock.previousTime = m_FrameClock.clockTime;
        m_FrameClock.clockTime = now;
        ApplyDelta(m_FrameClock, static_cast<float>(d));
        m_ActiveClock = m_FrameClock;
        return;
    }
    SetTime(m_FrameClock.clockTime + static_cast<float>(d) * m_TimeScale);
}

// Meant to be called until it returns false; stopping early would leave the fixed clock active and
// m_InFixedStep set. With the frame clock at 0.05, the fixed clock at 0 and no reset pending,
// steps of 0.02 are taken to 0.02 and 0.04; 0.06 lies ahead, so the remaining 0.01 waits for a
// later frame.
bool TimeManager::AdvanceFixedTime()
{
    const double next = m_FixedClock.clockTime + static_cast<double>(m_FixedClock.frameDelta);
    if (next > m_FrameClock.clockTime && !m_FixedJustReset)
    {
        m_ActiveClock = m_FrameClock;
        m_InFixedStep = false;
        return false;
    }
    m_FixedClock.previousTime = m_FixedClock.clockTime;
    // The first fixed step after a reset is taken without advancing.
    if (!m_FixedJustReset)
        m_FixedClock.clockTime = next;
    m_ActiveClock = m_FixedClock;
    m_InFixedStep = true;
    m_FixedJustReset = false;
    return true;
}

void TimeManager::ResetTime()
{
    m_FrameClock.clockTime = 0.0;
    m_FrameClock.previousTime = 0.0;
    if (IsGameRunning())
    {
        m_FrameClock.frameDelta = kStandardStep;
        m_FrameClock.inverseDelta = 50.0f;
    }
    else
    {
        m_FrameClock.frameDelta = 0.0f;
        m_FrameClock.inverseDelta = 0.0f;
    }
    m_FrameClock.smoothedDelta = 0.0f;
    m_FrameClock.smoothingWeight = 0.0f;

    m_FixedClock.clockTime = 0.0;
    m_FixedClock.previousTime = 0.0;
    m_FixedClock.inverseDelta = 1.0f / m_FixedClock.frameDelta;

    m_ActiveClock = m_FrameClock;

    m_JustReset = true;
    m_JustResumed = true;
    m_FixedJustReset = true;
    m_FrameCounter = 0;
    m_DrawFrameCounter = 0;

    m_RealTimeOrigin = RealTime();
    // Unlike the origin, this mark is not moved by SetTime, so GetRealtimeSinceStartup is
    // unaffected by scaling and dropped time.
    m_ResetRealTime = m_RealTimeOrigin;
    m_LevelLoadShift = 0.0;
    m_LastRealTimeSample = 0.0;
}

void TimeManager::SmoothAfterPause()
{
    m_JustResumed = true;
}

void TimeManager::MarkLevelLoaded()
{
    // The clock keeps its value and only the level time restarts: marked at 12.5, it reads 0.5
    // when the clock is at 13. The two flags keep the loading time out of the clock.
    m_LevelLoadShift = -m_FrameClock.clockTime;
    m_JustReset = true;
    m_JustResumed = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return RealTime() - m_ResetRealTime;
}

double TimeManager::GetLevelTime() const
{
    return m_ActiveClock.clockTime + m_LevelLoadShift;
}

void TimeManager::SetTimeScale(float scale)
{
    if (!std::isfinite(scale))
    {
        LogMessage("Time scale must be a finite number.", 0, kTimeManagerFile, __LINE__, kLogModeError,
                   GetInstanceID());
        return;
    }
    m_TimeScale = scale;
}

void TimeManager::SetFixedDeltaTime(float step)
{
    // Clamps a bad value instead of refusing it. The active clock is a copy and shows the new step
    // only from the next fixed step on.
    m_FixedClock.frameDelta = ClampFixedTimestep(step);
    if (m_MaxFrameAdvance < m_FixedClock.frameDelta)
        m_MaxFrameAdvance = m_FixedClock.frameDelta;
    UpdateFixedDerivedFields();
}

void TimeManager::SetMaximumDeltaTime(float maximum)
{
    if (!std::isfinite(maximum))
    {
        LogMessage("Maximum allowed timestep must be a finite number.", 0, kTimeManagerFile, __LINE__,
                   kLogModeError, GetInstanceID());
        return;
    }
    // A maximum below the fixed step is raised to it, the same rule CheckConsistency applies after
    // loading.
    m_MaxFrameAdvance = maximum < m_FixedClock.frameDelta ? m_FixedClock.frameDelta : maximum;
}

void RegisterClass_TimeManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_TimeManager, CLASS_GlobalGameManager, "TimeManager",
                          static_cast<int>(sizeof(TimeManager)), &ProduceObject<TimeManager>, false);
}
