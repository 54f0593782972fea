#pragma once
// The process-wide active colour space that rendering, texture and camera code read. Written on the main
// thread during start-up (graphics initialisation, player settings); no locks.

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// -1 until graphics initialisation or the player settings set it; readers test for kLinearColorSpace.
int GetActiveColorSpace();
void SetActiveColorSpace(int colorSpace);
