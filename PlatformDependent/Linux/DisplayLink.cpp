#include "PlatformDependent/Linux/DisplayLink.h"

#include "PlatformDependent/Linux/FrameClock.h"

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

bool DisplayLink::WaitAndFire()
{
    if (!m_InRunLoop)
        return false;
    const uint64_t interval = static_cast<uint64_t>(m_FrameInterval);
    uint64_t next = m_LastRefresh + interval;
    // Refreshes that passed while the last target ran are lost, whole intervals at a time.
    const double now = m_Clock.Now();
    if (RefreshTime(next) < now)
    {
        const double behind = (now - RefreshTime(next)) * kDisplayLinkRefreshRate;
        next += (static_cast<uint64_t>(behind) / interval + 1) * interval;
    }
    const double due = RefreshTime(next);
    if (m_Clock.Now() < due)
    {
        m_Clock.SleepUntil(due);
        if (m_Clock.Now() < due)
            return false;
    }
    m_LastRefresh = next;
    if (m_Paused || m_Target == nullptr)
        return true;
    ++m_FireCount;
    m_Target(m_UserData);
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

int GetDisplayLinkFrameInterval()
{
    return s_CurrentLink != nullptr ? s_CurrentLink->GetFrameInterval() : 0;
}
