/*
 * Exercises the GL access layer on a live OpenGL ES 2.0 context: the test surface, the loaded
 * function table, the call layer that counts, records and error-checks calls, and the platform's
 * own error, present and context functions. Calls go through gGL, so one call both reaches the
 * driver and changes the layer's tallies, and the tests compare the two. Tallies, recordings and
 * errors are state outside the tests, so a test that disables the layer enables it again before it
 * ends. The API permission table at the end needs no fixture and no context.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
using GLAccessTest = GLES20Test;

// A null result becomes an empty string, because building std::string from a null pointer is
// undefined; callers can then search or print the result without a check.
std::string GetString(GLenum name)
{
    const GLubyte* text = gGL.glGetString(name);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

TEST_F(GLAccessTest, TheContextIsOpenGLES2OnAPbufferOfTheTestSize)
{
    const GlesSurface& surface = GetMainGlesSurface();
    EXPECT_EQ(kGlesApi20, surface.api);
    EXPECT_EQ(GLTest::kSurfaceSize, surface.width);
    EXPECT_EQ(GLTest::kSurfaceSize, surface.height);
    EXPECT_EQ(0x8058u, surface.colorFormat);
    EXPECT_EQ(0x81A5u, surface.depthFormat);
    EXPECT_EQ(0, surface.samples);
    // An ES 2.0 request may get a later ES version; it is an ES context either way.
    EXPECT_EQ(0u, GetString(GL_VERSION).find("OpenGL ES ")) << GetString(GL_VERSION);
    EXPECT_FALSE(GetString(GL_RENDERER).empty());

    // Starting from zero means a query that writes nothing fails the comparisons below instead of
    // reading an indeterminate value.
    GLint bits[4] = {};
    gGL.glGetIntegerv(GL_RED_BITS, &bits[0]);
    gGL.glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    gGL.glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    gGL.glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    EXPECT_EQ(8, bits[0]);
    EXPECT_EQ(8, bits[1]);
    EXPECT_EQ(8, bits[2]);
    EXPECT_EQ(8, bits[3]);
    GLint depth = 0;
    gGL.glGetIntegerv(GL_DEPTH_BITS, &depth);
    // Only a lower bound, unlike the exact colour sizes: a context with 24 depth bits passes as
    // well.
    EXPECT_GE(depth, 16);
}

// The suites draw the same on every machine only with these in force when the display opened.
TEST_F(GLAccessTest, TheFixturePinsMesaBeforeTheDisplayOpens)
{
    const char* cache = std::getenv("MESA_SHADER_CACHE_DISABLE");
    const char* threads = std::getenv("LP_NUM_THREADS");
    // Both checks are fatal, so an unset variable ends the test here and is not mistaken for a
    // wrong value.
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(threads, nullptr);
    EXPECT_STREQ("true", cache);
    EXPECT_STREQ("2", threads);
}

TEST_F(GLAccessTest, EveryCoreEntryIsLoadedAndExtensionsFollowTheExtensionString)
{
    // Fatal because the string query below calls through this same table.
    ASSERT_TRUE(AreGLES2FunctionsLoaded());
    // One entry from each end of the alphabet stands for the core functions, which are required
    // whatever the extension string says.
    EXPECT_NE(nullptr, gGL.glActiveTexture);
    EXPECT_NE(nullptr, gGL.glViewport);
    const std::string extensions = GetString(GL_EXTENSIONS);
    // Extension entry points come only through eglGetProcAddress under glvnd.
    if (extensions.find("GL_OES_vertex_array_object") != std::string::npos)
    {
        EXPECT_NE(nullptr, gGL.glGenVertexArraysOES);
        EXPECT_NE(nullptr, gGL.glBindVertexArrayOES);
    }
    if (extensions.find("GL_OES_mapbuffer") != std::string::npos)
    {
        EXPECT_NE(nullptr, gGL.glMapBufferOES);
    }
    if (extensions.find("GL_EXT_discard_framebuffer") != std::string::npos)
    {
        EXPECT_NE(nullptr, gGL.glDiscardFramebufferEXT);
    }
    EXPECT_STREQ("glActiveTexture", GetGLES2EntryName(GLES2Entry::glActiveTexture));
    EXPECT_STREQ("glDiscardFramebufferEXT", GetGLES2EntryName(GLES2Entry::glDiscardFramebufferEXT));
    // An index below the table and the Count value itself both yield a printable placeholder, so a
    // name can go straight into a message.
    EXPECT_STREQ("?", GetGLES2EntryName(-1));
    EXPECT_STREQ("?", GetGLES2EntryName(GLES2Entry::Count));
}

TEST_F(GLAccessTest, ProcAddressLookupFindsCoreAndExtensionNamesOnly)
{
    EXPECT_NE(nullptr, GetGLProcAddress("glClear"));
    EXPECT_NE(nullptr, GetGLProcAddress("glGenVertexArraysOES"));
    // Under glvnd any "gl" name gets a dispatch stub, so absence shows only for other names.
    EXPECT_EQ(nullptr, GetGLProcAddress("NoSuchEntryPointHalvo"));
    EXPECT_EQ(nullptr, GetGLProcAddress(""));
    // A null name is a legal argument and is answered like a name that was not found.
    EXPECT_EQ(nullptr, GetGLProcAddress(nullptr));
}

TEST_F(GLAccessTest, TheLayerCountsEveryCallAndResets)
{
    // The totals below are exact, so no other gGL call may be added to this test before they are
    // read: one glClearColor and two glClear make 3.
    gGL.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(2u, GLCallLayer::CountES2(GLES2Entry::glClear));
    EXPECT_EQ(1u, GLCallLayer::CountES2(GLES2Entry::glClearColor));
    // Looking up by name agrees with looking up by table index, and an unknown or null name counts
    // as 0 instead of failing.
    EXPECT_EQ(2u, GLCallLayer::Count("glClear"));
    EXPECT_EQ(0u, GLCallLayer::Count("glNoSuchEntryPointHalvo"));
    EXPECT_EQ(0u, GLCallLayer::Count(nullptr));
    EXPECT_EQ(3u, GLCallLayer::TotalCount()) << GLCallLayer::DescribeCounts();
    // The summary does not follow call order: glClearColor ran first and is listed second. The
    // whole text is compared, so its separators are part of the contract.
    EXPECT_EQ("glClear 2, glClearColor 1", GLCallLayer::DescribeCounts());

    GLCallLayer::Reset();
    EXPECT_EQ(0u, GLCallLayer::TotalCount());
    EXPECT_EQ("no calls", GLCallLayer::DescribeCounts());

    // Disabled, the real entry points are back and nothing counts.
    GLCallLayer::Disable();
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(0u, GLCallLayer::TotalCount());
    // Counting resumes from the zero left by the reset; the clear made while the layer was off is
    // not added afterwards.
    GLCallLayer::Enable(true);
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(1u, GLCallLayer::TotalCount());
}

TEST_F(GLAccessTest, RecordingKeepsArgumentsInOrder)
{
    gGL.glViewport(0, 0, 1, 1); // before recording: counted, not recorded
    // Recording is a window inside counting: the three calls made between the two switches are
    // kept with their arguments, while the viewport calls on either side only raise the count.
    GLCallLayer::SetRecording(true);
    gGL.glViewport(1, 2, 30, 40);
    gGL.glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    const GLubyte* version = gGL.glGetString(GL_VERSION);
    GLCallLayer::SetRecording(false);
    gGL.glViewport(0, 0, 64, 64);

    const std::vector<GLCall>& calls = GLCallLayer::GetRecordedCalls();
    // Fatal, since the checks below index into the list. The records outlive the end of recording.
    ASSERT_EQ(3u, calls.size());
    EXPECT_STREQ("glViewport", calls[0].name);
    // The api value tells which function table the call went through, 2 here and 1 for ES 1.1; the
    // entry index has meaning only together with it.
    EXPECT_EQ(2, calls[0].api);
    EXPECT_EQ(GLES2Entry::glViewport, calls[0].entry);
    ASSERT_EQ(4u, calls[0].args.size());
    EXPECT_EQ(1, calls[0].args[0].i);
    EXPECT_EQ(2, calls[0].args[1].i);
    EXPECT_EQ(30, calls[0].args[2].i);
    EXPECT_EQ(40, calls[0].args[3].i);
    ASSERT_EQ(4u, calls[1].args.size());
    // Floating-point arguments are read from f and integers from i. These values are exact in
    // binary, so widening from float to double does not alter them.
    EXPECT_DOUBLE_EQ(0.25, calls[1].args[0].f);
    EXPECT_DOUBLE_EQ(0.75, calls[1].args[2].f);
    ASSERT_EQ(1u, calls[2].args.size());
    EXPECT_EQ(GL_VERSION, calls[2].args[0].i);
    EXPECT_NE(nullptr, version); // results pass through the thunk
    EXPECT_EQ(1u, GLCallLayer::GetRecordedCalls("glClearColor").size());
    // One call before, one during and one after the recording window.
    EXPECT_EQ(3u, GLCallLayer::CountES2(GLES2Entry::glViewport));
}

TEST_F(GLAccessTest, AnErrorIsReportedAgainstTheCallThatMadeIt)
{
    LogCapture log;
    // GL keeps an error until someone reads it. The valid clear that follows shows that the layer
    // reads it straight after the failing call; a later read would blame glClear.
    gGL.glEnable(0x7fff); // not a capability
    gGL.glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(1u, GLCallLayer::GetErrors().size());
    EXPECT_STREQ("glEnable", GLCallLayer::GetErrors()[0].name);
    EXPECT_EQ(static_cast<unsigned>(GL_INVALID_ENUM), GLCallLayer::GetErrors()[0].error);
    EXPECT_TRUE(log.HasMessage("GL error 0x0500 after glEnable"));
    // The check's own glGetError is not counted as the engine's.
    EXPECT_EQ(0u, GLCallLayer::CountES2(GLES2Entry::glGetError));
    GLCallLayer::Reset(); // the error was meant
}

TEST_F(GLAccessTest, ThePlatformCheckPrintsAnErrorWithItsPlace)
{
    // Without the layer, nothing reads the error before the platform's own check does.
    GLCallLayer::Disable();
    LogCapture log;
    // Nothing has failed yet, so this check has to stay silent; the exact comparison of the
    // console text below would show any extra line.
    CheckGLError("here.cpp", 12);
    gGL.glEnable(0x7fff);
    CheckGLError("here.cpp", 34);
    CheckGLError("here.cpp", 56); // read once, then gone
    // Three checks give one line: the first ran before the error, the second read it, and reading
    // cleared it for the third.
    EXPECT_EQ("OpenGLES error 0x0500 in here.cpp:34\n", log.Console());
    GLCallLayer::Enable(true);
}

TEST_F(GLAccessTest, AClearReadsBackItsFlatColour)
{
    struct Case
    {
        float r, g, b, a;
        GLTest::Pixel expected;
    };
    // Each channel is the clear value times 255. The last row uses values that land on whole
    // numbers, such as 0.2 * 255 = 51 and 0.8 * 255 = 204, so rounding cannot blur the comparison.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, {255, 0, 0, 255}},
        {0.0f, 0.0f, 1.0f, 1.0f, {0, 0, 255, 255}},
        {0.2f, 0.4f, 0.6f, 0.8f, {51, 102, 153, 204}},
    };
    for (const Case& c : cases)
    {
        gGL.glClearColor(c.r, c.g, c.b, c.a);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        // Two opposite corners show that the clear covered the full surface.
        EXPECT_EQ(c.expected, GLTest::ReadPixel(0, 0));
        EXPECT_EQ(c.expected, GLTest::ReadPixel(GLTest::kSurfaceSize - 1, GLTest::kSurfaceSize - 1));
    }
}

TEST_F(GLAccessTest, PresentSwapsAndCountsFrames)
{
    // The counter is compared with its earlier value because frames may have been presented before
    // this test.
    const int before = GetPresentedFrameCount();
    PlatformPresentFrame();
    PlatformPresentFrame();
    EXPECT_EQ(before + 2, GetPresentedFrameCount());
    // The test surface has no samples, so neither framebuffer 0 nor another one has anything to
    // resolve.
    EXPECT_FALSE(MainMsaaNeedsResolve(0));
    EXPECT_FALSE(MainMsaaNeedsResolve(7));
    EXPECT_FALSE(ResolveMainMsaaToFramebuffer(7, 1, 0, 2, 0));
}

TEST_F(GLAccessTest, ASecondContextOrBadArgumentsAreRefused)
{
    LogCapture log;
    EXPECT_FALSE(CreateContextAndSurface(kGlesApi20, 8, 8, true));
    EXPECT_TRUE(log.HasMessage("EGL: a drawing context already exists"));
    // The drawing context still exists here, yet the message is about the api. Arguments are
    // therefore checked before the existing context is, and the zero width below behaves the same
    // way.
    EXPECT_FALSE(CreateContextAndSurface(3, 8, 8, true));
    EXPECT_TRUE(log.HasMessage("EGL: no OpenGL ES api 3"));
    EXPECT_FALSE(CreateContextAndSurface(kGlesApi20, 0, 8, true));
    EXPECT_TRUE(log.HasMessage("EGL: no surface of 0 x 8 pixels"));
    // The refused requests left the surface in use as it was.
    EXPECT_EQ(GLTest::kSurfaceSize, GetMainGlesSurface().width);
}

// Setting 0 admits only ES 1.1 and setting 1 only ES 2.0. The other rows show that 2 does not mean
// both, that a negative setting admits nothing, and that no API or an unknown one is refused even
// under a setting that admits something.
TEST(GlesApiTest, OnlyTheApiTheSettingNamesIsAllowed)
{
    struct Case
    {
        int api;
        int setting;
        bool allowed;
    };
    const Case cases[] = {{kGlesApi20, 1, true},  {kGlesApi20, 0, false}, {kGlesApi11, 0, true},
                          {kGlesApi11, 1, false}, {kGlesApi20, 2, false}, {kGlesApiNone, 0, false},
                          {3, 1, false},          {kGlesApi11, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.allowed, IsGlesApiAllowed(c.api, c.setting)) << c.api << " " << c.setting;
}
} // namespace
