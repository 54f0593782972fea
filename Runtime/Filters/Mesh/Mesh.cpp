/*
 * Keeps a mesh's vertex channels, 16-bit indices, submesh table and bone weights in main memory,
 * and builds the device's vertex and index buffer from them when it is asked for. Writers check
 * their input, change the arrays and then raise dirty flags; a later request for the buffer
 * uploads what the flags mark as stale and lowers them. Whether the mesh has a skin decides the
 * stream layout and the channel formats, so a change of skin must be followed by a new layout of
 * the vertex data. Submeshes are ranges of one index buffer, lying back to back in table order.
 * Derived data (bounds, bone boxes, reduced weights, collision data) is refitted or dropped as its
 * sources change, and registered users are told.
 */
#include "Runtime/Filters/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/MeshBounds.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/StridedCopy.h"
#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/Matrix3x3.h"

namespace
{
const char* const kMeshFile = "Runtime/Filters/Mesh/LodMesh";
// One bit per shader channel, in the form the channel masks of VertexData and the buffer take: a
// mesh with positions and normals has the mask kPositionBit | kNormalBit.
const uint32_t kPositionBit = 1u << kShaderChannelVertex;
const uint32_t kNormalBit = 1u << kShaderChannelNormal;
const uint32_t kColorBit = 1u << kShaderChannelColor;
const uint32_t kUV0Bit = 1u << kShaderChannelTexCoord0;
const uint32_t kUV1Bit = 1u << kShaderChannelTexCoord1;
const uint32_t kTangentBit = 1u << kShaderChannelTangent;

void MeshError(const char* message)
{
    LogMessage(message, 0, kMeshFile, __LINE__, kLogModeError);
}

// Bytes one vertex takes in the channel: three 4-byte floats give 12, two 2-byte half floats give
// 4.
size_t ChannelBytes(const ChannelInfo& channel)
{
    return static_cast<size_t>(channel.dimension) * static_cast<size_t>(GetChannelFormatSize(channel.format));
}

// Quads count as the two triangles they are drawn as, and leftover indices are dropped: 10 indices
// make 10 / 4 = 2 quads, so 4 triangles. An unknown topology counts as nothing.
int PrimitiveCount(const SubMesh& submesh)
{
    const int count = static_cast<int>(submesh.indexCount);
    switch (submesh.topology)
    {
    case kPrimitiveTriangles:
        return count / 3;
    case kPrimitiveTriangleStrip:
        return count - 2;
    case kPrimitiveQuads:
        return (count / 4) * 2;
    case kPrimitiveLines:
        return count / 2;
    case kPrimitiveLineStrip:
        return count - 1;
    case kPrimitivePoints:
        return count;
    default:
        return 0;
    }
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The first comparison
// is also false for NaN, which therefore becomes 0 and does not reach the integer conversion,
// where its result would be undefined.
uint8_t FloatToColorByte(float x)
{
    const float c = x > 0.0f ? x : 0.0f;
    if (c > 1.0f)
        return 255;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}
} // namespace

// Both dirty flags start raised so that the first buffer gets a full upload. A highest bone index
// of -1 means "not worked out yet"; the lowest one has a separate flag, because -1 can be a real
// answer there.
Mesh::Mesh(MemoryLabel label, ObjectCreationMode)
    : NamedObject(label), m_MeshCompression(0), m_StreamCompression(0), m_IsReadable(true),
      m_KeepVertices(false), m_KeepIndices(false), m_MeshUsageFlags(0), m_IndexBuffer(kMemVertexData),
      m_SubMeshes(kMemGeometry), m_BindPose(kMemGeometry), m_CachedBonesAABB(kMemGeometry),
      m_Skin(kMemGeometry), m_CachedSkin2(kMemGeometry), m_CachedSkin1(kMemGeometry), m_MaxBoneIndex(-1), m_MinBoneIndex(0), m_MinBoneIndexValid(false),
      m_LocalAABB(Vector3f(), Vector3f()), m_DeviceMarker(0), m_DeviceMarkerPending(false),
      m_OwnerInstanceID(0), m_VBO(nullptr), m_VBODevice(nullptr), m_ChannelsInVBO(0), m_VerticesDirty(true),
      m_IndicesDirty(true), m_MarkedDynamic(false), m_VertexColorsSwizzled(false)
{
    // One empty submesh from the start lets SetIndices fill submesh 0 without a call to
    // SetSubMeshCount first.
    m_SubMeshes.push_back(SubMesh());
}

// Users are told while the vertex data, indices and buffer still exist, so a handler may still
// look at the mesh. NotifyDataUsers(0) unlinks each data user before calling it, and the lists are
// cleared last.
Mesh::~Mesh()
{
    ReleaseDeviceMarker();
    SendMessageToObjectUsers(kDidModifyMeshDelete);
    NotifyDataUsers(0);
    DestroyVBO();
    m_ObjectUsers.Clear();
    m_DataUsers.Clear();
}

int Mesh::GetClassID() const
{
    return CLASS_Mesh;
}

int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& submesh : m_SubMeshes)
        total += PrimitiveCount(submesh);
    return total;
}

// Null when the mesh holds no index bytes, which callers must test for. The submesh number is not
// checked here. firstByte counts bytes, not indices, so it is added before the cast.
const uint16_t* Mesh::GetSubMeshIndices(int submesh) const
{
    if (m_IndexBuffer.empty())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[submesh].firstByte);
}

// True when the indices stay below vertexCount. No indices pass even for a mesh without vertices,
// while a single index 0 fails against a vertex count of 0.
bool Mesh::ValidateIndices(uint32_t vertexCount, const uint16_t* indices, size_t count) const
{
    // The largest index, without an early exit, so the loop runs on whole vectors.
    uint16_t highest = 0;
    for (size_t i = 0; i < count; ++i)
        highest = indices[i] > highest ? indices[i] : highest;
    return count == 0 || highest < vertexCount;
}

// Checks the index buffer as a whole, over all submeshes; SetVertices uses it before it shrinks
// the vertex array.
bool Mesh::ValidateIndices(uint32_t vertexCount) const
{
    return ValidateIndices(vertexCount, reinterpret_cast<const uint16_t*>(m_IndexBuffer.data()),
                           m_IndexBuffer.size() / 2);
}

namespace
{
// A compact level with the skinned channels kept at full precision: skinning reads and writes floats.
const VertexChannelsLayout& GetSkinnedChannelsLayout(int level)
{
    struct Tables
    {
        VertexChannelsLayout levels[3];
        Tables()
        {
            for (int l = 0; l < 3; ++l)
            {
                std::memcpy(levels[l], GetVertexChannelsLayout(l), sizeof(VertexChannelsLayout));
                for (int c : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent})
                    levels[l][c] = GetVertexChannelsLayout(0)[c];
            }
        }
    };
    // Built on the first call and constant afterwards, so the returned references stay valid for
    // the rest of the run. A level outside 0..2 falls back to the full-precision table.
    static const Tables tables;
    return tables.levels[level >= 0 && level < 3 ? level : 0];
}
} // namespace

