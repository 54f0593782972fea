/*
 * Keeps the mouse cursor's texture and hotspot in one lazily created global and draws it at the
 * mouse position. SetDefaultCursor stores an instance id, and DrawCursor resolves it through
 * GetCursorTexture on each call, so no texture pointer is held between frames.
 */
#include "Runtime/Misc/DefaultCursor.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// Null until first use and again after cleanup; GetCursorState is the way to reach it without
// checking.
CursorState* gCursorState = nullptr;
CursorShownQuery gCursorShownQuery = nullptr;

bool IsCursorShown()
{
    return gCursorShownQuery == nullptr || gCursorShownQuery();
}
} // namespace

CursorState& GetCursorState()
{
    if (gCursorState == nullptr)
        gCursorState = HALVO_NEW(CursorState, kMemDefault)();
    return *gCursorState;
}

void SetDefaultCursor(Texture* texture, float hotspotX, float hotspotY)
{
    if (texture == nullptr)
        return;
    CursorState& state = GetCursorState();
    state.defaultCursor.kind = 0;
    state.defaultCursor.texture = texture->GetInstanceID();
    state.defaultCursor.hotspotX = hotspotX;
    state.defaultCursor.hotspotY = hotspotY;
    // The new default takes effect at once, replacing whatever cursor was being drawn.
    state.currentCursor = state.defaultCursor;
    state.cursorSet = true;
}

Texture* GetCursorTexture()
{
    // Id 0 is the zeroed state's value and stands for no texture, so nothing is looked up.
    const InstanceID id = GetCursorState().currentCursor.texture;
    if (id == 0)
        return nullptr;
    // FindObjectByID reads the object back through the persistent manager when it is not in memory.
    return DynamicObjectCast<Texture>(Object::FindObjectByID(id));
}

void DrawCursor()
{
    Texture* texture = GetCursorTexture();
    if (texture == nullptr)
        return;
    if (!IsCursorShown())
        return;
    InputManager* input = GetInputManager();
    if (input == nullptr)
        return;

    const CursorInfo& cursor = GetCursorState().currentCursor;
    DeviceMatrixState savedMatrices;
    LoadPixelMatrix();
    const Vector2f& mouse = input->GetMousePosition();
    // The corner lands on whole pixels, truncated toward zero; the height is negative.
    const float left = static_cast<float>(static_cast<int>(mouse.x - cursor.hotspotX));
    // With y growing upward, the hotspot is added to reach the top edge: mouse y 300.6 and hotspot
    // 4 give 304, and a 32-pixel-high texture then reaches down to 272.
    const float top = static_cast<float>(static_cast<int>(mouse.y + cursor.hotspotY));
    const Rectf rect(left, top, static_cast<float>(texture->GetDataWidth()),
                     -static_cast<float>(texture->GetDataHeight()));
    DrawGUITextureFullRect(rect, texture, ColorRGBA32(128, 128, 128, 128), nullptr);
}

void CleanupCursorState()
{
    if (gCursorState == nullptr)
        return;
    HALVO_DELETE(gCursorState, kMemDefault);
    // Cleared so that a later GetCursorState builds a fresh state; references obtained before the
    // cleanup are dead.
    gCursorState = nullptr;
}

void SetCursorShownQuery(CursorShownQuery query)
{
    gCursorShownQuery = query;
}
