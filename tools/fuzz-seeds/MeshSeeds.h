#pragma once
// Seeds of the mesh fuzzers, written by the engine's own mesh code: "mesh-data" (meshes of several shapes
// at every compression level), "packed-bits" (a compressed rotation curve and both bit-vector forms, each
// after its selector byte), "triangle-strips" (16-bit index lists), "combine-meshes" (source meshes,
// instances and flags) and "mesh-operations" (operation sequences). False for another kind or a file that failed.

#include <string>

bool WriteMeshSeeds(const std::string& kind, const std::string& folder);
