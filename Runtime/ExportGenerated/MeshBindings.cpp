// HalvoEngine.Mesh: channels, index lists, submeshes, strips, bounds and skin of script meshes. Every
// native converts `this` first; the data calls then refuse a mesh scripts may not read (logged, getters
// answer an empty array). Arrays cross as element count and first element: a null array is an empty one.

#include <cstring>
#include <vector>

#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/TriangleStripper.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Lets scripts read and replace the contents of a mesh, from vertex channels and index lists to
// bounds and skin, and combine meshes. Self resolves the wrapper, and Readable then guards the
// channel and index calls as well as the two recalculations. Incoming arrays are viewed in place
// through ReadArray, while outgoing ones are allocated by MakeArray and filled by a callback from
// the mesh. Index getters gather into a temporary container first and copy it out through
// IndexArray. Counts, bounds, strips, skin and combining skip the guard. The constant here is the
// file name given with logged errors.
const char* const kMeshBindingsFile = "Runtime/ExportGenerated/MeshBindings";

Mesh* Self(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<Mesh>(self);
}

// The readability gate: false (logged with the mesh's name) when scripts may not touch the data.
bool Readable(Mesh& mesh, const char* what)
{
    if (mesh.GetIsReadable())
        return true;
    // The text passed in is used as a format string whose one %s receives the mesh name, so each
    // caller must supply exactly one such placeholder. The instance id ties the log entry to the
    // mesh.
    LogMessageString(FormatString(what, mesh.GetName()), 0, kMeshBindingsFile, __LINE__, kLogModeError,
                     mesh.GetInstanceID());
    return false;
}

// Formats for Readable, each shared by the getter and setter of its channel. The two colour forms,
// float and 32-bit, share one text.
const char* const kVertices = "Not allowed to access vertices on mesh '%s'";
const char* const kNormals = "Not allowed to access normals on mesh '%s'";
const char* const kTangents = "Not allowed to access tangents on mesh '%s'";
const char* const kUV = "Not allowed to access uv on mesh '%s'";
const char* const kUV2 = "Not allowed to access uv2 on mesh '%s'";
const char* const kColors = "Not allowed to access colors on mesh '%s'";
const char* const kTriangles = "Not allowed to access triangles on mesh '%s'";

// Null when there is no MonoManager; ClassOf passes that on as a null class, and MakeArray then
// returns null without allocating.
const CommonScriptingClasses* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// A borrowed view of a managed array's elements. It owns nothing and does not keep the array
// alive, so it should be used within the call that received the array.
template <class T> struct ArrayArgument
{
    // Null whenever count is 0, both for a null array and for one with no elements.
    const T* data;
    size_t count;
};

// T must have the same layout as the managed element type; the element size is not checked here. A
// setter given null ends up passing a null pointer and a count of 0 to the mesh.
template <class T> ArrayArgument<T> ReadArray(MonoArray* array)
{
    ArrayArgument<T> argument = {nullptr, 0};
    if (array != nullptr)
    {
        argument.count = GetScriptingArraySize(array);
        // The first element's address is taken only when there is one.
        if (argument.count != 0)
            argument.data = GetScriptingArrayStart<T>(array);
    }
    return argument;
}

// An array of count elements of the class, filled by fill(first element); empty without a class.
template <class T, class Fill> MonoArray* MakeArray(MonoClass* klass, size_t count, Fill fill)
{
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = CreateScriptingArray(klass, count);
    // The callback runs only for an allocated array with at least one element, so the fill lambdas
    // need no null or empty test of their own.
    if (array != nullptr && count != 0)
        fill(GetScriptingArrayStart<T>(array));
    return array;
}

// The pointer-to-member picks which class to fetch, so callers name a field such as
// &CommonScriptingClasses::vector3 and the manager's null check stays in one place.
MonoClass* ClassOf(MonoClass* CommonScriptingClasses::*member)
{
    const CommonScriptingClasses* common = Common();
    return common != nullptr ? common->*member : nullptr;
}

// What a refused getter returns: a real array of length 0 that a script can loop over, as opposed
// to the null given when there is no mesh.
MonoArray* EmptyArray(MonoClass* CommonScriptingClasses::*member)
{
    MonoClass* klass = ClassOf(member);
    return klass != nullptr ? CreateScriptingArray(klass, 0) : nullptr;
}

