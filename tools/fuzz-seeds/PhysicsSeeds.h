#pragma once
// The physics stored-form fuzzer's seeds: each class's default object as the engine writes it, behind
// its selector byte. False for a file that failed.

#include <string>

bool WritePhysicsSeeds(const std::string& folder);
