#pragma once
// What the frames the display link fired actually did: each frame's start and end on the frame clock, and
// from them the rate delivered against the rate the frames' own work allowed. A refresh that passed while a
// frame ran is the frame's cost; one that passed after the frame had ended is a pacing fault, and the
// summary counts those apart so a check can tell a slow machine from a link that drops refreshes.
//
// Threading: main thread.

#include <cstddef>
#include <string>
#include <vector>

struct FramePacingSummary
{
    int frames = 0;
    // From the first frame's start to the last frame's start.
    double seconds = 0.0;
    double deliveredRate = 0.0;
    // The rate had every frame started on the first refresh of its interval after the last one ended.
    double allowedRate = 0.0;
    int refreshesLostToWork = 0;
    int refreshesLostAfterWork = 0;
};

class FramePacingRecord
{
public:
    // At most this many frames are kept; later ones are not recorded.
    explicit FramePacingRecord(size_t capacity = 100000) : m_Capacity(capacity) {}

    // A frame that ran from start to end at the link's interval (refreshes of 60 Hz per frame).
    void AddFrame(double start, double end, int interval);
    void Clear() { m_Frames.clear(); }
    size_t GetFrameCount() const { return m_Frames.size(); }

    // Skips the first frames (start-up and the load's first frames are not paced).
    FramePacingSummary Summarize(size_t skipFrames = 0) const;

private:
    struct Frame
    {
        double start;
        double end;
        int interval;
    };
    size_t m_Capacity;
    std::vector<Frame> m_Frames;
};

// The player's record of its display-link frames.
FramePacingRecord& GetPlayerFramePacing();
// One line for the player's end report; empty with fewer than three paced frames.
std::string FormatFramePacingSummary(const FramePacingSummary& summary);
