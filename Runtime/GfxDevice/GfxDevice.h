#pragma once
// The graphics device as the player loop, level loading and screenshots see it: frame brackets,
// presentation, state validity and pixel read-back. The device itself is made by the platform's
// graphics start-up; this base holds the state every device shares. Main thread only.

#include <cstdint>

class ColorRGBA32;

// Counters of one frame, cleared by ResetFrameStats.
struct GfxDeviceStats
{
    int drawCalls;
    int triangles;
    int vertices;
    int renderTextureChanges;
};

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();

    // 1: statistics are kept per frame and reset by the player loop before each frame.
    virtual int GetFrameStatsPolicy();
    virtual void ResetFrameStats();
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }

    // Set and clear the inside-frame flag.
    virtual void BeginFrame();
    virtual void EndFrame();
    virtual bool IsInsideFrame() const;
    // Hands the back buffer to the platform.
    virtual void PresentFrame();
    virtual bool IsValidState();
    // Does nothing in the base.
    virtual void HandleInvalidState();
    // Waits for all submitted work to finish.
    virtual void FinishRendering();
    // Forgets every cached state so the next use sets it again.
    virtual void InvalidateState();
    // Copies the rectangle of the current target as RGBA bytes (4 a pixel, rows bottom-up) to rgba;
    // false (and nothing written) when it cannot. The base has no pixels and answers false.
    virtual bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba);
    // Fills a rectangle of the back buffer with one colour (clear of a camera's rectangle); clipped to the
    // buffer. The base has no pixels and does nothing.
    virtual void FillRect(int x, int y, int width, int height, const ColorRGBA32& color);

    int GetPresentCount() const { return m_PresentCount; }
    int GetInvalidateCount() const { return m_InvalidateCount; }

protected:
    GfxDeviceStats m_Stats;
    bool m_InsideFrame;
    int m_PresentCount;
    int m_InvalidateCount;
};

// Null before a device is set.
GfxDevice* GetGraphicsDevice();
bool IsGfxDevice();
// The slot does not own the device: its creator deletes it (after setting null).
void SetGraphicsDevice(GfxDevice* device);
