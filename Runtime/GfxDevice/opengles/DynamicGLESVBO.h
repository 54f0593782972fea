#pragma once
// The OpenGL ES 1.1 streaming buffer: chunks live in client memory that only grows, and draw through
// client arrays. Main thread, context current.

#include <cstdint>

#include "Runtime/GfxDevice/opengles20/GLESVBOCommon.h"

class DynamicGLESVBO : public DynamicGLESVBOBase
{
public:
    DynamicGLESVBO();
    ~DynamicGLESVBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssignments& channels) override;

    uint32_t GetVertexCapacity() const { return m_VertexCapacity; }
    uint32_t GetIndexCapacity() const { return m_IndexCapacity; }

private:
    const uint16_t* m_QuadIndices;
    uint8_t* m_Vertices;
    uint32_t m_VertexCapacity;
    uint8_t* m_Indices;
    uint32_t m_IndexCapacity;
};
