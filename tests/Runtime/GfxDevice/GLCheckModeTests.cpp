// The GL check mode's reports: each failing call and error is logged once in the engine's format, and
// every occurrence is still counted.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
using GLCheckModeTest = GLES20Test;

const GLenum kNotACapability = 0x7fff;

TEST_F(GLCheckModeTest, AFailingCallIsLoggedOnceWithItsNameAndErrorAndCountedEveryTime)
{
    LogCapture log;
    for (int i = 0; i < 3; ++i)
        gGL.glEnable(kNotACapability);
    // Another entry point, another error: a line of its own.
    gGL.glViewport(0, 0, -1, -1);
    gGL.glClear(GL_COLOR_BUFFER_BIT);

    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(2u, entries.size()) << log.Console();
    EXPECT_EQ("GL error 0x0500 after glEnable", entries[0].message);
    EXPECT_EQ(kLogTypeError, entries[0].type);
    EXPECT_EQ("GL error 0x0501 after glViewport", entries[1].message);
    EXPECT_EQ(1u, log.CountMessages("after glEnable"));

    EXPECT_EQ(4u, GLCallLayer::GetErrorCount());
    ASSERT_EQ(4u, GLCallLayer::GetErrors().size());
    EXPECT_STREQ("glEnable", GLCallLayer::GetErrors()[2].name);
    EXPECT_STREQ("glViewport", GLCallLayer::GetErrors()[3].name);
    EXPECT_EQ(static_cast<unsigned>(GL_INVALID_VALUE), GLCallLayer::GetErrors()[3].error);

    // After a reset the same failure is news again.
    GLCallLayer::Reset();
    log.Clear();
    gGL.glEnable(kNotACapability);
    EXPECT_EQ(1u, log.CountMessages("GL error 0x0500 after glEnable"));
    EXPECT_EQ(1u, GLCallLayer::GetErrorCount());
    GLCallLayer::Reset(); // the errors were meant
}

TEST_F(GLCheckModeTest, CallsWithoutErrorsLogNothing)
{
    LogCapture log;
    gGL.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    gGL.glEnable(GL_BLEND);
    gGL.glDisable(GL_BLEND);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
    EXPECT_EQ(0u, GLCallLayer::GetErrorCount());
}
} // namespace
