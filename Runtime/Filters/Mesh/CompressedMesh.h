#pragma once
// The quantised stored forms: PackedBitVector (a bit stream of values, least significant bit first, with
// a float range and start for float data), the CompressedMesh a mesh of compression level 1 to 3 is stored
// as, and the CompressedAnimationCurve of rotation curves. Decoding trusts nothing it reads: a vector
// whose bit size or byte count cannot hold its items is refused and its member dropped with an error.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "core-math/Quaternion.h"

class Mesh;

class PackedBitVector
{
public:
    PackedBitVector() : m_NumItems(0), m_Range(0.0f), m_Start(0.0f), m_Data(kMemGeometry), m_BitSize(0) {}

    // Packs chunkCount x itemsPerChunk floats read from chunks chunkStride bytes apart. With adjust the
    // bit size grows by ceil(log2(range)) (at least 1 bit is kept; a zero range is not adjusted).
    void PackFloats(const float* data, int itemsPerChunk, size_t chunkStride, int chunkCount, int bitSize,
                    bool adjust);
    // Writes chunkCount (-1: all) chunks from item firstItem on; false (nothing written) when the stored
    // data cannot hold the items asked for.
    bool UnpackFloats(float* data, int itemsPerChunk, size_t chunkStride, int firstItem = 0,
                      int chunkCount = -1) const;
    void PackInts(const uint32_t* data, size_t count);
    void PackInts(const uint16_t* data, size_t count);
    // m_NumItems values; false (nothing written) for damaged data.
    bool UnpackInts(uint32_t* data) const;
    bool UnpackInts(uint16_t* data) const;

    // The bit size is at most 32, the bytes hold every item, and zero-bit items are not past 2^18.
    bool IsValid() const;
    uint32_t GetNumItems() const { return m_NumItems; }
    int GetBitSize() const { return m_BitSize; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    void Clear();

    bool operator==(const PackedBitVector& o) const;

    // The float form (items, range, start, bytes, bit size) and the integer form (items, bytes, bit size).
    template <class TransferFunction> void TransferFloat(TransferFunction& transfer);
    template <class TransferFunction> void TransferInt(TransferFunction& transfer);

protected:
    uint32_t m_NumItems;
    float m_Range;
    float m_Start;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize;
};

class PackedFloatVector : public PackedBitVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferFloat(transfer); }
};

class PackedIntVector : public PackedBitVector
{
public:
    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferInt(transfer); }
};

template <class TransferFunction> inline void PackedBitVector::TransferFloat(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template <class TransferFunction> inline void PackedBitVector::TransferInt(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

class CompressedMesh
{
public:
    // Fills every member from the mesh at level 1, 2 or 3 (another level packs floats with 0 bits).
    void Compress(Mesh& mesh, int level);
    // Fills the mesh's index buffer, vertex channels, bind poses (when stored) and skin. Damaged members
    // are left out with an error naming the mesh; the answer is false when any was.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;
};

// m_Values: 32 bits a quaternion, no range or bit size.
class PackedQuatVector
{
public:
    PackedQuatVector() : m_NumItems(0), m_Data(kMemGeometry) {}
    void PackQuaternions(const Quaternionf* data, size_t count);
    // m_NumItems quaternions; false (nothing written) when the bytes cannot hold them.
    bool UnpackQuaternions(Quaternionf* data) const;
    uint32_t GetNumItems() const { return m_NumItems; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }

    static const char* GetTypeString() { return "PackedQuatVector"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

private:
    uint32_t m_NumItems;
    dynamic_array<uint8_t> m_Data;
};

class CompressedAnimationCurve
{
public:
    typedef Keyframe<Quaternionf> QuaternionKey;

    // slopes: 4 a key when every key's out-slope equals its in-slope, else 8.
    void Pack(const AnimationCurve<Quaternionf>& curve, const std::string& path);
    // False (the curve keeps no keys) when a member is damaged; logged.
    bool Unpack(AnimationCurve<Quaternionf>& curve, std::string& path) const;

    // Key times in hundredths of a second after the first, as differences.
    static void PackKeyTimes(PackedIntVector& out, const QuaternionKey* keys, size_t count);
    static bool UnpackKeyTimes(const PackedIntVector& in, dynamic_array<QuaternionKey>& keys);

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Align();
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
};
