#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#include <ostream>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"

namespace GLTest
{
bool EnsureContext(int api)
{
    if (!HasGlesContext())
        CreateContextAndSurface(api, kSurfaceSize, kSurfaceSize, true);
    return HasGlesContext() && GetMainGlesSurface().api == api;
}

Pixel ReadPixel(int x, int y)
{
    uint8_t rgba[4] = {0, 0, 0, 0};
    if (GetMainGlesSurface().api == kGlesApi20)
        gGL.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    else
        gGLES.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}
} // namespace GLTest

std::ostream& operator<<(std::ostream& stream, const GLTest::Pixel& pixel)
{
    return stream << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", "
                  << int(pixel.a) << ")";
}

namespace
{
void BeginGLTest(int api)
{
    ASSERT_TRUE(GLTest::EnsureContext(api))
        << "no OpenGL ES " << (api == kGlesApi20 ? "2.0" : "1.1") << " context for the test";
    GLCallLayer::Enable(true);
}

void EndGLTest()
{
    for (const GLErrorReport& report : GLCallLayer::GetErrors())
        ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after " << report.name;
    GLCallLayer::Disable();
}
} // namespace

void GLES20Test::SetUp()
{
    BeginGLTest(kGlesApi20);
}

void GLES20Test::TearDown()
{
    EndGLTest();
}

void GLES11Test::SetUp()
{
    BeginGLTest(kGlesApi11);
}

void GLES11Test::TearDown()
{
    EndGLTest();
}
