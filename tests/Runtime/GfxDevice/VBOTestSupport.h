#pragma once
// Geometry and a flat-colour drawing setup shared by the vertex buffer suites of both devices: coloured
// rectangles in clip space (position float3 and colour bytes, 16 bytes a vertex, one stream), their
// quad and triangle indices, the channel assignments that feed position and colour, and an ES 2.0 program
// that draws them.

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"

namespace VBOTest
{
struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

struct Rect
{
    float x0, y0, x1, y1; // clip space
    uint8_t r, g, b;
};

// Four vertices per rectangle: lower left, lower right, upper right, upper left.
struct Mesh
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> quads;     // 4 indices per rectangle
    std::vector<uint16_t> triangles; // 6 indices per rectangle

    explicit Mesh(const std::vector<Rect>& rects);
    // The layout over vertices: one stream, position at 0, colour at 12.
    VertexBufferData GetVertexData();
    IndexBufferData GetIndexData(bool quadIndices);
};

// Writes a rectangle's four vertices as chunk vertices (position then colour bytes, 16 bytes).
void WriteChunkRect(void* destination, const Rect& rect);

ChannelAssignments PositionAndColor();

// Screen pixel (of the 64 x 64 surface) at the centre of a clip-space point.
int ToPixel(float clip);

// An ES 2.0 program (a GLuint) that draws clip-space positions in their vertex colours, its inputs at the
// device's fixed attribute locations (position 0, colour 1); a new one at each call.
unsigned int CompileVertexColorProgram();
} // namespace VBOTest
