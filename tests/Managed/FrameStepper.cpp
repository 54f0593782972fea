#include "tests/Managed/FrameStepper.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/MachTime.h"
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kStepperFile = "tests/Managed/FrameStepper";
const double kDefaultStep = 1.0 / 64.0;
// The screen a touch needs when a case opened none: the sample device's portrait size.
const int kDefaultScreenWidth = 768;
const int kDefaultScreenHeight = 1024;
// Fingers the platform may know of at once, plus room for the ends the table still holds.
const int kTouchPool = 2 * kMaxTouches;

struct FedTouch
{
    PlatformTouch touch;
    int id = 0;
    bool down = false;
};

struct InputEvent
{
    bool tilt;
    int id;
    int phase;
    float x, y, z;
    int tapCount;
};

struct StepperState
{
    const SteppedLogSource* log = nullptr;
    bool started = false;
    // The tick source is ours from the first stepped frame on.
    bool ticking = false;
    uint64_t ticks = 0;
    bool inStep = false;
    // The stepper opened the screen the touches needed, and closes it at its stop.
    bool madeScreen = false;
    int hostFrames = 0;
    // The clock needs its pending reset steps cleared and the fixed clock lined up before the next frame.
    bool needsPrime = true;
    bool needsAlign = true;
    // The time manager has the stepper's fixed timestep (cases that never step keep the host's).
    bool fixedApplied = false;
    // Real time moved without a frame: the next frame starts from there.
    bool realTimeMoved = false;
    double step = kDefaultStep;
    // 0: the fixed timestep follows the step.
    double fixedTimestep = 0.0;
    std::vector<SteppedLogEntry> logged;
    std::vector<InputEvent> pending;
    FedTouch touches[kTouchPool];
};

StepperState s_State;

uint64_t StepperTicks()
{
    return s_State.ticks;
}

void LogRefusal(const std::string& message)
{
    LogMessageString(message, 0, kStepperFile, __LINE__, kLogModeError);
}

bool InFrame()
{
    return s_State.inStep || s_State.hostFrames > 0;
}

bool RefusedInFrame(const char* what)
{
    if (!InFrame())
        return false;
    LogRefusal(std::string("Stepper: ") + what + " refused inside a frame; the stepper runs between frames only");
    return true;
}

uint64_t SecondsToTicks(double seconds)
{
    return static_cast<uint64_t>(std::llround(seconds * 1e9));
}

double FixedStepOf(const StepperState& state)
{
    return state.fixedTimestep > 0.0 ? state.fixedTimestep : state.step;
}

void InstallTicks()
{
    if (s_State.ticking)
        return;
    // Real time goes on from where the host's clock stood.
    s_State.ticks = mach_absolute_time();
    SetMachTickSourceOverride(&StepperTicks);
    s_State.ticking = true;
}

// Clears a pending reset or resume of the clock, which would keep or standardise the next frame's delta:
// two updates at time scale 0 take them without moving the game time.
void PrimeClock(TimeManager& time)
{
    const float scale = time.GetTimeScale();
    time.SetTimeScale(0.0f);
    time.Update();
    time.Update();
    time.SetTimeScale(scale);
}

// Lines the fixed clock up half a fixed step behind the game time, so that every frame takes the same
// number of fixed steps whatever the rounding of the times.
void ApplyFixedTimestep(TimeManager& time)
{
    time.SetFixedDeltaTime(static_cast<float>(FixedStepOf(s_State)));
    if (time.GetMaximumDeltaTime() < static_cast<float>(s_State.step))
        time.SetMaximumDeltaTime(static_cast<float>(s_State.step));
    s_State.fixedApplied = true;
}

bool AlignClock(TimeManager& time)
{
    ApplyFixedTimestep(time);
    const double fixed = time.GetFixedDeltaTime();
    // Bounded: a clock a long way ahead of its fixed time is refused rather than walked for ever.
    const double behind = time.GetFrameClock().clockTime - time.GetFixedClock().clockTime;
    if (behind / fixed > 1e7)
    {
        LogRefusal("Stepper: the game time is too far ahead of the fixed time to line them up");
        return false;
    }
    while (time.AdvanceFixedTime())
    {
    }
    const double fixedNow = time.GetFixedClock().clockTime;
    const double target = fixedNow + fixed * 0.5;
    const double now = time.GetFrameClock().clockTime;
    if (now <= target)
        time.SetTime(target);
    else
    {
        time.SetTime(target + fixed);
        while (time.AdvanceFixedTime())
        {
        }
    }
    return true;
}

