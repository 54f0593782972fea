#include "tools/SampleData/SampleTileParts.h"

namespace
{
// Left of the screen's middle, between the sheet quad above and the cube below: the batch's row over the
// map, both in front of everything behind them, and their colliders clear of the ray from the main camera
// to the cube's centre (a click on the cube must reach the cube).
const SampleTileParts kSampleTileParts = {
    "Sprite Sheet",
    "Sprite Sheet Material",
    {0.85f, 0.3f, 0.6f, 1.0f},
    {{0.2f, 0.2f}, {0.2f, 0.1f}},
    "Sprite Batch",
    {-1.55f, 2.2f, -2.2f},
    {{0, {0.0f, 0.0f, 0.0f}}, {1, {0.3f, 0.0f, 0.0f}}, {0, {0.6f, 0.0f, 0.0f}}},
    "Tile Map",
    "Sample Tile Map Data",
    {-0.95f, 1.4f, -2.2f},
    0.2f,
    {{0, 0, 0, 0}, {1, -1, 1, 0}, {0, 1, -1, 1}, {0, 0, 1, -1}},
    1,
};
} // namespace

const SampleTileParts& GetSampleTileParts()
{
    return kSampleTileParts;
}

std::vector<std::vector<float>> GetSampleTilePartQuads()
{
    const SampleTileParts& parts = kSampleTileParts;
    std::vector<std::vector<float>> quads;
    auto add = [&](const SampleTileSprite& sprite, float x, float y, float z)
    {
        const float hw = sprite.width * 0.5f;
        const float hh = sprite.height * 0.5f;
        quads.push_back({x - hw, y - hh, z, x + hw, y - hh, z, x - hw, y + hh, z, x + hw, y + hh, z});
    };
    for (const SampleBatchRecord& record : parts.records)
        add(parts.sprites[record.spriteId], parts.batchPosition[0] + record.position[0],
            parts.batchPosition[1] + record.position[1], parts.batchPosition[2] + record.position[2]);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (parts.tiles[y][x] >= 0)
                add(parts.sprites[parts.tiles[y][x]], parts.mapPosition[0] + x * parts.tileSize,
                    parts.mapPosition[1] + y * parts.tileSize, parts.mapPosition[2]);
    return quads;
}
