#pragma once
// The sample level's physics: box colliders on the cube and the floor, the cube's click script and the
// falling crate.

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

// The floor's box collider: the plane's 10 x 10 units, reaching this far below the plane (its top is the
// plane, y = 0).
const float kSampleFloorSize = 10.0f;
const float kSampleFloorThickness = 0.2f;
// The crate: a cube with a box collider and a rigid body near the main camera, 4.5 units above the floor's
// box at the start so that both cameras' views show only the sky above the floor there. Its script
// (SampleCrate.cs) holds it kinematic for the first frames, so the screenshot of a short run never shows
// it, then lets it fall and logs where it rests after 180 frames.
const char* const kSampleCrateName = "Crate";
const char* const kSampleCrateClass = "SampleCrate";
const char* const kSampleCrateLine = "SampleCrate: position ";
const float kSampleCratePosition[3] = {0.3f, 5.0f, -4.2f};
const float kSampleCrateRestY = 0.5f;

// Gives the cube and the floor among the level's objects a box collider fitted to their meshes; false
// (logged) when either is missing or the collider cannot be added.
bool AddSampleColliders(const std::vector<Halvo::GameObject*>& gameObjects);
// Gives the made crate its box collider and rigid body; false (logged) when either cannot be added.
bool AddSampleCrateBody(Halvo::GameObject& crate);

// The checker quad's mesh collider: a triangle shape of the quad's own mesh (taken from its filter), so
// a ray through the quad on the screen finds it. False (logged) without the object or the collider.
bool AddSampleMeshCollider(Halvo::GameObject* quad);
