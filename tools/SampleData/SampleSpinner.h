#pragma once
// The sample level's spinner: a small cube on the left, between the big cube and the GUI button, whose
// Animation plays a looping legacy clip on its own (a full turn about the view axis and a sideways bob per
// loop, and an event at the loop's start calling OnSpin with an int). Its script logs each OnSpin and,
// after the first, holds the clip at a fixed time for a few frames, so a screenshot of a short run shows a
// known pose; the screenshot checker works that pose out from the same curves.

#include <vector>

#include "tools/SampleData/SampleDataWriter.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"

class AnimationClip;
class DataFolderWriter;
class Object;
namespace Halvo
{
class GameObject;
}

struct SampleSpinner
{
    SampleShape shape;
    float scale;
    const char* clipName;
    float clipLength;
    // Where the script holds the clip, in clip seconds, and for how many frames.
    float heldTime;
    int heldFrames;
    // The position curve's offset from the shape's position at half the loop.
    float bob[3];
    const char* eventFunction;
    int eventInt;
};
const SampleSpinner& GetSampleSpinner();
const char* const kSampleSpinnerClass = "SampleSpinner";

// The clip's pose at a clip time, evaluated as the engine does: the curves clamped, the rotation
// normalised.
void EvaluateSampleSpinnerPose(float time, Vector3f& position, Quaternionf& rotation);

// Gives the cube the clip (a shared asset of the level) and an Animation that plays it automatically;
// the cube is returned, or null when it or the clip could not be made.
Halvo::GameObject* AddSampleSpinnerAnimation(DataFolderWriter& writer, std::vector<Object*>& made,
                                             Halvo::GameObject* cube);