// The compact formats of levels 1 and 2 need a device that reads half floats; without one, or at
// another level, the mesh takes the layout of level 0. The answer depends on m_Skin, so it may
// change when weights are set or cleared.
const VertexChannelsLayout& Mesh::GetChannelFormats() const
{
    if (gGraphicsCaps.hasVertexHalfFloat && (m_StreamCompression == 1 || m_StreamCompression == 2))
        return m_Skin.empty() ? GetVertexChannelsLayout(m_StreamCompression)
                              : GetSkinnedChannelsLayout(m_StreamCompression);
    return GetVertexChannelsLayout(0);
}

// A skinned mesh spreads its channels over streams differently from an unskinned one. Code that
// fills or empties m_Skin has to lay the vertices out again afterwards, as SetBoneWeights does
// through ApplyVertexFormat.
const VertexStreamsLayout& Mesh::GetStreamsLayout() const
{
    return m_Skin.empty() ? kVertexStreamsSingle : kVertexStreamsSkinned;
}

// Hands a pending marker to the device once, before the mesh's data changes. The flag falls even
// when there is no device, so the same marker is not sent by a later edit. Writers call this ahead
// of their first change.
void Mesh::ReleaseDeviceMarker()
{
    if (!m_DeviceMarkerPending)
        return;
    if (GfxDevice* device = GetGraphicsDevice())
        device->NoOpMeshHook(static_cast<int>(m_DeviceMarker));
    m_DeviceMarkerPending = false;
}

// --- vertex data

uint32_t Mesh::SetVertexCountAndChannels(uint32_t vertexCount, uint32_t channels)
{
    return ResizeVertices(vertexCount, channels, GetStreamsLayout(), GetChannelFormats());
}

// Lays the vertex data out anew when the count, the channels, the streams or the formats differ
// from what is asked, and otherwise leaves it alone. The result is the mask of channels that were
// not there before: adding normals to a mesh with positions returns the normal bit. New vertices
// and channels are not given default values here; that is left to the caller, through
// InitChannelsToDefault.
uint32_t Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, const VertexStreamsLayout& streams,
                              const VertexChannelsLayout& formats)
{
    const uint32_t before = m_VertexData.GetChannelMask();
    // The last test catches a layout that claims bytes but has no memory behind it. Such data
    // needs a Resize although its count, channels and formats all match.
    if (vertexCount != m_VertexData.GetVertexCount() || channels != before ||
        !m_VertexData.ConformsToStreamsLayout(streams) || !m_VertexData.ConformsToChannelsLayout(formats) ||
        (m_VertexData.GetDataPtr() == nullptr && m_VertexData.GetDataSize() != 0))
    {
        ReleaseDeviceMarker();
        m_VertexData.Resize(vertexCount, channels, streams, formats);
        // The skin must hold one entry per vertex. Added vertices get four zero weights on bone 0,
        // which GetPerBoneBounds ignores because it skips weights of 0.
        if (!m_Skin.empty())
        {
            BoneInfluence zero;
            std::memset(&zero, 0, sizeof(zero));
            m_Skin.resize_initialized(vertexCount, zero);
        }
    }
    return m_VertexData.GetChannelMask() & ~before;
}

// Fills a range of vertices in the named channels: colours become opaque white, the second UV set
// copies the first where both have the same size, and the rest become zero. Channels the mesh
// lacks are skipped.
void Mesh::InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels)
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (first >= vertexCount)
        return;
    // Cutting count down by subtraction avoids the overflow that first + count could have. With 10
    // vertices, first 8 and count 5, it becomes 2.
    if (count > vertexCount - first)
        count = vertexCount - first;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0 || !m_VertexData.HasChannel(c))
            continue;
        uint8_t* begin = m_VertexData.GetChannelPointer(c);
        const size_t stride = m_VertexData.GetChannelStride(c);
        const size_t bytes = ChannelBytes(m_VertexData.GetChannel(c));
        if (begin == nullptr)
            continue;
        const uint8_t* uv0 = m_VertexData.GetChannelPointer(kShaderChannelTexCoord0);
        const size_t uv0Stride = m_VertexData.GetChannelStride(kShaderChannelTexCoord0);
        const bool copyUV0 = c == kShaderChannelTexCoord1 && uv0 != nullptr &&
                             ChannelBytes(m_VertexData.GetChannel(kShaderChannelTexCoord0)) == bytes;
        for (uint32_t v = first; v < first + count; ++v)
        {
            uint8_t* out = begin + v * stride;
            if (c == kShaderChannelColor)
                std::memset(out, 0xFF, bytes);
            else if (copyUV0)
                std::memcpy(out, uv0 + v * uv0Stride, bytes);
            else
                std::memset(out, 0, bytes);
        }
    }
}

// Gives the mesh white vertex colours when a shader asks for colours and there are none. The
// vertex data may be moved by this, so pointers into it must be fetched afterwards.
void Mesh::EnsureColors(uint32_t channels)
{
    if (m_VertexData.GetVertexCount() == 0 || (channels & kColorBit) == 0 ||
        m_VertexData.HasChannel(kShaderChannelColor))
        return;
    SetVertexCountAndChannels(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() | kColorBit);
    InitChannelsToDefault(0, m_VertexData.GetVertexCount(), kColorBit);
}

