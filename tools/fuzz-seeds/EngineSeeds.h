#pragma once
// Seeds written from real engine objects: the sample Data folder of the player (global managers, a scene
// of game objects, transforms, cameras and mesh renderers) and a file of meshes and colliders, each file
// one seed named "engine-..."; and the download cache's inputs (a folder name, an entry info file and a
// cache info file, split by NUL bytes), named "cache-...".

#include <string>

// Registers the player's classes for its own use and cleans them up again. False when a file failed.
bool WriteEngineSeeds(const std::string& folder);
bool WriteDownloadCacheSeeds(const std::string& folder);
// Image files for the image-loading fuzzer; inputs of the compressed-image fuzzer.
bool WriteImageSeeds(const std::string& folder);
bool WriteCompressedImageSeeds(const std::string& folder);
// The download-cache fuzzer's input: folder name, NUL, entry info bytes, NUL, cache info bytes.
std::string DownloadCacheSeed(const std::string& folderName, const std::string& entryInfo,
                              const std::string& cacheInfo);
