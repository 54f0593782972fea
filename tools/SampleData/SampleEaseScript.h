#pragma once
// The sample level's eased object: a game object whose script behaviour (SampleEase of the sample script
// assembly) moves it along an ease-in-out curve.

#include "tools/SampleData/SampleScripts.h"

const char* const kSampleEaseClass = "SampleEase";
const char* const kSampleEaseObjectName = "Eased";

ScriptObjectSpec SampleEaseObject();
