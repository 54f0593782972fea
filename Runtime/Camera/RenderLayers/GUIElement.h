#pragma once
// A flat, screen-aligned item drawn over a camera's image by the camera's GUI layer and hit by screen
// positions. Its transform places it: position x and y in the viewport (0 to 1), local z the drawing
// order. Enabled elements join one global registry of instance ids; changes are queued and applied by
// the next GUI layer draw. Main thread only.

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/GameCode/Behaviour.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

class GUIElement : public Behaviour
{
public:
    explicit GUIElement(MemoryLabel label) : Behaviour(label) {}
    ~GUIElement() override;

    int GetClassID() const override;
    // Queue the element's insert or erase for the next layer draw.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Rectangles are in pixels, origin at the viewport's lower left, y up; only the width and height of
    // the camera rectangle are used.
    virtual void Render(const Rectf& cameraPixelRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraPixelRect) = 0;
    // Lower bounds inclusive, upper bounds exclusive.
    bool HitTest(const Vector2f& point, const Rectf& cameraPixelRect);

    static int GetClassIDStatic() { return CLASS_GUIElement; }
    static const char* GetClassStringStatic() { return "GUIElement"; }
};

class GUIElementRegistry
{
public:
    struct PendingChange
    {
        uint8_t add;
        InstanceID id;
    };

    void Queue(bool add, InstanceID id) { m_Pending.push_back(PendingChange{static_cast<uint8_t>(add), id}); }
    // In queued order; the pending list keeps its storage.
    void ApplyPendingChanges();

    const std::set<InstanceID>& GetElements() const { return m_Elements; }
    const std::vector<PendingChange>& GetPending() const { return m_Pending; }

private:
    std::set<InstanceID> m_Elements;
    std::vector<PendingChange> m_Pending;
};

// Null outside the GUI layer's class lifetime.
GUIElementRegistry* GetGUIElementRegistry();
void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();

// The loaded element of the id, else the one the persistent manager loads, else null.
GUIElement* ResolveGUIElement(InstanceID id);

// Abstract: no factory. Registers Behaviour first when it is missing.
void RegisterClass_GUIElement();
