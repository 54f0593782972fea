#pragma once
// The sample level's script-built mesh and its small batched cubes, in the upper left of the main
// camera's view. The cubes share one material and the engine's cube mesh at a small uniform scale, so the
// render loop draws them as one dynamic batch. The scripted mesh's object has a mesh filter without a mesh
// and a material of its own; its script (SampleMeshes.cs) builds a quad in C#, gives it to the filter and
// moves the quad's top right vertex up every frame by a quarter of what is left of its way.

#include "tools/SampleData/SampleDataWriter.h"

// One object: a sample shape (its mesh, position and colour) at a uniform scale; shared says it takes the
// material of the first object before it that is shared too.
struct SampleMeshObject
{
    SampleShape shape;
    float scale;
    bool sharesMaterial;
};
const SampleMeshObject* GetSampleMeshObjects(int* count);
// How many of the objects are the batched cubes.
int GetSampleBatchCubeCount();

// The scripted object's name and the class its script runs.
const char* const kSampleScriptMeshObject = "Scripted Mesh";
const char* const kSampleMeshesClass = "SampleMeshes";
// The script's quad in its object's space, with the top right vertex where the frames leave it (its way
// of 0.25 up is done to less than a thousandth after a few frames).
SamplePrimitiveMesh GetSampleScriptMesh();
