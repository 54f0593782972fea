#pragma once
// The legacy particle record and the per-frame summary an emitter hands its animator, collider and
// renderer. Plain values; an emitter keeps its particles in one contiguous array.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "core-math/Color.h"
#include "core-math/Vector3.h"

struct Particle
{
    // World position when the emitter simulates in world space, else in the emitter's local space.
    Vector3f position;
    Vector3f velocity;
    float size;
    // Radians, and radians per second.
    float rotation;
    float angularVelocity;
    // Remaining lifetime in seconds; dead at 0 or less.
    float energy;
    float initialEnergy;
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "scripts see the same 48 bytes");

typedef dynamic_array<Particle> ParticleArray;

// No emitter ever holds more.
const uint32_t kMaxParticleCount = 16250;

struct ParticleEmitterInfo
{
    ParticleEmitterInfo();
    // Bounds back to empty: +infinity / -infinity.
    void ResetBounds();
    void Encapsulate(const Vector3f& point)
    {
        boundsMin = Vector3f(point.x < boundsMin.x ? point.x : boundsMin.x, point.y < boundsMin.y ? point.y : boundsMin.y,
                             point.z < boundsMin.z ? point.z : boundsMin.z);
        boundsMax = Vector3f(point.x > boundsMax.x ? point.x : boundsMax.x, point.y > boundsMax.y ? point.y : boundsMax.y,
                             point.z > boundsMax.z ? point.z : boundsMax.z);
    }

    Vector3f boundsMin;
    Vector3f boundsMax;
    float sizeLimit;
    // Largest size growth can reach; the animator raises it.
    float grownSizeLimit;
    float energyLimit;
    bool inWorldSpace;
    // Set in every frame the emitter emits; cleared when it is deactivated.
    bool everEmitted;
    bool emittingNow;
};
