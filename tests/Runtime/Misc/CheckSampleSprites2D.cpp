/*
 * Compares a finished screenshot with the sprite panel's sample data, working in screen pixels
 * counted from the bottom left. Single points are tested first: the checker cells, the bar and the
 * picture's two texels. The text box is then read from the environment, and a scan of the panel
 * sorts what remains into text, plain panel and stray pixels. The parts' boxes serve both steps,
 * since the scan must skip what the point tests cover. Faults add up across the steps, and only a
 * missing text box ends the check early.
 */
#include "tests/Runtime/Misc/CheckSampleSprites2D.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleSprites2D.h"

namespace
{
// Pixels this near a part's edge are left out: edge rounding and filtering are the rasteriser's business.
const int kEdge = 2;

// Half-open pixel rectangle: left and bottom belong to it, right and top do not, so right - left
// is its width.
struct Box
{
    int left, bottom, right, top;

    // A positive margin grows the box on all four sides. With left 10, right 20 and margin 2, x
    // from 8 to 21 counts as inside.
    bool Contains(int x, int y, int margin) const
    {
        return x >= left - margin && x < right + margin && y >= bottom - margin && y < top + margin;
    }
};

// Turns a row counted from the bottom into one stored from the top: at height 600, y 0 reads row
// 599. There is no bounds check here, so callers must keep x and y on the screen.
const unsigned char* Pixel(const std::vector<unsigned char>& rgb, int width, int height, int x, int y)
{
    return &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
}

// Compares red, green and blue only; the fourth byte of expected is ignored because the screenshot
// has three bytes per pixel. The tolerance is inclusive and applies to each channel: with 8, a 100
// matches 108 but not 109.
bool Matches(const unsigned char* pixel, const uint8_t expected[4], int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - expected[c]) > tolerance)
            return false;
    return true;
}

// One named point that must show the colour; prints and counts a fault otherwise.
int Expect(const std::vector<unsigned char>& rgb, int width, int height, int x, int y, const uint8_t expected[4],
           int tolerance, const std::string& what)
{
    // Must come before Pixel, which would index outside the buffer. A point off the screen counts
    // as a fault, not as a skipped test.
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        std::fprintf(stderr, "sprites 2D: the %s at (%d, %d) is off the screen\n", what.c_str(), x, y);
        return 1;
    }
    const unsigned char* pixel = Pixel(rgb, width, height, x, y);
    if (Matches(pixel, expected, tolerance))
        return 0;
    std::fprintf(stderr, "sprites 2D: the %s at (%d, %d) shows %d %d %d, expected %d %d %d\n", what.c_str(), x, y,
                 pixel[0], pixel[1], pixel[2], expected[0], expected[1], expected[2]);
    return 1;
}

// Succeeds only when four integers are read and they span at least one pixel each way. On failure
// the box may be partly overwritten, so its values count only after a true result.
bool ReadTextBox(Box& box)
{
    const char* text = std::getenv("HALVO_SAMPLE_SPRITES2D_TEXT_BOX");
    return text != nullptr &&
           std::sscanf(text, "%d %d %d %d", &box.left, &box.bottom, &box.right, &box.top) == 4 &&
           box.left < box.right && box.bottom < box.top;
}
} // namespace

