#include "PlatformDependent/Linux/DisplayLink.h"

#include <atomic>

namespace
{
const int kDefaultRate = 30;

std::atomic<int> s_FrameRate{kDefaultRate};
std::atomic<int> s_FrameInterval{kDisplayLinkRefreshRate / kDefaultRate};
} // namespace

int GetClampedTargetFrameRate(int targetFrameRate)
{
    if (targetFrameRate <= 0)
        return kDefaultRate;
    if (targetFrameRate > kDisplayLinkRefreshRate)
        return kDisplayLinkRefreshRate;
    return targetFrameRate;
}

void SetDisplayLinkFrameInterval(int targetFrameRate)
{
    const int rate = GetClampedTargetFrameRate(targetFrameRate);
    // The clamp keeps the rate within 1 to 60, so the interval is at least 1.
    const int interval = static_cast<int>(static_cast<double>(kDisplayLinkRefreshRate) / rate);
    s_FrameRate.store(rate);
    s_FrameInterval.store(interval);
}

int GetDisplayLinkFrameRate()
{
    return s_FrameRate.load();
}

int GetDisplayLinkFrameInterval()
{
    return s_FrameInterval.load();
}

double GetDisplayLinkFrameDuration()
{
    return static_cast<double>(s_FrameInterval.load()) / kDisplayLinkRefreshRate;
}