bool PrepareClock(TimeManager& time)
{
    if (s_State.needsPrime)
    {
        PrimeClock(time);
        s_State.needsPrime = false;
        // The view size stays unset: one view point is one screen pixel for the touch feed.
        SetTouchViewSize(0.0f, 0.0f);
    }
    if (s_State.needsAlign)
    {
        if (!AlignClock(time))
            return false;
        s_State.needsAlign = false;
        // Lining up set the clock from the real time of now.
        s_State.realTimeMoved = false;
    }
    return true;
}

FedTouch* FindDown(int id)
{
    for (FedTouch& fed : s_State.touches)
        if (fed.down && fed.id == id)
            return &fed;
    return nullptr;
}

// A record no finger holds and no slot of the table still points at (an end the table still shows).
FedTouch* FreeTouch()
{
    for (FedTouch& fed : s_State.touches)
    {
        if (fed.down)
            continue;
        bool held = false;
        for (int slot = 0; slot < kMaxTouches && !held; ++slot)
            held = GetTouchRecord(slot)->touch == &fed.touch;
        if (!held)
            return &fed;
    }
    return nullptr;
}

ScreenManager* ScreenForTouches()
{
    if (GetScreenManager() == nullptr && InitScreenManager())
    {
        GetScreenManager()->SetCurrentResolution(kDefaultScreenWidth, kDefaultScreenHeight);
        s_State.madeScreen = true;
    }
    return GetScreenManager();
}

void ApplyTouch(const InputEvent& event, double timestamp)
{
    FedTouch* fed = event.phase == kTouchBegan ? FreeTouch() : FindDown(event.id);
    if (fed == nullptr)
    {
        LogRefusal("Stepper: the touch " + std::to_string(event.id) + " has no room and is dropped");
        return;
    }
    ScreenManager* screen = ScreenForTouches();
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    // Screen pixels (origin bottom-left) as view points (origin top-left), one point a pixel.
    const Vector2f location(event.x, height - event.y);
    PlatformTouch& touch = fed->touch;
    touch.previousLocation = event.phase == kTouchBegan ? location : touch.location;
    touch.location = location;
    touch.phase = event.phase;
    touch.tapCount = event.tapCount;
    touch.timestamp = timestamp;
    fed->id = event.id;
    fed->down = event.phase != kTouchEnded && event.phase != kTouchCancelled;
    const PlatformTouch* changed[] = {&touch};
    // Every finger still down, as the platform reports them: an ended one is no longer among them.
    const PlatformTouch* all[kTouchPool];
    size_t allCount = 0;
    for (FedTouch& each : s_State.touches)
        if (each.down)
            all[allCount++] = &each.touch;
    UpdateTouchTable(changed, 1, all, allCount);
}

// What the platform does between two frames: the events that arrived, then the input step.
void ApplyInput()
{
    const double timestamp = static_cast<double>(s_State.ticks) * 1e-9;
    for (const InputEvent& event : s_State.pending)
    {
        if (event.tilt)
            AccelerometerSampleReceived(event.x, event.y, event.z, timestamp);
        else
            ApplyTouch(event, timestamp);
    }
    s_State.pending.clear();
    UpdateMotionState();
    EndTouchFrame();
}

void CollectLog(size_t from)
{
    if (s_State.log == nullptr)
        return;
    const size_t count = s_State.log->LogEntryCount();
    for (size_t i = from; i < count; ++i)
        s_State.logged.push_back(s_State.log->LogEntryAt(i));
}

bool Finite(double value)
{
    return std::isfinite(value);
}

