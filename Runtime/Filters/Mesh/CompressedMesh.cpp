/*
 * Packs a mesh's vertices, indices and skin, and rotation curves, into bit streams and unpacks
 * them again. PackedBitVector scales floats to integers between a start and a range, or gives
 * integers the width their largest needs, and works through BitWriter and BitReader. Compress and
 * Decompress are mirrors, as are Pack and Unpack: the order of values and the rule that ends a
 * vertex's weights are not stored, so a change on one side needs the same on the other. The
 * unpacking side compares item counts before it uses them, and leaves damaged parts out or fails.
 */
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kCompressedMeshFile = "Runtime/Filters/Mesh/CompressedMesh";

// Bytes for count values of bits each, in 64 bits so no count wraps.
uint64_t PackedBytes(uint64_t count, uint32_t bits)
{
    // Rounds up to whole bytes: three values of 10 bits take 30 bits, and (30 + 7) / 8 gives 4.
    return (count * bits + 7) / 8;
}

uint32_t MaxValue(uint32_t bits)
{
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own case. 10 bits give
    // 1023.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
}

// Appends values' low bits to a stream, a byte-sized step at a time.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data), m_Bit(0) {}
    // Lowest bits go first, and a value may cross bytes: a 10-bit value that starts at bit 6 puts
    // 2 bits at the top of one byte and the other 8 in the next. The bits are ORed in, so the
    // buffer must be zeroed beforehand and large enough for the total.
    void Write(uint32_t value, uint32_t bits)
    {
        uint32_t done = 0;
        while (done < bits)
        {
            const uint32_t inByte = m_Bit & 7;
            uint32_t step = 8 - inByte;
            if (step > bits - done)
                step = bits - done;
            const uint32_t part = (value >> done) & ((1u << step) - 1u);
            m_Data[m_Bit >> 3] |= static_cast<uint8_t>(part << inByte);
            m_Bit += step;
            done += step;
        }
    }

private:
    uint8_t* m_Data;
    uint64_t m_Bit;
};

// Reads values of up to 32 bits from a least-significant-bit-first stream a word at a time: one
// unaligned 64-bit load holds any such value wherever it starts in its first byte. Near the end of the
// bytes, where a whole word would reach past them, the word is put together from the bytes that are there.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size, uint64_t firstBit)
        : m_Data(data), m_Size(size), m_Bit(firstBit)
    {
    }
    // A value starts at most 7 bits into its first byte, so 7 + 32 = 39 bits are the most needed
    // from the 64-bit word. The width must not exceed 32. Byte and shift are taken before m_Bit
    // moves on, as the load still needs the old position.
    uint32_t Read(uint32_t bits)
    {
        if (bits == 0)
            return 0;
        const uint64_t byte = m_Bit >> 3;
        const uint32_t shift = static_cast<uint32_t>(m_Bit & 7);
        m_Bit += bits;
        const uint64_t word = byte + 8 <= m_Size ? LoadWord(m_Data + byte) : LoadTail(byte);
        const uint64_t mask = (uint64_t(1) << bits) - 1u;
        return static_cast<uint32_t>((word >> shift) & mask);
    }

private:
    static uint64_t LoadWord(const uint8_t* p)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Both branches give the same number, with the first byte in the lowest bits to match
        // BitWriter. The copy through memcpy allows p any alignment.
        uint64_t word;
        std::memcpy(&word, p, sizeof(word));
        return word;
#else
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = (word << 8) | p[i];
        return word;
#endif
    }
    uint64_t LoadTail(uint64_t byte) const
    {
        uint64_t word = 0;
        // Runs from the highest byte down, so the byte at the read position ends up lowest. Bytes
        // past the end count as 0.
        for (uint64_t i = byte + 8; i-- > byte;)
            word = (word << 8) | (i < m_Size ? m_Data[i] : 0u);
        return word;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Bit;
};

// Takes the smallest width that holds the largest value, so a largest value of 5 gives 3 bits. If
// the values are all 0, the width is 0 and no bytes are stored, but numItems keeps the count and
// unpacking still yields that many zeros.
template <class T>
void PackIntegers(const T* data, size_t count, uint32_t& numItems, dynamic_array<uint8_t>& bytes,
                  uint8_t& bitSize)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = data[i] > largest ? static_cast<uint32_t>(data[i]) : largest;
    uint32_t bits = 0;
    // The test against 32 comes first so that the shift never reaches the full width, which
    // happens when the top bit of the largest value is set.
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    numItems = static_cast<uint32_t>(count);
    bitSize = static_cast<uint8_t>(bits);
    bytes.resize_initialized(static_cast<size_t>(PackedBytes(count, bits)), 0);
    BitWriter writer(bytes.data());
    for (size_t i = 0; i < count; ++i)
        writer.Write(static_cast<uint32_t>(data[i]), bits);
}

void CompressionError(const Mesh& mesh, const char* member)
{
    LogMessageString(
        FormatString("Compressed mesh '%s' has damaged %s data; it is left out.", mesh.GetName(), member), 0,
        kCompressedMeshFile, __LINE__, kLogModeError, mesh.GetInstanceID());
}
} // namespace

