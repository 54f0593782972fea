#pragma once
// The sample level's GUI script: a game object whose script behaviour (SampleGUI of the sample script
// assembly, automatic layout on) draws a box with a label and a button in the default skin, logs the layout
// pass and the repaint of its first drawn frame, and logs every click of the button.

#include "tools/SampleData/SampleScripts.h"

const char* const kSampleGUIClass = "SampleGUI";
const char* const kSampleGUIObjectName = "SampleGUI";

ScriptObjectSpec SampleGUIObject();

// Where the script's controls stand, in GUI pixels (x, y from the top left, width, height); Scripts/SampleGUI.cs
// uses the same numbers and texts.
struct SampleGUIControl
{
    const char* text;
    float rect[4];
};
const SampleGUIControl kSampleGUIBox = {"", {20.0f, 20.0f, 240.0f, 150.0f}};
const SampleGUIControl kSampleGUILabel = {"Halvo label", {40.0f, 60.0f, 200.0f, 30.0f}};
const SampleGUIControl kSampleGUIButton = {"Press", {40.0f, 110.0f, 120.0f, 40.0f}};
// What the script logs for the Nth click, followed by N, and when the button takes and lets go the pointer.
const char* const kSampleGUIPressedLine = "SampleGUI: button pressed ";
const char* const kSampleGUIHeldLine = "SampleGUI: button held";
const char* const kSampleGUILetGoLine = "SampleGUI: button let go";
