#pragma once
// The GL test fixture: one surfaceless display, one 64 x 64 pbuffer and one context per process (ES 2.0
// and ES 1.1 suites are separate executables), made on first use and kept until the process ends. Every
// test runs with the call layer on and error checks after each call, starting from zero counts; a GL
// error seen during a test fails it.

#include <cstdint>
#include <gtest/gtest.h>
#include <iosfwd>

#include "Runtime/GfxDevice/opengles20/GLFunctions.h"

class GfxDeviceGLES20;

namespace GLTest
{
enum
{
    kSurfaceSize = 64,
};

// Makes the process's context of the api (kGlesApi20 or kGlesApi11) on the first call; later calls
// answer whether the context that exists is of that api.
bool EnsureContext(int api);

struct Pixel
{
    uint8_t r, g, b, a;
    bool operator==(const Pixel& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};
// Reads one pixel of the bound framebuffer ((0, 0) bottom left) as RGBA bytes; the read shows in the
// glReadPixels count.
Pixel ReadPixel(int x, int y);

// The process's ES 2.0 device, made over the fixture's context on first use (which also fills the
// capability record from the live context).
GfxDeviceGLES20& GetDevice();

// A tiny program of the tests' own: positions in attribute 0 (three floats), one flat colour. Draws
// from client memory through gGL, so the draw shows in the counts.
class FlatColorProgram
{
public:
    FlatColorProgram();
    ~FlatColorProgram();
    FlatColorProgram(const FlatColorProgram&) = delete;
    FlatColorProgram& operator=(const FlatColorProgram&) = delete;

    GLuint Name() const { return m_Program; }
    GLint MvpLocation() const { return m_MvpLocation; }
    // Uses the program and draws vertexCount / 3 triangles. With mvp the matrix uniform is set from it
    // (16 floats, column-major); without, it keeps what was set last (by the device, say).
    void Draw(const float* positions, int vertexCount, const float color[4], const float* mvp) const;

private:
    GLuint m_Program;
    GLint m_MvpLocation;
    GLint m_ColorLocation;
};

// Two triangles over the whole clip square at depth z.
void FullScreenQuad(float z, float positions[18]);
} // namespace GLTest

std::ostream& operator<<(std::ostream& stream, const GLTest::Pixel& pixel);

// Base of the ES 2.0 GL suites.
class GLES20Test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Base of the ES 2.0 device suites: the device is the global graphics device during each test, its
// cached state is invalidated and the counts are zero at the start.
class GLES20DeviceTest : public GLES20Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    GfxDeviceGLES20& Device() { return GLTest::GetDevice(); }
};

// Base of the ES 1.1 GL suites.
class GLES11Test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
