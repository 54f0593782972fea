#pragma once
// The sample level's tile map and static sprite batch: a sprite sheet of two quads on one diffuse material
// with box colliders, a batch of a few of them in a row, and a 4 x 4 tile map of them, all stored with
// their fields by the engine's writer. The sample script SampleGameParts builds the map on its first update
// and gives the batch's mesh normals, so both are lit as the diffuse shader lights them.

#include <vector>

// One quad of the sheet, centred on its origin in the xy plane, facing -z.
struct SampleTileSprite
{
    float width;
    float height;
};

struct SampleBatchRecord
{
    int spriteId;
    float position[3];
};

struct SampleTileParts
{
    const char* sheetName;
    const char* materialName;
    // The material's colour (the built-in diffuse shader, no texture).
    float color[4];
    SampleTileSprite sprites[2];
    // The batch's object and its records, relative to it.
    const char* batchName;
    float batchPosition[3];
    SampleBatchRecord records[3];
    // The map's object, its data asset, its tile size (x and y) and its tiles, row 0 at the bottom (-1 for
    // none); tile (x, y) is drawn with its sprite's centre at the map's position + (x, y) * tileSize.
    const char* mapName;
    const char* dataName;
    float mapPosition[3];
    float tileSize;
    int tiles[4][4];
    // The sheet's content key, which the map stores as built from.
    int versionKey;
};
const SampleTileParts& GetSampleTileParts();

// What the sample script logs once it has built the map: the partitions and vertices of the map, then the
// batch's vertices.
const char* const kSampleTilePartsBuiltLine = "SampleTileParts: map of 1 partition and 52 vertices, batch of 12 vertices";

// The parts' quads in world space, each as its four corners (bottom left, bottom right, top left, top
// right), the batch's first.
std::vector<std::vector<float>> GetSampleTilePartQuads();
