// check_player_screenshot PNG WIDTH HEIGHT: decodes the player's screenshot of the sample level and checks
// that every camera's clear colour fills the part of its viewport no later camera draws over, at the
// size the player ran at. Prints what differs and exits 1 on any difference, 2 on wrong usage.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core-math/Color.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
// Pixels this close to a viewport's edge are left out: the edge's rounding is the camera's business.
const int kEdgeMargin = 2;
// Sample points per viewport side.
const int kSamplesPerSide = 16;

struct PixelRect
{
    int left, bottom, right, top;

    bool Contains(int x, int y) const { return x >= left && x < right && y >= bottom && y < top; }
};

PixelRect ToPixels(const float viewport[4], int width, int height)
{
    PixelRect rect;
    rect.left = static_cast<int>(viewport[0] * width + 0.5f);
    rect.bottom = static_cast<int>(viewport[1] * height + 0.5f);
    rect.right = static_cast<int>((viewport[0] + viewport[2]) * width + 0.5f);
    rect.top = static_cast<int>((viewport[1] + viewport[3]) * height + 0.5f);
    return rect;
}

bool ReadPNG(const char* path, std::vector<unsigned char>& rgb, int& width, int& height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        std::fprintf(stderr, "%s: not a readable PNG file (%s)\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    {
        std::fprintf(stderr, "%s: decoding failed (%s)\n", path, image.message);
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: check_player_screenshot PNG WIDTH HEIGHT\n");
        return 2;
    }
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;
    if (!ReadPNG(argv[1], rgb, width, height))
        return 1;
    const int expectedWidth = std::atoi(argv[2]);
    const int expectedHeight = std::atoi(argv[3]);
    if (width != expectedWidth || height != expectedHeight)
    {
        std::fprintf(stderr, "the screenshot is %dx%d, the player ran at %dx%d\n", width, height,
                     expectedWidth, expectedHeight);
        return 1;
    }

    int cameraCount = 0;
    const SampleCamera* cameras = GetSampleCameras(&cameraCount);
    int differences = 0;
    for (int i = 0; i < cameraCount; ++i)
    {
        const PixelRect rect = ToPixels(cameras[i].viewport, width, height);
        const ColorRGBA32 expected(
            ColorRGBAf(cameras[i].clearColor[0], cameras[i].clearColor[1], cameras[i].clearColor[2]));
        int checked = 0;
        for (int sy = 0; sy < kSamplesPerSide; ++sy)
        {
            for (int sx = 0; sx < kSamplesPerSide; ++sx)
            {
                const int spanX = rect.right - rect.left - 2 * kEdgeMargin;
                const int spanY = rect.top - rect.bottom - 2 * kEdgeMargin;
                const int x = rect.left + kEdgeMargin + spanX * sx / (kSamplesPerSide - 1);
                const int y = rect.bottom + kEdgeMargin + spanY * sy / (kSamplesPerSide - 1);
                bool covered = false;
                for (int later = i + 1; later < cameraCount; ++later)
                {
                    PixelRect over = ToPixels(cameras[later].viewport, width, height);
                    over.left -= kEdgeMargin;
                    over.bottom -= kEdgeMargin;
                    over.right += kEdgeMargin;
                    over.top += kEdgeMargin;
                    covered = covered || over.Contains(x, y);
                }
                if (covered || x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                // The file's rows run from the top; viewports count from the bottom.
                const unsigned char* pixel =
                    &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
                ++checked;
                if (pixel[0] != expected.r || pixel[1] != expected.g || pixel[2] != expected.b)
                {
                    if (++differences <= 10)
                        std::fprintf(stderr,
                                     "%s at (%d, %d) from the bottom left: %d %d %d, expected %d %d %d\n",
                                     cameras[i].name, x, y, pixel[0], pixel[1], pixel[2], expected.r,
                                     expected.g, expected.b);
                }
            }
        }
        if (checked == 0)
        {
            std::fprintf(stderr, "%s: no pixel of its viewport is left to check\n", cameras[i].name);
            ++differences;
        }
        else
        {
            std::printf("%s: %d pixels of %d %d %d\n", cameras[i].name, checked, expected.r, expected.g,
                        expected.b);
        }
    }
    return differences == 0 ? 0 : 1;
}