// Asks for the count and channels the mesh already has. ResizeVertices then does work just when
// the streams or formats no longer fit, as after a change of skin or after loading data stored in
// another layout.
void Mesh::ApplyVertexFormat()
{
    SetVertexCountAndChannels(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleVertexColorsIfNeeded();
}

void Mesh::SwizzleVertexColorsIfNeeded()
{
    // No device of this engine asks for another colour byte order: R, G, B, A in memory stays as stored.
}

namespace
{
// Copies sizeof(T) bytes a vertex without converting, so T must match the channel's stored format.
// The public writers make sure of it by refusing meshes with stream compression.
template <class T> void WriteChannel(const VertexData& data, int channel, const T* values, size_t count)
{
    uint8_t* out = data.GetChannelPointer(channel);
    if (out == nullptr || count == 0)
        return;
    const size_t offset = data.GetChannel(channel).offset;
    // The channel pointer already includes the channel's offset within the vertex, and
    // CopyValuesToStride takes that offset as a separate argument. It is taken off here so that it
    // does not count twice.
    CopyValuesToStride<sizeof(T)>(out - offset, data.GetChannelStride(channel), offset,
                                  reinterpret_cast<const uint8_t*>(values), count);
}
} // namespace

// Replaces the positions and with them the vertex count. A null pointer counts as an empty array.
// The other channels are kept, and a compressed mesh is left unchanged without a message.
void Mesh::SetVertices(const Vector3f* positions, size_t count)
{
    if (m_StreamCompression != 0)
        return;
    if (positions == nullptr)
        count = 0;
    // At most 65535 vertices are accepted, so that a 16-bit index can reach the last one.
    if (count >= 65536)
    {
        MeshError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = m_VertexData.GetVertexCount();
    const uint32_t newCount = static_cast<uint32_t>(count);
    // Shrinking is refused while an index still points past the new end, so callers have to
    // replace the triangles first. Growing cannot break an index and needs no test.
    if (newCount < oldCount && !ValidateIndices(newCount))
    {
        MeshError(
            "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced "
            "by the triangles array.");
        return;
    }
    ReleaseDeviceMarker();
    const uint32_t oldChannels = m_VertexData.GetChannelMask();
    if (newCount != oldCount)
    {
        SetVertexCountAndChannels(newCount, oldChannels | kPositionBit);
        // Vertices added to an existing mesh need values in the channels the caller did not
        // supply. Going from 4 to 6 vertices with normals and UVs fills those two channels for
        // vertices 4 and 5. Positions are left out because they are written in full just below.
        if (oldCount != 0 && oldCount < newCount && (oldChannels & ~kPositionBit) != 0)
            InitChannelsToDefault(oldCount, newCount - oldCount, oldChannels & ~kPositionBit);
    }
    else if (!m_VertexData.HasChannel(kShaderChannelVertex))
        SetVertexCountAndChannels(newCount, oldChannels | kPositionBit);
    WriteChannel(m_VertexData, kShaderChannelVertex, positions, count);
    SetChannelsDirty(kPositionBit, false);
    // A write of the same length leaves the boxes as they were; a caller that moves vertices
    // without changing their number has to call RecalculateBounds itself.
    if (newCount != oldCount)
        RecalculateBounds();
}

// The common front of the channel writers. True means that the channel now exists with one element
// per vertex and the caller must write it and mark it dirty. False means that there is nothing
// left to write: the mesh is compressed, the length is wrong, or the channel was removed.
bool Mesh::CheckWriter(uint32_t bit, size_t count, const void* values, const char* name)
{
    if (m_StreamCompression != 0)
        return false;
    ReleaseDeviceMarker();
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    // An empty array is a request to remove the channel, not an error. The dirty mark is set here
    // because the caller stops on false.
    if (count == 0 || values == nullptr)
    {
        SetVertexCountAndChannels(vertexCount, m_VertexData.GetChannelMask() & ~bit);
        SetChannelsDirty(bit, false);
        return false;
    }
    if (count != vertexCount)
    {
        LogMessageString(
            FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as "
                         "the Mesh.vertices array.",
                         name),
            0, kMeshFile, __LINE__, kLogModeError);
        return false;
    }
    if ((m_VertexData.GetChannelMask() & bit) == 0)
        SetVertexCountAndChannels(vertexCount, m_VertexData.GetChannelMask() | bit);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    if (!CheckWriter(kNormalBit, count, normals, "normals"))
        return;
    WriteChannel(m_VertexData, kShaderChannelNormal, normals, count);
    SetChannelsDirty(kNormalBit, false);
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    if (!CheckWriter(kTangentBit, count, tangents, "tangents"))
        return;
    WriteChannel(m_VertexData, kShaderChannelTangent, tangents, count);
    SetChannelsDirty(kTangentBit, false);
}

// Relies on the second UV channel following the first directly, both in the bit mask and in the
// channel number. A set other than 0 or 1 is ignored.
void Mesh::SetUV(int set, const Vector2f* uv, size_t count)
{
    if (set != 0 && set != 1)
        return;
    const uint32_t bit = kUV0Bit << set;
    if (!CheckWriter(bit, count, uv, set == 0 ? "uv" : "uv2"))
        return;
    WriteChannel(m_VertexData, kShaderChannelTexCoord0 + set, uv, count);
    SetChannelsDirty(bit, false);
}

void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    if (!CheckWriter(kColorBit, count, colors, "colors"))
        return;
    // The colours are written in R, G, B, A order, so a mark left by an earlier reordering no
    // longer holds.
    m_VertexColorsSwizzled = false;
    StrideIterator<ColorRGBA32> out = m_VertexData.GetChannel<ColorRGBA32>(kShaderChannelColor);
    if (!out.IsNull())
        for (size_t i = 0; i < count; ++i)
            out[i] = ColorRGBA32(FloatToColorByte(colors[i].r), FloatToColorByte(colors[i].g),
                                 FloatToColorByte(colors[i].b), FloatToColorByte(colors[i].a));
    SetChannelsDirty(kColorBit, false);
}

void Mesh::SetColors32(const ColorRGBA32* colors, size_t count)
{
    if (!CheckWriter(kColorBit, count, colors, "colors"))
        return;
    m_VertexColorsSwizzled = false;
    WriteChannel(m_VertexData, kShaderChannelColor, colors, count);
    SetChannelsDirty(kColorBit, false);
}

void Mesh::ExtractVertices(Vector3f* out) const
{
    // An empty mesh hands in no buffer: no member access through it.
    ExtractChannelFloats(kShaderChannelVertex, reinterpret_cast<float*>(out), 3);
}

// Reads a channel as floats whatever its stored format, writing dimension floats per vertex
// tightly packed; out must hold the vertex count times dimension. Without the channel, out is left
// untouched. Components the channel lacks become 0: a two-component channel read with dimension 3
// gives (x, y, 0).
void Mesh::ExtractChannelFloats(int channel, float* out, int dimension) const
{
    const uint8_t* in = m_VertexData.GetChannelPointer(channel);
    if (in == nullptr)
        return;
    const size_t stride = m_VertexData.GetChannelStride(channel);
    const ChannelInfo& info = m_VertexData.GetChannel(channel);
    const int common = info.dimension < dimension ? info.dimension : dimension;
    const uint32_t count = m_VertexData.GetVertexCount();
    for (uint32_t v = 0; v < count; ++v, in += stride, out += dimension)
    {
        for (int i = 0; i < dimension; ++i)
            out[i] = 0.0f;
        for (int i = 0; i < common; ++i)
        {
            switch (info.format)
            {
            case kChannelFormatFloat:
                // memcpy sets no alignment requirement on the position of the value within the
                // vertex.
                std::memcpy(&out[i], in + i * 4, 4);
                break;
            case kChannelFormatFloat16:
            {
                uint16_t half;
                std::memcpy(&half, in + i * 2, 2);
                out[i] = HalfToFloat(half);
                break;
            }
            case kChannelFormatByte:
                // Maps the byte range 0..255 to -1..1: 0 gives -1, 255 gives 1 and 128 gives about
                // 0.004, so an exact 0 cannot be stored.
                out[i] = in[i] / 255.0f * 2.0f - 1.0f;
                break;
            default:
                break;
            }
        }
    }
}

