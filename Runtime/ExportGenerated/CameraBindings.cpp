// HalvoEngine.Camera and HalvoEngine.Light: finding cameras, projection settings, matrices, the pixel
// rectangle and the conversions between screen, viewport and world space; the light's colour. Instance
// calls convert `this` first; the work is the camera's and the light's own.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "core-math/Ray.h"

namespace
{
// Gives scripts access to cameras and to a light's colour through a table of named functions.
// Instance calls first convert the wrapper, here or directly for lights, and a null result skips
// the work. Getters that return a value then answer zero, null or a default value, while those
// that write through a pointer leave the caller's storage untouched. The calls that find cameras
// or read the screen size have no `this` and go to the engine's managers, each of which may be
// absent.
Camera* Self(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<Camera>(self);
}

// Finding cameras.

ScriptingObjectWrapper* Camera_get_main()
{
    // Looked up afresh on each call; no result is kept here.
    return WrapObjectForScripts(FindMainCamera());
}

// Screen cameras, then texture cameras, each list in the render manager's depth order, into a caller's
// array: as many as fit and the rest of it cleared; the count of all of them.
int Camera_GetAllCamerasInto(MonoArray* into)
{
    // A null array counts as length 0, so nothing is written and the call only counts. With three
    // cameras, an array of two receives the first two and the answer is 3; an array of five
    // receives three, has two slots cleared, and the answer is again 3.
    const uintptr_t length = into != nullptr ? GetScriptingArraySize(into) : 0;
    uintptr_t index = 0;
    // Without a render manager the index stays 0, so the whole array is cleared below and the
    // answer is 0.
    if (const RenderManager* renderManager = GetRenderManagerPtr())
        for (const RenderManager::CameraList* list : {&renderManager->GetOnscreenCameras(), &renderManager->GetOffscreenCameras()})
            for (InstanceID id : *list)
            {
                // Guards only the store. The walk goes on past the end of the array, since the
                // result has to cover the cameras that did not fit.
                if (index < length)
                    SetScriptingArrayObjectElement(into, index, reinterpret_cast<MonoObject*>(WrapObjectByInstanceID(id)));
                ++index;
            }
    // Clears what a reused array may still hold from an earlier, longer result. When the cameras
    // filled or overran the array, index is not below length and the loop does not run.
    for (uintptr_t rest = index; rest < length; ++rest)
        SetScriptingArrayObjectElement(into, rest, nullptr);
    return static_cast<int>(index);
}

// The same in a new array of exactly their count.
MonoArray* Camera_get_allCameras()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* cameraClass = manager != nullptr ? manager->GetCommonClasses().camera : nullptr;
    // The class gives the new array its element type, so without it no array can be made and the
    // answer is null.
    if (cameraClass == nullptr)
        return nullptr;
    const RenderManager* renderManager = GetRenderManagerPtr();
    // An absent render manager gives an empty array instead of null, so a script can still loop
    // over the result.
    if (renderManager == nullptr)
        return CreateScriptingArray(cameraClass, 0);
    // The size adds up the same two lists that Camera_GetAllCamerasInto walks. The two places have
    // to stay in step: a list added only there would be cut off, and one added only here would
    // leave null slots at the end.
    MonoArray* result = CreateScriptingArray(
        cameraClass, renderManager->GetOnscreenCameras().size() + renderManager->GetOffscreenCameras().size());
    // The returned count is not needed, because the array was sized from the same lists.
    Camera_GetAllCamerasInto(result);
    return result;
}

float Camera_GetScreenWidth()
{
    const ScreenManager* screen = GetScreenManager();
    // The integer width is widened to float for the script; 0 is the answer without a screen
    // manager.
    return screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
}

// Projection settings: the setters mark the projection and what derives from it.

float Camera_get_fieldOfView(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetFov() : 0.0f;
}

// The value goes to the camera as given; any limit on it is the camera's to apply.
void Camera_set_fieldOfView(ScriptingObjectWrapper* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetFov(value);
}

float Camera_get_nearClipPlane(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetNear() : 0.0f;
}

// Near and far are set by separate calls and not compared here, so a script changing both passes
// through a moment with one new and one old plane.
void Camera_set_nearClipPlane(ScriptingObjectWrapper* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetNear(value);
}

float Camera_get_farClipPlane(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetFar() : 0.0f;
}

void Camera_set_farClipPlane(ScriptingObjectWrapper* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetFar(value);
}

float Camera_get_orthographicSize(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetOrthographicSize() : 0.0f;
}

void Camera_set_orthographicSize(ScriptingObjectWrapper* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetOrthographicSize(value);
}

ScriptingBool Camera_get_orthographic(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    // ScriptingBool is a plain number here, so the answer without a camera is written as 0.
    return camera != nullptr ? BoolToScriptingBool(camera->IsOrthographic()) : 0;
}

void Camera_set_orthographic(ScriptingObjectWrapper* self, ScriptingBool value)
{
    if (Camera* camera = Self(self))
        camera->SetOrthographic(ScriptingBoolToBool(value));
}

float Camera_get_depth(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetDepth() : 0.0f;
}

