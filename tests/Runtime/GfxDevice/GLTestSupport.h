#pragma once
// The GL test fixture: one surfaceless display, one 64 x 64 pbuffer and one context per process (ES 2.0
// and ES 1.1 suites are separate executables), made on first use and kept until the process ends. Every
// test runs with the call layer on and error checks after each call, starting from zero counts; a GL
// error seen during a test fails it.

#include <cstdint>
#include <gtest/gtest.h>
#include <iosfwd>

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
} // namespace GLTest

std::ostream& operator<<(std::ostream& stream, const GLTest::Pixel& pixel);

// Base of the ES 2.0 GL suites.
class GLES20Test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Base of the ES 1.1 GL suites.
class GLES11Test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
