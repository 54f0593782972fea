#pragma once
// The default cursor: the texture the player settings name (defaultCursor) and its hotspot, drawn at
// the mouse position in pixel coordinates once per frame after the cameras and the GUI. The state is
// one global, created on first use and freed by CleanupCursorState at shutdown; it keeps the texture
// by instance id, so an unloaded texture is read again and a destroyed one is simply not drawn.
// Main thread.

#include "Runtime/BaseClasses/BaseObject.h"

class Texture;

struct CursorInfo
{
    // Always 0.
    int32_t kind;
    InstanceID texture;
    float hotspotX;
    float hotspotY;
};

struct CursorState
{
    // As last set.
    CursorInfo defaultCursor;
    // The cursor that is drawn.
    CursorInfo currentCursor;
    // True once a cursor texture was set.
    bool cursorSet;
};

// The global state, created with all fields zero on first use; valid until CleanupCursorState.
CursorState& GetCursorState();
// A null texture changes nothing.
void SetDefaultCursor(Texture* texture, float hotspotX, float hotspotY);
// The current cursor's texture, loaded again when it was unloaded; null when none is set or it no
// longer exists (or is not a texture).
Texture* GetCursorTexture();
// Draws the current cursor at the input manager's mouse position; nothing without a texture.
void DrawCursor();
void CleanupCursorState();

// The screen manager's cursor-shown query; null (the default) counts as shown, as on this platform.
typedef bool (*CursorShownQuery)();
void SetCursorShownQuery(CursorShownQuery query);
