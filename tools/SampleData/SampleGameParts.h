#pragma once
// The game's shared parts in the sample level (the sample script SampleGameParts wires them at start): a
// quad whose persistent sprite sheet gets its picture, a PNG text asset of one colour, from the sheet
// loader; and an on-screen stick (a GUI texture placed by its pixel inset) that walks a capsule with a
// character controller.

#include <cstdint>

// The sheet quad: the checker quad's mesh at its own place, on a white diffuse material without a texture
// until the loader decodes the picture (pictureSize texels of pictureColor, stored bytes r, g, b, a) from
// the text asset at pictureResource.
struct SampleSheetQuad
{
    const char* name;
    float position[3];
    const char* pictureResource;
    int pictureSize[2];
    uint8_t pictureColor[4];
};
const SampleSheetQuad& GetSampleSheetQuad();
// The sample script that wires the parts, on the sheet quad.
const char* const kSampleGamePartsClass = "SampleGameParts";
// What the loader logs once it has decoded the picture.
const char* const kSampleSheetLoadedLine = "Sheet texture loaded: 16 x 8";

// The stick's picture: pixels from the bottom left of the first camera's screen (the element's transform
// is at the origin with no scale), in one colour shown as it is.
struct SampleMoveStick
{
    const char* name;
    int inset[4];
    int textureSize;
    uint8_t color[4];
};
const SampleMoveStick& GetSampleMoveStick();
// What the sample script logs when a finger latches the stick, while the held stick walks the capsule
// (once a hold), and when the finger lets go (followed by the distance walked, two decimals).
const char* const kSampleStickHeldLine = "SampleGameParts: the stick is held";
const char* const kSampleStickWalkingLine = "SampleGameParts: the capsule walks";
const char* const kSampleStickWalkedLine = "SampleGameParts: the stick walked the capsule ";

// The capsule the stick walks: the built-in capsule mesh on its own material, with a character
// controller, resting on the floor; screenshots leave its box out.
struct SampleStickWalker
{
    const char* name;
    float position[3];
    float color[4];
};
const SampleStickWalker& GetSampleStickWalker();
