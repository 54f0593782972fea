/*
 * Finds where the sample text should appear on the screen and checks that its bright pixels are
 * there and not around it. ProjectSampleTextBox turns the text's world box into a screen
 * rectangle, which CheckSampleTextPixels then takes to sort the near-white pixels in and near it.
 */
#include "tests/Runtime/Misc/CheckSampleText.h"

#include <algorithm>
#include <cstdio>

#include "tools/SampleData/SampleTextMesh.h"

namespace
{
// Every channel at least this: the glyphs' inner pixels, which nothing else in the level reaches.
const int kTextChannelMinimum = 235;
// The glyphs of the sample line keep well over this many pixels at full white.
const int kLeastTextPixels = 100;

// All three channels must be bright, so a saturated colour such as (255, 255, 0) is not text.
bool IsTextPixel(const unsigned char* pixel)
{
    return pixel[0] >= kTextChannelMinimum && pixel[1] >= kTextChannelMinimum && pixel[2] >= kTextChannelMinimum;
}
} // namespace

// Gives the upright rectangle around the projected world box, measured from the bottom left. The
// corners must lie in front of the camera, since each is divided by its clip w.
SampleTextScreenBox ProjectSampleTextBox(const Matrix4x4f& worldToClip, int viewportLeft, int viewportBottom,
                                         int viewportWidth, int viewportHeight)
{
    float minCorner[3];
    float maxCorner[3];
    GetSampleTextMeshWorldBox(minCorner, maxCorner);
    // Starts inside out, so the first corner sets all four sides.
    SampleTextScreenBox box = {1e9f, 1e9f, -1e9f, -1e9f};
    // The bits of corner pick minimum or maximum per axis: 5 takes maximum x, minimum y and
    // maximum z. All eight are needed because perspective can make any of them the outermost.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? maxCorner[0] : minCorner[0], (corner & 2) ? maxCorner[1] : minCorner[1],
                         (corner & 4) ? maxCorner[2] : minCorner[2]);
        // The matrix is stored by columns, so a row's terms are four apart. Clip z is not needed
        // for a screen position.
        const float* d = worldToClip.m_Data;
        const float cx = d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12];
        const float cy = d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13];
        const float cw = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
        // Maps -1 to 1 onto the viewport: in one 800 wide starting at 0, a value of 0 lands at
        // 400.
        const float x = viewportLeft + (cx / cw + 1.0f) * 0.5f * viewportWidth;
        const float y = viewportBottom + (cy / cw + 1.0f) * 0.5f * viewportHeight;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
    }
    return box;
}

int CheckSampleTextPixels(const std::vector<unsigned char>& rgb, int width, int height, const SampleTextScreenBox& box,
                          int ring)
{
    int inside = 0;
    int outside = 0;
    const int x0 = std::max(0, static_cast<int>(box.left) - ring);
    // The 1 makes the exclusive end cover the box's last, partly filled column: right 120.7 with
    // ring 3 gives 124, so 123 is the last column read. Clamping keeps the reads inside the image.
    const int x1 = std::min(width, static_cast<int>(box.right) + ring + 1);
    const int y0 = std::max(0, static_cast<int>(box.bottom) - ring);
    const int y1 = std::min(height, static_cast<int>(box.top) + ring + 1);
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            // Rows are stored from the top while y counts from the bottom, hence the flip.
            const unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
            if (!IsTextPixel(pixel))
                continue;
            // Tests the pixel's centre, as the box has fractional edges.
            if (box.Contains(x + 0.5f, y + 0.5f, 0.0f))
                ++inside;
            else
                ++outside;
        }
    }
    int faults = 0;
    if (inside < kLeastTextPixels)
    {
        std::fprintf(stderr, "sample text: %d text pixels inside (%.0f, %.0f)-(%.0f, %.0f), at least %d expected\n",
                     inside, box.left, box.bottom, box.right, box.top, kLeastTextPixels);
        ++faults;
    }
    if (outside != 0)
    {
        std::fprintf(stderr, "sample text: %d text pixels outside its box (%.0f, %.0f)-(%.0f, %.0f)\n", outside,
                     box.left, box.bottom, box.right, box.top);
        ++faults;
    }
    if (faults == 0)
        std::printf("sample text: %d text pixels inside its box, none in the %d pixels around it\n", inside, ring);
    return faults;
}
