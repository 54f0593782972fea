#pragma once
// A graphics device without a GPU: the back buffer is an RGBA32 image in memory, rows stored bottom-up
// as a GL read-back returns them (row 0 is the bottom of the screen). Used by the player when no
// display exists and by tests that check what was drawn or read back. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

class HeadlessGfxDevice : public GfxDevice
{
public:
    // A size below 1 is taken as 1 (logged), so the buffer always exists. Starts cleared to zero.
    HeadlessGfxDevice(int width, int height);
    ~HeadlessGfxDevice() override;

    bool IsValidState() override;
    // Fails (false, logged) for a null destination, an empty size or a rectangle outside the buffer.
    bool ReadbackPixels(int x, int y, int width, int height, uint8_t* rgba) override;
    void FillRect(int x, int y, int width, int height, const ColorRGBA32& color) override;

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // width * height * 4 bytes; valid while the device lives.
    uint8_t* GetBackBuffer() { return m_BackBuffer.data(); }
    const uint8_t* GetBackBuffer() const { return m_BackBuffer.data(); }
    // The colour at pixel (x, y), (0, 0) bottom left; zero outside the buffer.
    ColorRGBA32 GetPixel(int x, int y) const;

    void SetValidState(bool valid) { m_ValidState = valid; }

private:
    int m_Width;
    int m_Height;
    bool m_ValidState;
    std::vector<uint8_t> m_BackBuffer;
};
