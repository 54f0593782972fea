#pragma once
// The clip-bytes fuzzer's seeds: short sounds libsndfile writes in every container the kit reads, behind
// the selector byte the fuzzer reads first (AudioClipFuzzSetup.h). False for a file that failed.

#include <string>

bool WriteAudioSeeds(const std::string& folder);