// --- PackedBitVector

void PackedBitVector::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_Data.clear();
    m_BitSize = 0;
}

bool PackedBitVector::IsValid() const
{
    // Values of no bits take no bytes, so only a bound on their count keeps a claimed count from sizing
    // the decoded arrays: more than any mesh or curve holds is damage.
    const uint32_t kMaxZeroBitItems = 1u << 18;
    // Spare bytes at the end are accepted; only too few are not. The unpack methods rely on this
    // test before they read.
    return m_BitSize <= 32 && m_Data.size() >= PackedBytes(m_NumItems, m_BitSize) &&
           (m_BitSize != 0 || m_NumItems <= kMaxZeroBitItems);
}

bool PackedBitVector::operator==(const PackedBitVector& o) const
{
    // The floats are compared by their bits: a NaN equals the same NaN, while 0 and -0 differ.
    return m_NumItems == o.m_NumItems && m_BitSize == o.m_BitSize &&
           std::memcmp(&m_Range, &o.m_Range, sizeof(float)) == 0 &&
           std::memcmp(&m_Start, &o.m_Start, sizeof(float)) == 0 && m_Data.size() == o.m_Data.size() &&
           (m_Data.empty() || std::memcmp(m_Data.data(), o.m_Data.data(), m_Data.size()) == 0);
}

// Finds the lowest value and the range over chunkCount groups of itemsPerChunk floats, chunkStride
// bytes apart, then stores each value as a fraction of that range. Fractions are cut, not rounded:
// with start 0, range 1 and 8 bits, 0.5 becomes 127.5, is stored as 127 and comes back as about
// 0.498. Without items the vector stays cleared.
void PackedBitVector::PackFloats(const float* data, int itemsPerChunk, size_t chunkStride, int chunkCount,
                                 int bitSize, bool adjust)
{
    Clear();
    if (itemsPerChunk <= 0 || chunkCount <= 0)
        return;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    const uint8_t* base = reinterpret_cast<const uint8_t*>(data);
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(base + c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // A NaN fails both comparisons and so does not disturb the bounds; it is stored as 0
            // below and decodes to the start.
            lowest = chunk[i] < lowest ? chunk[i] : lowest;
            highest = chunk[i] > highest ? chunk[i] : highest;
        }
    }
    m_Range = highest - lowest;
    // Here bitSize is the precision for a range of 1, and the width follows the range so that the
    // step stays about the same. From 10 bits, a range of 8 adds 3 and a range of 0.25 takes 2
    // away. At least 1 bit remains, however small the range.
    if (adjust)
    {
        // A zero range has no logarithm; the bit size then stays as asked.
        if (m_Range > 0.0f)
            bitSize += static_cast<int>(std::ceil(std::log2(m_Range)));
        if (bitSize < 1)
            bitSize = 1;
    }
    if (bitSize > 32)
        bitSize = 32;
    if (bitSize < 0)
        bitSize = 0;
    m_Start = lowest;
    m_NumItems = static_cast<uint32_t>(itemsPerChunk * chunkCount);
    m_BitSize = static_cast<uint8_t>(bitSize);
    m_Data.resize_initialized(static_cast<size_t>(PackedBytes(m_NumItems, m_BitSize)), 0);
    const float scale = 1.0f / m_Range;
    const uint32_t top = MaxValue(m_BitSize);
    BitWriter writer(m_Data.data());
    for (int c = 0; c < chunkCount; ++c)
    {
        const float* chunk = reinterpret_cast<const float*>(base + c * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float t = (chunk[i] - m_Start) * scale;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            // As a float, the top value of 32 bits rounds up to 4294967296, which no longer fits
            // the integer. The comparison below therefore runs in double against the exact top.
            const double q = static_cast<double>(t * static_cast<float>(top));
            // A NaN (from a zero range) gives 0; the top end saturates rather than wraps.
            const uint32_t value =
                q >= 0.0 ? (q >= static_cast<double>(top) ? top : static_cast<uint32_t>(q)) : 0u;
            writer.Write(value, m_BitSize);
        }
    }
}

