#include "tools/SampleData/SampleMeshObjects.h"

namespace
{
// Above the cube, left of the middle: the upper left quarter of the main camera's view, clear of the
// checker quad and the GUI texture, and above what the overlay camera sees.
const SampleMeshObject kObjects[] = {
    {{"Batch Cube 1", "Cube.fbx", {-1.05f, 2.15f, -3.07f}, {0.3f, 0.45f, 0.8f, 1.0f}}, 0.14f, true},
    {{"Batch Cube 2", "Cube.fbx", {-0.87f, 2.15f, -3.07f}, {0.3f, 0.45f, 0.8f, 1.0f}}, 0.14f, true},
    {{"Batch Cube 3", "Cube.fbx", {-0.69f, 2.15f, -3.07f}, {0.3f, 0.45f, 0.8f, 1.0f}}, 0.14f, true},
    {{"Batch Cube 4", "Cube.fbx", {-0.51f, 2.15f, -3.07f}, {0.3f, 0.45f, 0.8f, 1.0f}}, 0.14f, true},
    {{"Batch Cube 5", "Cube.fbx", {-0.33f, 2.15f, -3.07f}, {0.3f, 0.45f, 0.8f, 1.0f}}, 0.14f, true},
    {{"Batch Cube 6", "Cube.fbx", {-0.15f, 2.15f, -3.07f}, {0.3f, 0.45f, 0.8f, 1.0f}}, 0.14f, true},
    // No mesh in the file: the script gives it one.
    {{kSampleScriptMeshObject, "", {-1.0f, 2.4f, -3.0f}, {0.8f, 0.75f, 0.3f, 1.0f}}, 1.0f, false},
};
const int kBatchCubeCount = 6;
} // namespace

const SampleMeshObject* GetSampleMeshObjects(int* count)
{
    *count = static_cast<int>(sizeof(kObjects) / sizeof(kObjects[0]));
    return kObjects;
}

int GetSampleBatchCubeCount()
{
    return kBatchCubeCount;
}

SamplePrimitiveMesh GetSampleScriptMesh()
{
    // SampleMeshes.cs builds the same quad: facing -z, clockwise seen from the camera.
    SamplePrimitiveMesh mesh;
    mesh.positions = {Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0.65f, 0), Vector3f(0, 0.4f, 0)};
    mesh.normals.assign(4, Vector3f(0, 0, -1));
    mesh.uv.assign(4, Vector2f(0, 0));
    mesh.triangles = {0, 2, 1, 0, 3, 2};
    return mesh;
}
