#include "PlatformDependent/Linux/DisplayLink.h"

#include "PlatformDependent/Linux/FrameClock.h"
#include "PlatformDependent/Linux/MainRunLoop.h"

namespace
{
const int kDefaultRate = 30;

DisplayLink* s_CurrentLink = nullptr;
} // namespace

int GetClampedTargetFrameRate(int targetFrameRate)
{
    if (targetFrameRate < 1)
        return kDefaultRate;
    if (targetFrameRate > kDisplayLinkRefreshRate)
        return kDisplayLinkRefreshRate;
    return targetFrameRate;
}

int GetPreparedFrameInterval(int targetFrameRate)
{
    return static_cast<int>(static_cast<double>(kDisplayLinkRefreshRate) /
                            GetClampedTargetFrameRate(targetFrameRate));
}

int GetFrameIntervalForTargetFrameRate(int targetFrameRate)
{
    const double divisor = targetFrameRate < 1 ? static_cast<double>(kDisplayLinkRefreshRate)
                                               : static_cast<double>(targetFrameRate);
    const int interval = static_cast<int>(static_cast<double>(kDisplayLinkRefreshRate) / divisor);
    return interval < 1 ? 1 : interval;
}

DisplayLink::DisplayLink(FrameClock& clock, Target target, void* userData)
    : m_Clock(clock), m_Target(target), m_UserData(userData)
{
}

void DisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

void DisplayLink::AddToRunLoop()
{
    m_Start = m_Clock.Now();
    m_LastRefresh = 0;
    m_LastTargetEnd = m_Start;
    m_Pacing = DisplayLinkPacing();
    m_InRunLoop = true;
}

double DisplayLink::RefreshTime(uint64_t refresh) const
{
    return m_Start + static_cast<double>(refresh) / kDisplayLinkRefreshRate;
}

double DisplayLink::GetNextFireTime() const
{
    return RefreshTime(m_LastRefresh + static_cast<uint64_t>(m_FrameInterval));
}

uint64_t DisplayLink::FirstFiringRefreshAfter(uint64_t refresh, double time) const
{
    if (!(RefreshTime(refresh) < time))
        return refresh;
    const uint64_t interval = static_cast<uint64_t>(m_FrameInterval);
    const double behind = (time - RefreshTime(refresh)) * kDisplayLinkRefreshRate;
    return refresh + (static_cast<uint64_t>(behind) / interval + 1) * interval;
}

bool DisplayLink::WaitAndFire()
{
    if (!m_InRunLoop)
        return false;
    const uint64_t interval = static_cast<uint64_t>(m_FrameInterval);
    uint64_t next = m_LastRefresh + interval;
    // Only the refreshes that passed while the last target ran are lost, whole intervals at a time. A
    // refresh the caller waited for is fired even when its wake-up came a little after it.
    const uint64_t afterWork = FirstFiringRefreshAfter(next, m_LastTargetEnd);
    m_Pacing.refreshesLostToOverrun += afterWork - next;
    next = afterWork;
    // A caller back a whole interval late (its own tasks ran long) gets the latest refresh that passed,
    // once: late refreshes are not made up in a burst.
    const double now = m_Clock.Now();
    if (!(RefreshTime(next + interval) > now))
    {
        const double behind = (now - RefreshTime(next)) * kDisplayLinkRefreshRate;
        const uint64_t skipped = (static_cast<uint64_t>(behind) / interval) * interval;
        m_Pacing.refreshesLostToLateCaller += skipped;
        next += skipped;
    }
    const double due = RefreshTime(next);
    if (now < due)
    {
        m_Clock.SleepUntil(due);
        if (m_Clock.Now() < due)
            return false;
    }
    m_LastRefresh = next;
    if (m_Paused || m_Target == nullptr)
    {
        m_LastTargetEnd = due;
        return true;
    }
    ++m_FireCount;
    m_Target(m_UserData);
    m_LastTargetEnd = m_Clock.Now();
    return true;
}

void SetCurrentDisplayLink(DisplayLink* link)
{
    s_CurrentLink = link;
}

DisplayLink* GetCurrentDisplayLink()
{
    return s_CurrentLink;
}

void SetDisplayLinkFrameInterval(int targetFrameRate)
{
    if (s_CurrentLink != nullptr)
        s_CurrentLink->SetFrameInterval(GetFrameIntervalForTargetFrameRate(targetFrameRate));
}

void RunDisplayLinkTurn(MainRunLoop& loop, DisplayLink& link, FrameClock& clock)
{
    loop.RunOneTurn();
    const double due = link.GetNextFireTime();
    loop.WaitForTask(due, clock);
    // A task that arrived before the due time runs first, on the next turn; a wait that reached the due
    // time fires that refresh, however late the wake-up came.
    if (clock.Now() >= due || loop.GetPendingCount(kRunLoopDefaultMode) == 0)
        link.WaitAndFire();
}

int GetDisplayLinkFrameInterval()
{
    return s_CurrentLink != nullptr ? s_CurrentLink->GetFrameInterval() : 0;
}
