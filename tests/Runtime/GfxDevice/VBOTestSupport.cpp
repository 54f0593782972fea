/*
 * Builds clip-space test geometry in CPU memory and the shader program that draws it. Rectangles
 * go into a Mesh, whose getters hand out views pointing into its own vectors, so the Mesh has to
 * outlive their use and stay unchanged meanwhile. The program passes positions and colours
 * straight through, with no matrix involved.
 */
#include "tests/Runtime/GfxDevice/VBOTestSupport.h"

#include <cstring>

#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace VBOTest
{
Mesh::Mesh(const std::vector<Rect>& rects)
{
    for (const Rect& rect : rects)
    {
        // Indices are 16-bit, so one mesh can address up to 16384 rectangles. The second rectangle
        // has base 4, giving quad indices 4 5 6 7 and triangle indices 4 5 6, 4 6 7.
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        const float xs[4] = {rect.x0, rect.x1, rect.x1, rect.x0};
        const float ys[4] = {rect.y0, rect.y0, rect.y1, rect.y1};
        for (int i = 0; i < 4; ++i)
            vertices.push_back(Vertex{xs[i], ys[i], 0.0f, rect.r, rect.g, rect.b, 255});
        for (int i = 0; i < 4; ++i)
            quads.push_back(static_cast<uint16_t>(base + i));
        const uint16_t tri[6] = {0, 1, 2, 0, 2, 3};
        for (uint16_t index : tri)
            triangles.push_back(static_cast<uint16_t>(base + index));
    }
}

VertexBufferData Mesh::GetVertexData()
{
    VertexBufferData data;
    // Zeroing first leaves every channel and stream not set below empty.
    std::memset(&data, 0, sizeof(data));
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // Colour starts at byte 12, after three 4-byte floats.
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(Vertex);
    data.data = reinterpret_cast<uint8_t*>(vertices.data());
    data.dataSize = static_cast<uint32_t>(vertices.size() * sizeof(Vertex));
    data.vertexCount = static_cast<uint32_t>(vertices.size());
    return data;
}

IndexBufferData Mesh::GetIndexData(bool quadIndices)
{
    std::vector<uint16_t>& indices = quadIndices ? quads : triangles;
    IndexBufferData data;
    data.indices = indices.data();
    data.count = static_cast<uint32_t>(indices.size());
    // One bit names the topology: two rectangles give 8 quad indices or 12 triangle indices.
    data.hasTopologies = 1u << (quadIndices ? kPrimitiveQuads : kPrimitiveTriangles);
    return data;
}

// The destination needs room for 64 bytes.
void WriteChunkRect(void* destination, const Rect& rect)
{
    Mesh mesh({rect});
    std::memcpy(destination, mesh.vertices.data(), 4 * sizeof(Vertex));
}

ChannelAssignments PositionAndColor()
{
    ChannelAssignments channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

int ToPixel(float clip)
{
    // Maps -1..1 onto 0..64 and truncates: -0.5 gives 16, while 1 gives 64, one past the last
    // pixel.
    return static_cast<int>((clip + 1.0f) * 0.5f * GLTest::kSurfaceSize);
}

unsigned int CompileVertexColorProgram()
{
    const char* vertexText = "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesColor;\n"
                             "varying lowp vec4 color;\n"
                             "void main() { color = _glesColor; gl_Position = _glesVertex; }\n";
    const char* fragmentText = "varying lowp vec4 color;\n"
                               "void main() { gl_FragColor = color; }\n";
    const char* texts[2] = {vertexText, fragmentText};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint program = gGL.glCreateProgram();
    for (int i = 0; i < 2; ++i)
    {
        GLuint shader = gGL.glCreateShader(kinds[i]);
        gGL.glShaderSource(shader, 1, &texts[i], nullptr);
        gGL.glCompileShader(shader);
        gGL.glAttachShader(program, shader);
    }
    // Attribute locations take effect at link time, so both bindings must precede glLinkProgram.
    gGL.glBindAttribLocation(program, 0, "_glesVertex");
    gGL.glBindAttribLocation(program, 1, "_glesColor");
    gGL.glLinkProgram(program);
    GLint linked = 0;
    gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A shader that failed to compile also shows up here, since the program then cannot link.
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}
} // namespace VBOTest
