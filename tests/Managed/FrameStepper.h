#pragma once
// The case host's frame stepper: whole player frames (PlayerLoop, without drawing) over the host's managers
// at a fixed step of game and real time, with touches and tilt fed between frames. The tick source is the
// stepper's own counter in nanoseconds, advanced by exactly the step per frame, so a step that is a whole
// number of nanoseconds (the default 1/64 s is) gives every stepped frame that delta time. The managed face
// is HalvoCases.Stepper (tests/Managed/Runner/Stepper.cs); docs/managed-cases.md tells how cases use it.

#include <string>
#include <vector>

// One entry logged during a stepped frame: its text and the scripts' log type of its mode.
struct SteppedLogEntry
{
    std::string text;
    int type;
};

// Reads the host's log from an index on (entries the host's log hook recorded).
class SteppedLogSource
{
public:
    virtual size_t LogEntryCount() const = 0;
    virtual SteppedLogEntry LogEntryAt(size_t index) const = 0;

protected:
    ~SteppedLogSource() = default;
};

// The internal calls of HalvoCases.Stepper; once per process.
void RegisterFrameStepperCalls();
// At the host's set-up (after its managers exist) and tear-down; the stepper's tick source is installed by
// its first frame and removed at the stop.
void StartFrameStepper(const SteppedLogSource& log);
void StopFrameStepper();

// The host's own frame (HalvoCases.Host.Frame) runs inside this scope: stepping from inside it is refused,
// and the next stepped frame takes over the clock the host frame set.
class HostFrameScope
{
public:
    HostFrameScope();
    ~HostFrameScope();
    HostFrameScope(const HostFrameScope&) = delete;
    HostFrameScope& operator=(const HostFrameScope&) = delete;
};

// The stepper's managed face without the runtime, for native callers.
// False (logged) inside a frame or for a negative count.
bool StepFrames(int frames);
// Seconds; refused (logged) inside a frame, and for values that are not finite or not above 0.
bool SetStepSeconds(double seconds);
double GetStepSeconds();
bool SetFixedTimestep(double seconds);
double GetFixedTimestep();
bool AdvanceRealTime(double seconds);
// The entries logged during stepped frames since the last take.
std::vector<SteppedLogEntry> TakeSteppedLog();
// Input for the next stepped frame. Touch positions are screen pixels, origin bottom-left (as scripts read
// them); phase is the scripts' TouchPhase. Answers false (logged) for input the platform never sends.
bool FeedTouch(int id, int phase, float x, float y, int tapCount);
bool FeedTilt(float x, float y, float z);
