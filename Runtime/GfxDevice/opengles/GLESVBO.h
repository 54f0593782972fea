#pragma once
// The OpenGL ES 1.1 retained vertex buffer: the CPU copy of static data is uploaded into one GL buffer,
// dynamic data is drawn from the CPU copy, indices always from the owner's memory (which therefore stays
// alive). Arrays are set up through the client-array calls. Main thread, context current.

#include <cstdint>

#include "Runtime/GfxDevice/opengles20/GLESVBOCommon.h"
#include "Runtime/Shaders/BufferedVBO.h"

struct ChannelAssignments;
struct GLES11Functions;

class GLESVBO : public BufferedVBO
{
public:
    GLESVBO();
    ~GLESVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    // Keeps the index record; the indices stay in the owner's memory.
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssignments& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 int topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssignments& channels, const void* indices, uint32_t indexCount,
                           int topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    void Recreate() override;
    // Writes land in the CPU copy, which is uploaded again on unmap.
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsUsingSourceIndices() const override { return true; }

    uint32_t GetVertexBufferName() const { return m_VertexBuffer; }
    size_t GetVAOCount() const { return m_VAOCache.size(); }

private:
    // The CPU copy into the GL buffer, which is left unbound.
    void SendCPUCopy();
    void UploadVertexBuffer();
    void EmptyVAOCache(bool deleteNames);

    IndexBufferData m_IndexRecord;
    uint32_t m_VertexBuffer;
    VAOCacheGLES m_VAOCache;
};

// Enables exactly the client arrays the assignments feed (less the missing channels) and points them at
// the channels; then the texture-coordinate arrays texture generation feeds from position or normal.
void SetupClientArraysGLES(const ChannelAssignments& channels,
                           const void* const pointers[kShaderChannelCount],
                           const uint32_t strides[kShaderChannelCount],
                           const int components[kShaderChannelCount],
                           const uint32_t types[kShaderChannelCount], uint32_t missingChannels);
// The client arrays by bit (as GetEnabledClientArraysGLES) and where one reads.
enum
{
    kClientArrayVertexGLES = 0,
    kClientArrayColorGLES = 1,
    kClientArrayNormalGLES = 2,
    kClientArrayTexCoord0GLES = 3,
    kClientArrayCountGLES = 3 + 8,
};
struct ClientArrayGLES
{
    const void* pointer;
    uint32_t stride;
    int components;
    uint32_t type;
};
// Points each array of the mask at its entry of arrays and enables exactly the arrays of the mask; only
// enables and disables that change are sent. Texture-coordinate arrays beyond the device's units are left
// out.
void SetClientArraysGLES(uint32_t mask, const ClientArrayGLES arrays[kClientArrayCountGLES]);
// Enables exactly the arrays of the mask, pointers as they are.
void EnableClientArraysGLES(uint32_t mask);
// Forgets which client arrays are enabled: the next setup sends every enable and disable.
void ResetClientArrayStateGLES();
// Bits: 0 vertex, 1 colour, 2 normal, 3 + i texture coordinates of unit i.
uint32_t GetEnabledClientArraysGLES();

// The ES 1.1 device's vertex-array-object support (GL_OES_vertex_array_object), set when it is created.
void SetVertexArrayObjectSupportGLES(bool supported);
bool HasVertexArrayObjectSupportGLES();

// The ES 1.1 side of the vertex-buffer drawing both devices share (GLESVBOCommonImpl.h).
struct VBOApiGLES11
{
    static GLES11Functions& GL();
    static constexpr int kManagedArrayCount = kClientArrayCountGLES;
    static ArrayEnableStateGLES& EnabledArrays();
    static void SetArrayEnabled(int array, bool on);
    static bool HasVertexArrayObject();
    static void BeforeArraySetup(const ChannelAssignments&) {}
    // No tangent rule here: unit 2 may take any channel.
    static constexpr int kStrippedChannelCount = kShaderChannelTangent;
    // Units 2 to 7 take part only on hardware with more than two.
    static int TextureUnits();
    static int TargetArrayEnd(int units) { return kClientArrayTexCoord0GLES + units; }
    static void SetTargetArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type);
    // Generated coordinates are read as three components.
    static void SetTexGenArray(int array, const void* pointer, uint32_t stride, int components, uint32_t type);
};