// Reverses PackFloats as value / scale + start: with start -1, range 2 and 8 bits, scale is 127.5,
// and 255 / 127.5 - 1 gives 1. Returns false, with nothing written, if the vector is not valid or
// the request runs past its last item. The caller provides room for the chunks asked for.
bool PackedBitVector::UnpackFloats(float* data, int itemsPerChunk, size_t chunkStride, int firstItem,
                                   int chunkCount) const
{
    if (!IsValid() || itemsPerChunk <= 0 || firstItem < 0)
        return false;
    // -1 asks for as many whole chunks as the vector holds, counted from item 0; left-over items
    // are ignored.
    if (chunkCount == -1)
        chunkCount = static_cast<int>(m_NumItems / static_cast<uint32_t>(itemsPerChunk));
    if (chunkCount < 0 ||
        static_cast<uint64_t>(firstItem) + static_cast<uint64_t>(chunkCount) * itemsPerChunk > m_NumItems)
        return false;
    // A zero range makes the scale infinite. Each stored value divided by it is 0, which leaves
    // the start, the one value there was.
    const float scale = (1.0f / m_Range) * static_cast<float>(MaxValue(m_BitSize));
    // firstItem counts single values, not chunks, so the first bit is simply that many widths into
    // the stream.
    BitReader reader(m_Data.data(), m_Data.size(), static_cast<uint64_t>(firstItem) * m_BitSize);
    uint8_t* base = reinterpret_cast<uint8_t*>(data);
    const uint32_t bits = m_BitSize;
    // Width 0 must not come here: its top value is 0, which makes the scale useless as a divisor.
    // The loop further down fills in the start instead.
    if (bits != 0 && chunkStride == static_cast<size_t>(itemsPerChunk) * sizeof(float))
    {
        // Packed chunks are one run of floats: read a batch of values, then scale the whole batch, so
        // the conversion and division run over an array rather than one value between two reads.
        const size_t total = static_cast<size_t>(chunkCount) * static_cast<size_t>(itemsPerChunk);
        const size_t kBatch = 256;
        uint32_t quantised[kBatch];
        for (size_t done = 0; done < total; done += kBatch)
        {
            const size_t n = total - done < kBatch ? total - done : kBatch;
            for (size_t k = 0; k < n; ++k)
                quantised[k] = reader.Read(bits);
            float* out = data + done;
            if (bits < 32)
                // Below 2^31 the signed conversion gives the same float and has a vector form.
                for (size_t k = 0; k < n; ++k)
                    out[k] = static_cast<float>(static_cast<int32_t>(quantised[k])) / scale + m_Start;
            else
                for (size_t k = 0; k < n; ++k)
                    out[k] = static_cast<float>(quantised[k]) / scale + m_Start;
        }
        return true;
    }
    for (int c = 0; c < chunkCount; ++c)
    {
        float* chunk = reinterpret_cast<float*>(base + c * chunkStride);
        if (bits == 0)
        {
            // No bits store no information: every value is the start.
            for (int i = 0; i < itemsPerChunk; ++i)
                chunk[i] = m_Start;
            continue;
        }
        for (int i = 0; i < itemsPerChunk; ++i)
            chunk[i] = static_cast<float>(reader.Read(bits)) / scale + m_Start;
    }
    return true;
}

void PackedBitVector::PackInts(const uint32_t* data, size_t count)
{
    Clear();
    PackIntegers(data, count, m_NumItems, m_Data, m_BitSize);
}

void PackedBitVector::PackInts(const uint16_t* data, size_t count)
{
    Clear();
    PackIntegers(data, count, m_NumItems, m_Data, m_BitSize);
}

// Writes as many values as the vector holds, whatever the caller expects, so the target must be
// sized by GetNumItems.
bool PackedBitVector::UnpackInts(uint32_t* data) const
{
    if (!IsValid())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = reader.Read(m_BitSize);
    return true;
}

bool PackedBitVector::UnpackInts(uint16_t* data) const
{
    if (!IsValid())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = static_cast<uint16_t>(reader.Read(m_BitSize));
    return true;
}

namespace
{
// The unsigned third component of a unit vector stored as its first two. Quantised pairs may lie just
// outside the unit circle: they are pulled onto it and the third component is 0.
float CompleteUnitVector(float& x, float& y)
{
    // Takes x and y by reference because it may correct them. For 0.6 and 0.6, 1 - 0.72 leaves
    // 0.28 and the result is about 0.53. For 0.8 and 0.61 the sum of squares is 1.0121, so both
    // are divided by about 1.006 and the root of a negative number is avoided.
    const float zz = 1.0f - x * x - y * y;
    if (zz >= 0.0f)
        return std::sqrt(zz);
    const float length = std::sqrt(x * x + y * y);
    x /= length;
    y /= length;
    return 0.0f;
}
} // namespace

// --- CompressedMesh

