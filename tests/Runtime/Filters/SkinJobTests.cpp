// Skin jobs through RunSkinJob (kernels and portable loops) and the batching vertex transform's two paths.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/TransformVertices.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"

namespace
{
// The default quaternion has to mean no rotation: the tests below expect a normal to come through
// this matrix unchanged.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(x, y, z), Quaternionf());
    return m;
}

// Owns the bone matrices of one skin job: the constructor clears the job, allocates the matrices
// and fills them, and the destructor releases them. The influence and vertex pointers that a test
// sets are borrowed, so those buffers must outlive the run.
struct Job
{
    SkinJob job;
    explicit Job(const std::vector<Matrix4x4f>& bones)
    {
        // Clearing comes first, so that fields a test leaves alone, such as skinTangents, do not
        // hold stray values.
        ClearSkinJob(job);
        AllocateSkinJobBoneMatrices(job, static_cast<int>(bones.size()));
        for (size_t i = 0; i < bones.size(); ++i)
            std::memcpy(job.boneMatrices + 16 * i, bones[i].GetPtr(), 64);
        job.boneCount = static_cast<int>(bones.size());
    }
    ~Job() { ReleaseSkinJob(job); }
};

// Compares three floats in a row with the expected vector. The position at counts floats and not
// bytes, so a normal at byte offset 12 is read at 3.
void Read(const std::vector<float>& v, size_t at, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v[at], x, 1e-6f) << what;
    EXPECT_NEAR(v[at + 1], y, 1e-6f) << what;
    EXPECT_NEAR(v[at + 2], z, 1e-6f) << what;
}

// Runs three small jobs, each once packed and once padded: a move by one bone, a blend of two
// bones, and a rotated tangent. The expected values are the same for both layouts, so the kernel
// and the loop are held to the same arithmetic.
TEST(SkinJob, TheIssuesArithmeticOnEveryPath)
{
    // Packed layouts go to the kernels; the same vertex with a four-byte pad after it goes to the loops.
    for (int pad : {0, 4})
    {
        const char* path = pad == 0 ? "kernel" : "portable";
        {
            std::vector<Matrix4x4f> bones(4);
            // Only bone 3 gets the translation, so the result also shows that the index is used.
            bones[3] = Translation(1, 2, 3);
            Job j(bones);
            const int stride = 24 + pad;
            std::vector<float> in(static_cast<size_t>(stride / 4), 0.0f);
            in[4] = 1; // normal (0, 1, 0)
            std::vector<float> out(in.size(), -7.0f);
            // With one bone per vertex the influence is a bare bone index with no weight.
            const int32_t index = 3;
            j.job.bonesPerVertex = 1;
            j.job.influences = &index;
            j.job.inVertices = reinterpret_cast<const uint8_t*>(in.data());
            j.job.outVertices = reinterpret_cast<uint8_t*>(out.data());
            j.job.inStride = j.job.outStride = stride;
            j.job.skinNormals = true;
            j.job.normalOffset = 12;
            j.job.vertexCount = 1;
            // The return value tells whether the kernel took the job: true for the packed stride
            // of 24, false for 28.
            EXPECT_EQ(RunSkinJobVector(j.job), pad == 0) << path;
            // The call above may already have written the output, so it is filled again before
            // RunSkinJob is checked.
            out.assign(in.size(), -7.0f);
            RunSkinJob(j.job);
            // The position (0, 0, 0) moves to (1, 2, 3), while the normal stays (0, 1, 0) because
            // a translation does not act on directions.
            Read(out, 0, 1, 2, 3, path);
            Read(out, 3, 0, 1, 0, path);
            if (pad != 0)
            {
                // Float 6 is the pad at byte 24. The input holds 0 there, so copying the whole
                // stride would replace the -7.
                EXPECT_EQ(out[6], -7.0f) << "the pad is not written";
            }
        }
        {
            std::vector<Matrix4x4f> bones = {Translation(2, 0, 0), Translation(0, 2, 0)};
            Job j(bones);
            const int stride = 12 + pad;
            std::vector<float> in(static_cast<size_t>(stride / 4), 0.0f);
            std::vector<float> out(in.size(), 0.0f);
            // With two bones the influence is both weights followed by both indices, and the job
            // reads it through a plain pointer, so the order of the fields matters.
            const struct
            {
                float w[2];
                int32_t i[2];
            } two = {{0.5f, 0.5f}, {0, 1}};
            j.job.bonesPerVertex = 2;
            j.job.influences = &two;
            j.job.inVertices = reinterpret_cast<const uint8_t*>(in.data());
            j.job.outVertices = reinterpret_cast<uint8_t*>(out.data());
            j.job.inStride = j.job.outStride = stride;
            j.job.vertexCount = 1;
            RunSkinJob(j.job);
            // Half of (2, 0, 0) plus half of (0, 2, 0) gives (1, 1, 0).
            Read(out, 0, 1, 1, 0, path);
        }
        {
            Matrix4x4f rotation;
            // A quarter turn about z takes the x axis to the y axis, so the tangent (1, 0, 0) has
            // to come out as (0, 1, 0).
            rotation.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.57079633f));
            Job j({rotation});
            const int stride = 40 + pad;
            std::vector<float> in(static_cast<size_t>(stride / 4), 0.0f);
            in[3] = 1;  // normal (1, 0, 0)
            in[6] = 1;  // tangent (1, 0, 0, -1)
            in[9] = -1;
            std::vector<float> out(in.size(), 0.0f);
            const int32_t index = 0;
            j.job.bonesPerVertex = 1;
            j.job.influences = &index;
            j.job.inVertices = reinterpret_cast<const uint8_t*>(in.data());
            j.job.outVertices = reinterpret_cast<uint8_t*>(out.data());
            j.job.inStride = j.job.outStride = stride;
            j.job.skinNormals = j.job.skinTangents = true;
            j.job.normalOffset = 12;
            j.job.tangentOffset = 24;
            j.job.vertexCount = 1;
            RunSkinJob(j.job);
            Read(out, 6, 0, 1, 0, path);
            // The fourth tangent component is a sign and not part of the direction, so it passes
            // through unrotated.
            EXPECT_EQ(out[9], -1.0f) << path;
        }
    }
}