// Managed entry points.
MonoBoolean Managed_Step(int frames)
{
    return StepFrames(frames) ? 1 : 0;
}
MonoBoolean Managed_SetStep(double seconds)
{
    return SetStepSeconds(seconds) ? 1 : 0;
}
double Managed_GetStep()
{
    return GetStepSeconds();
}
MonoBoolean Managed_SetFixedTimestep(double seconds)
{
    return SetFixedTimestep(seconds) ? 1 : 0;
}
double Managed_GetFixedTimestep()
{
    return GetFixedTimestep();
}
MonoBoolean Managed_AdvanceRealTime(double seconds)
{
    return AdvanceRealTime(seconds) ? 1 : 0;
}
int Managed_LoggedCount()
{
    return static_cast<int>(s_State.logged.size());
}
MonoString* Managed_LoggedText(int index)
{
    const bool inRange = index >= 0 && static_cast<size_t>(index) < s_State.logged.size();
    return mono_string_new(mono_domain_get(), inRange ? s_State.logged[static_cast<size_t>(index)].text.c_str() : "");
}
int Managed_LoggedType(int index)
{
    const bool inRange = index >= 0 && static_cast<size_t>(index) < s_State.logged.size();
    return inRange ? s_State.logged[static_cast<size_t>(index)].type : -1;
}
void Managed_ClearLogged()
{
    s_State.logged.clear();
}
MonoBoolean Managed_Touch(int id, int phase, float x, float y, int tapCount)
{
    return FeedTouch(id, phase, x, y, tapCount) ? 1 : 0;
}
MonoBoolean Managed_Tilt(float x, float y, float z)
{
    return FeedTilt(x, y, z) ? 1 : 0;
}
} // namespace

void RegisterFrameStepperCalls()
{
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"HalvoCases.Stepper::Internal_Step", reinterpret_cast<const void*>(&Managed_Step)},
        {"HalvoCases.Stepper::Internal_SetStep", reinterpret_cast<const void*>(&Managed_SetStep)},
        {"HalvoCases.Stepper::Internal_GetStep", reinterpret_cast<const void*>(&Managed_GetStep)},
        {"HalvoCases.Stepper::Internal_SetFixedTimestep", reinterpret_cast<const void*>(&Managed_SetFixedTimestep)},
        {"HalvoCases.Stepper::Internal_GetFixedTimestep", reinterpret_cast<const void*>(&Managed_GetFixedTimestep)},
        {"HalvoCases.Stepper::Internal_AdvanceRealTime", reinterpret_cast<const void*>(&Managed_AdvanceRealTime)},
        {"HalvoCases.Stepper::Internal_LoggedCount", reinterpret_cast<const void*>(&Managed_LoggedCount)},
        {"HalvoCases.Stepper::Internal_LoggedText", reinterpret_cast<const void*>(&Managed_LoggedText)},
        {"HalvoCases.Stepper::Internal_LoggedType", reinterpret_cast<const void*>(&Managed_LoggedType)},
        {"HalvoCases.Stepper::Internal_ClearLogged", reinterpret_cast<const void*>(&Managed_ClearLogged)},
        {"HalvoCases.Stepper::Internal_Touch", reinterpret_cast<const void*>(&Managed_Touch)},
        {"HalvoCases.Stepper::Internal_Tilt", reinterpret_cast<const void*>(&Managed_Tilt)},
    };
    for (const auto& call : calls)
        mono_add_internal_call(call.name, call.function);
}

void StartFrameStepper(const SteppedLogSource& log)
{
    s_State = StepperState();
    s_State.log = &log;
    s_State.started = true;
    // The touch table and the accelerometer as at engine start.
    InitInputState();
    // Ready before the first case: the clock a case reads before its first Step is the one it steps from.
    // Until then the time manager keeps the host's fixed timestep and maximum, for cases that never step.
    if (TimeManager* time = GetTimeManager())
    {
        const float fixed = time->GetFixedDeltaTime();
        const float maximum = time->GetMaximumDeltaTime();
        PrepareClock(*time);
        time->SetFixedDeltaTime(fixed);
        time->SetMaximumDeltaTime(maximum);
        s_State.fixedApplied = false;
    }
}

void StopFrameStepper()
{
    if (s_State.ticking)
        SetMachTickSourceOverride(nullptr);
    if (s_State.madeScreen)
        ReleaseScreenManager();
    s_State = StepperState();
}

HostFrameScope::HostFrameScope()
{
    ++s_State.hostFrames;
}

HostFrameScope::~HostFrameScope()
{
    --s_State.hostFrames;
    // The host's frame set the clock its own way.
    s_State.needsPrime = true;
    s_State.needsAlign = true;
}

