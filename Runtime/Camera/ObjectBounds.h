#pragma once
// The box of a game object as drawn: its renderer's (active object, renderer with something to draw,
// enabled or not), else its mesh filter's mesh, else nothing. Scripts read it as Renderer.bounds;
// colliders that size themselves to their object read it in the object's own space. Main thread only.

#include "core-math/AABB.h"

namespace Halvo
{
class GameObject;
}

// World space. False (zero box) when the object has neither source.
bool CalculateWorldBounds(Halvo::GameObject& gameObject, AABB& out);
// The same sources in the object's local space (a mesh filter's mesh box as it is). False (zero box)
// without either.
bool GetObjectBoundsForCollider(Halvo::GameObject& gameObject, AABB& out);
