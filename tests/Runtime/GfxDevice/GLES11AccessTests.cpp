/*
 * Checks the OpenGL ES 1.1 side of GL access: the context, its separate function table gGLES, and
 * the call layer's handling of that table. Calls made through gGLES are counted and recorded under
 * ES 1.1 entries, and a pixel is read back to show that they also reach the driver.
 */
#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
using GLES11AccessTest = GLES11Test;

TEST_F(GLES11AccessTest, TheContextIsOpenGLES11WithItsTableLoaded)
{
    EXPECT_EQ(kGlesApi11, GetMainGlesSurface().api);
    ASSERT_TRUE(AreGLES11FunctionsLoaded());
    const GLubyte* version = gGLES.glGetString(GL_VERSION);
    ASSERT_NE(nullptr, version);
    // An ES 1.x version string carries a profile tag, here CM for the common profile, so the
    // prefix differs from that of ES 2.0.
    EXPECT_EQ(0u, std::string(reinterpret_cast<const char*>(version)).find("OpenGL ES-CM 1.1"))
        << reinterpret_cast<const char*>(version);
    const std::string extensions = reinterpret_cast<const char*>(gGLES.glGetString(GL_EXTENSIONS));
    if (extensions.find("GL_OES_framebuffer_object") != std::string::npos)
    {
        EXPECT_NE(nullptr, gGLES.glGenFramebuffersOES);
        EXPECT_NE(nullptr, gGLES.glBindFramebufferOES);
    }
    EXPECT_STREQ("glAlphaFunc", GetGLES11EntryName(GLES11Entry::glAlphaFunc));
    EXPECT_STREQ("?", GetGLES11EntryName(GLES11Entry::Count));
}

TEST_F(GLES11AccessTest, CallsCountInTheirOwnTableAndClearsReadBack)
{
    gGLES.glMatrixMode(GL_PROJECTION);
    gGLES.glLoadIdentity();
    gGLES.glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    gGLES.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(1u, GLCallLayer::CountES11(GLES11Entry::glMatrixMode));
    EXPECT_EQ(1u, GLCallLayer::CountES11(GLES11Entry::glClear));
    // The name glClear exists in both tables; the lookup by name gives 1 because only the ES 1.1
    // entry was called.
    EXPECT_EQ(1u, GLCallLayer::Count("glClear"));
    EXPECT_EQ((GLTest::Pixel{0, 255, 0, 255}), GLTest::ReadPixel(3, 5));

    GLCallLayer::SetRecording(true);
    gGLES.glMatrixMode(GL_MODELVIEW);
    ASSERT_EQ(1u, GLCallLayer::GetRecordedCalls().size());
    // 1 marks the ES 1.1 table, so a reader of the record knows which entry names apply.
    EXPECT_EQ(1, GLCallLayer::GetRecordedCalls()[0].api);
    EXPECT_EQ(GL_MODELVIEW, GLCallLayer::GetRecordedCalls()[0].args[0].i);
}
} // namespace