// A channel as floats, one element per vertex; empty when the mesh lacks it.
template <class T>
MonoArray* ChannelArray(Mesh& mesh, int channel, MonoClass* CommonScriptingClasses::*member)
{
    // A missing channel gives a count of 0, which skips the extraction altogether.
    const size_t count = mesh.HasChannel(channel) ? mesh.GetVertexCount() : 0;
    return MakeArray<T>(ClassOf(member), count,
                        [&](T* out)
                        {
                            // The last argument is the number of floats per vertex, taken from the
                            // element type: a 12-byte Vector3f gives 3, Vector2f gives 2 and
                            // Vector4f gives 4. T must therefore consist of packed floats and
                            // nothing else.
                            mesh.ExtractChannelFloats(channel, reinterpret_cast<float*>(out),
                                                      static_cast<int>(sizeof(T) / sizeof(float)));
                        });
}

// Copies the index bits unchanged into a managed int array. This depends on the container holding
// 4-byte elements, since the byte count is its size times sizeof(int32_t).
MonoArray* IndexArray(const Mesh::TemporaryIndexContainer& indices)
{
    return MakeArray<int32_t>(ClassOf(&CommonScriptingClasses::int_32), indices.size(),
                              [&](int32_t* out)
                              { std::memcpy(out, indices.data(), indices.size() * sizeof(int32_t)); });
}

// --- creation and flags

void Mesh_Internal_Create(ScriptingObjectWrapper* self)
{
    // Creation cannot go through Self, because the wrapper has no mesh behind it yet.
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    // On failure the wrapper stays unconnected and nothing is raised here.
    if (mesh == nullptr)
        return;
    // Reset is done before the wrapper is connected and PostLoad comes after it. Keep this order
    // when adding setup steps.
    mesh->Reset();
    ConnectScriptingWrapperToObject(self, mesh);
    mesh->PostLoad(4);
}

// The flag arrives as a 32-bit value and is reduced to a C++ bool by ScriptingBoolToBool. This
// call is not held back by the readability check.
void Mesh_Clear(ScriptingObjectWrapper* self, uint32_t keepVertexLayout)
{
    if (Mesh* mesh = Self(self))
        mesh->Clear(ScriptingBoolToBool(keepVertexLayout));
}

// Registered twice in the table, as get_isReadable and as get_canAccess, so a change here affects
// both managed members.
ScriptingBool Mesh_get_isReadable(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    return mesh != nullptr ? BoolToScriptingBool(mesh->GetIsReadable()) : 0;
}

// --- channels

MonoArray* Mesh_get_vertices(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    // A refusal is logged and answered with an empty array, while a missing mesh was answered with
    // null just above.
    if (!Readable(*mesh, kVertices))
        return EmptyArray(&CommonScriptingClasses::vector3);
    return ChannelArray<Vector3f>(*mesh, kShaderChannelVertex, &CommonScriptingClasses::vector3);
}

// A null or empty array is not filtered out: it reaches SetVertices as a null pointer with count
// 0. Agreement with the other channels is not checked here.
void Mesh_set_vertices(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, kVertices))
        return;
    const ArrayArgument<Vector3f> in = ReadArray<Vector3f>(values);
    mesh->SetVertices(in.data, in.count);
}

MonoArray* Mesh_get_normals(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, kNormals))
        return EmptyArray(&CommonScriptingClasses::vector3);
    return ChannelArray<Vector3f>(*mesh, kShaderChannelNormal, &CommonScriptingClasses::vector3);
}

void Mesh_set_normals(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, kNormals))
        return;
    const ArrayArgument<Vector3f> in = ReadArray<Vector3f>(values);
    mesh->SetNormals(in.data, in.count);
}

MonoArray* Mesh_get_tangents(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, kTangents))
        return EmptyArray(&CommonScriptingClasses::vector4);
    return ChannelArray<Vector4f>(*mesh, kShaderChannelTangent, &CommonScriptingClasses::vector4);
}

void Mesh_set_tangents(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, kTangents))
        return;
    const ArrayArgument<Vector4f> in = ReadArray<Vector4f>(values);
    mesh->SetTangents(in.data, in.count);
}

// Serves both UV sets. Set 0 or 1 picks the message and is added to kShaderChannelTexCoord0, which
// relies on the second set's channel constant following directly after the first.
MonoArray* UVGetter(ScriptingObjectWrapper* self, int set)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, set == 0 ? kUV : kUV2))
        return EmptyArray(&CommonScriptingClasses::vector2);
    return ChannelArray<Vector2f>(*mesh, kShaderChannelTexCoord0 + set, &CommonScriptingClasses::vector2);
}

