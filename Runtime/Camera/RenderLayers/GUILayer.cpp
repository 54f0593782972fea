/*
 * Draws and hit-tests the registered GUI elements on behalf of one camera. Class start-up creates
 * the element registry and installs a draw hook; the hook looks for an enabled layer on the
 * camera's game object and calls Render. Render brings the registry up to date, resolves its ids,
 * sorts by depth and draws what the culling mask admits. HitTest walks the same registry as it
 * stands and keeps the topmost hit, so changes queued since the last draw don't affect it.
 */
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
// Elements on this layer are drawn but never hit.
const uint32_t kIgnoreRaycastLayer = 2;

float LocalZ(GUIElement& element)
{
    Halvo::GameObject* gameObject = element.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// An element without a game object counts as being on layer 0 (mask 1), so a camera that culls
// layer 0 skips it too.
uint32_t LayerMask(GUIElement& element)
{
    Halvo::GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayerMask() : 1u;
}

Camera* LayerCamera(GUILayer& layer)
{
    Halvo::GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponentExactType<Camera>() : nullptr;
}
} // namespace

GUILayer::~GUILayer() {}

int GUILayer::GetClassID() const
{
    return CLASS_GUILayer;
}

void GUILayer::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void GUILayer::Render()
{
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (registry == nullptr)
        return;
    // Has to come before the empty test and the copy below, or elements queued since the last draw
    // would be missing from this one.
    registry->ApplyPendingChanges();
    if (registry->GetElements().empty())
        return;

    // Ids are resolved once, before the sort, so its comparisons work on live pointers; ids that
    // no longer resolve drop out here.
    std::vector<GUIElement*> elements;
    elements.reserve(registry->GetElements().size());
    for (InstanceID id : registry->GetElements())
    {
        if (GUIElement* element = ResolveGUIElement(id))
            elements.push_back(element);
    }
    // std::sort promises no order among equal z, so overlapping elements that must stack in a
    // fixed way need different z values.
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });

    Camera* camera = LayerCamera(*this);
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetPixelRect(true);
    for (GUIElement* element : elements)
    {
        if ((LayerMask(*element) & mask) != 0)
            element->Render(cameraRect);
    }
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = LayerCamera(*this);
    GUIElementRegistry* registry = GetGUIElementRegistry();
    if (camera == nullptr || registry == nullptr)
        return nullptr;
    const Vector3f v =
        camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // The upper edges are excluded: x = 0 is inside, x = 1 is already outside.
    if (v.x < 0.0f || v.x >= 1.0f || v.y < 0.0f || v.y >= 1.0f)
        return nullptr;
    const Rectf cameraRect = camera->GetPixelRect(true);
    Rectf window;
    if (RenderManager* manager = GetRenderManagerPtr())
        window = manager->GetWindowRect();
    // Viewport fractions become window pixels: (0.5, 0.25) in an 800 x 600 window gives (400,
    // 150), the space in which GUIText::GetScreenRect places its rectangle.
    const Vector2f p(v.x * window.width, v.y * window.height);
    const uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);

    GUIElement* best = nullptr;
    // Starting at minus infinity lets the first hit win at whatever finite z it has, negative ones
    // included.
    float bestZ = -std::numeric_limits<float>::infinity();
    for (InstanceID id : registry->GetElements())
    {
        if (id == 0)
            continue;
        GUIElement* element = ResolveGUIElement(id);
        if (element == nullptr || (LayerMask(*element) & mask) == 0 || !element->HitTest(p, cameraRect))
            continue;
        const float z = LocalZ(*element);
        // The strict comparison keeps the earlier element on a tie: with z values 1, 3, 3 the
        // second one is returned.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void GUILayer::InitializeClass()
{
    CreateGUIElementRegistry();
    // The hooks are read, changed and written back as one set, so those of other systems keep
    // their values.
    CameraStepHooks hooks = GetCameraStepHooks();
    hooks.renderGUILayer = &RenderCameraGUILayer;
    SetCameraStepHooks(hooks);
}

void GUILayer::CleanupClass()
{
    CameraStepHooks hooks = GetCameraStepHooks();
    // The hook is cleared just when it is still this one, so a replacement installed later
    // survives. It goes before the registry is destroyed.
    if (hooks.renderGUILayer == &RenderCameraGUILayer)
    {
        hooks.renderGUILayer = nullptr;
        SetCameraStepHooks(hooks);
    }
    DestroyGUIElementRegistry();
}

void RenderCameraGUILayer(Camera& camera)
{
    Halvo::GameObject* gameObject = camera.GetGameObjectPtr();
    GUILayer* layer = gameObject != nullptr ? gameObject->QueryComponentExactType<GUILayer>() : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        layer->Render();
}

void RegisterClass_GUILayer()
{
    // The base class must have its record before a derived class names it; the test avoids
    // registering it twice.
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_GUILayer, CLASS_Behaviour, "GUILayer", static_cast<int>(sizeof(GUILayer)),
                          &ProduceObject<GUILayer>, false);
}
