/*
 * Gives tests a vertex buffer whose vertex uploads go through the base class's buffering and whose
 * other overrides have no effect.
 */
#pragma once
// A BufferedVBO without a device: uploads only build the CPU copy, draws do nothing.

#include "Runtime/Shaders/BufferedVBO.h"

class TestBufferedVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override
    {
        // m_Streams takes over the new stream layout only when buffering reports success;
        // otherwise it keeps its earlier contents.
        if (BufferAllVertexData(buffer))
            for (int s = 0; s < kMaxVertexStreams; ++s)
                m_Streams[s] = m_BufferedStreams[s];
    }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssignments&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssignments&, const void*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }
};
