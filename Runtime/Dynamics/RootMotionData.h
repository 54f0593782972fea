#pragma once
// The root motion an animator hands its game object with "OnAnimatorMoveBuiltin": the first component
// that applies it (a rigid body or a character controller) sets didApply, so no one else moves the object.

#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight;
    bool didApply;
};
