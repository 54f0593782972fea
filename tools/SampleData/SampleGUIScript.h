#pragma once
// The sample level's GUI script: a game object whose script behaviour (SampleGUI of the sample script
// assembly, automatic layout on) logs the layout pass and the repaint of its first drawn frame, and shows a
// label and a button whose styles give their text a colour nothing else on the screen has.

#include "tools/SampleData/SampleScripts.h"

const char* const kSampleGUIClass = "SampleGUI";
const char* const kSampleGUIObjectName = "SampleGUI";

ScriptObjectSpec SampleGUIObject();

// Where the script's label and button stand, in GUI pixels (x, y from the top left, width, height), and
// their text colour as bytes; Scripts/SampleGUI.cs uses the same numbers.
struct SampleGUIControl
{
    const char* text;
    float rect[4];
};
const SampleGUIControl kSampleGUIControls[2] = {{"Halvo label", {24.0f, 24.0f, 200.0f, 32.0f}},
                                                {"Halvo button", {24.0f, 72.0f, 200.0f, 32.0f}}};
const unsigned char kSampleGUITextColor[3] = {255, 0, 255};
