#pragma once
// The sample level's managed sprites: at start the script SampleManagedSprites paints a texture of four
// coloured cells (2 x 2, cell 0 top left, row by row) and puts two frame-sequence sprites under one shared
// skinned mesh, each showing a rectangle inside one cell, as the data tool stores in its fields. They sit
// in the right third of the main camera's screen between the fountain and the checker quad, clear of the
// overlay camera's quarter and of the 2D panel below; the sprite material is unlit and unfogged, texture times vertex colour,
// alpha blended (the second sprite is tinted and translucent).

const char* const kSampleManagedSpritesClass = "SampleManagedSprites";
const char* const kSampleManagedSpritesObjectName = "Managed Sprites";
// Logged once the two sprites have their quads: the quad numbers the builder handed out.
const char* const kSampleManagedSpritesLine = "SampleManagedSprites: 2 sprites on quads 9 and 8 of one mesh";

struct SampleManagedSprite
{
    int cell;
    // The rectangle the sprite shows: its lower-left pixel (from the texture's top left) and its size.
    int pixelCorner[2];
    int pixelSize[2];
    // World position of its centre (its quad lies in the xy plane, unrotated) and its side.
    float position[3];
    float size;
    // Its vertex colour, times the texel; an alpha below 1 blends it over what lies behind.
    float tint[4];
};

struct SampleManagedSprites
{
    int cellPixels;
    unsigned char cellColors[4][4];
    SampleManagedSprite sprites[2];
};

// Each rectangle keeps more than a texel from its cell's edges, so filtering shows the cell's colour alone.
inline const SampleManagedSprites& GetSampleManagedSprites()
{
    static const SampleManagedSprites kSprites = {
        16,
        {{220, 60, 50, 255}, {60, 200, 80, 255}, {70, 90, 220, 255}, {240, 210, 60, 255}},
        {{0, {2, 13}, {12, 12}, {0.865f, 1.25f, -4.1f}, 0.18f, {1.0f, 1.0f, 1.0f, 1.0f}},
         {3, {18, 29}, {12, 12}, {1.135f, 1.25f, -4.1f}, 0.18f, {0.5f, 1.0f, 1.0f, 0.75f}}},
    };
    return kSprites;
}
