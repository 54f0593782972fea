#pragma once
// The sample level's sound: two clips the writer synthesises as WAV bytes (a 440 Hz tone and a click), the
// "Radio" that loops the tone from the start (2D, so its level does not depend on where the listener
// stands), a "Click" object whose script plays its clip once at start, and a listener on the main camera.
// A player run with --audio-wav finds the tone in the mix by its frequency and level.

#include <vector>

class DataFolderWriter;
class Object;
namespace Halvo
{
class GameObject;
}

struct SampleAudio
{
    const char* radioName;
    const char* clickName;
    float toneHz;
    float toneAmplitude;
    float toneSeconds;
    float clickHz;
    float clickSeconds;
};
const SampleAudio& GetSampleAudio();
// The script class on the click's object.
const char* const kSampleClickClass = "SampleClick";

// Makes the clips (shared assets) and the two objects, appended to gameObjects, and gives the game object
// named cameraName a listener.
void AddSampleAudio(DataFolderWriter& writer, std::vector<Object*>& made, std::vector<Halvo::GameObject*>& gameObjects,
                    const char* cameraName);