bool StepFrames(int frames)
{
    if (RefusedInFrame("Step"))
        return false;
    if (frames < 0)
    {
        LogRefusal("Stepper: Step needs a frame count of 0 or more, not " + std::to_string(frames));
        return false;
    }
    TimeManager* time = GetTimeManager();
    if (!s_State.started || time == nullptr)
    {
        LogRefusal("Stepper: Step needs the case host's time manager");
        return false;
    }
    if (frames == 0)
        return true;
    InstallTicks();
    if (!PrepareClock(*time))
        return false;
    // Lined up for the stepper's fixed timestep at the start; it takes effect with the first frames.
    if (!s_State.fixedApplied)
        ApplyFixedTimestep(*time);
    if (s_State.realTimeMoved)
    {
        // The game clock follows real time from here: the time without a frame is no frame's delta.
        time->SetTime(time->GetFrameClock().clockTime);
        s_State.realTimeMoved = false;
    }
    const uint64_t stepTicks = SecondsToTicks(s_State.step);
    for (int frame = 0; frame < frames; ++frame)
    {
        s_State.ticks += stepTicks;
        const size_t logFrom = s_State.log != nullptr ? s_State.log->LogEntryCount() : 0;
        s_State.inStep = true;
        ApplyInput();
        // A host context: the loop neither draws nor presents, and the end-of-frame calls still run.
        PlayerLoop(&s_State, 1, nullptr);
        s_State.inStep = false;
        CollectLog(logFrom);
    }
    return true;
}

bool SetStepSeconds(double seconds)
{
    if (RefusedInFrame("setting the step"))
        return false;
    if (!Finite(seconds) || seconds <= 0.0 || SecondsToTicks(seconds) == 0 || seconds > 10.0)
    {
        LogRefusal("Stepper: a step of " + std::to_string(seconds) + " s is refused (above 0, at most 10 s)");
        return false;
    }
    s_State.step = seconds;
    s_State.needsAlign = true;
    return true;
}

double GetStepSeconds()
{
    return s_State.step;
}

bool SetFixedTimestep(double seconds)
{
    if (RefusedInFrame("setting the fixed timestep"))
        return false;
    // 0 gives the fixed timestep back to the step.
    if (!Finite(seconds) || seconds < 0.0 || (seconds > 0.0 && (seconds < 0.0001 || seconds > 10.0)))
    {
        LogRefusal("Stepper: a fixed timestep of " + std::to_string(seconds) +
                   " s is refused (0.0001 to 10 s, or 0 for the step)");
        return false;
    }
    s_State.fixedTimestep = seconds;
    s_State.needsAlign = true;
    return true;
}

double GetFixedTimestep()
{
    return FixedStepOf(s_State);
}

bool AdvanceRealTime(double seconds)
{
    if (RefusedInFrame("AdvanceRealTime"))
        return false;
    if (!Finite(seconds) || seconds < 0.0 || seconds > 1e6)
    {
        LogRefusal("Stepper: real time cannot move by " + std::to_string(seconds) + " s (0 to 1e6 s)");
        return false;
    }
    InstallTicks();
    s_State.ticks += SecondsToTicks(seconds);
    s_State.realTimeMoved = true;
    return true;
}

std::vector<SteppedLogEntry> TakeSteppedLog()
{
    std::vector<SteppedLogEntry> taken;
    taken.swap(s_State.logged);
    return taken;
}

bool FeedTouch(int id, int phase, float x, float y, int tapCount)
{
    if (phase < kTouchBegan || phase > kTouchCancelled)
    {
        LogRefusal("Stepper: a touch phase of " + std::to_string(phase) + " is refused (0 to 4)");
        return false;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || tapCount < 0)
    {
        LogRefusal("Stepper: a touch needs a finite position and a tap count of 0 or more");
        return false;
    }
    // Whether the finger is down once the events already queued are applied.
    bool down = FindDown(id) != nullptr;
    for (const InputEvent& event : s_State.pending)
        if (!event.tilt && event.id == id)
            down = event.phase != kTouchEnded && event.phase != kTouchCancelled;
    if (phase == kTouchBegan ? down : !down)
    {
        LogRefusal("Stepper: touch " + std::to_string(id) +
                   (down ? " is already down" : " is not down") + "; a finger begins, moves and ends once");
        return false;
    }
    s_State.pending.push_back(InputEvent{false, id, phase, x, y, 0.0f, tapCount});
    return true;
}

bool FeedTilt(float x, float y, float z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
    {
        LogRefusal("Stepper: a tilt needs a finite acceleration");
        return false;
    }
    s_State.pending.push_back(InputEvent{true, 0, 0, x, y, z, 0});
    return true;
}
