#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"

#include <algorithm>

#include "PlatformDependent/Linux/Device/DeviceOrientation.h"
#include "PlatformDependent/Linux/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/Linux/iPhonePlayer/MouseEmulation.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kInputImplFile = "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl";

TouchRecord s_Touches[kMaxTouches] = {};
uint32_t s_FrameCounter = 0;
Vector2f s_ViewSize;
bool s_MultiTouchEnabled = true;

Vector3f s_Acceleration;
AccelerationEvent s_AccelerationEvents[kMaxAccelerationEvents];
size_t s_AccelerationFirst = 0;
size_t s_AccelerationCount = 0;
uint32_t s_LastAccelerationFrame = 0;
double s_LastAccelerationTimestamp = 0.0;

bool IsEndPhase(int phase)
{
    return phase == kTouchEnded || phase == kTouchCancelled;
}

bool IsCounted(const TouchRecord& slot)
{
    return slot.touch != nullptr && slot.frameStamp == s_FrameCounter - 1;
}

// View points (origin top-left) to pixels of the current resolution (origin bottom-left).
Vector2f ConvertToScreen(const Vector2f& point)
{
    float screenWidth = 0.0f, screenHeight = 0.0f;
    if (const ScreenManager* screen = GetScreenManager())
    {
        screenWidth = static_cast<float>(screen->GetWidth());
        screenHeight = static_cast<float>(screen->GetHeight());
    }
    const float viewWidth = s_ViewSize.x > 0.0f ? s_ViewSize.x : screenWidth;
    const float viewHeight = s_ViewSize.y > 0.0f ? s_ViewSize.y : screenHeight;
    if (viewWidth <= 0.0f || viewHeight <= 0.0f)
        return Vector2f();
    return Vector2f(point.x / viewWidth * screenWidth, (1.0f - point.y / viewHeight) * screenHeight);
}

TouchRecord* FindSlot(const PlatformTouch* touch, uint32_t frame)
{
    for (TouchRecord& slot : s_Touches)
        if (slot.touch == touch && !IsEndPhase(slot.deferredPhase) &&
            (slot.frameStamp < frame || !IsEndPhase(slot.phase)))
            return &slot;
    for (TouchRecord& slot : s_Touches)
    {
        if (slot.touch == nullptr)
        {
            slot.touch = touch;
            return &slot;
        }
    }
    return nullptr;
}

void ResetSlotForFrame(TouchRecord& slot, int phase)
{
    slot.tapCount = 0;
    slot.deltaPosition = Vector2f();
    slot.deltaTime = 0.0f;
    slot.phase = phase;
    slot.deferredPhase = 0;
}

bool Contains(const PlatformTouch* const* touches, size_t count, const PlatformTouch* touch)
{
    for (size_t i = 0; i < count; ++i)
        if (touches[i] == touch)
            return true;
    return false;
}

void ResetTouchTable()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        TouchRecord& slot = s_Touches[i];
        slot.fingerId = i;
        slot.phase = kTouchCancelled;
        slot.touch = nullptr;
        slot.frameStamp = 0;
        slot.deferredPhase = 0;
    }
}

void ClearAccelerometerState()
{
    s_AccelerationFirst = 0;
    s_AccelerationCount = 0;
    s_Acceleration = Vector3f();
}
} // namespace

void UpdateTouchTable(const PlatformTouch* const* changed, size_t changedCount,
                      const PlatformTouch* const* all, size_t allCount)
{
    const uint32_t frame = s_FrameCounter;
    for (TouchRecord& slot : s_Touches)
        if (slot.frameStamp < frame && slot.touch != nullptr && IsEndPhase(slot.phase))
            slot.touch = nullptr;

    for (size_t i = 0; i < changedCount; ++i)
    {
        const PlatformTouch* touch = changed[i];
        if (touch == nullptr)
            continue;
        TouchRecord* slot = FindSlot(touch, frame);
        // More fingers than slots: ignored until one frees up.
        if (slot == nullptr)
            continue;
        const int phase = touch->phase;
        if (phase == kTouchBegan)
        {
            slot->lastTimestamp = static_cast<float>(touch->timestamp);
            ResetSlotForFrame(*slot, phase);
        }
        else if (slot->frameStamp < frame)
            ResetSlotForFrame(*slot, phase);
        else if (IsEndPhase(phase))
        {
            // An end in the frame the touch began waits a frame, so scripts see the beginning.
            if (slot->phase == kTouchBegan)
                slot->deferredPhase = phase;
            else
                slot->phase = phase;
        }
        else if (phase == kTouchMoved && slot->phase == kTouchStationary)
            slot->phase = kTouchMoved;

        const Vector2f position = ConvertToScreen(touch->location);
        const Vector2f previous = ConvertToScreen(touch->previousLocation);
        slot->position = position;
        slot->deltaPosition += position - previous;
        slot->tapCount = touch->tapCount;
        slot->deltaTime += std::max(0.0f, static_cast<float>(touch->timestamp - slot->lastTimestamp));
        slot->frameStamp = frame;
        slot->deltaTime = std::max(0.0f, slot->deltaTime);
        slot->lastTimestamp = std::max(0.0f, static_cast<float>(touch->timestamp));
    }

    for (TouchRecord& slot : s_Touches)
    {
        if (slot.touch == nullptr || IsEndPhase(slot.phase) || IsEndPhase(slot.deferredPhase))
            continue;
        // The platform lost the finger without an end event.
        if (!Contains(all, allCount, slot.touch))
        {
            slot.phase = kTouchCancelled;
            LogMessage("Stale touch detected!", 0, kInputImplFile, __LINE__, kLogModeError);
        }
    }
}

