#pragma once
// Writes the player's sample Data folder: "mainData" with every global manager of the build at local
// id slot + 1 and a first level of a few game objects (a camera and mesh renderers), plus the files the
// first level names. Options leave slots out, write another manager class in a slot, or add scene
// objects, so tests can build broken folders with the same code.
//
// Registers the player's class list for its own use and cleans the class callbacks up again, so the
// engine can start afterwards in the same process. One thread, before the engine starts.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class DataFolderWriter;
class Object;

struct SampleDataOptions
{
    // Slots written without an object.
    std::set<int> omittedSlots;
    // slot -> class id of the manager written there instead of the slot's own class.
    std::map<int, int> replacedSlots;
    // Adds more objects; what it makes goes into made and is destroyed after writing.
    std::function<void(DataFolderWriter& writer, std::vector<Object*>& made)> addObjects;
    // The camera, cube and floor of the first level.
    bool sampleScene = true;
};

// False (logged) when the folder could not be written.
bool WriteSampleDataFolder(const std::string& dataFolder,
                           const SampleDataOptions& options = SampleDataOptions());
