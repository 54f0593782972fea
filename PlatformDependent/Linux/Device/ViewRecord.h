#pragma once
// The game view as the window system would hold it: its rotation (the transform's angle in radians) and
// its bounds in points. Main thread only.

struct ViewRecord
{
    float rotation = 0.0f;
    float boundsX = 0.0f;
    float boundsY = 0.0f;
    float boundsWidth = 0.0f;
    float boundsHeight = 0.0f;
};

// The one game view.
ViewRecord& GetGameViewRecord();
