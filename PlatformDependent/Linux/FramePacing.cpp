/*
 * Records when frames started and ended, and works out how many 60 Hz refreshes went by between
 * them and why. AddFrame fills the record, Summarize compares each kept frame with the one before
 * it, and FormatFramePacingSummary turns the result into a line of text.
 */
#include "PlatformDependent/Linux/FramePacing.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
const double kRefreshRate = 60.0;
// A frame that ends this close past a refresh still counts as fitting before it: the clock's reads around
// a frame are not the refresh itself.
const double kRefreshSlack = 0.05;
} // namespace

void FramePacingRecord::AddFrame(double start, double end, int interval)
{
    if (m_Frames.size() >= m_Capacity)
        return;
    Frame frame;
    frame.start = start;
    // An end before the start counts as no work, so durations are never negative; the interval is
    // at least 1 because Summarize divides by it.
    frame.end = end < start ? start : end;
    frame.interval = interval < 1 ? 1 : interval;
    m_Frames.push_back(frame);
}

FramePacingSummary FramePacingRecord::Summarize(size_t skipFrames) const
{
    FramePacingSummary summary;
    if (m_Frames.size() <= skipFrames)
        return summary;
    const size_t first = skipFrames;
    summary.frames = static_cast<int>(m_Frames.size() - first);
    double allowedSeconds = 0.0;
    for (size_t i = first + 1; i < m_Frames.size(); ++i)
    {
        const Frame& previous = m_Frames[i - 1];
        const double refresh = 1.0 / kRefreshRate;
        const int interval = previous.interval;
        // Refreshes between the two starts, and those the previous frame's work covered (at least its
        // interval, in whole intervals).
        const int passed = static_cast<int>(std::floor((m_Frames[i].start - previous.start) / refresh + 0.5));
        const double workRefreshes = (previous.end - previous.start) / refresh - kRefreshSlack;
        int needed = interval;
        // With interval 2 and 2.5 refreshes of work, 2.45 is left after the slack, which rounds up
        // to two intervals: needed is 4, so 2 are lost to work. If 5 refreshes passed, 1 more is
        // lost after it.
        if (workRefreshes > interval)
            needed = static_cast<int>(std::ceil(workRefreshes / interval)) * interval;
        summary.refreshesLostToWork += needed - interval;
        if (passed > needed)
            summary.refreshesLostAfterWork += passed - needed;
        allowedSeconds += needed * refresh;
    }
    summary.seconds = m_Frames.back().start - m_Frames[first].start;
    // N frames have N - 1 gaps between starts, so one frame alone gives no rate.
    if (summary.frames > 1 && summary.seconds > 0.0)
        summary.deliveredRate = (summary.frames - 1) / summary.seconds;
    if (summary.frames > 1 && allowedSeconds > 0.0)
        summary.allowedRate = (summary.frames - 1) / allowedSeconds;
    return summary;
}

FramePacingRecord& GetPlayerFramePacing()
{
    static FramePacingRecord record;
    return record;
}

std::string FormatFramePacingSummary(const FramePacingSummary& summary)
{
    if (summary.frames < 3)
        return std::string();
    char line[256];
    std::snprintf(line, sizeof(line),
                  "Frame pacing: %d frames in %.3f s, %.2f fps delivered, %.2f fps allowed by their work; "
                  "%d refreshes lost to work, %d lost after it\n",
                  summary.frames, summary.seconds, summary.deliveredRate, summary.allowedRate,
                  summary.refreshesLostToWork, summary.refreshesLostAfterWork);
    return line;
}
