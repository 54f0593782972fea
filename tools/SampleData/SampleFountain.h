#pragma once
// The sample level's fountain: legacy particles that fall onto the floor and bounce off it. An ellipsoid
// emitter, an animator that pulls them down and fades their colour, a billboard renderer with an additive
// particle material over a soft dot the writer draws, and a world collider that bounces them off the floor
// and sends "OnParticleCollision". Its script emits a burst at start and logs its first collision. The
// screenshot check skips the fountain's box in its grid and looks there for the particles' light.

#include <map>
#include <string>
#include <vector>

class DataFolderWriter;
class Object;
namespace Halvo
{
class GameObject;
}

struct SampleFountain
{
    const char* name;
    float position[3];
    // Half-extents of the world box the particles stay in over a short run (above the floor).
    float boxHalf[3];
    float boxHeight;
    int burst;
};
const SampleFountain& GetSampleFountain();
const char* const kSampleFountainClass = "SampleFountain";
const char* const kSampleFountainLine = "SampleFountain: OnParticleCollision with Floor";

// Makes the soft dot and the material (shared assets) and the fountain's object, appended to gameObjects.
void AddSampleFountain(DataFolderWriter& writer, std::vector<Object*>& made,
                       const std::map<std::string, Object*>& builtins, std::vector<Halvo::GameObject*>& gameObjects);
