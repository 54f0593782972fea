/*
 * Gives the GL tests one context and one ES 2.0 device, each built on first use and shared by the
 * tests of the process. SetUp goes through BeginGLTest, which gets the context, binds the main
 * framebuffer and turns the call layer on; TearDown goes through EndGLTest, which turns the
 * recorded GL errors into test failures. The device fixture puts the global device in place
 * between the two. ReadPixel, FlatColorProgram and FullScreenQuad let a test draw and check pixels
 * without going through the device.
 */
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#include <cstdlib>
#include <ostream>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "tests/LogCapture.h"

namespace
{
// Mesa reads these when the first display opens: no shader cache between runs and a fixed rasteriser
// thread count, so every machine draws the same way. A value already in the environment wins.
bool ApplyMesaTestSettings()
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    return true;
}

const bool gMesaTestSettings = ApplyMesaTestSettings();
} // namespace

namespace GLTest
{
bool EnsureContext(int api)
{
    (void)gMesaTestSettings;
    // The creation result is read back through HasGlesContext below, so a failed creation gives
    // false here and is tried again by the next call.
    if (!HasGlesContext())
        CreateContextAndSurface(api, kSurfaceSize, kSurfaceSize, true);
    return HasGlesContext() && GetMainGlesSurface().api == api;
}

Pixel ReadPixel(int x, int y)
{
    // A read that raises a GL error writes nothing, so the caller then gets (0, 0, 0, 0).
    uint8_t rgba[4] = {0, 0, 0, 0};
    if (GetMainGlesSurface().api == kGlesApi20)
        gGL.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    else
        gGLES.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

GfxDeviceGLES20& GetDevice()
{
    // Kept for the process, as the context is; the counts of its creation are not any test's.
    static GfxDeviceGLES20* device = []
    {
        LogCapture quiet;
        return static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
    }();
    return *device;
}

namespace
{
const char* const kVertexShader = "attribute vec3 a_position;\n"
                                  "uniform mat4 u_mvp;\n"
                                  "void main() { gl_Position = u_mvp * vec4(a_position, 1.0); }\n";
// ES 2.0 fragment shaders have no default float precision; without the precision line the uniform
// does not compile.
const char* const kFragmentShader = "precision mediump float;\n"
                                    "uniform vec4 u_color;\n"
                                    "void main() { gl_FragColor = u_color; }\n";

GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = gGL.glCreateShader(type);
    gGL.glShaderSource(shader, 1, &source, nullptr);
    gGL.glCompileShader(shader);
    GLint compiled = 0;
    gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    // Not fatal: the name is returned even after a failed compile, and the link check in the
    // constructor then fails as well.
    EXPECT_TRUE(compiled) << "the test's own shader does not compile";
    return shader;
}
} // namespace

FlatColorProgram::FlatColorProgram() : m_Program(0), m_MvpLocation(-1), m_ColorLocation(-1)
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    m_Program = gGL.glCreateProgram();
    gGL.glAttachShader(m_Program, vertex);
    gGL.glAttachShader(m_Program, fragment);
    // An attribute binding takes effect at the next link, so it has to come before glLinkProgram.
    // Draw relies on location 0.
    gGL.glBindAttribLocation(m_Program, 0, "a_position");
    gGL.glLinkProgram(m_Program);
    GLint linked = 0;
    gGL.glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked) << "the test's own program does not link";
    // The shaders are still attached, so this only marks them; they go away with the program.
    gGL.glDeleteShader(vertex);
    gGL.glDeleteShader(fragment);
    m_MvpLocation = gGL.glGetUniformLocation(m_Program, "u_mvp");
    m_ColorLocation = gGL.glGetUniformLocation(m_Program, "u_color");
    // Identity until a draw or the device sets it.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // glUniform calls write to the current program, so it is made current first, and it stays
    // current after construction.
    gGL.glUseProgram(m_Program);
    gGL.glUniformMatrix4fv(m_MvpLocation, 1, GL_FALSE, identity);
}

FlatColorProgram::~FlatColorProgram()
{
    gGL.glUseProgram(0);
    gGL.glDeleteProgram(m_Program);
}

void FlatColorProgram::Draw(const float* positions, int vertexCount, const float color[4],
                            const float* mvp) const
{
    gGL.glUseProgram(m_Program);
    if (mvp != nullptr)
        gGL.glUniformMatrix4fv(m_MvpLocation, 1, GL_FALSE, mvp);
    gGL.glUniform4fv(m_ColorLocation, 1, color);
    // With a buffer bound, positions would be taken as an offset into it instead of a client
    // address.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    gGL.glEnableVertexAttribArray(0);
    gGL.glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    // Left enabled, the array would let a later draw read positions after the caller's memory is
    // gone.
    gGL.glDisableVertexAttribArray(0);
}

void FullScreenQuad(float z, float positions[18])
{
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 6; ++i)
    {
        positions[i * 3 + 0] = corners[i][0];
        positions[i * 3 + 1] = corners[i][1];
        positions[i * 3 + 2] = z;
    }
}
} // namespace GLTest

std::ostream& operator<<(std::ostream& stream, const GLTest::Pixel& pixel)
{
    // The casts matter: a uint8_t would be printed as a character.
    return stream << "(" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", "
                  << int(pixel.a) << ")";
}

namespace
{
void BeginGLTest(int api)
{
    ASSERT_TRUE(GLTest::EnsureContext(api))
        << "no OpenGL ES " << (api == kGlesApi20 ? "2.0" : "1.1") << " context for the test";
    // Every test starts on the screen, as the devices leave it.
    const GLuint main = static_cast<GLuint>(GetMainFramebuffer());
    if (api == kGlesApi20)
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, main);
    else
        gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, main);
    GLCallLayer::Enable(true);
}

void EndGLTest()
{
    // The reports are not fatal, so each error gets its own failure. std::dec undoes std::hex for
    // what follows on the stream.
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

void GLES20DeviceTest::SetUp()
{
    GLES20Test::SetUp();
    // A fatal failure in BeginGLTest only returns from that function. Without this check the
    // device would be built with no context.
    if (HasFatalFailure())
        return;
    // Buffers and the platform reach the device through the global, as in the player.
    SetGraphicsDevice(&GLTest::GetDevice());
    GLTest::GetDevice().InvalidateState();
    // Last, so that calls made while building or invalidating the device are not counted for the
    // test.
    GLCallLayer::Reset();
}

void GLES20DeviceTest::TearDown()
{
    SetGraphicsDevice(nullptr);
    GLES20Test::TearDown();
}

void GLES11Test::SetUp()
{
    BeginGLTest(kGlesApi11);
}

void GLES11Test::TearDown()
{
    EndGLTest();
}
