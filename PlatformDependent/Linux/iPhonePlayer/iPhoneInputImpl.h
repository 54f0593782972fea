#pragma once
// The touch tracker and the accelerometer state of the player. Touch events (UpdateTouchTable) arrive
// between frames and fill a fixed table of kMaxTouches slots; once per frame EndTouchFrame closes the frame
// (stationary touches, deferred ends) and runs the mouse emulation. Scripts see the counted slots of the
// frame just closed (GetTouchCount, GetTouch). Accelerometer samples come in through the delegate's handler
// (AccelerometerSampleReceived) and are stored re-expressed in the current screen orientation.
//
// A finger is a PlatformTouch the platform keeps for as long as the finger is down: slots compare it by
// address and never own it. Positions are view points (origin top-left) in, pixels of the current resolution
// (origin bottom-left) out.
//
// Threading: main thread only; no call allocates memory.

#include <cstddef>
#include <cstdint>

#include "core-math/Vector2.h"
#include "core-math/Vector3.h"

enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCancelled = 4,
};

// What the platform knows of one finger at an event: the system touch's fields.
struct PlatformTouch
{
    int phase = kTouchBegan;
    // Seconds on the platform's event clock.
    double timestamp = 0.0;
    int tapCount = 0;
    // In the view's points, origin top-left.
    Vector2f location;
    Vector2f previousLocation;
};

// The script-visible part of a slot: exactly the 32-byte managed touch value.
struct Touch
{
    int32_t fingerId;
    Vector2f position;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
};

struct TouchRecord
{
    int32_t fingerId;
    Vector2f position;
    Vector2f deltaPosition;
    float deltaTime;
    int32_t tapCount;
    int32_t phase;
    const PlatformTouch* touch;
    uint32_t frameStamp;
    float lastTimestamp;
    int32_t deferredPhase;
};

// Scripts receive the value as one block of this size.
static_assert(sizeof(Touch) == 32, "the managed touch value is 32 bytes");

enum
{
    kMaxTouches = 16,
};

// One touch event: the touches it reports as changed and every touch the platform knows of now.
void UpdateTouchTable(const PlatformTouch* const* changed, size_t changedCount,
                      const PlatformTouch* const* all, size_t allCount);
// The per-frame step; ends with the mouse emulation.
void EndTouchFrame();

// Slots updated in the frame just closed.
uint32_t GetTouchCount();
// Copies the index-th counted slot; false (output untouched) when there is none.
bool GetTouch(uint32_t index, Touch& touch);
// Slots holding a touch that has not ended, whatever their frame.
uint32_t GetLiveTouchCount();
// The whole slot, for the platform's own checks; null outside 0 to kMaxTouches - 1.
const TouchRecord* GetTouchRecord(int slot);
uint32_t GetTouchFrameCounter();

// The view's size in points, against which touch locations are read. Until set (or after 0, 0) the current
// resolution in pixels, so one view point is one pixel.
void SetTouchViewSize(float width, float height);

// Whether the game view takes more than one finger; the platform's view reads it (on by default).
void SetMultiTouchEnabled(bool enabled);
bool IsMultiTouchEnabled();

// At engine start: frame counter 1, the table reset, the accelerometer state cleared.
void InitInputState();
// In the quit sequence: the table reset and the accelerometer state cleared (the frame counter stays), and
// the device's orientation notifications ended when they are on.
void CleanupInputState();
// The platform's pass-through hooks of level clean-up and pausing.
int InputLevelCleanupHook(int value);
int InputPauseHook(int value);

// One acceleration sample in device axes (g) with its timestamp in seconds: stored re-expressed in the
// current screen orientation.
void AccelerometerSampleReceived(double x, double y, double z, double timestamp);
// The latest sample, (0, 0, 0) before any.
Vector3f GetAcceleration();
struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;
};
// The samples since the first sample of the current touch frame (at most kMaxAccelerationEvents are kept).
size_t GetAccelerationEventCount();
bool GetAccelerationEvent(size_t index, AccelerationEvent& event);
enum
{
    kMaxAccelerationEvents = 64,
};
