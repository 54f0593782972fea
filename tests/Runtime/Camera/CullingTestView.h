#pragma once
// The view the culling suites cull against: down -z from the origin through the box |x|, |y| <= 10,
// 1 <= -z <= 100, every layer.

#include "Runtime/Camera/CullingParameters.h"

inline CullingParameters MakeTestView()
{
    CullingParameters p;
    p.cullPlanes[0] = Plane(1, 0, 0, 10);
    p.cullPlanes[1] = Plane(-1, 0, 0, 10);
    p.cullPlanes[2] = Plane(0, 1, 0, 10);
    p.cullPlanes[3] = Plane(0, -1, 0, 10);
    p.cullPlanes[4] = Plane(0, 0, -1, -1);
    p.cullPlanes[5] = Plane(0, 0, 1, 100);
    p.cullPlaneCount = 6;
    p.cullingMask = ~0u;
    return p;
}
