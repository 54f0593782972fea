#pragma once
// One skin job built from fuzz input: bones per vertex, channel flags, strides, offsets, copy range and
// counts from the bytes, every buffer placed so that it ends right at a page no access is allowed to. A job
// that reads or writes one byte past its input, influence records, bone matrices or output faults at once
// (and the address sanitizer names it). Jobs the kernels take must agree bit for bit with the portable loops.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Filters/Mesh/MeshSkinning.h"

namespace skinjobfuzz
{
// size bytes ending at a page without access; null for size 0.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size, size_t alignment = 1) : m_Base(nullptr), m_Length(0), m_Data(nullptr)
    {
        if (size == 0)
            return;
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t rounded = (size + alignment - 1) / alignment * alignment;
        m_Length = (rounded + page - 1) / page * page + page;
        void* base = mmap(nullptr, m_Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED)
            std::abort();
        m_Base = static_cast<uint8_t*>(base);
        mprotect(m_Base + m_Length - page, page, PROT_NONE);
        // The end of the buffer touches the guard; an alignment that does not divide the size leaves a gap.
        m_Data = m_Base + m_Length - page - rounded;
        std::memset(m_Data, 0, rounded);
    }
    ~GuardedBuffer()
    {
        if (m_Base != nullptr)
            munmap(m_Base, m_Length);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    uint8_t* Data() const { return m_Data; }

private:
    uint8_t* m_Base;
    size_t m_Length;
    uint8_t* m_Data;
};

class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_At(0) {}
    uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At;
};

inline void RunOne(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t shape = in.Byte();
    static const int kBones[5] = {1, 2, 4, 3, 0};
    const int bonesPerVertex = kBones[shape % 5];
    const bool normals = (shape & 0x10) != 0;
    const bool tangents = (shape & 0x20) != 0;
    // Mostly the packed layouts, else anything up to 64 bytes a vertex.
    const bool packed = (shape & 0xC0) == 0;
    const int packedSize = tangents && normals ? 40 : (normals ? 24 : 12);
    const int inStride = packed ? packedSize : in.Byte() % 65;
    const int outStride = packed ? packedSize : ((shape & 0x40) != 0 ? inStride : in.Byte() % 65);
    const int normalOffset = packed ? 12 : in.Byte() % 64;
    const int tangentOffset = packed ? 24 : in.Byte() % 64;
    const int copyOffset = packed ? 0 : in.Byte() % 64;
    const int copySize = packed ? 0 : in.Byte() % 32;
    const int vertexCount = 1 + in.Byte() % 48;
    const int boneCount = 1 + in.Byte() % 8;

    const size_t record = bonesPerVertex == 1 ? 4 : static_cast<size_t>(bonesPerVertex > 0 ? bonesPerVertex : 1) * 8;
    GuardedBuffer input(static_cast<size_t>(vertexCount) * static_cast<size_t>(inStride));
    GuardedBuffer influences(static_cast<size_t>(vertexCount) * record);
    GuardedBuffer bones(static_cast<size_t>(boneCount) * 64, 64);
    GuardedBuffer output(static_cast<size_t>(vertexCount) * static_cast<size_t>(outStride));
    GuardedBuffer twin(static_cast<size_t>(vertexCount) * static_cast<size_t>(outStride));
    if (input.Data() != nullptr)
        for (size_t i = 0; i < static_cast<size_t>(vertexCount) * static_cast<size_t>(inStride); ++i)
            input.Data()[i] = static_cast<uint8_t>(in.Byte() & 0x3F); // small finite floats, mostly
    float* matrices = reinterpret_cast<float*>(bones.Data());
    for (int i = 0; i < boneCount * 16; ++i)
        matrices[i] = static_cast<float>(static_cast<int8_t>(in.Byte())) * 0.125f;
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* r = influences.Data() + record * static_cast<size_t>(v);
        const int slots = bonesPerVertex == 1 ? 1 : static_cast<int>(record / 8);
        for (int k = 0; k < slots; ++k)
        {
            const int32_t index = in.Byte() % boneCount;
            const float weight = static_cast<float>(in.Byte()) / 255.0f;
            if (bonesPerVertex == 1)
                std::memcpy(r, &index, 4);
            else
            {
                std::memcpy(r + 4 * k, &weight, 4);
                std::memcpy(r + 4 * slots + 4 * k, &index, 4);
            }
        }
    }

    SkinJob job;
    ClearSkinJob(job);
    job.bonesPerVertex = bonesPerVertex;
    job.influences = influences.Data();
    job.boneCount = boneCount;
    job.inVertices = input.Data();
    job.outVertices = output.Data();
    job.inStride = inStride;
    job.outStride = outStride;
    job.copyOffset = copyOffset;
    job.copySize = copySize;
    job.normalOffset = normalOffset;
    job.tangentOffset = tangentOffset;
    job.skinNormals = normals;
    job.skinTangents = tangents;
    job.vertexCount = vertexCount;
    job.boneMatrices = matrices;
    RunSkinJob(job);

    if (IsSkinJobRunnable(job) && output.Data() != nullptr)
    {
        SkinJob portable = job;
        portable.outVertices = twin.Data();
        RunSkinJobPortable(portable);
        const size_t bytes = static_cast<size_t>(vertexCount) * static_cast<size_t>(outStride);
        // The kernels write only the skinned channels too, so equal layouts give equal bytes.
        if (std::memcmp(output.Data(), twin.Data(), bytes) != 0)
            std::abort();
    }
}
} // namespace skinjobfuzz
