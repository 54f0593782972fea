#pragma once
// The component on a camera's game object that makes the camera draw the GUI elements after its
// scene, and answers which element a screen position hits. It keeps no list of its own: every enabled
// layer draws every registered element its camera's culling mask admits. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "core-math/Vector2.h"

class Camera;
class GUIElement;

class GUILayer : public Behaviour
{
public:
    explicit GUILayer(MemoryLabel label) : Behaviour(label) {}
    ~GUILayer() override;

    int GetClassID() const override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // The camera finds the layer when it draws; nothing to join.
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Applies the queued changes, then draws the elements by ascending local z.
    void Render();
    // The hit element of largest local z (smallest id among equals), or null. Sees the registry as the
    // last draw left it; elements on layer 2 are never hit.
    GUIElement* HitTest(const Vector2f& screenPosition);

    static int GetClassIDStatic() { return CLASS_GUILayer; }
    static const char* GetClassStringStatic() { return "GUILayer"; }

    // Create and delete the element registry; the class start-up also lets cameras draw their layer.
    static void InitializeClass();
    static void CleanupClass();
};

// The camera's draw of its enabled GUI layer, if it has one.
void RenderCameraGUILayer(Camera& camera);

void RegisterClass_GUILayer();
