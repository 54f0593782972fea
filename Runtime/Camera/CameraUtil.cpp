/*
 * Converts points between world and screen, derives frustum planes from clip matrices, and loads
 * projections and viewports into the current graphics device. The point conversions, plane
 * extraction and pixel matrix builder work purely on their arguments. The device functions build
 * on them: a viewport passes from float rectangle through rounding and an optional vertical flip
 * before it is set, and a pixel projection is built before it is loaded. The world clip planes
 * come from whatever projection and view the device holds, so they must be refreshed after both
 * are in place.
 */
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"

namespace
{
int RoundCorner(float value)
{
    // A true floor: subtracting just under one before truncating pushes exact negative integers a whole
    // pixel down in float.
    return static_cast<int>(std::floor(value + 0.5f));
}

int TruncateSize(float value)
{
    // Zero and below must be caught before the unsigned cast, which is undefined for values of -1
    // and less. 2.5 gives 3, 2.4 gives 2, -3 gives 0.
    const float v = value + 0.5f;
    return v <= 0.0f ? 0 : static_cast<int>(static_cast<unsigned>(v));
}

Vector3f Column3(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}

Plane NormalizedPlane(float a, float b, float c, float d)
{
    const float length = std::sqrt(a * a + b * b + c * c);
    // A zero normal yields an all-zero plane instead of a division by zero. The distance is scaled
    // along with the normal, so it stays in the units of the input space.
    const float inverse = length > 0.0f ? 1.0f / length : 0.0f;
    return Plane(a * inverse, b * inverse, c * inverse, d * inverse);
}

// A point is inside when -w <= c <= w for each clip coordinate c. Row 3 plus the row gives the
// lower bound (w + c >= 0) and row 3 minus it the upper, which keeps the inner side positive.
Plane RowPlane(const Matrix4x4f& m, int row, float sign)
{
    return NormalizedPlane(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                           m.Get(3, 2) + sign * m.Get(row, 2), m.Get(3, 3) + sign * m.Get(row, 3));
}

// No device of this engine asks for a half-pixel offset.
bool DeviceWantsHalfTexelOffset()
{
    return false;
}
} // namespace

RectInt RoundRectToInt(const Rectf& rect)
{
    return RectInt(RoundCorner(rect.x), RoundCorner(rect.y), TruncateSize(rect.width), TruncateSize(rect.height));
}

void FlipRectForRenderTarget(const GfxDevice& device, RectInt& rect)
{
    if (!device.GetDeviceFlagB() || RenderTexture::GetActive() != nullptr)
        return;
    const RenderManager* manager = GetRenderManagerPtr();
    const int screenHeight = manager != nullptr ? static_cast<int>(manager->GetWindowRect().height) : 0;
    // With a 600 high window, y 100 and height 200 become y 300 and height 200. A rectangle
    // reaching past the window is cut: y 500 and height 200 give y 0 and height 100. The height is
    // worked out from the old y, so it must be set before y is overwritten.
    const int flippedY = std::max(0, screenHeight - rect.y - rect.height);
    rect.height = (screenHeight - rect.y) - flippedY;
    rect.y = flippedY;
}

bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip,
                   const RectInt& viewport, Vector3f& out)
{
    const Matrix4x4f& m = worldToClip;
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    // Only w near zero is refused. A point behind a perspective camera has negative w, still
    // projects and returns true, so callers must check the sign of out.z.
    if (std::fabs(w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float clipX = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float clipY = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    // Maps -1..1 onto the viewport: 0.5 in a viewport at x 0 with width 800 gives 800 * 1.5 * 0.5
    // = 600.
    out.x = viewport.x + viewport.width * (clipX / w + 1.0f) * 0.5f;
    out.y = viewport.y + (clipY / w + 1.0f) * viewport.height * 0.5f;
    // Column 2 points backwards from the view, hence the minus sign: points in front of the camera
    // get a positive distance.
    out.z = -Dot(Column3(cameraToWorld, 2), p - Column3(cameraToWorld, 3));
    return true;
}

bool CameraUnProject(const Vector3f& s, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld,
                     const RectInt& viewport, Vector3f& out)
{
    const Matrix4x4f& m = clipToWorld;
    // The inverse of the mapping in CameraProject: 600 in a width of 800 gives 0.5. The viewport's
    // width and height are divisors and must not be zero.
    const float nx = (s.x - viewport.x) * 2.0f / viewport.width - 1.0f;
    const float ny = (s.y - viewport.y) * 2.0f / viewport.height - 1.0f;
    // Any clip depth would do to find one point on the line through the screen point; the
    // requested depth s.z is applied further down.
    const float nz = 0.95f;
    const float w = m.Get(3, 0) * nx + m.Get(3, 1) * ny + m.Get(3, 2) * nz + m.Get(3, 3);
    out = Vector3f(0.0f, 0.0f, 0.0f);
    if (std::fabs(w) <= 1e-7f)
        return false;
    const float inverseW = 1.0f / w;
    const Vector3f q((m.Get(0, 0) * nx + m.Get(0, 1) * ny + m.Get(0, 2) * nz + m.Get(0, 3)) * inverseW,
                     (m.Get(1, 0) * nx + m.Get(1, 1) * ny + m.Get(1, 2) * nz + m.Get(1, 3)) * inverseW,
                     (m.Get(2, 0) * nx + m.Get(2, 1) * ny + m.Get(2, 2) * nz + m.Get(2, 3)) * inverseW);
    const Vector3f back = Column3(cameraToWorld, 2);
    const Vector3f position = Column3(cameraToWorld, 3);
    const float depth = -Dot(back, q - position);
    if (std::fabs(depth) < 1e-6f)
        return false;
    // An orthographic inverse keeps the last row at exactly (0, 0, 0, 1); any other row means the
    // view lines meet at the camera position.
    const bool perspective =
        m.Get(3, 0) != 0.0f || m.Get(3, 1) != 0.0f || m.Get(3, 2) != 0.0f || m.Get(3, 3) != 1.0f;
    // For q at depth 20 and s.z 5, perspective scales the offset from the camera by 5 / 20, while
    // the orthographic case slides q by 15 along the backward axis, as its view lines are
    // parallel.
    if (perspective)
        out = position + (q - position) * (s.z / depth);
    else
        out = q + back * (depth - s.z);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    planes[0] = RowPlane(matrix, 0, 1.0f);
    planes[1] = RowPlane(matrix, 0, -1.0f);
    planes[2] = RowPlane(matrix, 1, 1.0f);
    planes[3] = RowPlane(matrix, 1, -1.0f);
    planes[4] = RowPlane(matrix, 2, 1.0f);
    planes[5] = RowPlane(matrix, 2, -1.0f);
}

Plane ExtractNearPlane(const Matrix4x4f& matrix)
{
    return RowPlane(matrix, 2, 1.0f);
}

void SetCameraWorldClipPlanes()
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(&device->GetDeviceProjectionMatrix(), &device->GetViewMatrix(), &viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    // The index arithmetic relies on the six clip-plane parameters being consecutive, in the order
    // ExtractProjectionPlanes writes them.
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(kShaderVecCameraWorldClipPlanes0 + i,
                              Vector4f(planes[i].normal.x, planes[i].normal.y, planes[i].normal.z,
                                       planes[i].distance));
}

void SaveMatrixState(MatrixState& state)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    state.world = device->GetWorldMatrix();
    state.view = device->GetViewMatrix();
    state.projection = device->GetProjectionMatrix();
}

void LoadMatrixState(const MatrixState& state)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    device->SetViewMatrix(state.view);
    device->SetWorldMatrix(state.world);
    device->SetProjectionMatrix(state.projection);
    // The planes are not part of the saved state; they are derived again from the matrices just
    // restored, so this must come last.
    SetCameraWorldClipPlanes();
}