// Covers two jobs that skin less than they ask for. A tangent is skinned only together with a
// normal, so here just the position changes; a count of three bones per vertex writes nothing at
// all.
TEST(SkinJob, TangentsWithoutNormalsAreLeftAndThreeBonesWriteNothing)
{
    Job j({Translation(0, 5, 0)});
    // position then tangent, 28 bytes a vertex.
    std::vector<float> in = {1, 1, 1, 1, 0, 0, -1};
    std::vector<float> out(7, 9.0f);
    const int32_t index = 0;
    j.job.bonesPerVertex = 1;
    j.job.influences = &index;
    j.job.inVertices = reinterpret_cast<const uint8_t*>(in.data());
    j.job.outVertices = reinterpret_cast<uint8_t*>(out.data());
    j.job.inStride = j.job.outStride = 28;
    j.job.skinTangents = true;
    j.job.tangentOffset = 12;
    j.job.vertexCount = 1;
    // The vector entry point turns this layout down, so the RunSkinJob call below takes the
    // portable loop.
    EXPECT_FALSE(RunSkinJobVector(j.job));
    RunSkinJob(j.job);
    // The bone adds 5 to y, so (1, 1, 1) becomes (1, 6, 1).
    Read(out, 0, 1, 6, 1, "position");
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(out[i], 9.0f) << "tangent untouched";

    // The run above left a position in the buffer. Filling it again makes any write by the next
    // run visible.
    out.assign(7, 9.0f);
    j.job.bonesPerVertex = 3;
    RunSkinJob(j.job);
    for (float f : out)
        EXPECT_EQ(f, 9.0f);
}

