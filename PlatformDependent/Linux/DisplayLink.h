#pragma once
// The frame driver's pacing on Linux, modelled on a 60 Hz display link: the player's frame function runs
// every frame interval (a whole number of 60 Hz ticks) derived from the script-visible target frame rate.
// The player's target-frame-rate setter reconfigures it; the frame driver reads the interval or the frame
// duration before it waits for the next frame.
//
// Threading: any thread may read while the main thread reconfigures (the values are atomic).

enum
{
    kDisplayLinkRefreshRate = 60,
};

// 30 for a rate of 0 or less, 60 for a rate above 60, the rate itself otherwise.
int GetClampedTargetFrameRate(int targetFrameRate);
// Stores the clamped rate and the interval of integer part of 60 / clamped rate (at least 1). Until it is
// first called the driver runs as for the initial target frame rate of -1 (30, interval 2).
void SetDisplayLinkFrameInterval(int targetFrameRate);
// The clamped rate last configured.
int GetDisplayLinkFrameRate();
// 60 Hz ticks per frame, 1 to 60.
int GetDisplayLinkFrameInterval();
// Seconds between two frames: interval / 60.
double GetDisplayLinkFrameDuration();