// An enabled camera on an active game object takes its new place in the render manager's order.
void Camera_set_depth(ScriptingObjectWrapper* self, float value)
{
    if (Camera* camera = Self(self))
        camera->SetDepth(value);
}

int Camera_get_cullingMask(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? static_cast<int>(camera->GetCullingMask()) : 0;
}

// The cast to unsigned keeps all 32 bits: -1 from a script arrives as 0xFFFFFFFF, every bit set.
// The getter casts the other way, so such a mask reads back as -1.
void Camera_set_cullingMask(ScriptingObjectWrapper* self, int value)
{
    if (Camera* camera = Self(self))
        camera->SetCullingMask(static_cast<uint32_t>(value));
}

int Camera_get_clearFlags(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? static_cast<int>(camera->GetClearFlags()) : 0;
}

// The script's number is passed as an unsigned value without being interpreted here.
void Camera_set_clearFlags(ScriptingObjectWrapper* self, int value)
{
    if (Camera* camera = Self(self))
        camera->SetClearFlags(static_cast<uint32_t>(value));
}

// The colour travels through a pointer, not as a return value. Without a camera nothing is
// written, so the caller's colour keeps what it held before the call.
void Camera_INTERNAL_get_backgroundColor(ScriptingObjectWrapper* self, ColorRGBAf* value)
{
    if (Camera* camera = Self(self))
        *value = camera->GetBackgroundColor();
}

// Reads through the pointer only once the camera is known, so the caller must supply a valid
// colour whenever `this` is valid.
void Camera_INTERNAL_set_backgroundColor(ScriptingObjectWrapper* self, const ColorRGBAf* value)
{
    if (Camera* camera = Self(self))
        camera->SetBackgroundColor(*value);
}

// Matrices and rectangles.

void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectWrapper* self, Matrix4x4f* value)
{
    // As with the colour, the caller's matrix is overwritten only when there is a camera.
    if (Camera* camera = Self(self))
        *value = camera->GetProjectionMatrix();
}

void Camera_INTERNAL_set_projectionMatrix(ScriptingObjectWrapper* self, const Matrix4x4f* value)
{
    if (Camera* camera = Self(self))
        camera->SetProjectionMatrix(*value);
}

// The table below has no setter for this matrix, so through these bindings it can only be read.
void Camera_INTERNAL_get_worldToCameraMatrix(ScriptingObjectWrapper* self, Matrix4x4f* value)
{
    if (Camera* camera = Self(self))
        *value = camera->GetWorldToCameraMatrix();
}

void Camera_INTERNAL_get_pixelRect(ScriptingObjectWrapper* self, Rectf* value)
{
    if (Camera* camera = Self(self))
        *value = camera->GetPixelRect();
}

// Takes one member of the rectangle that INTERNAL_get_pixelRect copies whole, so the two agree for
// an unchanged camera. The value stays a float and is not rounded.
float Camera_get_pixelWidth(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetPixelRect().width : 0.0f;
}

float Camera_get_pixelHeight(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->GetPixelRect().height : 0.0f;
}

ScriptingObjectWrapper* Camera_get_targetTexture(ScriptingObjectWrapper* self)
{
    Camera* camera = Self(self);
    // The camera gives the texture as an object, which is wrapped for the script; null is answered
    // directly only when there is no camera.
    return camera != nullptr ? WrapObjectForScripts(camera->GetTargetTexture()) : nullptr;
}

// Conversions; degenerate projections give (0, 0, 0), the ray the camera's position and (0, 0, 1).

Vector3f Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectWrapper* self, const Vector3f* point)
{
    Camera* camera = Self(self);
    // Returned by value, unlike the getters above that write through a pointer. A missing camera
    // also gives (0, 0, 0), so the vector alone does not tell that case from a degenerate
    // projection.
    return camera != nullptr ? camera->ScreenToViewportPoint(*point) : Vector3f(0, 0, 0);
}

Vector3f Camera_INTERNAL_CALL_WorldToScreenPoint(ScriptingObjectWrapper* self, const Vector3f* point)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->WorldToScreenPoint(*point) : Vector3f(0, 0, 0);
}

// Goes the opposite way to WorldToScreenPoint. The point is passed whole, all three components,
// and is dereferenced only when there is a camera.
Vector3f Camera_INTERNAL_CALL_ScreenToWorldPoint(ScriptingObjectWrapper* self, const Vector3f* point)
{
    Camera* camera = Self(self);
    return camera != nullptr ? camera->ScreenToWorldPoint(*point) : Vector3f(0, 0, 0);
}

Ray Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectWrapper* self, const Vector3f* point)
{
    Camera* camera = Self(self);
    // Without a camera the answer is a default-constructed Ray; the fallback ray described above
    // for degenerate projections comes from the camera's own conversion.
    return camera != nullptr ? camera->ScreenPointToRay(*point) : Ray();
}

// The light's colour.

void Light_INTERNAL_get_color(ScriptingObjectWrapper* self, ColorRGBAf* value)
{
    // Calls the throwing conversion directly because Self is fixed to Camera. A failed conversion
    // leaves the caller's colour as it was.
    if (Light* light = SelfToObjectOrThrow<Light>(self))
        *value = light->GetColor();
}

