#pragma once
// Projection, unprojection and rectangle helpers shared by cameras, image effects, GUI elements, lights
// and shadows. Matrices are column-major; Get(row, column). Planes keep the inner side positive. The
// device helpers act on the current graphics device and do nothing without one. Main thread only.

#include "core-math/Matrix4x4.h"
#include "core-math/Plane.h"
#include "core-math/Rect.h"
#include "core-math/Vector3.h"

class GfxDevice;

struct RectInt
{
    int x;
    int y;
    int width;
    int height;

    RectInt() : x(0), y(0), width(0), height(0) {}
    RectInt(int inX, int inY, int inWidth, int inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    bool operator==(const RectInt& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectInt& r) const { return !(*this == r); }
};

// World, view and projection, in that order.
struct MatrixState
{
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

// Corner rounded half up (floor(v + 0.5)); sizes truncated after adding 0.5.
RectInt RoundRectToInt(const Rectf& rect);
// Only devices that draw the back buffer upside down flip; both OpenGL ES devices pass it unchanged.
void FlipRectForRenderTarget(const GfxDevice& device, RectInt& rect);

// Screen point of a world point (z: distance along the view); false with (0, 0, 0) when clip w is ~0.
bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& out);
// World point at depth s.z on the line through the screen point; false with (0, 0, 0) when degenerate.
bool CameraUnProject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& out);

// Left, right, bottom, top, near, far; normals of unit length.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
Plane ExtractNearPlane(const Matrix4x4f& matrix);

// The six planes of device projection x device view into the built-in clip-plane vectors.
void SetCameraWorldClipPlanes();
void SaveMatrixState(MatrixState& state);
void LoadMatrixState(const MatrixState& state);
void LoadUnitOrtho(float nearPlane, float farPlane, bool noOffset);
void MakePixelOrthoMatrix(const Rectf& rect, Matrix4x4f& out);
void SetPixelOrthoProjection(const Rectf& rect, GfxDevice& device, bool setView, bool flip);
void SetViewportFromRect(const Rectf& rect);
void LoadPixelMatrixForWindow();
// The OpenGL ES devices never ask for the half-texel offset, so the matrix stays as it is there.
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix);