TEST(SkinJob, KernelAndPortableLoopAgreeOnManyVertices)
{
    std::vector<Matrix4x4f> bones(3);
    bones[0] = Translation(1, 0, 0);
    bones[1].SetTR(Vector3f(0, 2, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    bones[2].SetTR(Vector3f(0, 0, 3), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.0f));
    const int count = 33;
    std::vector<float> in(static_cast<size_t>(10 * count));
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(static_cast<float>(i));
    std::vector<BoneInfluence> influences(count);
    // The first three indices name each bone once and the fourth is bone 0 again. Vertex 4 gets
    // {1, 2, 0, 0}, which weighs bone 0 by 0.5 and the other two by 0.25.
    for (int v = 0; v < count; ++v)
        influences[static_cast<size_t>(v)] = {{0.25f, 0.25f, 0.25f, 0.25f}, {v % 3, (v + 1) % 3, (v + 2) % 3, 0}};
    std::vector<float> kernel(in.size());
    std::vector<float> portable(in.size());
    // Pass 0 goes through RunSkinJob, which hands this packed 40-byte layout to the kernel; pass 1
    // calls the portable loop directly. Apart from the output buffer the two jobs are set up
    // alike.
    for (int pass = 0; pass < 2; ++pass)
    {
        Job j(bones);
        j.job.bonesPerVertex = 4;
        j.job.influences = influences.data();
        j.job.inVertices = reinterpret_cast<const uint8_t*>(in.data());
        j.job.outVertices = reinterpret_cast<uint8_t*>((pass == 0 ? kernel : portable).data());
        j.job.inStride = j.job.outStride = 40;
        j.job.skinNormals = j.job.skinTangents = true;
        j.job.normalOffset = 12;
        j.job.tangentOffset = 24;
        j.job.vertexCount = count;
        if (pass == 0)
            RunSkinJob(j.job);
        else
            RunSkinJobPortable(j.job);
    }
    // The comparison is bit for bit and has no tolerance, so a change in the order of additions or
    // multiplications in just one path can fail here.
    EXPECT_EQ(std::memcmp(kernel.data(), portable.data(), kernel.size() * 4), 0);
}

// Position, normal, colour and uv0 interleaved: 36 bytes a record.
struct BatchVertex
{
    float p[3];
    float n[3];
    // Four bytes at offset 24, between the normal and the uv at 28. All members align to 4 or
    // less, so the record has no gaps.
    uint8_t color[4];
    float uv[2];
};

// Describes an array of BatchVertex records as a source. The pointers go into the caller's array,
// which must stay alive while the source is used.
TransformVerticesSource Interleaved(const BatchVertex* v)
{
    TransformVerticesSource source;
    // A null channel means the mesh lacks it, so clearing the struct leaves just the four channels
    // set below.
    std::memset(&source, 0, sizeof(source));
    source.channels[kShaderChannelVertex] = reinterpret_cast<const uint8_t*>(v->p);
    source.channels[kShaderChannelNormal] = reinterpret_cast<const uint8_t*>(v->n);
    source.channels[kShaderChannelColor] = v->color;
    source.channels[kShaderChannelTexCoord0] = reinterpret_cast<const uint8_t*>(v->uv);
    // The first four strides belong to position, normal, colour and uv0. All four are the full
    // record size because the channels share one stream.
    for (int c = 0; c < 4; ++c)
        source.strides[c] = sizeof(BatchVertex);
    return source;
}

// Feeds the same two vertices in once as a single stream and once as two, and expects the same
// 36-byte output records from the kernel and the loop.
TEST(TransformMeshVertices, InterleavedGoesToTheKernelSplitStreamsToTheLoopSameBytes)
{
    static_assert(sizeof(BatchVertex) == 36, "packed");
    const BatchVertex in[2] = {{{1, 2, 3}, {0, 0, 1}, {255, 0, 255, 0}, {0.5f, 0.25f}},
                               {{-1, 0, 4}, {0, 1, 0}, {1, 2, 3, 4}, {1, 0}}};
    const TransformVerticesSource interleaved = Interleaved(in);
    const TransformVerticesPath path = ChooseTransformVerticesPath(interleaved, false);
    EXPECT_EQ(path.row, 1) << "normal row";
    // The extra words are what follows the normal: one for the colour and two for uv0.
    EXPECT_EQ(path.extraWords, 3);
    Matrix4x4f m;
    m.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f));
    // The last 8 bytes lie beyond the two records and keep the fill value unless the kernel writes
    // too far.
    std::vector<uint8_t> kernel(2 * 36 + 8, 0xCD);
    TransformMeshVertices(interleaved, kernel.data(), m, 2, false);

    // The skinned layout: position and normal in stream 0, colour and uv in stream 1.
    struct Skinned
    {
        float p[3];
        float n[3];
    } s0[2] = {{{1, 2, 3}, {0, 0, 1}}, {{-1, 0, 4}, {0, 1, 0}}};
    struct Other
    {
        uint8_t color[4];
        float uv[2];
    } s1[2] = {{{255, 0, 255, 0}, {0.5f, 0.25f}}, {{1, 2, 3, 4}, {1, 0}}};
    TransformVerticesSource split;
    std::memset(&split, 0, sizeof(split));
    split.channels[kShaderChannelVertex] = reinterpret_cast<const uint8_t*>(s0[0].p);
    split.channels[kShaderChannelNormal] = reinterpret_cast<const uint8_t*>(s0[0].n);
    split.strides[0] = split.strides[1] = sizeof(Skinned);
    split.channels[kShaderChannelColor] = s1[0].color;
    split.channels[kShaderChannelTexCoord0] = reinterpret_cast<const uint8_t*>(s1[0].uv);
    split.strides[2] = split.strides[3] = sizeof(Other);
    // Row -1 stands for the portable loop, which has no kernel row.
    EXPECT_EQ(ChooseTransformVerticesPath(split, true).row, -1);
    std::vector<uint8_t> loop(kernel.size(), 0xCD);
    TransformMeshVertices(split, loop.data(), m, 2, true);
    // A rotation keeps unit normals, so the two paths agree.
    for (size_t i = 0; i < 72; i += 4)
    {
        float a;
        float b;
        std::memcpy(&a, kernel.data() + i, 4);
        std::memcpy(&b, loop.data() + i, 4);
        // Bytes 24 and 60 hold colours and are compared as bytes. Read as a float, {1, 2, 3, 4} is
        // far smaller than 1e-6, so the tolerance would hide a wrong colour.
        if ((i % 36) == 24)
            EXPECT_EQ(std::memcmp(kernel.data() + i, loop.data() + i, 4), 0) << "colour " << i;
        else
            EXPECT_NEAR(a, b, 1e-6f) << i;
    }
    for (size_t i = 72; i < kernel.size(); ++i)
        EXPECT_EQ(kernel[i], 0xCD);
}