void LoadUnitOrtho(float nearPlane, float farPlane, bool noOffset)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    float dx = 0.0f;
    float dy = 0.0f;
    if (DeviceWantsHalfTexelOffset() && !noOffset)
    {
        int viewport[4];
        device->GetViewport(viewport);
        dx = viewport[2] > 0 ? 0.5f / viewport[2] : 0.0f;
        dy = viewport[3] > 0 ? 0.5f / viewport[3] : 0.0f;
        if (RenderTexture::GetActive() == nullptr)
            dy = -dy;
    }
    Matrix4x4f matrix;
    matrix.SetZero();
    // Maps 0..1 in x and y onto clip -1..1. In depth, view z of -nearPlane lands on -1 and
    // -farPlane on 1, so the two planes must differ.
    matrix.Get(0, 0) = 2.0f;
    matrix.Get(0, 3) = -(2.0f * dx + 1.0f);
    matrix.Get(1, 1) = 2.0f;
    matrix.Get(1, 3) = -(2.0f * dy + 1.0f);
    matrix.Get(2, 2) = -2.0f / (farPlane - nearPlane);
    matrix.Get(2, 3) = -(nearPlane + farPlane) / (farPlane - nearPlane);
    matrix.Get(3, 3) = 1.0f;
    device->SetProjectionMatrix(matrix);
    device->SetViewMatrix(Matrix4x4f());
}

void MakePixelOrthoMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetZero();
    // The rectangle's edges land on clip -1 and 1: for x 10 and width 200, 10 gives (20 - 220) /
    // 200 = -1 and 210 gives 1. An empty rectangle would divide by zero.
    out.Get(0, 0) = 2.0f / rect.width;
    out.Get(0, 3) = -(2.0f * rect.x + rect.width) / rect.width;
    out.Get(1, 1) = 2.0f / rect.height;
    out.Get(1, 3) = -(2.0f * rect.y + rect.height) / rect.height;
    // The depth range is fixed: view z of 1 maps to -1 and -100 maps to 1.
    out.Get(2, 2) = -2.0f / 101.0f;
    out.Get(2, 3) = -99.0f / 101.0f;
    out.Get(3, 3) = 1.0f;
}

void SetPixelOrthoProjection(const Rectf& rect, GfxDevice& device, bool setView, bool flip)
{
    Matrix4x4f matrix;
    MakePixelOrthoMatrix(rect, matrix);
    ApplyHalfTexelOffset(flip, matrix);
    device.SetProjectionMatrix(matrix);
    if (setView)
        device.SetViewMatrix(Matrix4x4f());
}

void SetViewportFromRect(const Rectf& rect)
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return;
    // Rounding comes first because the flip works in whole pixels against the truncated window
    // height.
    RectInt viewport = RoundRectToInt(rect);
    FlipRectForRenderTarget(*device, viewport);
    device->SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void LoadPixelMatrixForWindow()
{
    GfxDevice* device = GetGraphicsDevice();
    const RenderManager* manager = GetRenderManagerPtr();
    if (device == nullptr || manager == nullptr)
        return;
    const Rectf window = manager->GetWindowRect();
    SetViewportFromRect(window);
    SetPixelOrthoProjection(window, *device, true, false);
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix)
{
    if (!DeviceWantsHalfTexelOffset())
        return;
    const float a = RenderTexture::GetActive() != nullptr ? 0.5f : -0.5f;
    matrix.Get(0, 3) -= 0.5f * matrix.Get(0, 0);
    matrix.Get(1, 3) -= (flip ? -a : a) * matrix.Get(1, 1);
}