int CheckSampleSprites2D(const std::vector<unsigned char>& rgb, int width, int height, int tolerance)
{
    const SampleSprites2D& parts = GetSampleSprites2D();
    const int left = parts.panel[0];
    const int bottom = parts.panel[1];
    int faults = 0;

    // Definition 1's cells: the centre of each 8-texel cell it shows, as the checker's script leaves it.
    const int cell = GetSampleTexturedQuad().cellSize;
    // Screen pixels per texel, taken from the width and used for both axes. The cast keeps the
    // fraction: 48 pixels over 32 texels give 1.5, where integer division would give 1.
    const float pixelsPerTexel = static_cast<float>(parts.spriteSize) / parts.spriteTexels[2];
    int cells = 0;
    // Starts half a cell in so that each sample lands mid-cell, away from filtered borders. With
    // cells of 8 the offsets are 4, 12, 20 and so on, and at 2 pixels per texel the first lies 8
    // pixels from the sprite's edge.
    for (int ty = parts.spriteTexels[1] + cell / 2; ty < parts.spriteTexels[1] + parts.spriteTexels[3]; ty += cell)
    {
        for (int tx = parts.spriteTexels[0] + cell / 2; tx < parts.spriteTexels[0] + parts.spriteTexels[2]; tx += cell)
        {
            uint8_t texel[4];
            GetSampleQuadTexel(tx, ty, texel);
            const int x = left + parts.spriteOffset[0] +
                          static_cast<int>((tx - parts.spriteTexels[0]) * pixelsPerTexel);
            const int y = bottom + parts.spriteOffset[1] +
                          static_cast<int>((ty - parts.spriteTexels[1]) * pixelsPerTexel);
            faults += Expect(rgb, width, height, x, y, texel, tolerance,
                             "sprite's checker texel " + std::to_string(tx) + ", " + std::to_string(ty));
            ++cells;
        }
    }

    // The bar from its held left edge to half its authored length.
    const int shown = static_cast<int>(std::lround(parts.barLength * parts.barExtent));
    const Box bar{left + parts.barOffset[0], bottom + parts.barOffset[1], left + parts.barOffset[0] + shown,
                  bottom + parts.barOffset[1] + parts.barThickness};
    const int barMiddle = (bar.bottom + bar.top) / 2;
    // Samples every eighth pixel along the middle row, staying kEdge away from both ends. Each
    // miss is a fault of its own.
    for (int x = bar.left + kEdge; x < bar.right - kEdge; x += 8)
        faults += Expect(rgb, width, height, x, barMiddle, parts.barColor, tolerance, "bar");

    // The picture's two texels at their centres (a quarter and three quarters across).
    const Box picture{left + parts.pictureOffset[0], bottom + parts.pictureOffset[1],
                      left + parts.pictureOffset[0] + parts.pictureSize[0],
                      bottom + parts.pictureOffset[1] + parts.pictureSize[1]};
    const int pictureMiddle = (picture.bottom + picture.top) / 2;
    faults += Expect(rgb, width, height, picture.left + parts.pictureSize[0] / 4, pictureMiddle,
                     parts.pictureColors[0], tolerance, "picture's left texel");
    // Multiplies before dividing to keep precision: a width of 40 gives offsets 10 and 30, the
    // centres of the halves 0 to 20 and 20 to 40.
    faults += Expect(rgb, width, height, picture.left + 3 * parts.pictureSize[0] / 4, pictureMiddle,
                     parts.pictureColors[1], tolerance, "picture's right texel");

    Box text{0, 0, 0, 0};
    // Without the box, text can't be told from stray pixels, so the panel scan is skipped and the
    // faults found so far are returned with one more.
    if (!ReadTextBox(text))
    {
        std::fprintf(stderr, "sprites 2D: no text box handed over in HALVO_SAMPLE_SPRITES2D_TEXT_BOX\n");
        return faults + 1;
    }
    const Box panel{left, bottom, left + parts.panel[2], bottom + parts.panel[3]};
    // Two opposite corners are enough for upright rectangles. The 1 is taken off because right and
    // top are exclusive.
    if (!panel.Contains(text.left, text.bottom, 0) || !panel.Contains(text.right - 1, text.top - 1, 0))
    {
        std::fprintf(stderr, "sprites 2D: the text box %d %d %d %d leaves the panel\n", text.left, text.bottom,
                     text.right, text.top);
        ++faults;
    }
    // Every other panel pixel: the panel's colour, except text pixels inside the text's box.
    const Box sprite{left + parts.spriteOffset[0], bottom + parts.spriteOffset[1],
                     left + parts.spriteOffset[0] + parts.spriteSize, bottom + parts.spriteOffset[1] + parts.spriteSize};
    int textPixels = 0;
    int panelPixels = 0;
    int stray = 0;
    for (int y = panel.bottom + kEdge; y < panel.top - kEdge; ++y)
    {
        for (int x = panel.left + kEdge; x < panel.right - kEdge; ++x)
        {
            // The margin also leaves out the blended pixels just outside each part, which match
            // neither the part nor the panel.
            if (sprite.Contains(x, y, kEdge) || bar.Contains(x, y, kEdge) || picture.Contains(x, y, kEdge) ||
                x >= width || y >= height)
                continue;
            const unsigned char* pixel = Pixel(rgb, width, height, x, y);
            const bool plain = Matches(pixel, parts.panelColor, tolerance);
            // Tested before the plain colour, so nothing inside the text box can be stray. Faint
            // glyph edges there are simply not counted.
            if (text.Contains(x, y, 0))
            {
                // The font draws white over the panel.
                textPixels += pixel[0] > parts.panelColor[0] + 60 && pixel[1] > parts.panelColor[1] + 60 &&
                                      pixel[2] > parts.panelColor[2] + 60
                                  ? 1
                                  : 0;
                continue;
            }
            if (plain)
            {
                ++panelPixels;
                continue;
            }
            // Prints the first five only, but goes on counting for the summary below.
            if (++stray <= 5)
                std::fprintf(stderr, "sprites 2D: the panel at (%d, %d) shows %d %d %d, expected its colour %d %d %d\n",
                             x, y, pixel[0], pixel[1], pixel[2], parts.panelColor[0], parts.panelColor[1],
                             parts.panelColor[2]);
        }
    }
    // However many pixels are stray, they add a single fault.
    if (stray > 0)
    {
        std::fprintf(stderr, "sprites 2D: %d panel pixels outside every part are not the panel's colour\n", stray);
        ++faults;
    }
    if (textPixels < 40)
    {
        std::fprintf(stderr, "sprites 2D: %d text pixels inside the text box, 40 or more expected\n", textPixels);
        ++faults;
    }
    std::printf("sprites 2D: %d checker cells, the bar's %d pixels, the picture, %d text pixels in their box and %d "
                "panel pixels checked\n",
                cells, shown, textPixels, panelPixels);
    return faults;
}
