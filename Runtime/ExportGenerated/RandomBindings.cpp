// HalvoEngine.Random and the generator behind it.

#include "Runtime/ExportGenerated/RandomBindings.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Utilities/Rand.h"

namespace
{
// Seeded before any script can run; the spreading of the seed over the four words is Rand's.
Rand gScriptRandom(static_cast<uint32_t>(std::time(nullptr)));
// The last seed a script gave, so a run can be told again which seed it ran with.
int gScriptSeed = static_cast<int>(std::time(nullptr));

float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// One unit above 2^-23: 0x7FFFFF times it rounds to exactly 1.
const float kDrawScale = FloatFromBits(0x34000001u);
const float kTwoPi = 6.2831855f;
const float kOneThird = 0.33333334f;

float Random_Range(float min, float max)
{
    return ScriptRandomRange(min, max);
}

int Random_RandomRangeInt(int min, int max)
{
    return ScriptRandomRangeInt(min, max);
}

Vector3f Random_get_insideUnitSphere()
{
    return ScriptRandomInsideUnitSphere();
}

int Random_get_seed()
{
    return gScriptSeed;
}

// Restarts the generator, so the draws after it repeat for one seed.
void Random_set_seed(int seed)
{
    gScriptSeed = seed;
    gScriptRandom.SetSeed(static_cast<uint32_t>(seed));
}

const InternalCallEntry kRandomInternalCalls[] = {
    {"HalvoEngine.Random::Range", reinterpret_cast<const void*>(&Random_Range)},
    {"HalvoEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&Random_RandomRangeInt)},
    {"HalvoEngine.Random::get_insideUnitSphere", reinterpret_cast<const void*>(&Random_get_insideUnitSphere)},
    {"HalvoEngine.Random::get_seed", reinterpret_cast<const void*>(&Random_get_seed)},
    {"HalvoEngine.Random::set_seed", reinterpret_cast<const void*>(&Random_set_seed)},
};
} // namespace

uint32_t ScriptRandomStep()
{
    return gScriptRandom.Get();
}

float ScriptRandomDraw()
{
    return static_cast<float>(ScriptRandomStep() & 0x007FFFFFu) * kDrawScale;
}

float ScriptRandomRange(float min, float max)
{
    const float f = ScriptRandomDraw();
    return min * f + max * (1.0f - f);
}

int ScriptRandomRangeInt(int min, int max)
{
    // Unsigned arithmetic: the difference of the extreme bounds is 4294967295, and the sum wraps back
    // into the signed range.
    const uint32_t umin = static_cast<uint32_t>(min);
    const uint32_t umax = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int>(umin + ScriptRandomStep() % (umax - umin));
    if (min > max)
        return static_cast<int>(umin - ScriptRandomStep() % (umin - umax));
    return min;
}

Vector3f ScriptRandomInsideUnitSphere()
{
    const float d1 = ScriptRandomDraw();
    const float d2 = ScriptRandomDraw();
    const float d3 = ScriptRandomDraw();
    const float height = 1.0f - 2.0f * d1;
    const float angle = d2 * 0.0f + (1.0f - d2) * kTwoPi;
    const float radius = std::pow(d3, kOneThird);
    const float ring = std::sqrt(1.0f - height * height);
    return Vector3f(ring * std::cos(angle) * radius, ring * std::sin(angle) * radius, height * radius);
}

ScriptRandomState GetScriptRandomStateForTests()
{
    return ScriptRandomState{gScriptRandom.x, gScriptRandom.y, gScriptRandom.z, gScriptRandom.w};
}

void SetScriptRandomStateForTests(const ScriptRandomState& state)
{
    gScriptRandom.x = state.x;
    gScriptRandom.y = state.y;
    gScriptRandom.z = state.z;
    gScriptRandom.w = state.w;
}

InternalCallGroup GetRandomInternalCalls()
{
    return {kRandomInternalCalls, sizeof(kRandomInternalCalls) / sizeof(kRandomInternalCalls[0])};
}
