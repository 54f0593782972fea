#pragma once
// Seeds of the animation fuzzers, written by the engine's own clip and curve code: "animation-clip" (clips
// with curves of every kind and events, plain and compressed, one with a filled muscle clip) and
// "animation-curve" (curves of the three value types, each after its selector byte). False for another
// kind or a file that failed.

#include <string>

bool WriteAnimationSeeds(const std::string& kind, const std::string& folder);