void CompressedMesh::Compress(Mesh& mesh, int level)
{
    // Indexed by level: a higher one stores fewer bits, with vertices going from 20 to 16 to 10.
    // Tangents share the widths of the normals.
    static const int kVertexBits[] = {0, 20, 16, 10};
    static const int kUVBits[] = {0, 16, 10, 8};
    static const int kNormalBits[] = {0, 8, 8, 6};
    const int l = level >= 1 && level <= 3 ? level : 0;
    const VertexData& vertexData = mesh.GetVertexData();
    const uint32_t n = vertexData.GetVertexCount();

    dynamic_array<float> floats(kMemGeometryTemp);
    // Four floats a vertex fit the widest channel read into this buffer, the tangent; positions
    // and normals use three of them.
    floats.resize_initialized(static_cast<size_t>(n) * 4, 0.0f);
    if (mesh.HasChannel(kShaderChannelVertex))
    {
        mesh.ExtractChannelFloats(kShaderChannelVertex, floats.data(), 3);
        m_Vertices.PackFloats(floats.data(), 3, 12, static_cast<int>(n), kVertexBits[l], false);
    }
    else
        m_Vertices.Clear();

    const Mesh::IndexContainer& indexBuffer = mesh.GetIndexBuffer();
    dynamic_array<uint16_t> indices(kMemGeometryTemp);
    // The index buffer is held as bytes, two for each index. It is packed whole, without regard to
    // submeshes or their topology.
    indices.resize_uninitialized(indexBuffer.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), indexBuffer.data(), indices.size() * 2);
    m_Triangles.PackInts(indices.data(), indices.size());

    m_UV.Clear();
    const bool uv0 = mesh.HasChannel(kShaderChannelTexCoord0);
    const bool uv1 = mesh.HasChannel(kShaderChannelTexCoord1);
    if (uv0)
    {
        dynamic_array<float> uv(kMemGeometryTemp);
        // Both UV sets go into one vector: the first set of all vertices, then the second. They
        // share one start, range and width, and Decompress tells that a second set exists from the
        // item count being 4n instead of 2n.
        uv.resize_initialized(static_cast<size_t>(n) * (uv1 ? 4 : 2), 0.0f);
        mesh.ExtractChannelFloats(kShaderChannelTexCoord0, uv.data(), 2);
        if (uv1)
            mesh.ExtractChannelFloats(kShaderChannelTexCoord1, uv.data() + static_cast<size_t>(n) * 2, 2);
        // UVs are the one channel packed with adjustment, so tiled coordinates keep their
        // precision: at 10 bits, a range of 8 is stored in 13.
        m_UV.PackFloats(uv.data(), 2, 8, static_cast<int>(n * (uv1 ? 2 : 1)), kUVBits[l], true);
    }
    else if (uv1)
        LogMessage("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. "
                   "UVs will "
                   "be dropped.",
                   0, kCompressedMeshFile, __LINE__, kLogModeError);

    dynamic_array<float> pairs(kMemGeometryTemp);
    dynamic_array<uint32_t> signs(kMemGeometryTemp);
    m_Normals.Clear();
    m_NormalSigns.Clear();
    if (mesh.HasChannel(kShaderChannelNormal))
    {
        mesh.ExtractChannelFloats(kShaderChannelNormal, floats.data(), 3);
        pairs.resize_uninitialized(static_cast<size_t>(n) * 2);
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            // Only x and y are stored. CompleteUnitVector gets the size of z back from the unit
            // length, so z needs just its sign, and a z of 0 is filed with the negatives.
            pairs[v * 2] = floats[v * 3];
            pairs[v * 2 + 1] = floats[v * 3 + 1];
            signs[v] = floats[v * 3 + 2] > 0.0f ? 1u : 0u;
        }
        m_Normals.PackFloats(pairs.data(), 2, 8, static_cast<int>(n), kNormalBits[l], false);
        m_NormalSigns.PackInts(signs.data(), signs.size());
    }
    m_Tangents.Clear();
    m_TangentSigns.Clear();
    if (mesh.HasChannel(kShaderChannelTangent))
    {
        mesh.ExtractChannelFloats(kShaderChannelTangent, floats.data(), 4);
        pairs.resize_uninitialized(static_cast<size_t>(n) * 2);
        signs.resize_uninitialized(static_cast<size_t>(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            pairs[v * 2] = floats[v * 4];
            pairs[v * 2 + 1] = floats[v * 4 + 1];
            // Two signs a vertex, z and then w. The size of w is not kept; it comes back as 1 or
            // -1.
            signs[v * 2] = floats[v * 4 + 2] > 0.0f ? 1u : 0u;
            signs[v * 2 + 1] = floats[v * 4 + 3] > 0.0f ? 1u : 0u;
        }
        m_Tangents.PackFloats(pairs.data(), 2, 8, static_cast<int>(n), kNormalBits[l], false);
        m_TangentSigns.PackInts(signs.data(), signs.size());
    }
    m_Colors.Clear();
    if (mesh.HasChannel(kShaderChannelColor))
    {
        dynamic_array<ColorRGBA32> colors(kMemGeometryTemp);
        colors.resize_uninitialized(n);
        mesh.ExtractColors32(colors.data());
        signs.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
            signs[v] = colors[v].GetUInt32();
        m_Colors.PackInts(signs.data(), signs.size());
    }

    m_Weights.Clear();
    m_BoneIndices.Clear();
    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemGeometryTemp);
        dynamic_array<uint32_t> bones(kMemGeometryTemp);
        for (const BoneInfluence& influence : skin)
        {
            // The last slot with a weight, so that gaps before it are still written in place. A
            // vertex without weights keeps slot 0, which then receives the full 31 below.
            int last = 0;
            for (int k = 1; k < 4; ++k)
                if (influence.weight[k] != 0.0f)
                    last = k;
            uint32_t sum = 0;
            int appended = 0;
            for (int k = 0; k < 3 && k <= last; ++k)
            {
                // Weights are whole 31sts, cut down, and a vertex ends once its sum reaches 31. A
                // single full weight thus takes one entry.
                const float scaled = influence.weight[k] * 31.0f;
                const uint32_t w =
                    scaled > 0.0f ? (scaled >= 31.0f ? 31u : static_cast<uint32_t>(scaled)) : 0u;
                weights.push_back(w);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[k]));
                sum += w;
                ++appended;
                if (sum >= 31)
                    break;
            }
            // The sum is usually short after cutting. Weights 0.4, 0.3, 0.2 and 0.1 give 12, 9 and
            // 6, so only the fourth bone is added and its weight is implied as 31 - 27 = 4.
            // Weights 0.5 and 0.5 give 15 and 15; the last one is raised to 16, as a sum below 31
            // would make the decoder take the next vertex's entry for this one.
            if (appended == 3 && sum < 31)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            else if (sum < 31)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), weights.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
    // Bind poses are not packed here. With no items, Decompress leaves the mesh's m_BindPose as it
    // is.
    m_BindPoses.Clear();
}

