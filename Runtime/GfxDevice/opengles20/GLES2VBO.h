#pragma once
// The OpenGL ES 2.0 retained vertex buffer: a BufferedVBO whose CPU copy is uploaded into one GL buffer
// (three rotating ones when a stream is dynamic), with a GL index buffer, or both kept in client memory
// when the device draws dynamic data from client arrays. Array setups are captured in vertex array
// objects per source channel mask while the mapping is standard. Main thread, context current.

#include <cstdint>

#include "Runtime/GfxDevice/opengles20/GLESVBOCommon.h"
#include "Runtime/Shaders/BufferedVBO.h"

struct ChannelAssignments;
struct GLES2Functions;

typedef VAOCacheGLES VAOCacheGLES20;

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 int topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsUsingSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    bool IsUsingSourceIndices() const override { return m_IndexBuffer == 0; }
    int GetRuntimeMemorySize() const override;

    // Deletes the vertex, index and array objects and unbinds both buffer targets.
    void ReleaseGLBuffers();

    uint32_t GetVertexBufferName(int index) const { return m_VertexBuffers[index]; }
    int GetCurrentVertexBuffer() const { return m_CurrentVertexBuffer; }
    uint32_t GetIndexBufferName() const { return m_IndexBuffer; }
    uint32_t GetVertexBufferUsage() const { return m_VertexBufferUsage; }
    bool IsUsingVAO() const { return m_UseVAO; }
    size_t GetVAOCount() const { return m_VAOCacheIndexed.size() + m_VAOCacheClient.size(); }

private:
    bool IsDynamic() const { return HasStreamWithMode(kStreamModeDynamic); }
    // Creates (when needed) and fills the vertex buffers from the CPU copy.
    void UploadVertexBuffers(bool respecify);
    void DeleteVertexBuffers();
    // m_IndexBufferSize bytes of indices into the index buffer, which is left unbound.
    void UploadIndexBuffer(const void* indices);
    void EmptyVAOCaches(bool deleteNames);
    // The stored indices a draw may read: none while no index memory was given.
    uint32_t GetAvailableIndexCount() const;

    const uint16_t* m_ClientIndices;
    uint32_t m_IndexCount;
    uint32_t m_VertexBuffers[3];
    int m_CurrentVertexBuffer;
    uint32_t m_IndexBuffer;
    uint32_t m_VertexBufferUsage;
    uint32_t m_IndexBufferSize;
    VAOCacheGLES20 m_VAOCacheIndexed;
    VAOCacheGLES20 m_VAOCacheClient;
    bool m_UseVAO;
    const uint16_t* m_SourceIndices;
    // The current vertex buffer is mapped through GL (not the CPU copy).
    bool m_MappedGL;
};

// Draws count 16-bit indices from the bound buffers (or client memory) with the VBO's arrays: VAO lookup,
// array setup, pending device state, the draw, and its statistics. cache may be null.
void DrawVBOInternalGLES20(const BufferedVBO& vbo, uint32_t vertexBuffer, uint32_t indexBuffer,
                           const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                           int topology, uint32_t vertexCount, VAOCacheGLES20* cache);

// Enables exactly the attribute arrays the assignments feed (less the missing channels) and points them
// at the channels; then the arrays that texture generation feeds from position or normal.
void SetupVertexAttribsGLES20(const ChannelAssignments& channels,
                              const void* const pointers[kShaderChannelCount],
                              const uint32_t strides[kShaderChannelCount],
                              const int components[kShaderChannelCount],
                              const uint32_t types[kShaderChannelCount], uint32_t missingChannels);
// Forgets which attribute arrays are enabled: the next setup sends every enable and disable.
void ResetVertexAttribStateGLES20();
// The mask of enabled attribute arrays as last set (bit = attribute location).
uint32_t GetEnabledVertexAttribsGLES20();
// Whether the last draw fed the colour input from the colour channel (read by draw preparation).
bool GetVertexColorsPresentGLES20();
void SetVertexColorsPresentGLES20(bool present);

// The ES 2.0 side of the vertex-buffer drawing both devices share (GLESVBOCommonImpl.h).
struct VBOApiGLES20
{
    static GLES2Functions& GL();
    // Position 0, colour 1, normal 2, texture units 0 to 7 at 3 to 10.
    static constexpr int kManagedArrayCount = 11;
    static ArrayEnableStateGLES& EnabledArrays();
    static void SetArrayEnabled(int array, bool on);
    static bool HasVertexArrayObject();
    // Notes whether the colour input is fed from the colour channel.
    static void BeforeArraySetup(const ChannelAssignments& channels);
    static constexpr int kStrippedChannelCount = kShaderChannelCount;
    // The hardware's units, at most eight.
    static int TextureUnits();
    static int TargetArrayEnd(int) { return kManagedArrayCount; }
    // Colour and byte channels are read normalized.
    static void SetTargetArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type);
    static void SetTexGenArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type);
};
