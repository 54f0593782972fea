#pragma once
// What the ES 2.0 and ES 1.1 devices' guard suites check alike: quad lists that end in a partial quad,
// and uploads that log exactly one error.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace DrawGuards
{
// The left half of the surface as one quad, then the right half's first vertices.
const float kQuadCorners[8][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}};

struct QuadCase
{
    int vertices;
    int64_t indices;
    int triangles;
};
const QuadCase kQuadCases[] = {{4, 6, 2}, {6, 6, 2}, {7, 6, 2}, {8, 12, 4}};

const GLTest::Pixel kBlack = {0, 0, 0, 255};
const GLTest::Pixel kGreen = {0, 255, 0, 255};

// The one recorded draw of a green quad list holds only its whole quads.
inline void ExpectWholeQuadsDrawn(GfxDevice& device, const QuadCase& c)
{
    const std::vector<GLCall> draws = GLCallLayer::GetRecordedCalls("glDrawElements");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1].i, c.indices);
    EXPECT_EQ(device.GetFrameStats().triangles, c.triangles);
    EXPECT_EQ(GLTest::ReadPixel(16, 32), kGreen);
    EXPECT_EQ(GLTest::ReadPixel(60, 3), c.vertices == 8 ? kGreen : kBlack);
}

// Each case's vertices as one quad chunk of the device's dynamic buffer, drawn over a surface that
// clearBlack makes black first.
template <typename ClearBlack>
void CheckQuadChunks(GfxDevice& device, ClearBlack clearBlack)
{
    struct ChunkVertex
    {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    for (const QuadCase& c : kQuadCases)
    {
        SCOPED_TRACE(c.vertices);
        clearBlack();
        DynamicVBO& vbo = *device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(mask, 8, 0, DynamicVBO::kDrawQuads, &vertices, &indices));
        ChunkVertex* out = static_cast<ChunkVertex*>(vertices);
        for (int i = 0; i < c.vertices; ++i)
            out[i] = ChunkVertex{kQuadCorners[i][0], kQuadCorners[i][1], 0.0f, 0, 255, 0, 255};
        vbo.ReleaseChunk(static_cast<uint32_t>(c.vertices), 0);
        device.ResetFrameStats();
        GLCallLayer::Reset();
        GLCallLayer::SetRecording(true);
        vbo.DrawChunk(channels);
        GLCallLayer::SetRecording(false);
        ExpectWholeQuadsDrawn(device, c);
    }
}

// The one error an upload logged, as the log callback saw it.
inline std::string OnlyError(const LogCapture& capture)
{
    const std::vector<LogCapture::Entry> entries = capture.Entries();
    if (entries.size() != 1)
        return "(" + std::to_string(entries.size()) + " messages) " + capture.Console();
    if (entries[0].type != kLogTypeError)
        return "(not an error) " + entries[0].message;
    return entries[0].message;
}
} // namespace DrawGuards