// Fills the mesh part by part. A damaged part is reported and skipped while the others still load,
// and the result is false if there was any. The counts are checked first, because the channels are
// created from what passed.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    bool sound = true;
    uint32_t n = m_Vertices.GetNumItems() / 3;
    // Without usable positions n becomes 0, which also switches off the UVs, normals, tangents,
    // colours and skin below. The limit of 65535 keeps the int casts of n and its multiples in
    // range.
    if (!m_Vertices.IsValid() || n > 65535)
    {
        CompressionError(mesh, "vertex");
        sound = false;
        n = 0;
    }

    mesh.m_IndexBuffer.clear();
    if (m_Triangles.IsValid())
    {
        // Two bytes an item, so the buffer has exactly the room UnpackInts fills.
        mesh.m_IndexBuffer.resize_initialized(static_cast<size_t>(m_Triangles.GetNumItems()) * 2, 0);
        m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(mesh.m_IndexBuffer.data()));
    }
    else
    {
        CompressionError(mesh, "index");
        sound = false;
    }

    const uint64_t items2 = static_cast<uint64_t>(n) * 2;
    const uint32_t uvItems = m_UV.GetNumItems();
    bool hasUV = uvItems != 0 && n != 0;
    // More items than 2n are fine, as a second UV set follows the first; fewer could not cover the
    // vertices.
    if (hasUV && (!m_UV.IsValid() || uvItems < items2))
    {
        CompressionError(mesh, "uv");
        sound = false;
        hasUV = false;
    }
    bool hasNormals = m_Normals.GetNumItems() != 0 && n != 0;
    // Both streams must reach every vertex, since a normal needs its pair and its sign. Otherwise
    // the whole channel is dropped.
    if (hasNormals && (!m_Normals.IsValid() || m_Normals.GetNumItems() < items2 || !m_NormalSigns.IsValid() ||
                       m_NormalSigns.GetNumItems() < n))
    {
        CompressionError(mesh, "normal");
        sound = false;
        hasNormals = false;
    }
    bool hasTangents = m_Tangents.GetNumItems() != 0 && n != 0;
    if (hasTangents && (!m_Tangents.IsValid() || m_Tangents.GetNumItems() < items2 ||
                        !m_TangentSigns.IsValid() || m_TangentSigns.GetNumItems() < items2))
    {
        CompressionError(mesh, "tangent");
        sound = false;
        hasTangents = false;
    }
    bool hasColors = m_Colors.GetNumItems() != 0 && n != 0;
    if (hasColors && (!m_Colors.IsValid() || m_Colors.GetNumItems() < n))
    {
        CompressionError(mesh, "colour");
        sound = false;
        hasColors = false;
    }

    // Holds only the channels that passed the checks, so none is created and then left unfilled.
    uint32_t mask = n != 0 ? 1u << kShaderChannelVertex : 0u;
    if (hasNormals)
        mask |= 1u << kShaderChannelNormal;
    if (hasUV)
        mask |= 1u << kShaderChannelTexCoord0;
    // Only exactly 4n items mean a second set. Any other surplus is ignored.
    if (hasUV && uvItems == items2 * 2)
        mask |= 1u << kShaderChannelTexCoord1;
    if (hasTangents)
        mask |= 1u << kShaderChannelTangent;
    if (hasColors)
        mask |= 1u << kShaderChannelColor;
    mesh.m_Skin.clear();
    // Decoded values are floats: the full-precision layout holds them, PostLoad converts from there.
    mesh.ResizeVertices(n, mask, mesh.GetStreamsLayout(), GetVertexChannelsLayout(0));
    // Channel pointers and strides are taken from here after the resize, which sets up the layout
    // they depend on.
    const VertexData& data = mesh.m_VertexData;

    if (n != 0)
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelVertex)), 3,
                                data.GetChannelStride(kShaderChannelVertex), 0, static_cast<int>(n));
    if (hasUV)
    {
        m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelTexCoord0)), 2,
                          data.GetChannelStride(kShaderChannelTexCoord0), 0, static_cast<int>(n));
        // The second set starts after the 2n values of the first.
        if ((mask & (1u << kShaderChannelTexCoord1)) != 0)
            m_UV.UnpackFloats(reinterpret_cast<float*>(data.GetChannelPointer(kShaderChannelTexCoord1)), 2,
                              data.GetChannelStride(kShaderChannelTexCoord1), static_cast<int>(n * 2),
                              static_cast<int>(n));
    }

    if (m_BindPoses.GetNumItems() != 0)
    {
        if (m_BindPoses.IsValid())
        {
            // Fewer than 16 values make no pose.
            const uint32_t poses = m_BindPoses.GetNumItems() / 16;
            // A pose is 16 floats in a row, so one matrix serves as one chunk and
            // sizeof(Matrix4x4f) as the stride.
            mesh.m_BindPose.resize_initialized(poses, Matrix4x4f::identity());
            if (poses != 0)
                m_BindPoses.UnpackFloats(mesh.m_BindPose.data()->GetPtr(), 16, sizeof(Matrix4x4f), 0,
                                         static_cast<int>(poses));
        }
        else
        {
            CompressionError(mesh, "bind pose");
            sound = false;
        }
    }

    dynamic_array<float> pairs(kMemGeometryTemp);
    dynamic_array<uint32_t> signs(kMemGeometryTemp);
    if (hasNormals)
    {
        pairs.resize_uninitialized(items2);
        // Sized by the stream's own count and not by n: UnpackInts writes all its items, and the
        // check above only asked for at least n.
        signs.resize_uninitialized(m_NormalSigns.GetNumItems());
        m_Normals.UnpackFloats(pairs.data(), 2, 8, 0, static_cast<int>(n));
        m_NormalSigns.UnpackInts(signs.data());
        StrideIterator<Vector3f> out = data.GetChannel<Vector3f>(kShaderChannelNormal);
        for (uint32_t v = 0; v < n; ++v)
        {
            float x = pairs[v * 2], y = pairs[v * 2 + 1];
            const float z = CompleteUnitVector(x, y);
            out[v] = Vector3f(x, y, signs[v] == 0 ? -z : z);
        }
    }
    if (hasTangents)
    {
        pairs.resize_uninitialized(items2);
        signs.resize_uninitialized(m_TangentSigns.GetNumItems());
        m_Tangents.UnpackFloats(pairs.data(), 2, 8, 0, static_cast<int>(n));
        m_TangentSigns.UnpackInts(signs.data());
        StrideIterator<Vector4f> out = data.GetChannel<Vector4f>(kShaderChannelTangent);
        for (uint32_t v = 0; v < n; ++v)
        {
            float x = pairs[v * 2], y = pairs[v * 2 + 1];
            const float z = CompleteUnitVector(x, y);
            // Reads the signs in the order Compress wrote them, z and then w.
            out[v] = Vector4f(x, y, signs[v * 2] == 0 ? -z : z, signs[v * 2 + 1] != 0 ? 1.0f : -1.0f);
        }
    }
    if (hasColors)
    {
        signs.resize_uninitialized(m_Colors.GetNumItems());
        m_Colors.UnpackInts(signs.data());
        StrideIterator<ColorRGBA32> out = data.GetChannel<ColorRGBA32>(kShaderChannelColor);
        for (uint32_t v = 0; v < n; ++v)
            out[v] = ColorRGBA32(signs[v]);
    }

    if (m_Weights.GetNumItems() != 0)
    {
        dynamic_array<uint32_t> weights(kMemGeometryTemp);
        dynamic_array<uint32_t> bones(kMemGeometryTemp);
        // The skin depends on both streams and on vertices being there; if one is missing, the
        // error below is reported and the mesh stays unskinned.
        bool skinSound = m_Weights.IsValid() && m_BoneIndices.IsValid() && n != 0;
        if (skinSound)
        {
            weights.resize_uninitialized(m_Weights.GetNumItems());
            bones.resize_uninitialized(m_BoneIndices.GetNumItems());
            m_Weights.UnpackInts(weights.data());
            m_BoneIndices.UnpackInts(bones.data());
            BoneInfluence zero;
            std::memset(&zero, 0, sizeof(zero));
            // Starts from zeros, so slots that a vertex does not use keep weight 0 and bone 0.
            mesh.m_Skin.resize_initialized(n, zero);
        }
        // The walk keeps its place in vertex, slot and sum, because entries carry no vertex
        // number. The bone index has its own position, as a fourth influence uses a bone without
        // using a weight.
        uint32_t vertex = 0, slot = 0, sum = 0;
        size_t bone = 0;
        for (size_t i = 0; skinSound && i < weights.size(); ++i)
        {
            // Weights that describe more vertices than there are, or bones the index stream lacks.
            if (vertex >= n || bone >= bones.size())
            {
                skinSound = false;
                break;
            }
            BoneInfluence& influence = mesh.m_Skin[vertex];
            influence.weight[slot] = static_cast<float>(weights[i] / 31.0);
            influence.boneIndex[slot] = static_cast<int>(bones[bone++]);
            sum += weights[i];
            // A sum of 31 closes the vertex. Entries 16 and 15 fill two slots, and the next entry
            // belongs to the next vertex.
            if (sum >= 31)
            {
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else if (slot == 2)
            {
                // Three weights short of 31 imply a fourth influence, and its bone must still be
                // in the stream.
                if (bone >= bones.size())
                {
                    skinSound = false;
                    break;
                }
                // The fourth weight is what the three leave over: after 12, 9 and 6 it is 4 / 31,
                // about 0.129.
                influence.weight[3] = static_cast<float>((31.0 - sum) / 31.0);
                influence.boneIndex[3] = static_cast<int>(bones[bone++]);
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else
                ++slot;
        }
        if (!skinSound)
        {
            // A failure can come halfway through the vertices, so the entire skin is dropped
            // rather than left half filled.
            mesh.m_Skin.clear();
            CompressionError(mesh, "skin");
            sound = false;
        }
    }
    return sound;
}

// --- rotation curves

void PackedQuatVector::PackQuaternions(const Quaternionf* data, size_t count)
{
    m_NumItems = static_cast<uint32_t>(count);
    m_Data.clear();
    // Each quaternion takes exactly 32 bits: 3 for the header, 9 for one component and 10 for each
    // of two others.
    m_Data.resize_initialized(count * 4, 0);
    BitWriter writer(m_Data.data());
    for (size_t i = 0; i < count; ++i)
    {
        const float c[4] = {data[i].x, data[i].y, data[i].z, data[i].w};
        uint32_t largest = 0;
        // Only a strictly larger component replaces the choice, so the first one wins a tie.
        // Leaving out the largest keeps the rebuilt value accurate, as it is the one furthest from
        // zero.
        for (uint32_t k = 1; k < 4; ++k)
            if (std::fabs(c[k]) > std::fabs(c[largest]))
                largest = k;
        // The header holds the index of the omitted component in its low two bits and its sign in
        // the third.
        writer.Write(largest | (c[largest] < 0.0f ? 4u : 0u), 3);
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            // The component after the omitted one, going round from w to x, gets 9 bits.
            // UnpackQuaternions uses the same rule, so the widths need no storage.
            const uint32_t bits = k == ((largest + 1) & 3) ? 9u : 10u;
            // Maps -1..1 to 0..1 and cuts to whole steps. A component of 0 gives 255 of 511 or 511
            // of 1023.
            float t = (c[k] + 1.0f) * 0.5f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float q = t * static_cast<float>(MaxValue(bits));
            writer.Write(q > 0.0f ? static_cast<uint32_t>(q) : 0u, bits);
        }
    }
}