// Write side of the same pairing. The set number goes to SetUV as it is, without the channel
// offset the getter adds.
void UVSetter(ScriptingObjectWrapper* self, MonoArray* values, int set)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, set == 0 ? kUV : kUV2))
        return;
    const ArrayArgument<Vector2f> in = ReadArray<Vector2f>(values);
    mesh->SetUV(set, in.data, in.count);
}

MonoArray* Mesh_get_uv(ScriptingObjectWrapper* self)
{
    return UVGetter(self, 0);
}

void Mesh_set_uv(ScriptingObjectWrapper* self, MonoArray* values)
{
    UVSetter(self, values, 0);
}

MonoArray* Mesh_get_uv2(ScriptingObjectWrapper* self)
{
    return UVGetter(self, 1);
}

void Mesh_set_uv2(ScriptingObjectWrapper* self, MonoArray* values)
{
    UVSetter(self, values, 1);
}

MonoArray* Mesh_get_colors(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, kColors))
        return EmptyArray(&CommonScriptingClasses::color);
    // Colours bypass ChannelArray and use the mesh's own extractor, because the one colour channel
    // has to be delivered in two element types, ColorRGBAf here and ColorRGBA32 in get_colors32.
    // The count rule is the same: one per vertex, or none without the channel.
    const size_t count = mesh->HasChannel(kShaderChannelColor) ? mesh->GetVertexCount() : 0;
    return MakeArray<ColorRGBAf>(ClassOf(&CommonScriptingClasses::color), count,
                                 [&](ColorRGBAf* out) { mesh->ExtractColors(out); });
}

void Mesh_set_colors(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, kColors))
        return;
    const ArrayArgument<ColorRGBAf> in = ReadArray<ColorRGBAf>(values);
    mesh->SetColors(in.data, in.count);
}

MonoArray* Mesh_get_colors32(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, kColors))
        return EmptyArray(&CommonScriptingClasses::color32);
    const size_t count = mesh->HasChannel(kShaderChannelColor) ? mesh->GetVertexCount() : 0;
    return MakeArray<ColorRGBA32>(ClassOf(&CommonScriptingClasses::color32), count,
                                  [&](ColorRGBA32* out) { mesh->ExtractColors32(out); });
}

// Writes through SetColors32, so the 32-bit values are handed over as they are and not widened to
// floats in this function.
void Mesh_set_colors32(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, kColors))
        return;
    const ArrayArgument<ColorRGBA32> in = ReadArray<ColorRGBA32>(values);
    mesh->SetColors32(in.data, in.count);
}

// Answers for unreadable meshes too, so a script can learn the size even where the vertex getter
// returns an empty array.
int Mesh_get_vertexCount(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    return mesh != nullptr ? static_cast<int>(mesh->GetVertexCount()) : 0;
}

// --- index lists and submeshes

MonoArray* Mesh_get_triangles(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, kTriangles))
        return EmptyArray(&CommonScriptingClasses::int_32);
    // Scratch storage for the gathered indices. It is released on return, after IndexArray has
    // copied the contents into the managed array.
    Mesh::TemporaryIndexContainer indices(kMemGeometryTemp);
    mesh->GetAllTriangles(indices);
    return IndexArray(indices);
}

void Mesh_set_triangles(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, kTriangles))
        return;
    const ArrayArgument<int32_t> in = ReadArray<int32_t>(values);
    // Replaces the whole submesh layout: the mesh is cut to one submesh first, and the new list
    // then goes into submesh 0. A null array still does this and leaves that submesh with a list
    // of zero indices.
    mesh->SetSubMeshCount(1);
    mesh->SetIndicesFromInt32(in.data, in.count, 0, kPrimitiveTriangles);
}

MonoArray* Mesh_GetTriangles(ScriptingObjectWrapper* self, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return EmptyArray(&CommonScriptingClasses::int_32);
    Mesh::TemporaryIndexContainer indices(kMemGeometryTemp);
    // The index is not checked here, and the cast makes a negative one very large: -1 arrives as
    // 4294967295.
    mesh->GetTriangles(indices, static_cast<uint32_t>(submesh));
    return IndexArray(indices);
}

// Touches only the given submesh and leaves the submesh count alone, so scripts that need more
// submeshes set the count first.
void Mesh_SetTriangles(ScriptingObjectWrapper* self, MonoArray* values, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        return;
    const ArrayArgument<int32_t> in = ReadArray<int32_t>(values);
    mesh->SetIndicesFromInt32(in.data, in.count, static_cast<uint32_t>(submesh), kPrimitiveTriangles);
}