// The last argument alone changes the result here. With false the kernel leaves the normal (0, 1,
// 0) scaled to (0, 2, 0); with true the loop brings it back to unit length.
TEST(TransformMeshVertices, ScaledNormalsUnitOnTheLoopScaledOnTheKernel)
{
    const BatchVertex in[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0, 0}, {0, 0}}};
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 2, 2));
    std::vector<uint8_t> kernel(36);
    std::vector<uint8_t> loop(36);
    TransformMeshVertices(Interleaved(in), kernel.data(), m, 1, false);
    TransformMeshVertices(Interleaved(in), loop.data(), m, 1, true);
    float n[3];
    std::memcpy(n, kernel.data() + 12, 12);
    EXPECT_FLOAT_EQ(n[1], 2.0f);
    std::memcpy(n, loop.data() + 12, 12);
    EXPECT_FLOAT_EQ(n[1], 1.0f);
}

// Starts from a layout that the kernels accept and breaks one condition per case, so each -1 can
// be traced to that change. Only the path is chosen; the altered sources are not transformed.
TEST(TransformMeshVertices, LayoutsTheKernelsCannotReadTakeTheLoop)
{
    const BatchVertex in[1] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0, 0}, {0, 0}}};
    struct Case
    {
        const char* name;
        void (*change)(TransformVerticesSource&);
    } cases[] = {
        {"colour and uv1 without uv0",
         [](TransformVerticesSource& s)
         {
             // The uv data moves to uv1 and uv0 becomes null, which leaves a gap between the
             // colour and the next channel in use.
             s.channels[kShaderChannelTexCoord1] = s.channels[kShaderChannelTexCoord0];
             s.strides[kShaderChannelTexCoord1] = s.strides[kShaderChannelTexCoord0];
             s.channels[kShaderChannelTexCoord0] = nullptr;
         }},
        {"tangents without normals",
         [](TransformVerticesSource& s)
         {
             // The uv pointer just makes the tangent channel present. What matters is that the
             // normal is null.
             s.channels[kShaderChannelTangent] = s.channels[kShaderChannelTexCoord0];
             s.strides[kShaderChannelTangent] = s.strides[0];
             s.channels[kShaderChannelNormal] = nullptr;
         }},
        {"a normal not right after the position",
         [](TransformVerticesSource& s) { s.channels[kShaderChannelNormal] += 4; }},
        {"a colour at another stride", [](TransformVerticesSource& s) { s.strides[kShaderChannelColor] = 4; }},
    };
    for (const Case& c : cases)
    {
        // Each case changes a new copy, so the changes do not add up.
        TransformVerticesSource source = Interleaved(in);
        c.change(source);
        EXPECT_EQ(ChooseTransformVerticesPath(source, false).row, -1) << c.name;
    }
    TransformVerticesSource positions = Interleaved(in);
    // Channel 0 is the position and stays. With all the others null the choice is row 2, the
    // kernel for positions alone, and not the loop.
    for (int channel = 1; channel < kShaderChannelCount; ++channel)
        positions.channels[channel] = nullptr;
    EXPECT_EQ(ChooseTransformVerticesPath(positions, false).row, 2);
}
} // namespace
