/*
 * Builds the meshes and the message recorder that the mesh suites share. EnsureMeshTestClasses
 * registers the classes and connects three mesh messages to callbacks, and the maker functions
 * call it themselves, so a test needs no set-up of its own. A message sent by a mesh reaches a
 * recorder in its user list, whose callback appends the message's name to told, in order of
 * arrival.
 */
#include "tests/Runtime/Filters/MeshTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "tests/ClassRegistration.h"

namespace
{
// Below the registry's largest class id, clear of the engine's own.
const int kRecorderID = 203;

// The cast is unchecked. It holds because the callbacks that lead here are registered for
// kRecorderID alone.
void Record(Object* receiver, const char* name)
{
    static_cast<MeshMessageRecorder*>(receiver)->told.push_back(name);
}

void OnModified(Object* receiver, int, MessageData&)
{
    Record(receiver, "OnDidModifyMesh");
}

void OnBounds(Object* receiver, int, MessageData&)
{
    Record(receiver, "OnDidModifyMeshBounds");
}

void OnDelete(Object* receiver, int, MessageData&)
{
    Record(receiver, "OnDidModifyMeshDelete");
}

void RegisterRecorder()
{
    Object::RegisterClass(kRecorderID, CLASS_Object, "MeshMessageRecorder",
                          static_cast<int>(sizeof(MeshMessageRecorder)), &ProduceObject<MeshMessageRecorder>,
                          false);
}
} // namespace

int MeshMessageRecorder::GetClassID() const
{
    return kRecorderID;
}

void EnsureMeshTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                         {CLASS_Mesh, &RegisterClass_Mesh},
                         {kRecorderID, &RegisterRecorder}});
    // The order counts: the classes exist before the messages are numbered, and the callbacks are
    // registered before BuildMessageHandlers, which comes last.
    GetMessageHandler().BuildMessageTable();
    RegisterMessageCallback(kRecorderID, kDidModifyMesh, &OnModified, 0);
    RegisterMessageCallback(kRecorderID, kDidModifyMeshBounds, &OnBounds, 0);
    RegisterMessageCallback(kRecorderID, kDidModifyMeshDelete, &OnDelete, 0);
    BuildMessageHandlers();
}

Mesh* MakeTestMesh(const char* name)
{
    EnsureMeshTestClasses();
    Mesh* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
    mesh->SetName(name);
    return mesh;
}

MeshMessageRecorder* MakeRecorder(Mesh& mesh)
{
    EnsureMeshTestClasses();
    MeshMessageRecorder* recorder = static_cast<MeshMessageRecorder*>(
        Object::CreateByClassID(kRecorderID, 0, kMemBaseObject, CreateAndRegister));
    // Joining the mesh's user list is what brings its messages to the recorder. To record the
    // delete message, the recorder must outlive the mesh.
    mesh.AddObjectUser(recorder->node);
    return recorder;
}

Mesh* MakeMeshWithVertices(int count, const std::vector<int>& triangles)
{
    Mesh* mesh = MakeTestMesh();
    std::vector<Vector3f> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Vector3f(float(i), float(i * 2), 0.0f));
    // Positions go in before the indices, because an index at or past the vertex count is refused.
    // A count of 4 allows indices up to 3.
    mesh->SetVertices(positions.data(), positions.size());
    if (!triangles.empty())
        mesh->SetIndicesFromInt32(triangles.data(), triangles.size(), 0, kPrimitiveTriangles);
    return mesh;
}