// Differs from GetTriangles in asking for the submesh's indices without requesting triangles, so
// the meaning of the result depends on the topology that GetTopology reports.
MonoArray* Mesh_GetIndices(ScriptingObjectWrapper* self, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    if (!Readable(*mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyArray(&CommonScriptingClasses::int_32);
    Mesh::TemporaryIndexContainer indices(kMemGeometryTemp);
    mesh->GetIndices(indices, static_cast<uint32_t>(submesh));
    return IndexArray(indices);
}

void Mesh_SetIndices(ScriptingObjectWrapper* self, MonoArray* values, int topology, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr || !Readable(*mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        return;
    const ArrayArgument<int32_t> in = ReadArray<int32_t>(values);
    // The managed call gives topology before submesh, while the mesh takes them the other way
    // round. Both are ints in the managed signature, so a swap would compile unnoticed.
    mesh->SetIndicesFromInt32(in.data, in.count, static_cast<uint32_t>(submesh), topology);
}

int Mesh_GetTopology(ScriptingObjectWrapper* self, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return 0;
    // One unsigned comparison covers both ends of the range. With two submeshes, 0 and 1 pass, 2
    // fails, and -1 becomes 4294967295 and fails as well.
    if (static_cast<uint32_t>(submesh) >= static_cast<uint32_t>(mesh->GetSubMeshCount()))
    {
        LogMessage("Failed getting topology. Submesh index is out of bounds.", 0, kMeshBindingsFile, __LINE__,
                   kLogModeError);
        // Logged, not raised, and the result matches the one for a missing mesh, so a script
        // cannot recognise the failure from the value alone.
        return 0;
    }
    return mesh->GetSubMesh(submesh).topology;
}

int Mesh_get_subMeshCount(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    return mesh != nullptr ? mesh->GetSubMeshCount() : 0;
}

void Mesh_set_subMeshCount(ScriptingObjectWrapper* self, int count)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return;
    // Must come before the cast below, where -1 would turn into a request for 4294967295
    // submeshes.
    if (count < 0)
    {
        LogMessage("subMeshCount can't be set to negative value", 0, kMeshBindingsFile, __LINE__,
                   kLogModeError);
        return;
    }
    mesh->SetSubMeshCount(static_cast<uint32_t>(count));
}

// Strips answer whatever the readability: the strip of an unreadable mesh's indices is what it draws.
MonoArray* Mesh_GetTriangleStrip(ScriptingObjectWrapper* self, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    // Strips are not stored as such. The triangle list is fetched and a strip is built from it on
    // each call, so it need not equal the one a script set earlier.
    Mesh::TemporaryIndexContainer triangles(kMemGeometryTemp);
    mesh->GetTriangles(triangles, static_cast<uint32_t>(submesh));
    Mesh::TemporaryIndexContainer strip(kMemGeometryTemp);
    // If building fails, whatever was written so far is dropped and the script gets an empty array
    // instead of a partial strip.
    if (!StripifyTriangles(triangles.data(), triangles.size(), strip))
        strip.clear();
    return IndexArray(strip);
}

// Expands the strip into a triangle list before storing it. A strip of 4 indices describes at most
// 2 triangles, so up to 6 list indices are stored.
void Mesh_SetTriangleStrip(ScriptingObjectWrapper* self, MonoArray* values, int submesh)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return;
    const ArrayArgument<int32_t> in = ReadArray<int32_t>(values);
    Mesh::TemporaryIndexContainer triangles(kMemGeometryTemp);
    // The signed managed indices are reinterpreted as unsigned and the expanded list is cast back
    // for SetIndicesFromInt32; the bit patterns do not change.
    AppendStripAsTriangles(reinterpret_cast<const uint32_t*>(in.data), in.count, triangles);
    mesh->SetIndicesFromInt32(reinterpret_cast<const int32_t*>(triangles.data()), triangles.size(),
                              static_cast<uint32_t>(submesh), kPrimitiveTriangles);
}

// --- derived data and bounds

void Mesh_RecalculateNormals(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    // The null test has to stay first, since Readable takes the mesh by reference.
    if (mesh != nullptr && Readable(*mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh->RecalculateNormals();
}

void Mesh_RecalculateBounds(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh != nullptr && Readable(*mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh->RecalculateBounds();
}

// Bounds are available without the readability check. With no mesh, the caller's struct is not
// written.
void Mesh_INTERNAL_get_bounds(ScriptingObjectWrapper* self, AABB* out)
{
    Mesh* mesh = Self(self);
    if (mesh != nullptr)
        *out = mesh->GetLocalAABB();
}

// Stores the given box as it is; a later RecalculateBounds call on a readable mesh is the way to
// derive it from the mesh again.
void Mesh_INTERNAL_set_bounds(ScriptingObjectWrapper* self, const AABB* value)
{
    Mesh* mesh = Self(self);
    if (mesh != nullptr)
        mesh->SetBounds(*value);
}

// --- skin

MonoArray* Mesh_get_boneWeights(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    // A reference into the mesh, not a copy, so the mesh must not be changed before the copy below
    // is done.
    const dynamic_array<BoneInfluence>& skin = mesh->GetSkin();
    // The skin has one record a vertex whenever it has any.
    const size_t count = skin.size() == mesh->GetVertexCount() ? skin.size() : 0;
    // For 100 vertices, a skin of 100 records is copied whole, while any other size yields an
    // empty array. The records are copied byte for byte, so BoneInfluence must match the layout of
    // the managed bone weight.
    return MakeArray<BoneInfluence>(
        ClassOf(&CommonScriptingClasses::boneWeight), count,
        [&](BoneInfluence* out)
        { std::memcpy(static_cast<void*>(out), skin.data(), count * sizeof(BoneInfluence)); });
}

// Neither readability nor a match with the vertex count is tested here; pointer and count go
// straight to the mesh.
void Mesh_set_boneWeights(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return;
    const ArrayArgument<BoneInfluence> in = ReadArray<BoneInfluence>(values);
    mesh->SetBoneWeights(in.data, in.count);
}

MonoArray* Mesh_get_bindposes(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return nullptr;
    const dynamic_array<Matrix4x4f>& poses = mesh->GetBindPoses();
    // Sized by the poses themselves, since there is no fixed relation to the vertex count as there
    // is for bone weights. The matrices are copied as raw bytes.
    return MakeArray<Matrix4x4f>(
        ClassOf(&CommonScriptingClasses::matrix4x4), poses.size(),
        [&](Matrix4x4f* out)
        { std::memcpy(static_cast<void*>(out), poses.data(), poses.size() * sizeof(Matrix4x4f)); });
}

void Mesh_set_bindposes(ScriptingObjectWrapper* self, MonoArray* values)
{
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return;
    const ArrayArgument<Matrix4x4f> in = ReadArray<Matrix4x4f>(values);
    mesh->SetBindPoses(in.data, in.count);
}

// The managed record: the mesh wrapper, the submesh index and the matrix.
struct ManagedCombineInstance
{
    // Field order and sizes must mirror the managed struct, because array elements are read
    // directly through this type and its sizeof is used as the stride.
    ScriptingObjectWrapper* mesh;
    int32_t subMeshIndex;
    Matrix4x4f transform;
};

void Mesh_CombineMeshes(ScriptingObjectWrapper* self, MonoArray* combine, uint32_t mergeSubMeshes,
                        uint32_t useMatrices)
{
    // The mesh the call is made on is the destination; the sources come from the array elements.
    Mesh* mesh = Self(self);
    if (mesh == nullptr)
        return;
    // A null array counts as zero instances, and the combiner is still called with that empty
    // list.
    const size_t count = combine != nullptr ? GetScriptingArraySize(combine) : 0;
    std::vector<CombineInstance> instances(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Elements lie inline in the managed array, so each address is found from the struct size
        // and index. The pointer is used only to copy the three fields into the native instance.
        const ManagedCombineInstance* element = static_cast<const ManagedCombineInstance*>(
            GetScriptingArrayElementAddress(combine, sizeof(ManagedCombineInstance), i));
        // Uses the conversion without the throw, so an entry with no mesh does not stop the loop
        // and keeps its place in the list. The submesh index is copied unchecked.
        instances[i].mesh = WrapperToObject<Mesh>(element->mesh);
        instances[i].subMeshIndex = element->subMeshIndex;
        instances[i].transform = element->transform;
    }
    // Only the low 16 bits of each flag count: 0x00000001 is true, while 0x00010000 is false
    // because the upper half is ignored.
    CombineMeshes(instances.data(), instances.size(), *mesh, (mergeSubMeshes & 0xFFFF) != 0,
                  (useMatrices & 0xFFFF) != 0);
}

// An unreadable mesh keeps its upload mode: silently nothing.
void Mesh_MarkDynamic(ScriptingObjectWrapper* self)
{
    Mesh* mesh = Self(self);
    if (mesh != nullptr && mesh->GetIsReadable())
        mesh->MarkDynamic();
}

// Resolves self and does nothing more, so an invalid wrapper is still reported while the mesh
// stays as it is.
void Mesh_Optimize(ScriptingObjectWrapper* self)
{
    Self(self);
}

// Joins the member literal to the class prefix. The function is named separately, which is what
// allows two keys to share one function.
#define MESH_CALL(member, function)                                                                          \
    {                                                                                                        \
        "HalvoEngine.Mesh::" member, reinterpret_cast<const void*>(&function)                                \
    }

const InternalCallEntry kMeshInternalCalls[] = {
    MESH_CALL("Internal_Create", Mesh_Internal_Create),
    MESH_CALL("Clear", Mesh_Clear),
    MESH_CALL("get_isReadable", Mesh_get_isReadable),
    MESH_CALL("get_canAccess", Mesh_get_isReadable),
    MESH_CALL("get_vertices", Mesh_get_vertices),
    MESH_CALL("set_vertices", Mesh_set_vertices),
    MESH_CALL("get_normals", Mesh_get_normals),
    MESH_CALL("set_normals", Mesh_set_normals),
    MESH_CALL("get_tangents", Mesh_get_tangents),
    MESH_CALL("set_tangents", Mesh_set_tangents),
    MESH_CALL("get_uv", Mesh_get_uv),
    MESH_CALL("set_uv", Mesh_set_uv),
    MESH_CALL("get_uv2", Mesh_get_uv2),
    MESH_CALL("set_uv2", Mesh_set_uv2),
    MESH_CALL("get_colors", Mesh_get_colors),
    MESH_CALL("set_colors", Mesh_set_colors),
    MESH_CALL("get_colors32", Mesh_get_colors32),
    MESH_CALL("set_colors32", Mesh_set_colors32),
    MESH_CALL("get_triangles", Mesh_get_triangles),
    MESH_CALL("set_triangles", Mesh_set_triangles),
    MESH_CALL("GetTriangles", Mesh_GetTriangles),
    MESH_CALL("SetTriangles", Mesh_SetTriangles),
    MESH_CALL("GetIndices", Mesh_GetIndices),
    MESH_CALL("SetIndices", Mesh_SetIndices),
    MESH_CALL("GetTopology", Mesh_GetTopology),
    MESH_CALL("get_subMeshCount", Mesh_get_subMeshCount),
    MESH_CALL("set_subMeshCount", Mesh_set_subMeshCount),
    MESH_CALL("get_vertexCount", Mesh_get_vertexCount),
    MESH_CALL("GetTriangleStrip", Mesh_GetTriangleStrip),
    MESH_CALL("SetTriangleStrip", Mesh_SetTriangleStrip),
    MESH_CALL("RecalculateNormals", Mesh_RecalculateNormals),
    MESH_CALL("RecalculateBounds", Mesh_RecalculateBounds),
    MESH_CALL("INTERNAL_get_bounds", Mesh_INTERNAL_get_bounds),
    MESH_CALL("INTERNAL_set_bounds", Mesh_INTERNAL_set_bounds),
    MESH_CALL("get_boneWeights", Mesh_get_boneWeights),
    MESH_CALL("set_boneWeights", Mesh_set_boneWeights),
    MESH_CALL("get_bindposes", Mesh_get_bindposes),
    MESH_CALL("set_bindposes", Mesh_set_bindposes),
    MESH_CALL("CombineMeshes", Mesh_CombineMeshes),
    MESH_CALL("MarkDynamic", Mesh_MarkDynamic),
    MESH_CALL("Optimize", Mesh_Optimize),
};
#undef MESH_CALL
// Adding or removing an entry fails the build until this number is changed as well. It checks the
// count only, not the spelling of a key or its pairing with a function.
static_assert(sizeof(kMeshInternalCalls) / sizeof(kMeshInternalCalls[0]) == 41, "every Mesh call");
} // namespace

// Returns the static table with a length taken from the array itself, so the number in the
// assertion above plays no part in it.
InternalCallGroup GetMeshInternalCalls()
{
    return {kMeshInternalCalls, sizeof(kMeshInternalCalls) / sizeof(kMeshInternalCalls[0])};
}
