#pragma once
// The mesh suites' shared set-up: the mesh class registered, a user object that records the mesh messages
// it is sent, and quick mesh construction.

#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/Mesh.h"

// Listed as an object user of a mesh; records "OnDidModifyMesh", "OnDidModifyMeshBounds" and
// "OnDidModifyMeshDelete" by name.
class MeshMessageRecorder : public Object
{
public:
    explicit MeshMessageRecorder(MemoryLabel label) : Object(label), node(this) {}
    int GetClassID() const override;

    ListNode<Object> node;
    std::vector<std::string> told;
};

// Registers Mesh and the recorder, numbers the messages once per process.
void EnsureMeshTestClasses();
Mesh* MakeTestMesh(const char* name = "Test");
MeshMessageRecorder* MakeRecorder(Mesh& mesh);
// A mesh with count positions (i, i * 2, 0) and, when given, triangle indices.
Mesh* MakeMeshWithVertices(int count, const std::vector<int>& triangles = std::vector<int>());
