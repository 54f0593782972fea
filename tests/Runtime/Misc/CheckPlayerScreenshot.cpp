// check_player_screenshot PNG WIDTH HEIGHT: decodes the player's screenshot of the sample level and checks
// it against the scene worked out here by hand: in each camera's viewport (where no later camera draws
// over it) a sample point shows the shape colour when one of the sample meshes' triangles, put on the
// screen by that camera's position and perspective, covers it, and the camera's clear colour when none
// does, each channel within 2. Points near a viewport or triangle edge are skipped: edge rounding is the
// rasteriser's business.
// Every camera must show both kinds somewhere. Prints what differs and exits 1 on any difference, 2 on
// wrong usage.

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "core-math/Color.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
// Pixels this close to a viewport's or a triangle's edge are left out.
const float kEdgeMargin = 2.0f;
// GL may round a float colour either way and dither it: channels may differ this much.
const int kChannelTolerance = 2;
// Sample points per viewport side.
const int kSamplesPerSide = 32;
// The sample cameras keep the camera's default perspective.
const float kFieldOfViewDegrees = 60.0f;

struct PixelRect
{
    int left, bottom, right, top;

    bool Contains(float x, float y, float margin) const
    {
        return x >= left - margin && x < right + margin && y >= bottom - margin && y < top + margin;
    }
};

struct ScreenPoint
{
    float x, y;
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

// The camera looks along +z without rotation; every sample vertex lies in front of it.
ScreenPoint Project(const SampleCamera& camera, const PixelRect& rect, float x, float y, float z)
{
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    const float cotangent = 1.0f / std::tan(kFieldOfViewDegrees * 3.14159265358979f / 360.0f);
    const float dx = x - camera.position[0];
    const float dy = y - camera.position[1];
    const float dz = z - camera.position[2];
    const float ndcX = cotangent / (width / height) * dx / dz;
    const float ndcY = cotangent * dy / dz;
    return ScreenPoint{rect.left + (ndcX + 1.0f) * 0.5f * width, rect.bottom + (ndcY + 1.0f) * 0.5f * height};
}

float Cross(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

float DistanceToSegment(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& p)
{
    const float ex = b.x - a.x;
    const float ey = b.y - a.y;
    const float lengthSquared = ex * ex + ey * ey;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / lengthSquared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float qx = a.x + t * ex - p.x;
    const float qy = a.y + t * ey - p.y;
    return std::sqrt(qx * qx + qy * qy);
}

// The sample meshes' triangles on one camera's screen, three points each.
std::vector<ScreenPoint> ProjectScene(const SampleCamera& camera, const PixelRect& rect)
{
    std::vector<ScreenPoint> triangles;
    int shapeCount = 0;
    const SampleShape* shapes = GetSampleShapes(&shapeCount);
    for (int s = 0; s < shapeCount; ++s)
    {
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        GetSamplePrimitiveMesh(shapes[s].meshName, positions, indices);
        for (uint16_t index : indices)
        {
            const float* v = &positions[index * 3];
            triangles.push_back(Project(camera, rect, v[0] + shapes[s].position[0], v[1] + shapes[s].position[1],
                                        v[2] + shapes[s].position[2]));
        }
    }
    return triangles;
}

enum Coverage
{
    kUncovered,
    kCovered,
    kNearEdge,
};

Coverage Classify(const std::vector<ScreenPoint>& triangles, const ScreenPoint& p)
{
    bool covered = false;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const ScreenPoint& a = triangles[t];
        const ScreenPoint& b = triangles[t + 1];
        const ScreenPoint& c = triangles[t + 2];
        if (DistanceToSegment(a, b, p) < kEdgeMargin || DistanceToSegment(b, c, p) < kEdgeMargin ||
            DistanceToSegment(c, a, p) < kEdgeMargin)
            return kNearEdge;
        const float e0 = Cross(a, b, p);
        const float e1 = Cross(b, c, p);
        const float e2 = Cross(c, a, p);
        // Either winding: the stand-in drawing culls nothing.
        if ((e0 > 0 && e1 > 0 && e2 > 0) || (e0 < 0 && e1 < 0 && e2 < 0))
            covered = true;
    }
    return covered ? kCovered : kUncovered;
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

    const ColorRGBA32 shapeColor(GetStandInMeshColor());
    int cameraCount = 0;
    const SampleCamera* cameras = GetSampleCameras(&cameraCount);
    int differences = 0;
    for (int i = 0; i < cameraCount; ++i)
    {
        const PixelRect rect = ToPixels(cameras[i].viewport, width, height);
        const ColorRGBA32 clearColor(
            ColorRGBAf(cameras[i].clearColor[0], cameras[i].clearColor[1], cameras[i].clearColor[2]));
        const std::vector<ScreenPoint> triangles = ProjectScene(cameras[i], rect);
        int checked[2] = {0, 0};
        for (int sy = 0; sy < kSamplesPerSide; ++sy)
        {
            for (int sx = 0; sx < kSamplesPerSide; ++sx)
            {
                const int spanX = rect.right - rect.left - 2 * static_cast<int>(kEdgeMargin);
                const int spanY = rect.top - rect.bottom - 2 * static_cast<int>(kEdgeMargin);
                const int x = rect.left + static_cast<int>(kEdgeMargin) + spanX * sx / (kSamplesPerSide - 1);
                const int y = rect.bottom + static_cast<int>(kEdgeMargin) + spanY * sy / (kSamplesPerSide - 1);
                bool hidden = x < 0 || y < 0 || x >= width || y >= height;
                for (int later = i + 1; later < cameraCount; ++later)
                    hidden = hidden || ToPixels(cameras[later].viewport, width, height).Contains(x, y, kEdgeMargin);
                // Pixel centres are what the rasteriser tests.
                const Coverage coverage = hidden ? kNearEdge : Classify(triangles, ScreenPoint{x + 0.5f, y + 0.5f});
                if (coverage == kNearEdge)
                    continue;
                const ColorRGBA32& expected = coverage == kCovered ? shapeColor : clearColor;
                // The file's rows run from the top; viewports count from the bottom.
                const unsigned char* pixel =
                    &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
                ++checked[coverage == kCovered ? 1 : 0];
                if (std::abs(pixel[0] - expected.r) > kChannelTolerance ||
                    std::abs(pixel[1] - expected.g) > kChannelTolerance ||
                    std::abs(pixel[2] - expected.b) > kChannelTolerance)
                {
                    if (++differences <= 10)
                        std::fprintf(stderr,
                                     "%s at (%d, %d) from the bottom left: %d %d %d, expected the %s colour %d %d %d\n",
                                     cameras[i].name, x, y, pixel[0], pixel[1], pixel[2],
                                     coverage == kCovered ? "shape" : "clear", expected.r, expected.g, expected.b);
                }
            }
        }
        if (checked[0] == 0 || checked[1] == 0)
        {
            std::fprintf(stderr, "%s: %d clear and %d shape pixels left to check; both are needed\n",
                         cameras[i].name, checked[0], checked[1]);
            ++differences;
        }
        else
        {
            std::printf("%s: %d pixels of %d %d %d and %d of the shapes' %d %d %d\n", cameras[i].name, checked[0],
                        clearColor.r, clearColor.g, clearColor.b, checked[1], shapeColor.r, shapeColor.g,
                        shapeColor.b);
        }
    }
    return differences == 0 ? 0 : 1;
}
