#pragma once
// The sample level's script: a script asset naming SampleBehaviour of the sample script assembly (kept
// with the level's shared assets) and a game object whose script behaviour runs it. Needs the script
// classes (the scripting library) but no running runtime: the class is found when the player loads it.

#include <vector>

#include "tools/SampleData/SampleDataWriter.h"

class DataFolderWriter;
class Object;

const char* const kSampleScriptClass = "SampleBehaviour";
const char* const kSampleScriptObjectName = "Scripted";

// Adds the script asset and the scripted game object to the first level; what it makes goes into made.
// False (logged) when the script classes are not registered or an object could not be made.
bool AddSampleScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made);
