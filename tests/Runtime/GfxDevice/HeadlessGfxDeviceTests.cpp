/*
 * Checks the pixel buffer and the frame bookkeeping of HeadlessGfxDevice. The pixel tests paint
 * with FillPixels or Clear and look at the result through GetPixel, ReadbackPixels or the raw back
 * buffer, with row 0 at the bottom throughout. The last test installs a device as the global one,
 * drives a frame through the GfxDevice pointer and compares the recorded calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "core-math/Color.h"
#include "tests/LogCapture.h"
#include "tests/ServiceCallRecorder.h"

namespace
{
TEST(HeadlessGfxDeviceTest, ReadbackCopiesRowsBottomUp)
{
    HeadlessGfxDevice device(4, 3);
    // Row 0 is the bottom: paint rows 0, 1, 2 in different colours, and one pixel of row 1 apart.
    device.FillPixels(0, 0, 4, 1, ColorRGBA32(1, 0, 0, 255));
    device.FillPixels(0, 1, 4, 1, ColorRGBA32(2, 0, 0, 255));
    device.FillPixels(0, 2, 4, 1, ColorRGBA32(3, 0, 0, 255));
    device.FillPixels(2, 1, 1, 1, ColorRGBA32(9, 8, 7, 6));

    uint8_t pixels[2 * 2 * 4] = {};
    ASSERT_TRUE(device.ReadbackPixels(1, 1, 2, 2, pixels));
    // The rectangle starts at (1, 1), so the lower row comes first: pixel (1, 1) with red 2, then
    // the single pixel (2, 1) with 9, 8, 7, 6. Two pixels of row 2 with red 3 follow.
    const uint8_t expected[] = {2, 0, 0, 255, 9, 8, 7, 6, 3, 0, 0, 255, 3, 0, 0, 255};
    for (size_t i = 0; i < sizeof(expected); ++i)
        EXPECT_EQ(pixels[i], expected[i]) << "byte " << i;
    // The back buffer holds the same layout.
    EXPECT_EQ(device.GetBackBuffer()[(1 * 4 + 2) * 4], 9);
}

TEST(HeadlessGfxDeviceTest, ReadbackOutsideTheBufferFailsWithoutWriting)
{
    HeadlessGfxDevice device(4, 3);
    struct Case
    {
        int x, y, width, height;
    };
    // The third rectangle ends at column 5 of 4 and the fourth at row 4 of 3. In the last one x +
    // width exceeds the int range, so a check that adds the two without care could let it through.
    const Case cases[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {3, 0, 2, 1},         {0, 2, 1, 2},
                          {0, 0, 0, 1},  {0, 0, 1, -1}, {1, 1, 0x7fffffff, 1}};
    for (const Case& c : cases)
    {
        LogCapture capture;
        // Room for the 2 by 2 rectangles at 4 bytes a pixel, filled with a pattern so that a
        // single stray write shows.
        uint8_t guard[16];
        for (uint8_t& byte : guard)
            byte = 0xAB;
        EXPECT_FALSE(device.ReadbackPixels(c.x, c.y, c.width, c.height, guard)) << c.x << "," << c.y;
        EXPECT_EQ(capture.Entries().size(), 1u);
        for (uint8_t byte : guard)
            EXPECT_EQ(byte, 0xAB);
    }
    LogCapture capture;
    EXPECT_FALSE(device.ReadbackPixels(0, 0, 1, 1, nullptr));
    // The whole buffer is a valid rectangle.
    std::vector<uint8_t> all(4 * 3 * 4);
    EXPECT_TRUE(device.ReadbackPixels(0, 0, 4, 3, all.data()));
}

TEST(HeadlessGfxDeviceTest, FillPixelsIsClippedToTheBuffer)
{
    HeadlessGfxDevice device(3, 3);
    const ColorRGBA32 white(255, 255, 255, 255);
    // Columns -5 to 94 are cut to 0 to 2 and rows 2 to 101 to row 2, so just the top row turns
    // white.
    device.FillPixels(-5, 2, 100, 100, white);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(device.GetPixel(x, y) == white, y == 2) << x << "," << y;
    // Reading outside the buffer gives a default colour instead of failing.
    EXPECT_EQ(device.GetPixel(3, 0), ColorRGBA32());
}

TEST(HeadlessGfxDeviceTest, ColorClearFillsTheScissorRectangleOrTheWholeBuffer)
{
    HeadlessGfxDevice device(4, 4);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device.Clear(kGfxClearColor | kGfxClearDepth, blue, 1.0f, 0);
    // Limits the next colour clear to pixels (1, 2) and (2, 2); the rest must keep the blue of the
    // first clear.
    device.SetScissorRect(1, 2, 2, 1);
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    // Depth alone changes no pixel.
    device.Clear(kGfxClearDepth, blue, 1.0f, 0);
    device.DisableScissor();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const bool inside = x >= 1 && x < 3 && y == 2;
            EXPECT_EQ(device.GetPixel(x, y), inside ? ColorRGBA32(255, 0, 0, 255) : ColorRGBA32(0, 0, 255, 255))
                << x << "," << y;
        }
    // The depth clear counts too, although it changed no pixel.
    EXPECT_EQ(device.GetClearCount(), 3);
}

TEST(HeadlessGfxDeviceTest, FrameStateValidityAndTrace)
{
    LogCapture capture;
    // A width of 0 is raised to 1 and reported with one log entry.
    HeadlessGfxDevice device(0, 2);
    EXPECT_EQ(device.GetWidth(), 1);
    EXPECT_EQ(capture.Entries().size(), 1u);

    EXPECT_EQ(GetGraphicsDevice(), nullptr);
    SetGraphicsDevice(&device);
    EXPECT_EQ(GetGraphicsDevice(), &device);

    ServiceCallRecorder calls;
    GfxDevice* gfx = GetGraphicsDevice();
    EXPECT_EQ(gfx->GetFrameStatsPolicy(), 1);
    EXPECT_FALSE(gfx->IsInsideFrame());
    gfx->BeginFrame();
    EXPECT_TRUE(gfx->IsInsideFrame());
    gfx->EndFrame();
    EXPECT_FALSE(gfx->IsInsideFrame());
    gfx->PresentFrame();
    gfx->InvalidateState();
    // The queries made between these calls, such as IsInsideFrame, leave no entry in the trace.
    EXPECT_EQ(calls.Stop(),
              (std::vector<std::string>{"GfxDevice::BeginFrame", "GfxDevice::EndFrame",
                                        "GfxDevice::PresentFrame", "GfxDevice::InvalidateState"}));
    EXPECT_EQ(device.GetPresentCount(), 1);

    EXPECT_TRUE(gfx->IsValidState());
    device.SetValidState(false);
    EXPECT_FALSE(gfx->IsValidState());
    // The device is local to this test, so the global pointer must be reset before it is
    // destroyed.
    SetGraphicsDevice(nullptr);
    EXPECT_EQ(GetGraphicsDevice(), nullptr);
}
} // namespace
