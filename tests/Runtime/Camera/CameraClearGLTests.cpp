#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
class CameraClearGLTest : public GLES20DeviceTest
{
};

// Two solid-colour clears as two cameras give them: the whole 64 x 64 target, then the pixel rectangle of
// a viewport (0.25, 0.25, 0.5, 0.5); only the inner quarter changes.
TEST_F(CameraClearGLTest, AQuarterViewportClearsOnlyItsPixels)
{
    Device().SetViewport(0, 0, 64, 64);
    Camera::ClearTarget(kCameraClearSolidColor, Rectf(0, 0, 64, 64), ColorRGBAf(0, 0, 1, 1), false);
    Camera::ClearTarget(kCameraClearSolidColor, Rectf(16, 16, 32, 32), ColorRGBAf(1, 0, 0, 1), false);
    // Clear flags 4 touch nothing.
    Camera::ClearTarget(kCameraClearNothing, Rectf(0, 0, 64, 64), ColorRGBAf(0, 1, 0, 1), false);

    const GLTest::Pixel red = {255, 0, 0, 255};
    const GLTest::Pixel blue = {0, 0, 255, 255};
    struct Probe
    {
        int x, y;
        bool inner;
    };
    const Probe probes[] = {{16, 16, true}, {47, 47, true}, {32, 32, true}, {15, 16, false}, {16, 15, false},
                            {48, 47, false}, {47, 48, false}, {0, 0, false}, {63, 63, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(GLTest::ReadPixel(p.x, p.y), p.inner ? red : blue) << p.x << "," << p.y;
    EXPECT_FALSE(Device().IsScissorEnabled());
}
} // namespace
