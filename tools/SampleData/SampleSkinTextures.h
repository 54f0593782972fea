#pragma once
// The 26 textures of the built-in GUI skin, "GameSkin/...png" in the built-in resources: generated
// placeholder art, each a flat fill in a darker frame (hover looks lighter, active darker, "on" looks blue).

#include <map>
#include <string>
#include <vector>

class DataFolderWriter;
class Object;

struct SampleSkinTexture
{
    const char* name;
    int localIdentifier;
    // The fill; the frame is the fill at kSampleSkinFramePercent.
    unsigned char red, green, blue, alpha;
};

// Every skin texture is this many pixels square with a frame this wide.
const int kSampleSkinTextureSize = 16;
const int kSampleSkinFrameWidth = 2;
const int kSampleSkinFramePercent = 60;

// The 26 textures in the built-in resource table's order.
const SampleSkinTexture* GetSampleSkinTextures(int* count);
// The texture of that built-in name ("GameSkin/button.png"); null when the skin has none.
const SampleSkinTexture* FindSampleSkinTexture(const std::string& name);

// Adds the textures as built-in resources (into made, and into byName under their built-in names); false
// when one could not be made or added.
bool AddSampleSkinTextures(DataFolderWriter& writer, std::vector<Object*>& made,
                           std::map<std::string, Object*>& byName);
