#pragma once
// The sample level's GUI script: a game object whose script behaviour (SampleGUI of the sample script
// assembly, automatic layout on) logs the layout pass and the repaint of its first drawn frame.

#include "tools/SampleData/SampleScripts.h"

const char* const kSampleGUIClass = "SampleGUI";
const char* const kSampleGUIObjectName = "SampleGUI";

ScriptObjectSpec SampleGUIObject();
