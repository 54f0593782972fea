#pragma once
// The particle systems' frame update as the player loop drives it: the update of all systems is started
// before the renderers are updated and completed after. No particle system exists yet, so both do
// nothing beyond reporting themselves. Main thread only.

class ParticleSystem
{
public:
    // Nothing below a frame delta of 1e-4; otherwise starts the update of every system.
    static void BeginUpdateAll();
    // Completes what BeginUpdateAll started.
    static void EndUpdateAll();
};
