#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "PlatformDependent/Linux/MachTime.h"

// Immediate mode: vertices are collected on the CPU and drawn in batches through the streaming buffer.

namespace
{
// A batch is cut once it holds this many vertices and a whole number of primitives.
const size_t kImmediateBatchVertices = 2044;

struct QuadIndexTable
{
    uint16_t indices[kImmediateQuadCountGLES20 * 6];
    QuadIndexTable()
    {
        for (int quad = 0; quad < kImmediateQuadCountGLES20; ++quad)
        {
            const uint16_t a = static_cast<uint16_t>(quad * 4);
            uint16_t* out = indices + quad * 6;
            out[0] = static_cast<uint16_t>(a + 1);
            out[1] = static_cast<uint16_t>(a + 2);
            out[2] = a;
            out[3] = static_cast<uint16_t>(a + 2);
            out[4] = static_cast<uint16_t>(a + 3);
            out[5] = a;
        }
    }
};
const QuadIndexTable kQuadIndexTable;

uint8_t ColorByte(float value)
{
    // Truncated, not rounded.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(clamped * 255.0f);
}
} // namespace

const uint16_t* GetImmediateQuadIndicesGLES20()
{
    return kQuadIndexTable.indices;
}

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateMode = type;
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    const size_t primitiveSize = m_ImmediateMode == kPrimitiveTriangles ? 3 : 4;
    if (count >= kImmediateBatchVertices && count % primitiveSize == 0)
    {
        // A strip goes on from its last two vertices, or the triangles joining the batches would be lost.
        const bool strip = m_ImmediateMode == kPrimitiveTriangleStrip;
        ImmediateVertexGLES20 carried[2];
        if (strip)
        {
            carried[0] = m_ImmediateVertices[count - 2];
            carried[1] = m_ImmediateVertices[count - 1];
        }
        const GfxPrimitiveType mode = m_ImmediateMode;
        ImmediateEnd();
        ImmediateBegin(mode);
        if (strip)
        {
            m_ImmediateVertices.push_back(carried[0]);
            m_ImmediateVertices.push_back(carried[1]);
        }
    }
    m_ImmediateCurrent.vertex[0] = x;
    m_ImmediateCurrent.vertex[1] = y;
    m_ImmediateCurrent.vertex[2] = z;
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateCurrent.normal[0] = x;
    m_ImmediateCurrent.normal[1] = y;
    m_ImmediateCurrent.normal[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateCurrent.color[0] = ColorByte(r);
    m_ImmediateCurrent.color[1] = ColorByte(g);
    m_ImmediateCurrent.color[2] = ColorByte(b);
    m_ImmediateCurrent.color[3] = ColorByte(a);
}

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    int units = gGraphicsCaps.maxTexCoords;
    if (units > kMaxSupportedTextureUnitsGLES)
        units = kMaxSupportedTextureUnitsGLES;
    for (int unit = 0; unit < units; ++unit)
    {
        m_ImmediateCurrent.texCoords[unit][0] = x;
        m_ImmediateCurrent.texCoords[unit][1] = y;
        m_ImmediateCurrent.texCoords[unit][2] = z;
    }
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateCurrent.texCoords[unit][0] = x;
    m_ImmediateCurrent.texCoords[unit][1] = y;
    m_ImmediateCurrent.texCoords[unit][2] = z;
}

void GfxDeviceGLES20::ImmediateEnd()
{
    const size_t count = m_ImmediateVertices.size();
    if (count == 0)
        return;
    const int attribCount = gGraphicsCaps.maxVertexAttribs < 32 ? gGraphicsCaps.maxVertexAttribs : 32;
    for (int attrib = 0; attrib < attribCount; ++attrib)
        gGL.glDisableVertexAttribArray(static_cast<GLuint>(attrib));
    ResetVertexAttribStateGLES20();

    const uint32_t bytes = static_cast<uint32_t>(count * sizeof(ImmediateVertexGLES20));
    void* scratch = AcquireSharedBufferGLES20(GL_ARRAY_BUFFER, bytes);
    if (scratch == nullptr)
    {
        ErrorString("Immediate mode: no scratch memory for the vertices");
        m_ImmediateVertices.clear();
        return;
    }
    std::memcpy(scratch, m_ImmediateVertices.data(), bytes);
    if (m_ImmediateMode == kPrimitiveQuads && m_ImmediateQuadBuffer == 0)
    {
        gGL.glGenBuffers(1, &m_ImmediateQuadBuffer);
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateQuadBuffer);
        gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, kImmediateUploadedQuadsGLES20 * 6 * sizeof(uint16_t),
                         kQuadIndexTable.indices, GL_STATIC_DRAW);
    }
    const GLuint arrayBuffer = ReleaseSharedBufferGLES20(bytes);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateMode == kPrimitiveQuads ? m_ImmediateQuadBuffer : 0);
    const uint8_t* base =
        gGraphicsCaps.useClientMemoryDynamicData ? static_cast<const uint8_t*>(scratch) : nullptr;
    const GLsizei stride = sizeof(ImmediateVertexGLES20);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base + 0);
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + 12);
    gGL.glEnableVertexAttribArray(2);
    gGL.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24);
    gGL.glEnableVertexAttribArray(1);
    for (int unit = 0; unit < gGraphicsCaps.maxTexImageUnits && unit < kMaxSupportedTextureUnitsGLES &&
                       3 + unit < gGraphicsCaps.maxVertexAttribs;
         ++unit)
    {
        gGL.glVertexAttribPointer(static_cast<GLuint>(3 + unit), 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * unit);
        gGL.glEnableVertexAttribArray(static_cast<GLuint>(3 + unit));
    }
    // Immediate vertices always carry a colour.
    SetVertexColorsPresentGLES20(true);
    SetTexGenAndFixedFunctionState(1);

    const int n = static_cast<int>(count);
    const uint64_t start = mach_absolute_time();
    int primitives = -1;
    switch (m_ImmediateMode)
    {
    case kPrimitiveTriangles:
        gGL.glDrawArrays(GL_TRIANGLES, 0, n);
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        primitives = n - 2;
        break;
    case kPrimitiveQuads:
        gGL.glDrawElements(GL_TRIANGLES, (n / 2) * 3, GL_UNSIGNED_SHORT, nullptr);
        primitives = n / 2;
        break;
    case kPrimitiveLines:
        gGL.glDrawArrays(GL_LINES, 0, n);
        primitives = n / 2;
        break;
    default:
        break;
    }
    if (primitives >= 0)
    {
        m_Stats.AddDrawCall(primitives, n);
        m_Stats.drawTime += mach_absolute_time() - start;
    }
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int attrib = 0; attrib < attribCount; ++attrib)
        gGL.glDisableVertexAttribArray(static_cast<GLuint>(attrib));
    ResetVertexAttribStateGLES20();
    m_ImmediateVertices.clear();
}
