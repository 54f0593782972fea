#pragma once
// The sample level's physics: box colliders on the cube and the floor, and the cube's click script.

#include <vector>

class Object;
namespace Halvo
{
class GameObject;
}
struct ScriptObjectSpec;

const char* const kSampleCubeName = "Cube";
const char* const kSampleFloorName = "Floor";
const char* const kSampleCubeClickClass = "SampleCubeClick";
const char* const kSampleCubeClickLine = "SampleCubeClick: OnMouseClick";

// Gives the cube and the floor among the level's objects a box collider fitted to their meshes; false
// (logged) when either is missing or the collider cannot be added.
bool AddSampleColliders(const std::vector<Halvo::GameObject*>& gameObjects);

// The checker quad's mesh collider: a triangle shape of the quad's own mesh (taken from its filter), so
// a ray through the quad on the screen finds it. False (logged) without the object or the collider.
bool AddSampleMeshCollider(Halvo::GameObject* quad);
