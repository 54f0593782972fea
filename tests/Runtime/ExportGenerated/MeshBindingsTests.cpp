/*
 * Runs the script class MeshCalls against meshes built by script or by native code, and compares
 * the script's view with the native Mesh and the log. Bad arguments are expected to log a message
 * and leave the mesh unchanged, while a destroyed mesh raises an exception. The tests read the
 * newest log entry right after the call that should have written it, so the order of calls and
 * checks matters. The fixture records the id of each mesh it hands out and destroys those still
 * alive at the end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

namespace
{
// Besides tracking meshes, the fixture turns managed results into plain C++ values, so the tests
// can compare whole vectors and strings.
class MeshBindingsTest : public XformBindingTest
{
protected:
    void SetUp() override
    {
        RegisterTestClasses(
            {{CLASS_NamedObject, &RegisterClass_NamedObject}, {CLASS_Mesh, &RegisterClass_Mesh}});
        XformBindingTest::SetUp();
    }

    void TearDown() override
    {
        // Looked up by id and not held by pointer: a mesh that a test has already destroyed is not
        // found and is skipped. This runs before the base TearDown.
        for (InstanceID id : m_Meshes)
            if (Object* object = Object::FindLoadedObjectByID(id))
                DestroySingleObject(object);
        m_Meshes.clear();
        XformBindingTest::TearDown();
    }

    // Takes over a mesh that script created, so that TearDown destroys it. Returns null after a
    // recorded failure, so callers assert on the result.
    Mesh* Adopt(MonoObject* wrapper)
    {
        Mesh* mesh = WrapperToObject<Mesh>(reinterpret_cast<ScriptingObjectWrapper*>(wrapper));
        EXPECT_NE(nullptr, mesh);
        if (mesh != nullptr)
            m_Meshes.push_back(mesh->GetInstanceID());
        return mesh;
    }

    // The mesh has no wrapper until the test calls Wrap. The name matters where a message quotes
    // it, as with 'Locked'.
    Mesh* MakeNative(const char* name)
    {
        Mesh* mesh =
            static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
        mesh->SetName(name);
        m_Meshes.push_back(mesh->GetInstanceID());
        return mesh;
    }

    static std::string Text(MonoObject* string)
    {
        return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(string));
    }

    // Copies the elements out, so the result does not depend on the managed array staying alive.
    // Null and an empty array both give an empty vector, and the start pointer is only taken when
    // there is an element.
    static std::vector<int> Ints(MonoObject* array)
    {
        std::vector<int> values;
        MonoArray* a = reinterpret_cast<MonoArray*>(array);
        const uintptr_t n = a != nullptr ? GetScriptingArraySize(a) : 0;
        if (n != 0)
        {
            const int* first = GetScriptingArrayStart<int>(a);
            values.assign(first, first + n);
        }
        return values;
    }

    // Null counts as 0, so a check for 0 does not tell a null result from an empty array.
    static uintptr_t Length(MonoObject* array)
    {
        return array != nullptr ? GetScriptingArraySize(reinterpret_cast<MonoArray*>(array)) : 0;
    }

    // The element class and sizeof(int) must describe the same width. An empty list is valid and
    // gives an array of length 0.
    MonoArray* IntArray(const std::vector<int>& values)
    {
        return CreateScriptingArrayFromValues(m_Manager->GetCommonClasses().int_32, values.data(),
                                              sizeof(int), values.size());
    }

    std::vector<InstanceID> m_Meshes;
};

TEST_F(MeshBindingsTest, EveryMeshCallIsBound)
{
    EXPECT_EQ(CountNatives("HalvoEngine.Mesh::"), 41u);
}

TEST_F(MeshBindingsTest, ScriptBuiltQuadReadsBack)
{
    MonoObject* quad = Call("MeshCalls", "Quad", {});
    Mesh* mesh = Adopt(quad);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0x0Fu);
    // The bounds run from 0 to 1 in x and y and are flat in z. Read as a triangle strip, 3,1,2,0
    // gives (3,1,2) and (2,1,0), the same two triangles as the list checked below, each started at
    // another corner.
    EXPECT_EQ(Text(Call("MeshCalls", "Describe", {quad})),
              "4 1 Center: (0.5, 0.5, 0.0), Extents: (0.5, 0.5, 0.0) [3,1,2,0]");
    Vector3f normals[4];
    // Writes three floats per vertex through a pointer to the first x, so it relies on Vector3f
    // being three packed floats. Checking the last normal proves the stride as well.
    mesh->ExtractChannelFloats(kShaderChannelNormal, &normals[0].x, 3);
    EXPECT_EQ(normals[3], Vector3f(0, 0, -1));
    EXPECT_EQ(Ints(Call("MeshCalls", "Triangles", {quad})), (std::vector<int>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(Length(Call("MeshCalls", "Colors", {quad})), 4u);
    bool same = false;
    same = *static_cast<bool*>(mono_object_unbox(Call("MeshCalls", "AliasIsUV2", {quad})));
    EXPECT_TRUE(same);
    EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(Call("MeshCalls", "SkinRoundTrips", {quad}))));
    // Clear() is Clear(true): uv and colours come back for the new vertices, no triangles.
    EXPECT_EQ(UnboxInt(Call("MeshCalls", "ChannelsAfterClear", {quad})), 1 + 2 + 4);
    // The log is not cleared in this test, so this covers the calls above as a whole.
    // ChannelsAfterClear had to come after the other reads because it empties the mesh.
    EXPECT_TRUE(Logged().empty());
}

TEST_F(MeshBindingsTest, ChecksLogAndLeaveTheMeshAsItWas)
{
    // uv before vertices: the count does not match the (zero) vertices.
    Mesh* mesh = MakeNative("Fresh");
    ScriptingObjectWrapper* self = Wrap(*mesh);
    MonoArray* uv = CreateScriptingArray(m_Manager->GetCommonClasses().vector2, 2);
    Call("MeshCalls", "SetUV", {self, uv});
    EXPECT_EQ(
        Logged().back().message,
        "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    // The refused array must not leave a uv channel behind.
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);

    int minusOne = -1;
    // An index out of range still returns a value, 0, so only the log tells it from a real answer
    // of 0.
    EXPECT_EQ(UnboxInt(Call("MeshCalls", "Topology", {self, &minusOne})), 0);
    EXPECT_EQ(Logged().back().message, "Failed getting topology. Submesh index is out of bounds.");
    Call("MeshCalls", "SetSubMeshCount", {self, &minusOne});
    EXPECT_EQ(Logged().back().message, "subMeshCount can't be set to negative value");
    // A fresh mesh has one submesh, and the refused call leaves it at that.
    EXPECT_EQ(mesh->GetSubMeshCount(), 1);
    // Each SetIndices call has one fault: 7 is no topology but submesh 0 exists, then 2 is a valid
    // topology but submesh -1 is not there. That way each message can be tied to its own check.
    int zero = 0, quads = 2, seven = 7;
    Call("MeshCalls", "SetIndices", {self, IntArray({}), &seven, &zero});
    EXPECT_NE(Logged().back().message.find("Failed setting triangles. The topology must be one of"),
              std::string::npos);
    Call("MeshCalls", "SetIndices", {self, IntArray({}), &quads, &minusOne});
    EXPECT_EQ(Logged().back().message, "Failed setting triangles. Submesh index is out of bounds.");

    // Three triangles on one edge make no strip.
    const Vector3f five[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    mesh->SetVertices(five, 5);
    // The triangles (0,1,2), (1,0,3) and (0,1,4) all share edge 0-1, and in a strip an edge joins
    // two triangles at most. The result is an empty strip.
    Call("MeshCalls", "SetTriangles", {self, IntArray({0, 1, 2, 1, 0, 3, 0, 1, 4})});
    EXPECT_EQ(Length(Call("MeshCalls", "Strip", {self, &zero})), 0u);
    // A strip given back is stored as its triangles.
    Call("MeshCalls", "SetStrip", {self, IntArray({0, 1, 2, 3}), &zero});
    // The strip 0,1,2,3 yields (0,1,2) and then 1,2,3 with its first two corners swapped, (2,1,3),
    // because every second triangle of a strip is wound the other way.
    EXPECT_EQ(Ints(Call("MeshCalls", "SubMeshTriangles", {self, &zero})),
              (std::vector<int>{0, 1, 2, 2, 1, 3}));
}

TEST_F(MeshBindingsTest, UnreadableMeshRefusesDataButAnswersItsCounts)
{
    Mesh* mesh = MakeNative("Locked");
    const Vector3f three[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(three, 3);
    const int triangle[] = {0, 1, 2};
    mesh->SetIndicesFromInt32(triangle, 3, 0, kPrimitiveTriangles);
    // Locked only after the vertices and indices are in, so the refusals below concern data that
    // exists.
    mesh->SetIsReadable(false);
    ScriptingObjectWrapper* self = Wrap(*mesh);
    ClearLogged();

    EXPECT_EQ(Length(Call("MeshCalls", "Vertices", {self})), 0u);
    EXPECT_EQ(Logged().back().message, "Not allowed to access vertices on mesh 'Locked'");
    MonoArray* uv = CreateScriptingArray(m_Manager->GetCommonClasses().vector2, 3);
    Call("MeshCalls", "SetUV", {self, uv});
    EXPECT_EQ(Logged().back().message, "Not allowed to access uv on mesh 'Locked'");
    EXPECT_FALSE(mesh->HasChannel(kShaderChannelTexCoord0));
    int zero = 0;
    EXPECT_EQ(Length(Call("MeshCalls", "SubMeshTriangles", {self, &zero})), 0u);
    EXPECT_EQ(Logged().back().message, "Not allowed to call GetTriangles() on mesh 'Locked'");
    // Taken after the last refusal; the calls from here on must leave the count unchanged.
    const size_t logged = Logged().size();
    // Strips are not refused on an unreadable mesh. 2,0,1 is the triangle 0,1,2 started at another
    // corner, with the same winding.
    EXPECT_EQ(Ints(Call("MeshCalls", "Strip", {self, &zero})), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(UnboxInt(Call("MeshCalls", "VertexCount", {self})), 3);
    Call("MeshCalls", "MarkDynamic", {self});
    // MarkDynamic has no effect on an unreadable mesh, and says nothing about it.
    EXPECT_FALSE(mesh->GetMarkedDynamic());
    EXPECT_EQ(Logged().size(), logged) << "strips, counts and MarkDynamic log nothing";
}

TEST_F(MeshBindingsTest, DestroyedMeshRaisesNullReference)
{
    Mesh* mesh = MakeNative("Gone");
    // Wrapped while the mesh is alive; afterwards the wrapper is a managed object with no native
    // mesh behind it. The id left in m_Meshes does no harm, since TearDown skips ids it cannot
    // find.
    ScriptingObjectWrapper* wrapper = Wrap(*mesh);
    DestroySingleObject(mesh);
    EXPECT_EQ(Raised("MeshCalls", "VertexCount", {wrapper}), "System.NullReferenceException");
    EXPECT_EQ(Raised("MeshCalls", "Vertices", {wrapper}), "System.NullReferenceException");
}
} // namespace
