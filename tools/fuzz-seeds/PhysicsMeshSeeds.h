#pragma once
// The mesh-cooking fuzzer's seeds (tests/fuzz/PhysicsMeshFuzzInput.h): mesh descriptions (a floor, a cube
// hull, a huge strip, a degenerate one), the kit's own cooked bytes of a floor and a hull, and stream
// operation runs. False for a file that failed.

#include <string>

bool WritePhysicsMeshSeeds(const std::string& folder);
