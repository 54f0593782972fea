#pragma once
// The game view as the window system would hold it: its rotation (the transform's angle in radians), its
// bounds in points, and the size its last layout pass saw. Main thread only.

struct ViewRecord
{
    float rotation = 0.0f;
    float boundsX = 0.0f;
    float boundsY = 0.0f;
    float boundsWidth = 0.0f;
    float boundsHeight = 0.0f;
    float surfaceWidth = 0.0f;
    float surfaceHeight = 0.0f;
};

// The one game view.
ViewRecord& GetGameViewRecord();
// Makes the game view over the main screen (the device profile's bounds, portrait, no rotation); the
// layout size is that size.
void CreateGameView();

// The layout pass: when the bounds' size differs from the size the last pass saw, stores the new size and
// calls the view-changed function; true then. A pass that keeps the size does nothing.
bool LayoutGameView();
typedef void (*ViewChangedFunction)();
// Null removes it.
void SetViewChangedFunction(ViewChangedFunction function);
