// HalvoEngine.Time: the frame clock, read from the time manager of the manager table. Without one (an
// engine that never loaded its managers) every value reads 0.

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// The active state: the fixed state while a fixed step runs, the frame state otherwise.
float Time_get_time()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_get_deltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

float Time_get_fixedDeltaTime()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

float Time_get_timeScale()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

int Time_get_frameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

float Time_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}

const InternalCallEntry kTimeInternalCalls[] = {
    {"HalvoEngine.Time::get_time", reinterpret_cast<const void*>(&Time_get_time)},
    {"HalvoEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&Time_get_deltaTime)},
    {"HalvoEngine.Time::get_fixedDeltaTime", reinterpret_cast<const void*>(&Time_get_fixedDeltaTime)},
    {"HalvoEngine.Time::get_timeScale", reinterpret_cast<const void*>(&Time_get_timeScale)},
    {"HalvoEngine.Time::get_frameCount", reinterpret_cast<const void*>(&Time_get_frameCount)},
    {"HalvoEngine.Time::get_realtimeSinceStartup",
     reinterpret_cast<const void*>(&Time_get_realtimeSinceStartup)},
};
} // namespace

InternalCallGroup GetTimeInternalCalls()
{
    return {kTimeInternalCalls, sizeof(kTimeInternalCalls) / sizeof(kTimeInternalCalls[0])};
}
