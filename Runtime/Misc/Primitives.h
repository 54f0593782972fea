#pragma once
// The five ready-made game objects: a named game object with a mesh filter showing a built-in mesh, a
// collider of a fitting shape and a mesh renderer with the built-in default material. The meshes and
// the material come from the built-in resources; when they are missing the game object is still made,
// without them. Main thread only; the new game object is owned by the scene like any other.

namespace Halvo
{
class GameObject;
}

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
};

// Null, with an error logged, for a type outside 0 to 4; nothing is created then.
Halvo::GameObject* CreatePrimitive(int type);
