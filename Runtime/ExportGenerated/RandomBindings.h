#pragma once
// The scripts' random numbers (HalvoEngine.Random): one 128-bit xorshift state for the whole process,
// seeded from the calendar time during static initialisation and reachable by scripts only through the
// three draws below; scripts cannot seed it. Main thread only, unguarded.

#include <cstdint>

#include "core-math/Vector3.h"

struct ScriptRandomState
{
    uint32_t x, y, z, w;
};

// One step of the generator: its value.
uint32_t ScriptRandomStep();
// A draw in [0, 1]: the low 23 bits of a step times the float one unit above 2^-23, so that the largest
// draw is exactly 1.
float ScriptRandomDraw();
// min x f + max x (1 - f) for one draw f.
float ScriptRandomRange(float min, float max);
// [min, max) for min < max, (max, min] for min > max, min itself without a step when equal; the
// modulo is taken on the unsigned difference.
int ScriptRandomRangeInt(int min, int max);
// A point in the ball of radius 1, from three draws.
Vector3f ScriptRandomInsideUnitSphere();

// For tests only.
ScriptRandomState GetScriptRandomStateForTests();
void SetScriptRandomStateForTests(const ScriptRandomState& state);
