#include "tools/ContentBuilder/ContentAtlas.h"

#include <cstring>

namespace
{
// 5 x 7 digits, one row a byte, the top row first, bit 4 the leftmost column.
const uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
const int kDigitScale = 4;

uint32_t NextRandom(uint32_t& state)
{
    // xorshift32: small, and the same on every platform.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

enum Shape
{
    kCircle,
    kSquare,
    kTriangle,
    kRing,
};

// Whether the point (x, y), relative to the cell's centre, lies on the cell's shape.
bool OnShape(int shape, int x, int y)
{
    const int r = kContentAtlasCellSize / 4;
    const int d2 = x * x + y * y;
    switch (shape)
    {
    case kCircle:
        return d2 <= r * r;
    case kSquare:
        return x >= -r && x < r && y >= -r && y < r;
    case kTriangle:
        // Apex up; y grows upwards.
        return y >= -r && y < r && 2 * (x < 0 ? -x : x) <= (r - y);
    default:
        // A ring and a dot, so the centre keeps the cell's colour.
        return (d2 <= r * r && d2 >= (r * 2 / 3) * (r * 2 / 3)) || d2 <= (r / 4) * (r / 4);
    }
}

void Put(uint8_t* rgba, int x, int y, const uint8_t color[4])
{
    std::memcpy(rgba + (static_cast<size_t>(y) * kContentAtlasSize + static_cast<size_t>(x)) * 4, color, 4);
}
} // namespace

void GetContentAtlasCellColor(int seed, int cell, uint8_t rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = 0;
    rgba[3] = 255;
    if (cell < 0 || cell >= kContentAtlasCellCount)
        return;
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + static_cast<uint32_t>(cell) * 40503u + 1u;
    if (state == 0)
        state = 1;
    for (int i = 0; i < 3; ++i)
        NextRandom(state);
    // Mid tones: the digits (dark) and the frame (lighter) both stand out.
    for (int i = 0; i < 3; ++i)
        rgba[i] = static_cast<uint8_t>(64 + NextRandom(state) % 161);
}

void FillContentAtlas(int seed, uint8_t* rgba)
{
    const uint8_t ink[4] = {16, 16, 16, 255};
    for (int cell = 0; cell < kContentAtlasCellCount; ++cell)
    {
        uint8_t color[4];
        GetContentAtlasCellColor(seed, cell, color);
        uint8_t light[4] = {static_cast<uint8_t>((color[0] + 255) / 2), static_cast<uint8_t>((color[1] + 255) / 2),
                            static_cast<uint8_t>((color[2] + 255) / 2), 255};
        const int left = (cell % kContentAtlasColumns) * kContentAtlasCellSize;
        const int bottom = (cell / kContentAtlasColumns) * kContentAtlasCellSize;
        const int half = kContentAtlasCellSize / 2;
        for (int y = 0; y < kContentAtlasCellSize; ++y)
            for (int x = 0; x < kContentAtlasCellSize; ++x)
                Put(rgba, left + x, bottom + y, OnShape(cell % 4, x - half, y - half) ? color : light);
        // The number at the top left, two digits.
        const int digits[2] = {cell / 10, cell % 10};
        for (int d = 0; d < 2; ++d)
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                {
                    if ((kDigits[digits[d]][row] & (0x10 >> column)) == 0)
                        continue;
                    for (int sy = 0; sy < kDigitScale; ++sy)
                        for (int sx = 0; sx < kDigitScale; ++sx)
                            Put(rgba, left + 6 + (d * 6 + column) * kDigitScale + sx,
                                bottom + kContentAtlasCellSize - 6 - (row + 1) * kDigitScale + sy, ink);
                }
    }
}
