#pragma once
// The game clock: a global game manager (manager-table slot 7) with three time states. The dynamic
// state follows real time once per frame (Update), the fixed state advances in steps of the fixed
// timestep (AdvanceFixedTime), and the active state, which every reader sees, is a copy of whichever
// of the two is current: the fixed state while a fixed step runs, the dynamic state otherwise.
//
// Real time is GetTimeSinceStartup. Threading: main thread only, no lock.

#include "Runtime/BaseClasses/GameManager.h"

// One time state. All times in seconds.
struct ClockState
{
    double clockTime;
    double previousTime;
    float frameDelta;
    float smoothedDelta;
    // Weight of the running average, 0 to 1.
    float smoothingWeight;
    // 1 / frameDelta, or 1 where frameDelta is 1e-5 or less.
    float inverseDelta;
};

class TimeManager : public GlobalGameManager
{
public:
    // Persistent defaults; all time states start at zero and the clock is reset.
    explicit TimeManager(MemoryLabel label);

    int GetClassID() const override;
    // Recomputes the fixed state's derived fields from the fixed timestep.
    void PostLoad(int mode) override;
    // Clamps the fixed timestep into [0.0001, 10] and keeps the maximum allowed timestep at or above it.
    void CheckConsistency() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Once at the start of every frame.
    virtual void Update();
    // True while another fixed step is due; the active state is then the fixed state.
    bool AdvanceFixedTime();
    // Makes time the new dynamic current time.
    void SetTime(double time);
    void ResetTime();
    // The next frame advances by one standard step instead of the length of the pause.
    void SmoothAfterPause();
    // The next frame keeps the time, the one after advances by one standard step.
    void MarkLevelLoaded();

    // Real time since the last reset.
    double GetRealtimeSinceStartup() const;
    // Active current time since the last level finished loading.
    double GetLevelTime() const;

    double GetCurTime() const { return m_ActiveClock.clockTime; }
    double GetPreviousTime() const { return m_ActiveClock.previousTime; }
    float GetDeltaTime() const { return m_ActiveClock.frameDelta; }
    float GetSmoothDeltaTime() const { return m_ActiveClock.smoothedDelta; }
    float GetInvDeltaTime() const { return m_ActiveClock.inverseDelta; }
    float GetFixedDeltaTime() const { return m_FixedClock.frameDelta; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaxFrameAdvance; }
    int GetFrameCount() const { return m_FrameCounter; }
    int GetDrawFrameCount() const { return m_DrawFrameCounter; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    double GetLevelLoadShift() const { return m_LevelLoadShift; }
    double GetLastRealTimeSample() const { return m_LastRealTimeSample; }
    // The three states; references stay valid while the manager lives.
    const ClockState& GetActiveClock() const { return m_ActiveClock; }
    const ClockState& GetFrameClock() const { return m_FrameClock; }
    const ClockState& GetFixedClock() const { return m_FixedClock; }

    // A time scale that is not a finite number is refused (logged): it would stall the fixed-step loop.
    void SetTimeScale(float scale);
    // Clamped as by CheckConsistency; the fixed state's derived fields follow.
    void SetFixedDeltaTime(float step);
    // Raised to the fixed timestep when smaller; a value that is not a finite number is refused (logged).
    void SetMaximumDeltaTime(float maximum);

    // "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale": floats with meta flags 2048.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_TimeManager; }
    static const char* GetClassStringStatic() { return "TimeManager"; }

private:
    // Sets delta, inverse delta and the running average of a state that moved from previousTime.
    static void ApplyDelta(ClockState& clock, float delta, float inverseDelta);
    static void ApplyDelta(ClockState& clock, float delta)
    {
        ApplyDelta(clock, delta, delta > 1e-5f ? 1.0f / delta : 1.0f);
    }
    void UpdateFixedDerivedFields();

    ClockState m_FixedClock;
    ClockState m_FrameClock;
    ClockState m_ActiveClock;
    bool m_JustReset;
    bool m_JustResumed;
    bool m_FixedJustReset;
    int m_FrameCounter;
    int m_DrawFrameCounter;
    double m_RealTimeOrigin;
    double m_ResetRealTime;
    double m_LevelLoadShift;
    double m_LastRealTimeSample;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaxFrameAdvance;
};

template <class TransferFunction> inline void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedClock.frameDelta, "Fixed Timestep", 2048);
    transfer.Transfer(m_MaxFrameAdvance, "Maximum Allowed Timestep", 2048);
    transfer.Transfer(m_TimeScale, "m_TimeScale", 2048);
}

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_TimeManager();
