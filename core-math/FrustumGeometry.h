#pragma once
// Frustum constructions for shadow setup: corners of a frustum from a matrix, slices of it, an enclosing
// sphere, polygon clipping, the projected bounds of clipped polygons, and a hull clipped to a box and
// stretched along a light direction. Stateless; the polygon helpers work in fixed stack buffers and refuse
// (with a logged error) what does not fit them rather than write past them.

#include <cstdint>

class Matrix4x4f;
class MinMaxBox;
class Plane;
class Vector3f;
template <class T> class dynamic_array;

// Capacities of the polygon helpers' buffers.
enum
{
    kProjectedBoundsMaxPolygons = 64,
    kProjectedBoundsMaxVertices = 128,
    kProjectedBoundsMaxPlanePoints = 128,
    kClipHullMaxPolygons = 128,
    kClipHullMaxVertices = 256,
    kClipHullMaxPlanePoints = 256
};

// The eight clip-space corners (±1, ±1, ±1) through clipToSpace, divided by w (a corner with |w| <= 1e-7
// becomes 0). Indices 0 to 3 run around the near face (clip z -1) as (-x, -y), (+x, -y), (+x, +y),
// (-x, +y); 4 to 7 do the same on the far face. The inverse of a view-projection gives world corners.
void CalculateFrustumCorners(const Matrix4x4f& clipToSpace, Vector3f outCorners[8]);
// The slice between fractions nearFraction and farFraction along each of the four side edges.
void InterpolateFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                               Vector3f outCorners[8]);
// A sphere holding the frustum: the far or near diagonal when that holds the rest, else the circumsphere
// of corners 0, 3, 5 and 7.
void BoundingSphereOfFrustumCorners(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points. Coplanar (or coincident) points have none: then false, and the sphere
// around their mean that holds all four is given instead, so callers never see NaN or infinity.
bool CircumsphereOf4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

// Clips the polygon to the inner side of the plane (Sutherland-Hodgman). Crossing points are also
// appended to planePoints at planePointCount. Returns whether the clipped polygon is not empty; a polygon
// of 2 or fewer vertices is empty. The capacities are the room in outVertices and planePoints (at most
// 255 each, the counts are bytes); a result that would not fit is refused with an error: false, count 0,
// planePointCount unchanged.
bool ClipPolygonByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane,
                        uint8_t& outVertexCount, Vector3f* outVertices, int outCapacity,
                        uint8_t& planePointCount, Vector3f* planePoints, int planePointCapacity);

// Clips each polygon (vertexCounts[i] consecutive vertices) by the plane, projects the clipped vertices
// through projection (divided by w; |w| <= 1e-7 gives 0) and widens box by them, then limits the box's
// x and y to [-1, 1]. At most kProjectedBoundsMaxPolygons polygons and kProjectedBoundsMaxVertices clipped
// vertices in all; polygons past those are left out with an error.
void CalculateProjectedPolygonBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                     const Plane& plane, const Matrix4x4f& projection, MinMaxBox& box);

// Clips the hull of the eight corners (corner order of CalculateFrustumCorners) to the box, then appends
// to out every remaining vertex followed by the point where the ray from it against direction leaves the
// box. Appends nothing when the hull misses the box.
void ClipHullByBoxAlongDirection(const Vector3f corners[8], const Vector3f& direction, const MinMaxBox& box,
                                 dynamic_array<Vector3f>& out);