// Set 1 reads the second UV channel; other values read the first.
void Mesh::ExtractUV(int set, Vector2f* out) const
{
    ExtractChannelFloats(kShaderChannelTexCoord0 + (set == 1 ? 1 : 0), reinterpret_cast<float*>(out), 2);
}

void Mesh::ExtractColors(ColorRGBAf* out) const
{
    StrideIterator<ColorRGBA32> in = m_VertexData.GetChannel<ColorRGBA32>(kShaderChannelColor);
    if (in.IsNull())
        return;
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
    {
        const ColorRGBA32 c = in[v];
        out[v] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}

void Mesh::ExtractColors32(ColorRGBA32* out) const
{
    StrideIterator<ColorRGBA32> in = m_VertexData.GetChannel<ColorRGBA32>(kShaderChannelColor);
    if (in.IsNull())
        return;
    for (uint32_t v = 0; v < m_VertexData.GetVertexCount(); ++v)
        out[v] = in[v];
}

// Works from triangles whatever the submesh topologies are, since GetAllTriangles splits strips
// and quads first. The normal channel is added when it is missing, and is marked dirty even if
// there was nothing to calculate.
void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    ReleaseDeviceMarker();
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount > 0 && m_VertexData.HasChannel(kShaderChannelVertex))
    {
        if (!m_VertexData.HasChannel(kShaderChannelNormal))
            SetVertexCountAndChannels(vertexCount, m_VertexData.GetChannelMask() | kNormalBit);
        TemporaryIndexContainer triangles(kMemGeometryTemp);
        GetAllTriangles(triangles);
        // Indices past the vertices cannot be stored, but a triangle of another topology might cut short.
        const uint32_t triangleCount = static_cast<uint32_t>(triangles.size() / 3);
        // The pointers are fetched after the normal channel was added, because adding it may move
        // the vertex data.
        StridedVector3 positions = {m_VertexData.GetChannelPointer(kShaderChannelVertex),
                                    m_VertexData.GetChannelStride(kShaderChannelVertex)};
        StridedVector3 normals = {m_VertexData.GetChannelPointer(kShaderChannelNormal),
                                  m_VertexData.GetChannelStride(kShaderChannelNormal)};
        if (positions.data != nullptr && normals.data != nullptr)
            CalculateVertexNormals(positions, triangles.data(), vertexCount, triangleCount, normals);
    }
    SetChannelsDirty(kNormalBit, false);
}

