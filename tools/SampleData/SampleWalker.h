#pragma once
// The sample level's walker: an object without a mesh whose character controller its script
// (SampleWalker of the sample script assembly) drops onto the floor, logging the move's flags once.

namespace Halvo
{
class GameObject;
}

const char* const kSampleWalkerName = "Walker";
const char* const kSampleWalkerClass = "SampleWalker";
// What the script logs when its first move lands on the floor.
const char* const kSampleWalkerLine = "SampleWalker: flags Below, grounded True";

// The walker with its controller (no renderer: the cameras show nothing of it), over the floor.
Halvo::GameObject* CreateSampleWalker();