bool PackedQuatVector::UnpackQuaternions(Quaternionf* data) const
{
    // The count is widened to 64 bits before the multiplication, so a huge claimed count cannot
    // wrap and pass.
    if (m_Data.size() < static_cast<uint64_t>(m_NumItems) * 4)
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (uint32_t i = 0; i < m_NumItems; ++i)
    {
        const uint32_t header = reader.Read(3);
        const uint32_t largest = header & 3;
        float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        double squares = 0.0;
        for (uint32_t k = 0; k < 4; ++k)
        {
            if (k == largest)
                continue;
            const uint32_t bits = k == ((largest + 1) & 3) ? 9u : 10u;
            const uint32_t q = reader.Read(bits);
            // The inverse of the mapping in PackQuaternions: 255 / 255.5 - 1 is about -0.002, so a
            // packed 0 returns slightly below 0. The omitted component then follows from the unit
            // length, which the input is assumed to have had.
            c[k] = static_cast<float>(q / (MaxValue(bits) * 0.5) - 1.0);
            squares += static_cast<double>(c[k]) * c[k];
        }
        // Quantisation can push the others past unit length: the largest then has nothing left.
        const double rest = 1.0 - squares;
        c[largest] = rest > 0.0 ? static_cast<float>(std::sqrt(rest)) : 0.0f;
        if ((header & 4) != 0)
            c[largest] = -c[largest];
        data[i] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
    return true;
}

// Stores times as steps in whole hundredths from key to key. Keys at 0.5 and 1.25 become 50 and
// 125, stored as 50 and 75, and small steps need few bits.
void CompressedAnimationCurve::PackKeyTimes(PackedIntVector& out, const QuaternionKey* keys, size_t count)
{
    // Starts at 0, so a curve whose times are not negative keeps the time before its first key as
    // the first step.
    float first = 0.0f;
    for (size_t i = 0; i < count; ++i)
        first = keys[i].time < first ? keys[i].time : first;
    dynamic_array<uint32_t> steps(kMemGeometryTemp);
    steps.resize_uninitialized(count);
    uint32_t previous = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Cut to a hundredth. The cap is the largest float below 2^32, since converting anything
        // larger to 32 bits is undefined.
        const float hundredths = (keys[i].time - first) * 100.0f;
        const uint32_t c =
            hundredths > 0.0f
                ? (hundredths >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(hundredths))
                : 0u;
        // A key earlier than the one before wraps round: 100 followed by 40 stores 2^32 - 60.
        // UnpackKeyTimes cuts its sum to 32 bits and gets 40 back.
        steps[i] = c - previous;
        previous = c;
    }
    out.PackInts(steps.data(), steps.size());
}

