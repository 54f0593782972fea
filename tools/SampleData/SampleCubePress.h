#pragma once
// The sample cube as a pressable object: the game's input dispatcher beside its box collider, and the
// receiver script that logs the presses it hears of.

// Assembly-CSharp-firstpass's index in SampleAssemblyNames().
const int kGameFirstpassAssemblyIndex = 2;
const char* const kSampleInputDispatcherClass = "InputDispatcher";
const char* const kSampleCubePressClass = "SampleCubePress";
// Logged on a press on the cube, and on every press.
const char* const kSampleCubePressedLine = "Pressed Cube";
const char* const kSamplePressAnywhereLine = "Press anywhere";
// Logged at the start: "SampleCubePress: cube at X, Y of W x H" (screen pixels, origin bottom-left).
const char* const kSampleCubeAtLine = "SampleCubePress: cube at ";
