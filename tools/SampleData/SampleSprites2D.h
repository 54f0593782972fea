#pragma once
// The collection-sprite family in the sample level: the sample script SampleSprites2D builds it at start,
// far from the 3D scene, and draws it with a pixel camera of its own over a dark panel low on the right of
// the screen. Positions are screen pixels from the bottom left (the panel's corner plus an offset); the
// script holds the same numbers (tools/SampleData/Scripts/SampleSprites2D.cs), and the screenshot check
// fails when the two drift apart.

#include <cstdint>
#include <vector>

class DataFolderWriter;
class Object;

struct SampleSprites2D
{
    // The panel every part lies on, in one colour (stored bytes r, g, b, a).
    int panel[4]; // left, bottom, width, height
    uint8_t panelColor[4];
    // The mesh sprite: definition 1 of the sheet shows these checker texels (x, y, width, height) on a
    // square of spriteSize pixels at the panel offset.
    int spriteOffset[2];
    int spriteSize;
    int spriteTexels[4];
    // The stretched bar: barLength pixels as authored, shown at barExtent of it, from its left edge.
    int barOffset[2];
    int barLength;
    int barThickness;
    float barExtent;
    uint8_t barColor[4];
    // The text's pen (its baseline's left end); the script logs the box its glyphs must keep inside.
    int textOffset[2];
    // The decoded picture's quad, and the picture: two texels side by side.
    int pictureOffset[2];
    int pictureSize[2];
    uint8_t pictureColors[2][4];
    // The material the picture is loaded for, whose name names the resource under the loader's prefix.
    const char* pictureMaterial;
    const char* pictureResource;
};
const SampleSprites2D& GetSampleSprites2D();

const char* const kSampleSprites2DClass = "SampleSprites2D";
const char* const kSampleSprites2DObjectName = "Sprites 2D";

// Whether a screen pixel (from the bottom left) lies on the panel, margin pixels around it included: the
// scene's own cameras are not checked there.
bool InSampleSprites2DPanel(float x, float y, float margin);

// Adds the picture's PNG text asset to the first level's shared assets and lists it in the resource manager
// (which must be in made) under its path; false (logged) when either fails.
bool AddSampleSprites2DPicture(DataFolderWriter& writer, std::vector<Object*>& made);
