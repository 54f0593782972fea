#pragma once
// The built-in GUI skin "GameSkin/GameSkin.guiskin": a script object of the engine's GUISkin class (its
// script "GUISkin" a built-in resource too) over 26 generated placeholder textures "GameSkin/...png" (flat
// fills in darker frames; hover lighter, active darker), with the styles' borders, paddings, text colours
// and the built-in font "Arial.ttf". Its fields are written from an instance made here, so the scripting
// runtime and the folder's MonoManager (in made) must be running.

#include <vector>

class DataFolderWriter;
class Object;

struct SampleSkinTexture
{
    const char* name;
    int localIdentifier;
    // The fill; the frame is this darkened.
    unsigned char red, green, blue, alpha;
};

// The 26 textures in the built-in resource table's order.
const SampleSkinTexture* GetSampleSkinTextures(int* count);
// The width of every skin texture's darker frame, in pixels; the textures are 16 pixels square.
const int kSampleSkinTextureSize = 16;
const int kSampleSkinFrameWidth = 2;

// False (logged) when the engine's skin class is missing or an object could not be made or added.
bool AddSampleGameSkin(DataFolderWriter& writer, std::vector<Object*>& made);
// Lets the stored instance go; before the scripting runtime stops.
void ReleaseSampleGameSkin();
