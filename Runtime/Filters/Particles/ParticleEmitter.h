#pragma once
// The legacy particle emitters as the player loop drives them. No emitter exists yet, so the update does
// nothing beyond reporting itself. Main thread only.

class ParticleEmitter
{
public:
    // Nothing below a frame delta of 1e-4; otherwise emits and moves the particles of every emitter.
    static void UpdateAllEmitters();
};
