#pragma once
// What lights hand the halo and flare managers. Those managers draw nothing yet: a halo handle is never
// given (0) and a flare handle is never given (-1), so a light keeps no records and updates none. Lights
// reach them only through these accessors, so the drawing managers can take their place. Main thread.

#include <cstdint>

#include "core-math/Color.h"
#include "core-math/Vector3.h"

// A lens flare asset; no such class is registered yet, so a light's flare never resolves.
enum
{
    kFlareClassID = 121
};

class HaloManager
{
public:
    // The handle of a new halo record; 0 none.
    int AddHalo() { return 0; }
    void UpdateHalo(int, const Vector3f&, const ColorRGBA32&, float, uint32_t) {}
    void DeleteHalo(int) {}
};

class FlareManager
{
public:
    // The handle of a new flare record; -1 none.
    int AddFlare() { return -1; }
    void UpdateFlare(int, int, const Vector3f&, bool, float, const ColorRGBAf&, uint32_t, uint32_t) {}
    void DeleteFlare(int) {}
};

HaloManager& GetLightHaloManager();
FlareManager& GetLightFlareManager();
