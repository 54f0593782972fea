/*
 * Bakes a list of mesh instances, each a mesh, one submesh index and a matrix, into a target mesh.
 * The work runs in passes over the same list: check access, total the sizes, gather vertex and
 * skin data into temporary arrays, write these to the target, then rebuild the indices. The passes
 * share no table of offsets. Each skips the instances that fail one common validity test and keeps
 * its own running total, so they agree only while they use the same test and the same order. The
 * target gets plain triangle lists, either one submesh per instance or a single merged one.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/Matrix3x3.h"

namespace
{
const char* const kCombinerFile = "Runtime/Filters/Mesh/MeshCombiner";
// The largest vertex count 16-bit indices address and the mesh accepts.
const size_t kMaxCombinedVertices = 65535;

// The range test guards the unchecked submesh lookup made later. A mesh with no vertices passes
// without a data block, since nothing will be read from it; one with vertices needs the block.
bool IsValidCombineInstance(const CombineInstance& instance)
{
    return instance.mesh != nullptr && instance.subMeshIndex >= 0 &&
           instance.subMeshIndex < instance.mesh->GetSubMeshCount() &&
           (instance.mesh->GetVertexCount() == 0 || instance.mesh->GetVertexData().GetDataPtr() != nullptr);
}

// The line number logged is the one in this helper, the same for each caller, so the message text
// has to tell the cases apart.
void Warn(const std::string& message)
{
    LogMessageString(message, 0, kCombinerFile, __LINE__, kLogModeWarning);
}

void Error(const std::string& message)
{
    LogMessageString(message, 0, kCombinerFile, __LINE__, kLogModeError);
}

// Transposed inverse for non-uniform scale (renormalised after), else the rotation with the scale removed.
Matrix3x3f NormalMatrix(const Matrix4x4f& matrix, bool& renormalize)
{
    float scale = 1.0f;
    const TransformType type = ClassifyMatrixScale(matrix, scale, 0.00001f);
    // The 3x3 form has no translation, which must not move directions.
    Matrix3x3f normal(matrix);
    renormalize = (type & kNonUniformScaleTransform) != 0;
    // With scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the
    // surface direction (1, -1, 0), which becomes (2, -1, 0). Its length has changed, hence the
    // renormalising. A uniform scale of 2 only needs the nine elements halved, and a scale of 0 is
    // left alone to avoid dividing by it.
    if (renormalize)
        normal.InvertTranspose();
    else if (scale != 0.0f && scale != 1.0f)
        for (int i = 0; i < 9; ++i)
            normal.m_Data[i] /= scale;
    return normal;
}

// A zero vector comes back unchanged instead of being divided by zero.
Vector3f Normalized(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : v;
}
} // namespace

void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                   bool useTransforms)
{
    if (!target.GetIsReadable())
    {
        Error(FormatString("Cannot combine into mesh that does not allow access: %s", target.GetName()));
        return;
    }
    // A null mesh or a bad submesh index only costs that instance, with a warning. An unreadable
    // mesh ends the whole combine, even when its submesh index is bad too.
    for (size_t j = 0; j < count; ++j)
    {
        const CombineInstance& instance = instances[j];
        if (instance.mesh == nullptr)
        {
            Warn(FormatString("Combine mesh instance %d is null.", static_cast<int>(j)));
            continue;
        }
        if (instance.subMeshIndex < 0 || instance.subMeshIndex >= instance.mesh->GetSubMeshCount())
            Warn(FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex,
                              instance.mesh->GetName()));
        if (!instance.mesh->GetIsReadable())
        {
            Error(FormatString("Cannot combine mesh that does not allow access: %s", instance.mesh->GetName()));
            return;
        }
    }

    // Survey the valid instances.
    size_t vertexTotal = 0;
    // Counts the poses of each valid mesh, skinned or not, because the gathering pass copies them
    // on the same terms; the two must stay in step or the copy would run past the array.
    size_t poseTotal = 0;
    uint32_t channels = 0;
    bool skin = false;
    for (size_t j = 0; j < count; ++j)
    {
        if (!IsValidCombineInstance(instances[j]))
            continue;
        const Mesh& mesh = *instances[j].mesh;
        vertexTotal += mesh.GetVertexCount();
        poseTotal += mesh.GetBindPoses().size();
        channels |= mesh.GetAvailableChannels();
        // One mesh with both poses and influences is enough to give the whole result a skin.
        skin = skin || (!mesh.GetBindPoses().empty() && !mesh.GetSkin().empty());
    }
    // More would wrap the 16-bit indices onto the wrong vertices.
    if (vertexTotal > kMaxCombinedVertices)
    {
        // For example, 40000 + 30000 vertices are refused: index 65536 would be stored as 0.
        Error(FormatString("Cannot combine meshes into '%s': %u vertices are more than a mesh may have (%u).",
                           target.GetName(), static_cast<unsigned>(vertexTotal),
                           static_cast<unsigned>(kMaxCombinedVertices)));
        return;
    }
    // The mask is the union over the sources, so a channel that one mesh has is written for all of
    // them, with a default where a mesh lacks it.
    const bool wantNormals = (channels & (1u << kShaderChannelNormal)) != 0;
    const bool wantTangents = (channels & (1u << kShaderChannelTangent)) != 0;
    const bool wantUV0 = (channels & (1u << kShaderChannelTexCoord0)) != 0;
    const bool wantUV1 = (channels & (1u << kShaderChannelTexCoord1)) != 0;
    const bool wantColors = (channels & (1u << kShaderChannelColor)) != 0;

    std::vector<Vector3f> positions(vertexTotal), normals(wantNormals ? vertexTotal : 0);
    std::vector<Vector4f> tangents(wantTangents ? vertexTotal : 0);
    std::vector<Vector2f> uv0(wantUV0 ? vertexTotal : 0), uv1(wantUV1 ? vertexTotal : 0);
    std::vector<ColorRGBA32> colors(wantColors ? vertexTotal : 0);
    std::vector<BoneInfluence> influences(skin ? vertexTotal : 0);
    std::vector<Matrix4x4f> poses(skin ? poseTotal : 0);
    if (skin)
    {
        // Vertices of a mesh without skin, or past the end of a short influence array, are not
        // written later and keep weight 0 on bone 0.
        BoneInfluence zero = {};
        std::fill(influences.begin(), influences.end(), zero);
        Matrix4x4f zeroMatrix;
        for (int i = 0; i < 16; ++i)
            zeroMatrix[i] = 0.0f;
        std::fill(poses.begin(), poses.end(), zeroMatrix);
    }

    // Both cursors move only for valid instances. Meshes of 4 and 3 vertices fill slots 0 to 3 and
    // 4 to 6.
    size_t offset = 0;
    size_t poseOffset = 0;
    std::vector<Vector3f> scratch3;
    std::vector<float> scratch4;
    for (size_t j = 0; j < count; ++j)
    {
        const CombineInstance& instance = instances[j];
        if (!IsValidCombineInstance(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const size_t n = mesh.GetVertexCount();
        bool renormalize = false;
        const Matrix3x3f normalMatrix =
            (wantNormals || wantTangents) ? NormalMatrix(instance.transform, renormalize) : Matrix3x3f();

        mesh.ExtractVertices(positions.data() + offset);
        if (useTransforms)
            for (size_t v = 0; v < n; ++v)
                positions[offset + v] = instance.transform.MultiplyPoint3(positions[offset + v]);
        if (wantNormals)
        {
            Vector3f* out = normals.data() + offset;
            // The default normal is written as it stands, without the instance's matrix.
            if (!mesh.HasChannel(kShaderChannelNormal))
                std::fill(out, out + n, Vector3f(0.0f, 1.0f, 0.0f));
            else
            {
                mesh.ExtractChannelFloats(kShaderChannelNormal, &out[0].x, 3);
                if (useTransforms)
                    for (size_t v = 0; v < n; ++v)
                    {
                        const Vector3f t = normalMatrix.MultiplyVector3(out[v]);
                        out[v] = renormalize ? Normalized(t) : t;
                    }
            }
        }
        if (wantTangents)
        {
            Vector4f* out = tangents.data() + offset;
            if (!mesh.HasChannel(kShaderChannelTangent))
                std::fill(out, out + n, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
            else
            {
                mesh.ExtractChannelFloats(kShaderChannelTangent, &out[0].x, 4);
                if (useTransforms)
                    for (size_t v = 0; v < n; ++v)
                    {
                        Vector3f t = normalMatrix.MultiplyVector3(Vector3f(out[v].x, out[v].y, out[v].z));
                        if (renormalize)
                            t = Normalized(t);
                        out[v] = Vector4f(t.x, t.y, t.z, out[v].w);
                    }
            }
        }
        if (wantUV0)
        {
            if (mesh.HasChannel(kShaderChannelTexCoord0))
                mesh.ExtractUV(0, uv0.data() + offset);
            else
                std::fill(uv0.begin() + offset, uv0.begin() + offset + n, Vector2f(0.0f, 0.0f));
        }
        if (wantUV1)
        {
            // The mesh reads uv0 for a missing uv1.
            if (mesh.HasChannel(kShaderChannelTexCoord1) || mesh.HasChannel(kShaderChannelTexCoord0))
                mesh.ExtractUV(1, uv1.data() + offset);
            else
                std::fill(uv1.begin() + offset, uv1.begin() + offset + n, Vector2f(0.0f, 0.0f));
        }
        if (wantColors)
        {
            // White is the neutral default: multiplying by it changes nothing.
            if (mesh.HasChannel(kShaderChannelColor))
                mesh.ExtractColors32(colors.data() + offset);
            else
                std::fill(colors.begin() + offset, colors.begin() + offset + n, ColorRGBA32(255, 255, 255, 255));
        }
        if (skin)
        {
            const dynamic_array<BoneInfluence>& source = mesh.GetSkin();
            const size_t copied = std::min<size_t>(source.size(), n);
            for (size_t v = 0; v < copied; ++v)
            {
                // Bone indices count from the mesh's own first pose, so they move by the poses
                // already placed. After a mesh with 3 poses, bone 1 of the next becomes bone 4.
                // The change is made on a copy, leaving the source skin as it was.
                BoneInfluence b = source[v];
                for (int k = 0; k < 4; ++k)
                    b.boneIndex[k] += static_cast<int32_t>(poseOffset);
                influences[offset + v] = b;
            }
            const dynamic_array<Matrix4x4f>& sourcePoses = mesh.GetBindPoses();
            std::copy(sourcePoses.begin(), sourcePoses.end(), poses.begin() + poseOffset);
            poseOffset += sourcePoses.size();
        }
        offset += n;
    }

    // The target is first changed here, so each error return above leaves its old contents in
    // place.
    target.Clear(false);
    target.SetVertices(positions.data(), positions.size());
    if (wantNormals)
        target.SetNormals(normals.data(), normals.size());
    if (wantTangents)
        target.SetTangents(tangents.data(), tangents.size());
    if (wantUV0)
        target.SetUV(0, uv0.data(), uv0.size());
    if (wantUV1)
        target.SetUV(1, uv1.data(), uv1.size());
    if (wantColors)
        target.SetColors32(colors.data(), colors.size());
    if (skin)
    {
        target.SetBindPoses(poses.data(), poses.size());
        target.SetBoneWeights(influences.data(), influences.size());
    }

    // Indices: strips come back from the mesh as triangles, so a strip of k indices gives at most
    // 3 (k - 2) indices; the term is kept from going negative for strips shorter than a triangle.
    size_t scratchSize = 0;
    for (size_t j = 0; j < count; ++j)
    {
        if (!IsValidCombineInstance(instances[j]))
            continue;
        const SubMesh& sub = instances[j].mesh->GetSubMesh(instances[j].subMeshIndex);
        // The sum is signed so that a strip of 1 index gives -3 and is raised to 0; unsigned, it
        // would wrap to a huge size. A strip of 5 gives 9.
        const long long term = sub.topology == kPrimitiveTriangleStrip
                                   ? std::max(0LL, 3LL * static_cast<long long>(sub.indexCount) - 6LL)
                                   : static_cast<long long>(sub.indexCount);
        // Merged indices pile up in one array, so the sizes add; otherwise the array is refilled
        // per instance and the largest is enough.
        scratchSize = mergeSubMeshes ? scratchSize + static_cast<size_t>(term)
                                     : std::max(scratchSize, static_cast<size_t>(term));
    }
    std::vector<uint16_t> scratch;
    scratch.reserve(scratchSize + 1);
    Mesh::TemporaryIndexContainer triangles;
    // Unmerged, a skipped instance still has its slot, so submesh j always belongs to instance j.
    target.SetSubMeshCount(mergeSubMeshes ? 1u : static_cast<uint32_t>(count));
    // Must advance exactly as the vertex cursor did: by the mesh's full vertex count, since all
    // its vertices were copied and not just those its submesh names.
    uint32_t base = 0;
    for (size_t j = 0; j < count; ++j)
    {
        const CombineInstance& instance = instances[j];
        if (!IsValidCombineInstance(instance))
            continue;
        triangles.clear();
        instance.mesh->GetTriangles(triangles, static_cast<uint32_t>(instance.subMeshIndex));
        if (!mergeSubMeshes)
            scratch.clear();
        // Reading backwards reverses each triangle as well as their order: with base 4, the list 0
        // 1 2 0 2 3 becomes 7 6 4 6 5 4. A determinant of 0 keeps the forward order.
        const float determinant = Matrix3x3f(instance.transform).GetDeterminant();
        // A mirroring matrix flips the winding: the indices go in reverse.
        if (determinant >= 0.0f || !useTransforms)
            for (size_t k = 0; k < triangles.size(); ++k)
                scratch.push_back(static_cast<uint16_t>(base + triangles[k]));
        else
            for (size_t k = triangles.size(); k > 0; --k)
                scratch.push_back(static_cast<uint16_t>(base + triangles[k - 1]));
        base += instance.mesh->GetVertexCount();
        // The indices are passed as an untyped pointer, so the flag is what tells their width.
        if (!mergeSubMeshes)
            target.SetIndices(scratch.data(), scratch.size(), static_cast<uint32_t>(j), kPrimitiveTriangles,
                              kMeshIndices16Bit);
    }
    if (mergeSubMeshes)
        target.SetIndices(scratch.data(), scratch.size(), 0, kPrimitiveTriangles, kMeshIndices16Bit);
    // The bounds come last, once positions and submeshes are both in place.
    target.RecalculateBounds();
    target.ApplyVertexFormat();
}