// Leaves one empty submesh, as the constructor does, so that triangles can be set again at once.
// With keepVertexLayout the channels survive with zero vertices; otherwise they go too. The bind
// poses are kept.
void Mesh::Clear(bool keepVertexLayout)
{
    ReleaseDeviceMarker();
    const uint32_t channelsBefore = m_VertexData.GetChannelMask();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    m_IndexBuffer.clear();
    if (m_VertexData.GetDataPtr() != nullptr || channelsBefore != 0)
    {
        if (keepVertexLayout)
            SetVertexCountAndChannels(0, channelsBefore);
        else
        {
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    m_Skin.clear();
    m_VertexColorsSwizzled = false;
    ClearSkinCaches();
    // The channels held before the clearing are the ones marked, since the mask may be empty by
    // now and would then mark nothing.
    SetChannelsDirty(channelsBefore, true);
}

// --- indices and submeshes

namespace
{
bool CheckIndexArguments(const void* indices, size_t count, uint32_t submesh, size_t submeshCount, int topology)
{
    // A null pointer is fine with a count of 0, which is how a submesh is emptied.
    if (indices == nullptr && count > 0)
    {
        MeshError("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submesh >= submeshCount)
    {
        MeshError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    // A topology no device draws would reach the draw calls unchecked.
    if (topology < kPrimitiveTriangles || topology > kPrimitivePoints)
    {
        MeshError(
            "Failed setting triangles. The topology must be one of triangles, triangle strip, quads, lines, "
            "line strip or points.");
        return false;
    }
    // Only plain triangle lists are held to whole primitives: 7 indices leave a remainder of 1 and
    // are refused. The other topologies may have leftovers, which the counting and splitting code
    // drops for quads.
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        MeshError(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    return true;
}
} // namespace

// A shortcut for callers that already know which vertices their indices use and the box around
// them. The indices themselves are not checked, just the named range, so the caller must guarantee
// that they lie inside it. On failure the mesh keeps its old indices.
bool Mesh::SetIndicesWithKnownRange(const uint16_t* indices, size_t count, uint32_t submesh, int topology,
                                    uint32_t firstVertex, uint32_t vertexCount, const MinMaxBox& box)
{
    ReleaseDeviceMarker();
    if (!CheckIndexArguments(indices, count, submesh, m_SubMeshes.size(), topology))
        return false;
    // Added in 64 bits because a 32-bit sum could wrap: 4294967295 + 2 would become 1 and pass the
    // test.
    const uint64_t end = static_cast<uint64_t>(firstVertex) + vertexCount;
    if (count > 0 && (vertexCount == 0 || end > m_VertexData.GetVertexCount()))
    {
        MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }
    ReplaceSubMeshIndices(submesh, count, indices, topology, kMeshIndices16Bit);
    SubMesh& sub = m_SubMeshes[submesh];
    // What the range and bounds recalculations find from the indices.
    sub.firstVertex = count > 0 ? firstVertex : 0;
    sub.vertexCount = count > 0 ? vertexCount : 0;
    MinMaxBox named = box;
    if (count > 0 && !m_VertexData.GetPositions().IsNull())
        MeshBounds::FitBox(named, sub.localAABB);
    else
        sub.localAABB = AABB(Vector3f(), Vector3f());
    SendMessageToObjectUsers(kDidModifyMeshBounds);
    NotifyDataUsers(1);
    SetChannelsDirty(0, true);
    return true;
}

// Takes 16-bit indices when the flag is set and 32-bit signed ones otherwise. Everything is
// checked before the first change, so a refused call leaves the submesh as it was. The range and
// box are then worked out from the stored indices.
bool Mesh::SetIndices(const void* indices, size_t count, uint32_t submesh, int topology, int flags)
{
    ReleaseDeviceMarker();
    if (!CheckIndexArguments(indices, count, submesh, m_SubMeshes.size(), topology))
        return false;
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    bool inside = true;
    if ((flags & kMeshIndices16Bit) != 0)
        inside = ValidateIndices(vertexCount, static_cast<const uint16_t*>(indices), count);
    else
        for (size_t i = 0; i < count && inside; ++i)
            inside = static_cast<uint32_t>(static_cast<const int32_t*>(indices)[i]) < vertexCount;
    if (!inside)
    {
        MeshError("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }
    ReplaceSubMeshIndices(submesh, count, indices, topology, flags);
    UpdateSubMeshVertexRange(static_cast<int>(submesh));
    RecalculateSubMeshBounds(static_cast<int>(submesh));
    SendMessageToObjectUsers(kDidModifyMeshBounds);
    NotifyDataUsers(1);
    SetChannelsDirty(0, true);
    return true;
}

// Swaps one submesh's indices inside the shared buffer and moves the ones behind it. The arguments
// must have been checked already. Range and bounds are left stale, and the callers update them
// right after.
void Mesh::ReplaceSubMeshIndices(uint32_t submesh, size_t count, const void* indices, int topology, int flags)
{
    SubMesh& target = m_SubMeshes[submesh];
    const size_t oldBytes = 2u * target.indexCount;
    const size_t newBytes = 2u * count;
    const size_t start = target.firstByte;
    const size_t oldSize = m_IndexBuffer.size();
    if (newBytes > oldBytes)
    {
        // The submeshes behind move up by the difference. With start 12, 6 old and 12 new bytes in
        // a buffer of 30, the buffer grows to 36 and the last 12 bytes move from 18 to 24. The
        // data pointer is taken after the resize, which may move the buffer.
        const size_t delta = newBytes - oldBytes;
        m_IndexBuffer.resize_uninitialized(oldSize + delta);
        uint8_t* data = m_IndexBuffer.data();
        std::memmove(data + start + newBytes, data + start + oldBytes, oldSize - start - oldBytes);
        std::memset(data + start + oldBytes, 0, delta);
    }
    else if (newBytes < oldBytes)
    {
        // Here the bytes move down before the buffer is cut, or the tail would be lost. With start
        // 0, 12 old and 6 new bytes in a buffer of 20, 14 bytes move from 6 to 0, so the next
        // submesh lands at 6.
        const size_t delta = oldBytes - newBytes;
        uint8_t* data = m_IndexBuffer.data();
        std::memmove(data + start, data + start + delta, oldSize - start - delta);
        m_IndexBuffer.resize_uninitialized(oldSize - delta);
    }
    target.indexCount = static_cast<uint32_t>(count);
    target.topology = topology;
    // Restores the back-to-back order: each submesh starts where the one before it ends, at two
    // bytes an index. The first submesh keeps its start.
    for (size_t i = 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2u * m_SubMeshes[i - 1].indexCount;
    uint16_t* out = reinterpret_cast<uint16_t*>(m_IndexBuffer.data() + start);
    if ((flags & kMeshIndices16Bit) != 0)
    {
        if (count != 0)
            std::memcpy(out, indices, newBytes);
    }
    else
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<uint16_t>(static_cast<const int32_t*>(indices)[i]);
}

// Unlike Clear, a count of 0 leaves no submesh at all, so indices cannot be set until the count is
// raised again.
void Mesh::SetSubMeshCount(uint32_t count)
{
    ReleaseDeviceMarker();
    const size_t current = m_SubMeshes.size();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        // The first dropped submesh starts where the kept ones end, which makes its firstByte the
        // new buffer size. It has to be read before the table is cut.
        m_IndexBuffer.resize_uninitialized(m_SubMeshes[count].firstByte);
        m_SubMeshes.resize_uninitialized(count);
    }
    else if (count > current)
    {
        // Added submeshes are empty and start at the end of the buffer, which keeps the
        // back-to-back order intact for ReplaceSubMeshIndices.
        SubMesh added;
        added.firstByte = static_cast<uint32_t>(m_IndexBuffer.size());
        m_SubMeshes.resize_initialized(count, added);
        RecalculateBounds();
    }
}

// Gives the stored indices in their own topology, widened to 32 bits. The output is cleared first,
// so a bad submesh number or a mesh without indices yields an empty list.
void Mesh::GetIndices(TemporaryIndexContainer& out, uint32_t submesh) const
{
    out.clear();
    if (submesh >= m_SubMeshes.size())
    {
        MeshError("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const uint16_t* indices = GetSubMeshIndices(static_cast<int>(submesh));
    const uint32_t count = m_SubMeshes[submesh].indexCount;
    if (indices == nullptr)
        return;
    out.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = indices[i];
}

// Adds to out without clearing it, which lets GetAllTriangles join the submeshes. Strips and quads
// come out as triangles; lines and points are copied as they are, so the result is made of triples
// only for the other topologies.
void Mesh::AppendTriangles(TemporaryIndexContainer& out, uint32_t submesh) const
{
    if (submesh >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndices(static_cast<int>(submesh));
    if (indices == nullptr || sub.indexCount == 0)
        return;
    if (sub.topology == kPrimitiveTriangleStrip)
        AppendStripAsTriangles(indices, sub.indexCount, out);
    else if (sub.topology == kPrimitiveQuads)
    {
        // Trailing indices that make no whole quad are left out.
        const uint32_t quads = sub.indexCount / 4;
        const size_t base = out.size();
        out.resize_uninitialized(base + quads * 6, true);
        for (uint32_t q = 0; q < quads; ++q)
        {
            const uint16_t* quad = indices + q * 4;
            uint32_t* tri = out.data() + base + q * 6;
            // The quad is cut along the diagonal from its first to its third corner, and both
            // halves keep its winding: 4, 5, 6, 7 becomes 4, 5, 6 and 4, 6, 7.
            tri[0] = quad[0];
            tri[1] = quad[1];
            tri[2] = quad[2];
            tri[3] = quad[0];
            tri[4] = quad[2];
            tri[5] = quad[3];
        }
    }
    else
    {
        const size_t base = out.size();
        out.resize_uninitialized(base + sub.indexCount, true);
        for (uint32_t i = 0; i < sub.indexCount; ++i)
            out[base + i] = indices[i];
    }
}

void Mesh::GetTriangles(TemporaryIndexContainer& out, uint32_t submesh) const
{
    out.clear();
    AppendTriangles(out, submesh);
}

void Mesh::GetAllTriangles(TemporaryIndexContainer& out) const
{
    out.clear();
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
        AppendTriangles(out, i);
}

// A submesh that is not a strip gives an empty list without an error; only a bad submesh number is
// logged.
void Mesh::GetStripIndices(TemporaryIndexContainer& out, uint32_t submesh) const
{
    out.clear();
    if (submesh >= m_SubMeshes.size())
    {
        MeshError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    if (m_SubMeshes[submesh].topology == kPrimitiveTriangleStrip)
        GetIndices(out, submesh);
}

void Mesh::UpdateSubMeshVertexRange(int submesh)
{
    SubMesh& sub = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndices(submesh);
    if (indices == nullptr || sub.indexCount == 0)
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
        return;
    }
    // The search starts from the largest 16-bit value, so the first index replaces it or equals
    // it. Indices 5, 9, 7 give a first vertex of 5 and a count of 9 - 5 + 1 = 5, counting the
    // unused vertices in between.
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < sub.indexCount; ++i)
    {
        lowest = indices[i] < lowest ? indices[i] : lowest;
        highest = indices[i] > highest ? indices[i] : highest;
    }
    sub.firstVertex = lowest;
    sub.vertexCount = highest - lowest + 1;
}

// --- bounds

void Mesh::ComputeBounds()
{
    // A script's quad or sprite is rewritten and refitted every frame: one pass over its few positions.
    const int submeshCount = GetSubMeshCount();
    MeshBounds::SubMeshIndices lists[8];
    // The list array has room for eight submeshes. Meshes with more, and those FitSmallMesh
    // declines, take the general way below.
    if (submeshCount <= 8)
    {
        for (int i = 0; i < submeshCount; ++i)
            lists[i] = {GetSubMeshIndices(i), m_SubMeshes[i].indexCount, &m_SubMeshes[i].localAABB};
        if (MeshBounds::FitSmallMesh(m_VertexData.GetPositions(), m_VertexData.GetVertexCount(), m_LocalAABB, lists,
                                     submeshCount))
            return;
    }
    MeshBounds::FitPositions(m_VertexData.GetPositions(), m_VertexData.GetVertexCount(), m_LocalAABB);
    for (int i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i);
}

void Mesh::RecalculateBounds()
{
    ComputeBounds();
    SendMessageToObjectUsers(kDidModifyMeshBounds);
    NotifyDataUsers(1);
}

void Mesh::RecalculateSubMeshBounds(int submesh)
{
    SubMesh& sub = m_SubMeshes[submesh];
    MeshBounds::FitIndexed(m_VertexData.GetPositions(), GetSubMeshIndices(submesh), sub.indexCount,
                           m_VertexData.GetVertexCount(), sub.localAABB);
}

// Takes the box as given, without comparing it with the positions, and leaves the submesh boxes
// alone. A later RecalculateBounds overwrites it.
void Mesh::SetBounds(const AABB& box)
{
    m_LocalAABB = box;
    SendMessageToObjectUsers(kDidModifyMeshBounds);
    NotifyDataUsers(1);
}

// --- skin

void Mesh::ClearSkinCaches()
{
    m_CachedBonesAABB.clear();
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
    m_MinBoneIndexValid = false;
}

// Takes one influence per vertex, or none to remove the skin. With a wrong length the old weights
// stay and false is returned; the caches are gone by then, but they are rebuilt on demand.
bool Mesh::SetBoneWeights(const BoneInfluence* influences, size_t count)
{
    ReleaseDeviceMarker();
    ClearSkinCaches();
    if (influences == nullptr)
        count = 0;
    if (count == 0)
        m_Skin.clear();
    else
    {
        if (count != m_VertexData.GetVertexCount())
        {
            MeshError(
                "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                "Mesh.vertices array.");
            return false;
        }
        m_Skin.assign(influences, influences + count);
        SetChannelsDirty(0, false);
        m_CachedBonesAABB.clear();
    }
    // Gaining or losing a skin changes the streams and perhaps the formats, so the vertices are
    // laid out again once m_Skin has its new content.
    ApplyVertexFormat();
    return true;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    if (poses == nullptr)
        count = 0;
    m_BindPose.assign(poses, poses + count);
}

// Gives the weights in the form for 4, 2 or 1 bones a vertex, and null for another number or
// without a skin. The reduced forms are built on first use. The pointer leads into the mesh's own
// arrays and lasts until the skin changes or its caches are cleared.
const void* Mesh::GetBoneInfluences(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_CachedSkin2.empty())
        {
            m_CachedSkin2.resize_uninitialized(m_Skin.size());
            for (size_t i = 0; i < m_Skin.size(); ++i)
            {
                const BoneInfluence& in = m_Skin[i];
                BoneInfluence2& out = m_CachedSkin2[i];
                // The first two weights are scaled to sum to 1 again: 0.6 and 0.2 become 0.75 and
                // 0.25. The entries are taken in stored order with no search for the largest, so
                // the heaviest bones are expected first.
                const float sum = in.weight[0] + in.weight[1];
                // Two zero weights cannot be renormalised: the first bone takes the vertex.
                out.weight[0] = sum != 0.0f ? in.weight[0] / sum : 1.0f;
                out.weight[1] = sum != 0.0f ? in.weight[1] / sum : 0.0f;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_CachedSkin1.empty())
        {
            m_CachedSkin1.resize_uninitialized(m_Skin.size());
            // A single bone carries the whole vertex, so no weight is stored, just the index.
            for (size_t i = 0; i < m_Skin.size(); ++i)
                m_CachedSkin1[i] = m_Skin[i].boneIndex[0];
        }
        return m_CachedSkin1.data();
    }
    return nullptr;
}

// A mesh without a skin answers 0, the same as one that uses just bone 0.
int Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex == -1)
    {
        int highest = 0;
        for (const BoneInfluence& influence : m_Skin)
            for (int i = 0; i < 4; ++i)
                highest = influence.boneIndex[i] > highest ? influence.boneIndex[i] : highest;
        m_MaxBoneIndex = highest;
    }
    return m_MaxBoneIndex;
}

// The search starts at 0, so this shows whether there are negative indices, not the smallest one
// in use: bones 3 and 5 give 0, while -1 among them gives -1.
int Mesh::GetMinBoneIndex()
{
    if (!m_MinBoneIndexValid)
    {
        int lowest = 0;
        for (const BoneInfluence& influence : m_Skin)
            for (int i = 0; i < 4; ++i)
                lowest = influence.boneIndex[i] < lowest ? influence.boneIndex[i] : lowest;
        m_MinBoneIndex = lowest;
        m_MinBoneIndexValid = true;
    }
    return m_MinBoneIndex;
}

// For each bone, the box around the vertices it moves, in that bone's own space. A cleared cache
// differs in size from the poses, which starts the rebuild. A bone without weighted vertices keeps
// its box as Init left it.
const dynamic_array<MinMaxBox>& Mesh::GetPerBoneBounds()
{
    if (m_CachedBonesAABB.size() != m_BindPose.size())
    {
        m_CachedBonesAABB.resize_initialized(m_BindPose.size(), MinMaxBox());
        for (MinMaxBox& box : m_CachedBonesAABB)
            box.Init();
        StrideIterator<Vector3f> positions = m_VertexData.GetPositions();
        // Takes the shorter of the two lengths so that neither the positions nor the weights are
        // read past their end.
        const size_t count =
            positions.IsNull() ? 0 : std::min<size_t>(m_VertexData.GetVertexCount(), m_Skin.size());
        const int bones = static_cast<int>(m_BindPose.size());
        for (size_t v = 0; v < count; ++v)
        {
            const Vector3f p = positions[v];
            for (int k = 0; k < 4; ++k)
            {
                const int bone = m_Skin[v].boneIndex[k];
                // A bone past the poses has no box to widen.
                if (m_Skin[v].weight[k] > 0.0f && bone >= 0 && bone < bones)
                    MeshBounds::Widen(m_CachedBonesAABB[bone], m_BindPose[bone].MultiplyPoint3(p));
            }
        }
    }
    return m_CachedBonesAABB;
}

// --- users

void Mesh::SendMessageToObjectUsers(const MessageIdentifier& message)
{
    if (!m_ObjectUsers.empty())
        SendMessageToUsers(m_ObjectUsers, message);
}

// Kind 0 announces that the mesh is going away, kind 1 that its bounds were set or its indices
// replaced. The list is walked backwards from its head, and its elements must be MeshDataUser
// objects for the cast to hold.
void Mesh::NotifyDataUsers(int kind)
{
    LinkedListElement* element = m_DataUsers.prev;
    while (element != &m_DataUsers && element != nullptr)
    {
        // Fetched before the call, because the user may be unlinked by then and its own link would
        // no longer lead on through the list.
        LinkedListElement* following = element->prev;
        MeshDataUser* user = static_cast<MeshDataUser*>(element);
        if (kind == 0)
            user->RemoveFromList();
        user->OnMeshDataChanged(*this, kind);
        element = following;
    }
}

// The flags are only raised here; CreateOrUpdateVBO lowers them after the upload. Bone boxes and
// collision data depend on positions and triangles, so a change of normals, UVs or colours leaves
// them alone. Object users get the message even for a mask of 0.
void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    m_VerticesDirty = m_VerticesDirty || channels != 0;
    m_IndicesDirty = m_IndicesDirty || indicesChanged;
    if ((channels & kPositionBit) != 0 || indicesChanged)
    {
        m_CachedBonesAABB.clear();
        m_CollisionMesh.SetDirty();
    }
    SendMessageToObjectUsers(kDidModifyMesh);
}

// --- device copy

void Mesh::GetVertexBufferData(VertexBufferData& out, uint32_t channels)
{
    // Must come first. Adding colours changes the layout and may move the data, and the lines
    // below copy both the channel table and the pointer.
    EnsureColors(channels);
    std::memcpy(out.channels, m_VertexData.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, m_VertexData.GetStreams(), sizeof(out.streams));
    if ((channels & kUV1Bit) != 0 && !m_VertexData.HasChannel(kShaderChannelTexCoord1) &&
        m_VertexData.HasChannel(kShaderChannelTexCoord0))
    {
        const ChannelInfo& uv0 = m_VertexData.GetChannel(kShaderChannelTexCoord0);
        // A missing second UV set is served from the first one's bytes: both channels name the
        // same stream and offset. This changes just the description handed out, not the mesh, and
        // costs no memory.
        out.channels[kShaderChannelTexCoord1] = uv0;
        out.streams[uv0.stream].channelMask |= kUV1Bit;
    }
    out.data = m_VertexData.GetDataPtr();
    out.dataSize = m_VertexData.GetDataSize();
    out.vertexCount = m_VertexData.GetVertexCount();
}

void Mesh::GetIndexBufferData(IndexBufferData& out) const
{
    out.indices = m_IndexBuffer.empty() ? nullptr : const_cast<uint8_t*>(m_IndexBuffer.data());
    out.count = static_cast<uint32_t>(m_IndexBuffer.size() / 2);
    out.hasTopologies = 0;
    // Collects the topologies in use as bits: submeshes of topologies 0 and 3 give 1 + 8 = 9. The
    // range test keeps the shift within the 32 bits of the mask.
    for (const SubMesh& submesh : m_SubMeshes)
        if (submesh.topology >= 0 && submesh.topology < 32)
            out.hasTopologies |= 1u << submesh.topology;
}

void Mesh::DestroyVBO()
{
    if (m_VBO == nullptr)
        return;
    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr && device == m_VBODevice)
        device->DeleteVBO(m_VBO);
    else
        // Its device is gone and has already unlinked it.
        delete m_VBO;
    m_VBO = nullptr;
    m_VBODevice = nullptr;
    m_ChannelsInVBO = 0;
    // A buffer made later starts empty, so everything has to count as not yet uploaded.
    m_VerticesDirty = true;
    m_IndicesDirty = true;
}

// Brings the buffer up to date with the mesh, creating it if needed. A mesh without indices, or a
// run without a device, ends up with no buffer. A buffer made by another device is given up first.
void Mesh::CreateOrUpdateVBO(uint32_t channels)
{
    GfxDevice* device = GetGraphicsDevice();
    if (m_VBO != nullptr && device != m_VBODevice)
        DestroyVBO();
    if (m_IndexBuffer.empty() || device == nullptr)
    {
        DestroyVBO();
        return;
    }
    if (m_VBO == nullptr)
    {
        m_VBO = device->CreateVBO();
        if (m_VBO == nullptr)
            return;
        m_VBODevice = device;
        m_ChannelsInVBO = 0;
        m_VerticesDirty = true;
        m_IndicesDirty = true;
    }
    if (m_VerticesDirty || (channels & ~m_ChannelsInVBO) != 0)
    {
        if (m_MarkedDynamic)
            m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        VertexBufferData data;
        // The channels already in the buffer are asked for along with the new ones, so that an
        // earlier user's channels are not dropped when another one needs more.
        GetVertexBufferData(data, channels | m_ChannelsInVBO);
        m_VBO->UpdateVertexData(data);
    }
    if (m_IndicesDirty)
    {
        if (m_MarkedDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = false;
    m_IndicesDirty = false;
    m_ChannelsInVBO |= channels;
}

// The buffer for drawing, shared by those who draw this mesh, or null if none could be made. A
// request for no channels is taken as one for positions.
VBO* Mesh::GetSharedVBO(uint32_t channels)
{
    const uint32_t wanted = channels != 0 ? channels : kPositionBit;
    if (m_VBO != nullptr && GetGraphicsDevice() != m_VBODevice)
        DestroyVBO();
    if (m_IsReadable || m_KeepVertices || m_VBO == nullptr)
    {
        // The content of a lost dynamic buffer has to be written again even though the mesh itself
        // did not change.
        if (m_MarkedDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
            m_VerticesDirty = true;
        if ((wanted | m_ChannelsInVBO) != m_ChannelsInVBO || m_VerticesDirty || m_IndicesDirty ||
            m_IndexBuffer.empty())
            CreateOrUpdateVBO(wanted);
    }
    else if ((wanted & ~m_ChannelsInVBO) != 0)
    {
        // The CPU copy is gone: the buffer takes the wider layout and keeps what it holds.
        VertexBufferData data;
        GetVertexBufferData(data, wanted | m_ChannelsInVBO);
        // A null pointer with a full layout tells the buffer that there are no bytes to copy from.
        data.data = nullptr;
        m_VBO->UpdateVertexData(data);
        m_ChannelsInVBO |= wanted;
    }
    return m_VBO;
}

// Fills a buffer the caller owns. The mesh's own buffer and its dirty flags are not touched, so
// this does not stand in for GetSharedVBO. False means that there are no indices and nothing was
// uploaded.
bool Mesh::UploadToVBO(uint32_t channels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData data;
    GetVertexBufferData(data, channels);
    vbo.UpdateVertexData(data);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

// --- life

void Mesh::PostLoadOnLoadingThread()
{
    NamedObject::PostLoadOnLoadingThread();
    m_CollisionMesh.Precook(*this);
}

// Adapts loaded data to the running device, uploads it, and then frees the main memory copy if
// nobody needs to read it. A skinned mesh gets no buffer here and keeps its arrays.
void Mesh::PostLoad(int mode)
{
    NamedObject::PostLoad(mode);
    m_CollisionMesh.PostLoad(mode);
    ClearSkinCaches();
    ApplyVertexFormat();
    uint32_t channels = m_VertexData.GetChannelMask();
    const bool release = !m_IsReadable && m_Skin.empty();
    // Once the vertices are freed, missing colours can no longer be filled in. They are therefore
    // made part of the buffer while the data is still there.
    if (release && !m_KeepVertices)
        channels |= kColorBit;
    if (m_Skin.empty())
        CreateOrUpdateVBO(channels);
    if (!release || m_VBO == nullptr)
        return;
    // Some buffers read straight from the mesh's memory instead of holding a copy. For those the
    // arrays must stay; vertices and indices are decided separately.
    if (!m_KeepVertices && !m_VBO->IsUsingSourceVertices())
        m_VertexData.Deallocate();
    if (!m_KeepIndices && !m_VBO->IsUsingSourceIndices())
        m_IndexBuffer.clear_dealloc();
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    ReleaseDeviceMarker();
    const uint32_t channels = source.m_VertexData.GetChannelMask();
    const uint32_t count = source.m_VertexData.GetVertexCount();
    // The skin is copied before the vertices are sized, because the stream layout and formats
    // chosen there depend on whether m_Skin is empty.
    m_Skin = source.m_Skin;
    SetVertexCountAndChannels(count, channels);
    StrideIterator<Vector3f> inP = source.m_VertexData.GetPositions();
    StrideIterator<Vector3f> outP = m_VertexData.GetPositions();
    if (!inP.IsNull() && !outP.IsNull())
        for (uint32_t v = 0; v < count; ++v)
            outP[v] = matrix.MultiplyPoint3(inP[v]);
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. Stretching x
    // by 2 turns the normal (1, 1, 0) into (0.5, 1, 0), which is then brought back to length 1.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    StrideIterator<Vector3f> inN = source.m_VertexData.GetChannel<Vector3f>(kShaderChannelNormal);
    StrideIterator<Vector3f> outN = m_VertexData.GetChannel<Vector3f>(kShaderChannelNormal);
    if (!inN.IsNull() && !outN.IsNull())
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector3f n = normalMatrix.MultiplyVector3(inN[v]);
            const float length = Magnitude(n);
            // A vector too short to normalise becomes zero, which avoids a division by a value
            // near 0.
            outN[v] = length > 1e-5f ? n / length : Vector3f();
        }
    StrideIterator<Vector4f> inT = source.m_VertexData.GetChannel<Vector4f>(kShaderChannelTangent);
    StrideIterator<Vector4f> outT = m_VertexData.GetChannel<Vector4f>(kShaderChannelTangent);
    if (!inT.IsNull() && !outT.IsNull())
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector4f t = inT[v];
            const Vector3f d = normalMatrix.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            const float length = Magnitude(d);
            const Vector3f unit = length > 1e-5f ? d / length : Vector3f();
            // w is carried over untransformed; it holds the sign of the bitangent, not a part of
            // the direction.
            outT[v] = Vector4f(unit.x, unit.y, unit.z, t.w);
        }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    // These channels do not depend on the matrix and are copied as stored. Positions, normals and
    // tangents were written above.
    CopyChannels(count, channels & (kUV0Bit | kUV1Bit | kColorBit), source.m_VertexData, m_VertexData);
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(channels, true);
    ClearSkinCaches();
}

// Gives an owner its private copy of a mesh. A mesh already marked with the owner's instance ID is
// returned as it is, so repeated calls make one copy as long as the caller keeps the result.
// During editing an error is logged, but the copy is still made.
Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_OwnerInstanceID == owner.GetInstanceID())
        return mesh;
    if (!IsGameRunning())
        LogMessage(
            "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
            "Please use MeshFilter.sharedMesh instead.",
            0, kMeshFile, __LINE__, kLogModeError, owner.GetInstanceID());
    Mesh* copy =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    if (copy == nullptr)
        return nullptr;
    copy->Reset();
    // Without a source the owner gets an empty mesh under its own name.
    if (mesh == nullptr)
    {
        copy->SetName(owner.GetName());
        copy->m_OwnerInstanceID = owner.GetInstanceID();
        copy->PostLoad(4);
        return copy;
    }
    CopySerialized(*mesh, *copy);
    copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
    // Set after CopySerialized, so that the copy ends up marked with the new owner whatever was
    // copied. A copy of "Rock" is named "Rock Instance".
    copy->m_OwnerInstanceID = owner.GetInstanceID();
    return copy;
}

void RegisterClass_Mesh()
{
    // The base class is registered first if it has no record yet, since Mesh is registered as its
    // child.
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Mesh, CLASS_NamedObject, "Mesh", static_cast<int>(sizeof(Mesh)),
                          &ProduceObject<Mesh>, false);
}