void Light_INTERNAL_set_color(ScriptingObjectWrapper* self, const ColorRGBAf* value)
{
    if (Light* light = SelfToObjectOrThrow<Light>(self))
        light->SetColor(*value);
}

// Adjacent string literals are joined, so "Camera::get_main" becomes
// "HalvoEngine.Camera::get_main". The name argument must therefore be a literal, not a variable.
#define CAMERA_CALL(name, function)                                                                       \
    {                                                                                                       \
        "HalvoEngine." name, reinterpret_cast<const void*>(&function)                                     \
    }

// The casts in these rows hide the signatures from the compiler, and they vary more than in a
// plain getter table: results come back as numbers, wrappers, vectors, a Ray or through pointers.
// A change to one has to be made in the managed declaration too.
const InternalCallEntry kCameraInternalCalls[] = {
    CAMERA_CALL("Camera::get_main", Camera_get_main),
    CAMERA_CALL("Camera::get_allCameras", Camera_get_allCameras),
    CAMERA_CALL("Camera::GetAllCamerasInto", Camera_GetAllCamerasInto),
    CAMERA_CALL("Camera::GetScreenWidth", Camera_GetScreenWidth),
    CAMERA_CALL("Camera::get_fieldOfView", Camera_get_fieldOfView),
    CAMERA_CALL("Camera::set_fieldOfView", Camera_set_fieldOfView),
    CAMERA_CALL("Camera::get_nearClipPlane", Camera_get_nearClipPlane),
    CAMERA_CALL("Camera::set_nearClipPlane", Camera_set_nearClipPlane),
    CAMERA_CALL("Camera::get_farClipPlane", Camera_get_farClipPlane),
    CAMERA_CALL("Camera::set_farClipPlane", Camera_set_farClipPlane),
    CAMERA_CALL("Camera::get_orthographicSize", Camera_get_orthographicSize),
    CAMERA_CALL("Camera::set_orthographicSize", Camera_set_orthographicSize),
    CAMERA_CALL("Camera::get_orthographic", Camera_get_orthographic),
    CAMERA_CALL("Camera::set_orthographic", Camera_set_orthographic),
    CAMERA_CALL("Camera::get_depth", Camera_get_depth),
    CAMERA_CALL("Camera::set_depth", Camera_set_depth),
    CAMERA_CALL("Camera::get_cullingMask", Camera_get_cullingMask),
    CAMERA_CALL("Camera::set_cullingMask", Camera_set_cullingMask),
    CAMERA_CALL("Camera::get_clearFlags", Camera_get_clearFlags),
    CAMERA_CALL("Camera::set_clearFlags", Camera_set_clearFlags),
    CAMERA_CALL("Camera::INTERNAL_get_backgroundColor", Camera_INTERNAL_get_backgroundColor),
    CAMERA_CALL("Camera::INTERNAL_set_backgroundColor", Camera_INTERNAL_set_backgroundColor),
    CAMERA_CALL("Camera::INTERNAL_get_projectionMatrix", Camera_INTERNAL_get_projectionMatrix),
    CAMERA_CALL("Camera::INTERNAL_set_projectionMatrix", Camera_INTERNAL_set_projectionMatrix),
    CAMERA_CALL("Camera::INTERNAL_get_worldToCameraMatrix", Camera_INTERNAL_get_worldToCameraMatrix),
    CAMERA_CALL("Camera::INTERNAL_get_pixelRect", Camera_INTERNAL_get_pixelRect),
    CAMERA_CALL("Camera::get_pixelWidth", Camera_get_pixelWidth),
    CAMERA_CALL("Camera::get_pixelHeight", Camera_get_pixelHeight),
    CAMERA_CALL("Camera::get_targetTexture", Camera_get_targetTexture),
    CAMERA_CALL("Camera::INTERNAL_CALL_ScreenToViewportPoint", Camera_INTERNAL_CALL_ScreenToViewportPoint),
    CAMERA_CALL("Camera::INTERNAL_CALL_WorldToScreenPoint", Camera_INTERNAL_CALL_WorldToScreenPoint),
    CAMERA_CALL("Camera::INTERNAL_CALL_ScreenToWorldPoint", Camera_INTERNAL_CALL_ScreenToWorldPoint),
    CAMERA_CALL("Camera::INTERNAL_CALL_ScreenPointToRay", Camera_INTERNAL_CALL_ScreenPointToRay),
    CAMERA_CALL("Light::INTERNAL_get_color", Light_INTERNAL_get_color),
    CAMERA_CALL("Light::INTERNAL_set_color", Light_INTERNAL_set_color),
};
#undef CAMERA_CALL
} // namespace

// Returns the address of a static table, valid after the call, with the row count computed from
// the array so that it cannot drift from the rows.
InternalCallGroup GetCameraInternalCalls()
{
    return {kCameraInternalCalls, sizeof(kCameraInternalCalls) / sizeof(kCameraInternalCalls[0])};
}