// Sizes keys to the number of steps and sets only their times; values and slopes hold a
// placeholder that Unpack overwrites.
bool CompressedAnimationCurve::UnpackKeyTimes(const PackedIntVector& in, dynamic_array<QuaternionKey>& keys)
{
    if (!in.IsValid())
        return false;
    dynamic_array<uint32_t> steps(kMemGeometryTemp);
    steps.resize_uninitialized(in.GetNumItems());
    in.UnpackInts(steps.data());
    QuaternionKey zero;
    zero.time = 0.0f;
    zero.value = zero.inSlope = zero.outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    keys.resize_initialized(steps.size(), zero);
    uint64_t sum = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        // The sum is kept whole and cut to 32 bits only for the result, which undoes the wrapped
        // steps of PackKeyTimes.
        sum += steps[i];
        keys[i].time = static_cast<float>(static_cast<double>(static_cast<uint32_t>(sum)) * 0.01);
    }
    return true;
}

void CompressedAnimationCurve::Pack(const AnimationCurve<Quaternionf>& curve, const std::string& path)
{
    const size_t count = curve.GetKeys().size();
    PackKeyTimes(m_Times, curve.GetKeys().data(), count);
    dynamic_array<Quaternionf> values(kMemGeometryTemp);
    values.resize_uninitialized(count);
    dynamic_array<float> slopes(kMemGeometryTemp);
    // Room for the in-slopes of all keys followed by the out-slopes of all keys, four floats each.
    slopes.resize_uninitialized(count * 8);
    bool differ = false;
    for (size_t i = 0; i < count; ++i)
    {
        const QuaternionKey& key = curve.GetKeys()[i];
        values[i] = key.value;
        const float in[4] = {key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w};
        const float out[4] = {key.outSlope.x, key.outSlope.y, key.outSlope.z, key.outSlope.w};
        for (int k = 0; k < 4; ++k)
        {
            slopes[i * 4 + k] = in[k];
            slopes[count * 4 + i * 4 + k] = out[k];
            // A NaN never equals itself: it keeps its own out-slope.
            differ = differ || !(in[k] == out[k]);
        }
    }
    m_Values.PackQuaternions(values.data(), count);
    // The out-slopes are stored only if some key has one that differs from its in-slope; if not,
    // Unpack reuses the in-slopes. The 6 bits spread over one range for all slopes, so a single
    // steep key makes the steps coarser for the others.
    m_Slopes.PackFloats(slopes.data(), 1, 4, static_cast<int>(count * (differ ? 8 : 4)), 6, false);
    m_PreInfinity = curve.GetPreInfinityInternal();
    m_PostInfinity = curve.GetPostInfinityInternal();
    m_Path = path;
}

