#pragma once
// The sample level's script: a script asset naming SampleBehaviour of the sample script assembly (kept
// with the level's shared assets) and a game object whose script behaviour runs it, stored with the
// behaviour's fields (the step it moves by). The fields are written from an instance of the class, so the
// scripting runtime runs while the folder is written; the behaviour itself stays unbound (its class is
// found when the player loads it).

#include <string>
#include <vector>

#include "tools/SampleData/SampleDataWriter.h"

class DataFolderWriter;
class Object;

const char* const kSampleScriptClass = "SampleBehaviour";
const char* const kSampleScriptObjectName = "Scripted";

// The stored value of the behaviour's step field.
const float kSampleScriptStep[3] = {0.5f, 1.0f, 0.0f};

// Starts the scripting runtime over the Data folder's Managed folder (the build puts the engine and
// sample assemblies there first); false (logged) when it does not start. Stop it once the folder is written.
bool StartSampleScriptRuntime(const std::string& dataFolder);
void StopSampleScriptRuntime();

// Adds the script asset and the scripted game object to the first level; what it makes goes into made.
// False (logged) when the script classes are not registered, the runtime has not started, the sample
// class is missing or an object could not be made.
bool AddSampleScriptObjects(DataFolderWriter& writer, std::vector<Object*>& made);