void EndTouchFrame()
{
    const uint32_t frame = s_FrameCounter;
    for (TouchRecord& slot : s_Touches)
    {
        if (slot.frameStamp < frame && slot.touch != nullptr && !IsEndPhase(slot.phase) &&
            IsEndPhase(slot.deferredPhase))
        {
            slot.phase = slot.deferredPhase;
            slot.deferredPhase = 0;
            slot.deltaPosition = Vector2f();
            slot.frameStamp = frame;
        }
    }
    for (TouchRecord& slot : s_Touches)
    {
        if (slot.frameStamp < frame && slot.touch != nullptr && !IsEndPhase(slot.phase))
        {
            slot.phase = kTouchStationary;
            slot.deltaPosition = Vector2f();
            slot.frameStamp = frame;
        }
    }
    ++s_FrameCounter;
    EmulateMouseFromTouches();
}

uint32_t GetTouchCount()
{
    uint32_t count = 0;
    for (const TouchRecord& slot : s_Touches)
        if (IsCounted(slot))
            ++count;
    return count;
}

bool GetTouch(uint32_t index, Touch& touch)
{
    uint32_t seen = 0;
    for (const TouchRecord& slot : s_Touches)
    {
        if (!IsCounted(slot))
            continue;
        if (seen++ != index)
            continue;
        touch.fingerId = slot.fingerId;
        touch.position = slot.position;
        touch.deltaPosition = slot.deltaPosition;
        touch.deltaTime = slot.deltaTime;
        touch.tapCount = slot.tapCount;
        touch.phase = slot.phase;
        return true;
    }
    return false;
}

uint32_t GetLiveTouchCount()
{
    uint32_t count = 0;
    for (const TouchRecord& slot : s_Touches)
        if (slot.touch != nullptr && !IsEndPhase(slot.phase))
            ++count;
    return count;
}

const TouchRecord* GetTouchRecord(int slot)
{
    return slot >= 0 && slot < kMaxTouches ? &s_Touches[slot] : nullptr;
}

uint32_t GetTouchFrameCounter()
{
    return s_FrameCounter;
}

void SetTouchViewSize(float width, float height)
{
    s_ViewSize = width > 0.0f && height > 0.0f ? Vector2f(width, height) : Vector2f();
}

void SetMultiTouchEnabled(bool enabled)
{
    s_MultiTouchEnabled = enabled;
}

bool IsMultiTouchEnabled()
{
    return s_MultiTouchEnabled;
}

void InitInputState()
{
    s_FrameCounter = 1;
    ResetTouchTable();
    ClearAccelerometerState();
    // No sample came before the engine started: the first one after it has no time gap.
    s_LastAccelerationTimestamp = 0.0;
    s_LastAccelerationFrame = 0;
}

void CleanupInputState()
{
    ResetTouchTable();
    ClearAccelerometerState();
    if (IsGeneratingDeviceOrientationNotifications())
        EndGeneratingDeviceOrientationNotifications();
}

int InputLevelCleanupHook(int value)
{
    return value;
}

int InputPauseHook(int value)
{
    return value;
}

void AccelerometerSampleReceived(double x, double y, double z, double timestamp)
{
    const Vector3f sample = CompensateForOrientation(
        Vector3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
    if (s_LastAccelerationFrame != s_FrameCounter)
        ClearAccelerometerState();
    const float deltaTime = s_LastAccelerationTimestamp > 0.0
                                ? static_cast<float>(timestamp - s_LastAccelerationTimestamp)
                                : 0.0f;
    // A fixed list: while frames stop (paused) the oldest samples give way.
    if (s_AccelerationCount == kMaxAccelerationEvents)
    {
        s_AccelerationFirst = (s_AccelerationFirst + 1) % kMaxAccelerationEvents;
        --s_AccelerationCount;
    }
    AccelerationEvent& event =
        s_AccelerationEvents[(s_AccelerationFirst + s_AccelerationCount) % kMaxAccelerationEvents];
    event.x = sample.x;
    event.y = sample.y;
    event.z = sample.z;
    event.deltaTime = deltaTime;
    ++s_AccelerationCount;
    s_Acceleration = sample;
    s_LastAccelerationTimestamp = timestamp;
    s_LastAccelerationFrame = s_FrameCounter;
}

Vector3f GetAcceleration()
{
    return s_Acceleration;
}

size_t GetAccelerationEventCount()
{
    return s_AccelerationCount;
}

bool GetAccelerationEvent(size_t index, AccelerationEvent& event)
{
    if (index >= s_AccelerationCount)
        return false;
    event = s_AccelerationEvents[(s_AccelerationFirst + index) % kMaxAccelerationEvents];
    return true;
}
