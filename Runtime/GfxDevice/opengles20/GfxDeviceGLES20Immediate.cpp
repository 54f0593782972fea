/*
 * Draws the vertices collected in m_ImmediateVertices as one batch and leaves the list empty for
 * the next one. The data is copied into the shared streaming buffer, the vertex attributes are
 * pointed at it, the fixed-function state is set up and a single GL draw follows for the current
 * primitive mode. Quads go through an index buffer that is created on first use and kept.
 * Attribute arrays are disabled before and after, so the batch neither inherits nor leaves an
 * enabled one.
 */
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/DynamicGLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "PlatformDependent/Linux/MachTime.h"

// Immediate mode: the collected vertices are drawn through the streaming buffer.

void GfxDeviceGLES20::ImmediateEnd()
{
    const size_t count = m_ImmediateVertices.size();
    if (count == 0)
        return;
    const int attribCount = gGraphicsCaps.maxVertexAttribs < 32 ? gGraphicsCaps.maxVertexAttribs : 32;
    for (int attrib = 0; attrib < attribCount; ++attrib)
        gGL.glDisableVertexAttribArray(static_cast<GLuint>(attrib));
    // The arrays were just disabled by direct GL calls, so the record of attribute state is reset
    // along with them.
    ResetVertexAttribStateGLES20();

    const uint32_t bytes = static_cast<uint32_t>(count * sizeof(ImmediateVertexGLES20));
    void* scratch = AcquireSharedBufferGLES20(GL_ARRAY_BUFFER, bytes);
    if (scratch == nullptr)
    {
        ErrorString("Immediate mode: no scratch memory for the vertices");
        m_ImmediateVertices.clear();
        return;
    }
    // The copy has to happen between acquire and release, because the release call below names the
    // buffer the draw reads from.
    std::memcpy(scratch, m_ImmediateVertices.data(), bytes);
    if (m_ImmediateMode == kPrimitiveQuads && m_ImmediateQuadBuffer == 0)
    {
        gGL.glGenBuffers(1, &m_ImmediateQuadBuffer);
        gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateQuadBuffer);
        gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, kImmediateUploadedQuadsGLES20 * 6 * sizeof(uint16_t),
                         GetSharedQuadIndices(), GL_STATIC_DRAW);
    }
    const GLuint arrayBuffer = ReleaseSharedBufferGLES20(bytes);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateMode == kPrimitiveQuads ? m_ImmediateQuadBuffer : 0);
    // With client memory the attribute pointers are real addresses inside scratch. Otherwise base
    // is null and each pointer is a byte offset into the bound array buffer.
    const uint8_t* base =
        gGraphicsCaps.useClientMemoryDynamicData ? static_cast<const uint8_t*>(scratch) : nullptr;
    const GLsizei stride = sizeof(ImmediateVertexGLES20);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base + 0);
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + 12);
    gGL.glEnableVertexAttribArray(2);
    // Four bytes at offset 24, normalized so that 255 reaches the shader as 1.0.
    gGL.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + 24);
    gGL.glEnableVertexAttribArray(1);
    for (int unit = 0; unit < gGraphicsCaps.maxTexImageUnits && unit < kMaxSupportedTextureUnitsGLES &&
                       3 + unit < gGraphicsCaps.maxVertexAttribs;
         ++unit)
    {
        // Each unit takes three floats after the first 28 bytes: unit 2 uses attribute 5 at offset
        // 28 + 24 = 52.
        gGL.glVertexAttribPointer(static_cast<GLuint>(3 + unit), 3, GL_FLOAT, GL_FALSE, stride, base + 28 + 12 * unit);
        gGL.glEnableVertexAttribArray(static_cast<GLuint>(3 + unit));
    }
    // Immediate vertices always carry a colour.
    SetVertexColorsPresentGLES20(true);
    SetTexGenAndFixedFunctionState(1);

    const int n = static_cast<int>(count);
    const MachSpanTimer timer;
    // Stays -1 when the mode has no case below, so a batch that drew nothing is not counted.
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
        // Whole quads only: the indices of a partial one would reach past the vertices.
        gGL.glDrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        // Counted as triangles: 10 vertices give 2 quads, 12 indices and 4 triangles, and the last
        // 2 vertices are not drawn.
        primitives = (n / 4) * 2;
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
        m_Stats.AddTimedDrawCall(primitives, n, timer.Elapsed());
    }
    // While an array buffer is bound GL reads attribute pointers as offsets, so a later draw from
    // client memory needs it unbound.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (int attrib = 0; attrib < attribCount; ++attrib)
        gGL.glDisableVertexAttribArray(static_cast<GLuint>(attrib));
    ResetVertexAttribStateGLES20();
    m_ImmediateVertices.clear();
}
