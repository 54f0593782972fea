#pragma once
// The sample level's skinned bar: a two-bone bar of two quads, drawn by a skinned mesh renderer and seen
// only by the overlay camera (the main camera leaves its layer out), in the upper right quarter of the
// screen. A script on the upper bone turns it about the view axis by a fixed step each frame until it
// stands at the bend angle, so the screenshot shows the bar bent at the joint. The screenshot checker
// works the bent bar out from the same numbers.

#include <map>
#include <string>
#include <vector>

#include "core-math/Vector3.h"

class DataFolderWriter;
class Object;
namespace Halvo
{
class GameObject;
}

struct SampleSkinnedBar
{
    const char* name;
    const char* lowerBoneName;
    const char* upperBoneName;
    const char* cameraName; // the one camera that shows it
    float position[3];      // world position of the bar's foot
    float width;
    float segmentLength;
    float color[4];
    float bendDegrees; // the upper bone's final turn about +z
    float stepDegrees; // the turn the script adds each frame
    int layer;
};
const SampleSkinnedBar& GetSampleSkinnedBar();

const char* const kSampleBarBenderClass = "SampleBarBender";

// The bar's triangles in world space, three corners each, front-facing; bent with the upper bone turned
// by the bend angle, else straight.
std::vector<Vector3f> GetSampleSkinnedBarTriangles(bool bent);
// A point on the upper segment's axis, fraction t of its length past the joint, bent or straight.
Vector3f GetSampleSkinnedBarPoint(float t, bool bent);

// Writes the bar's mesh and material with the level's shared assets and its three game objects (bar,
// lower and upper bone) into gameObjects; false when the built-in diffuse shader is missing.
bool AddSampleSkinnedBar(DataFolderWriter& writer, std::vector<Object*>& made,
                         const std::map<std::string, Object*>& builtins, std::vector<Halvo::GameObject*>& gameObjects);
