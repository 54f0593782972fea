#pragma once
// Fingers for the input suites: each finger is a platform touch the test moves by hand, and each event is
// sent as the platform sends it (the changed fingers, then every finger still down).

#include <cfloat>
#include <initializer_list>
#include <vector>

#include "PlatformDependent/Linux/iPhonePlayer/iPhoneInputImpl.h"

class TestFingers
{
public:
    PlatformTouch& operator[](size_t i) { return m_Fingers[i]; }

    // One event: every finger named changed, with its phase set; the all-touches set is every finger
    // whose phase is not an end phase after the change.
    void Event(std::initializer_list<size_t> changed)
    {
        std::vector<const PlatformTouch*> changedTouches;
        for (size_t i : changed)
        {
            changedTouches.push_back(&m_Fingers[i]);
            m_Down[i] = m_Fingers[i].phase != kTouchEnded && m_Fingers[i].phase != kTouchCancelled;
        }
        std::vector<const PlatformTouch*> all;
        for (size_t i = 0; i < kCount; ++i)
            if (m_Down[i])
                all.push_back(&m_Fingers[i]);
        UpdateTouchTable(changedTouches.data(), changedTouches.size(), all.data(), all.size());
    }

    void Begin(size_t i, float x, float y, double time, int taps = 1)
    {
        Set(i, kTouchBegan, x, y, time, taps);
        m_Fingers[i].previousLocation = m_Fingers[i].location;
        Event({i});
    }
    void Move(size_t i, float x, float y, double time) { Send(i, kTouchMoved, x, y, time); }
    void Rest(size_t i, double time)
    {
        Send(i, kTouchStationary, m_Fingers[i].location.x, m_Fingers[i].location.y, time);
    }
    void End(size_t i, double time)
    {
        Send(i, kTouchEnded, m_Fingers[i].location.x, m_Fingers[i].location.y, time);
    }

    void Change(size_t i, int phase, float x, float y, double time) { Send(i, phase, x, y, time); }

    // Forgets the finger without an event, as a platform that loses a touch does.
    void Lose(size_t i) { m_Down[i] = false; }

    static const size_t kCount = 20;

private:
    void Set(size_t i, int phase, float x, float y, double time, int taps)
    {
        PlatformTouch& t = m_Fingers[i];
        t.phase = phase;
        t.previousLocation = t.location;
        t.location = Vector2f(x, y);
        t.timestamp = time;
        t.tapCount = taps;
    }
    void Send(size_t i, int phase, float x, float y, double time)
    {
        Set(i, phase, x, y, time, m_Fingers[i].tapCount);
        Event({i});
    }

    PlatformTouch m_Fingers[kCount];
    bool m_Down[kCount] = {};
};

inline std::vector<Touch> CountedTouches()
{
    std::vector<Touch> touches;
    Touch touch;
    for (uint32_t i = 0; GetTouch(i, touch); ++i)
        touches.push_back(touch);
    return touches;
}
