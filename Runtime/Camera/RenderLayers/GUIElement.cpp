/*
 * Keeps the set of enabled GUI elements by instance id. Enabling, disabling and destroying an
 * element only queue a change, and the set moves when the pending changes are applied. While no
 * registry exists, these calls do nothing.
 */
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Serialize/PersistentPointer.h"

namespace
{
GUIElementRegistry* gRegistry = nullptr;
}

// A destroyed element leaves the registry like a disabled one.
GUIElement::~GUIElement()
{
    // Only an element still added queues its removal here.
    if (IsAddedToManager() && gRegistry != nullptr)
        gRegistry->Queue(false, GetInstanceID());
}

int GUIElement::GetClassID() const
{
    return CLASS_GUIElement;
}

void GUIElement::AddToManager()
{
    if (gRegistry != nullptr)
        gRegistry->Queue(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    if (gRegistry != nullptr)
        gRegistry->Queue(false, GetInstanceID());
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraPixelRect)
{
    const Rectf r = GetScreenRect(cameraPixelRect);
    // With x 10 and width 20, a point at 10 hits and one at 30 misses, so adjoining rectangles
    // never both claim their shared edge.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElementRegistry::ApplyPendingChanges()
{
    // Order decides the outcome: an add followed by a remove of the same id leaves it out.
    for (const PendingChange& change : m_Pending)
    {
        if (change.add != 0)
            m_Elements.insert(change.id);
        else
            m_Elements.erase(change.id);
    }
    m_Pending.clear();
}

GUIElementRegistry* GetGUIElementRegistry()
{
    return gRegistry;
}

void CreateGUIElementRegistry()
{
    if (gRegistry == nullptr)
        gRegistry = new GUIElementRegistry();
}

void DestroyGUIElementRegistry()
{
    delete gRegistry;
    // Cleared so that elements outliving the registry skip it.
    gRegistry = nullptr;
}

GUIElement* ResolveGUIElement(InstanceID id)
{
    return PPtr<GUIElement>(id).Get();
}

void RegisterClass_GUIElement()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_GUIElement, CLASS_Behaviour, "GUIElement",
                          static_cast<int>(sizeof(GUIElement)), nullptr, true);
}
