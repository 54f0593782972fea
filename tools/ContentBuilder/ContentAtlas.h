#pragma once
// The placeholder atlas the content builder writes: a square of 8 x 8 cells, each painted in its own
// colour drawn from a seed, with a lighter frame area, a shape in the cell's colour over the centre (circle,
// square, triangle or ring with a dot, by cell number) and the cell's number in 5 x 7 digits at its top
// left. Deterministic: the same seed gives the same bytes.

#include <cstdint>

const int kContentAtlasSize = 1024;
const int kContentAtlasColumns = 8;
const int kContentAtlasCellSize = kContentAtlasSize / kContentAtlasColumns;
const int kContentAtlasCellCount = kContentAtlasColumns * kContentAtlasColumns;
// The seed of the game's atlas (the builders' ContentAssets.AtlasSeed).
const int kContentAtlasSeed = 20260;

// The cell's colour (r, g, b, a): what its centre pixel shows. Cells outside 0 to 63 give black.
void GetContentAtlasCellColor(int seed, int cell, uint8_t rgba[4]);
// Paints the whole atlas into rgba (kContentAtlasSize squared texels of four bytes, row 0 at the bottom,
// where cell i sits at column i % 8 and row i / 8).
void FillContentAtlas(int seed, uint8_t* rgba);