bool CompressedAnimationCurve::Unpack(AnimationCurve<Quaternionf>& curve, std::string& path) const
{
    // Emptied first, so each failure below leaves a curve without keys. The path is set even then.
    curve.Assign(nullptr, nullptr);
    path = m_Path;
    const uint32_t count = m_Times.GetNumItems();
    const uint64_t slopeItems = m_Slopes.GetNumItems();
    // Times, values and slopes must agree on the number of keys, as the arrays below are sized
    // from count while the unpack calls write the streams' own counts. Slopes come as 4 or 8
    // floats a key, and none only for a curve without keys.
    const bool sound =
        m_Times.IsValid() && m_Values.GetNumItems() == count && m_Slopes.IsValid() &&
        (slopeItems == 0 ? count == 0 : (slopeItems == 4ull * count || slopeItems == 8ull * count));
    if (!sound)
    {
        LogMessageString(FormatString("Compressed rotation curve '%s' is damaged; it is left without keys.",
                                      m_Path.c_str()),
                         0, kCompressedMeshFile, __LINE__, kLogModeError);
        return false;
    }
    dynamic_array<Quaternionf> values(kMemGeometryTemp);
    values.resize_uninitialized(count);
    dynamic_array<float> slopes(kMemGeometryTemp);
    slopes.resize_uninitialized(static_cast<size_t>(slopeItems));
    dynamic_array<QuaternionKey> keys(kMemAnimation);
    if (!UnpackKeyTimes(m_Times, keys) || !m_Values.UnpackQuaternions(values.data()) ||
        (slopeItems != 0 && !m_Slopes.UnpackFloats(slopes.data(), 1, 4)))
        return false;
    // Also true for an empty curve, where 0 equals 0, but then the loop does not run.
    const bool ownOut = slopeItems == 8ull * count;
    for (uint32_t i = 0; i < count; ++i)
    {
        QuaternionKey& key = keys[i];
        key.value = values[i];
        const float* in = slopes.data() + i * 4;
        // The out-slopes begin after the count * 4 floats of in-slopes, as Pack laid them out.
        const float* out = ownOut ? slopes.data() + count * 4 + i * 4 : in;
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.Assign(keys.begin(), keys.end());
    curve.SetPreInfinityInternal(m_PreInfinity);
    curve.SetPostInfinityInternal(m_PostInfinity);
    return true;
}
