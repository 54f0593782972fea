// check_player_screenshot [--tolerance=N] PNG WIDTH HEIGHT [EXPECTED_PNG]: decodes the player's screenshot of the sample
// level and checks it against the scene worked out here: in each camera's viewport (where no later camera
// draws over it) a sample point shows the nearest front-facing triangle of the sample meshes that covers it,
// put on the screen by that camera's position, rotation and perspective, lit as the sample's material,
// light, ambient and fog make it (ForwardLightingReference.h); and the camera's clear colour where no
// triangle covers it. Each channel may differ by a small tolerance (3, or N: the fixed-function pipeline
// lights per vertex and fogs by its own rules, so its shapes come out a few steps apart). Points near a viewport or triangle edge
// are skipped: edge rounding is the rasteriser's business.
// The first camera's GUI layer draws the sample GUI texture over its scene, in the texture's colour.
// Every camera must show both kinds somewhere, and the first camera the GUI texture too. Prints what differs and exits 1 on any difference, 2 on
// wrong usage. With EXPECTED_PNG the image worked out here is written there too, for a person to compare.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core-math/Color.h"
#include "core-math/Matrix4x4.h"
#include "core-math/Quaternion.h"
#include "core-math/Vector3.h"
#include "core-math/Vector4.h"
#include "tests/Runtime/Camera/RenderLoops/ForwardLightingReference.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleSkinnedBar.h"
#include "tools/SampleData/SampleSprites2D.h"
#include "tools/SampleData/SampleMeshObjects.h"
#include "tools/SampleData/SampleSpinner.h"
#include "tools/SampleData/SampleFountain.h"
#include "tools/SampleData/SampleGameParts.h"
#include "tools/SampleData/SampleTileParts.h"
#include "tools/SampleData/SampleManagedSprites.h"
#include "tools/SampleData/SampleSpriteControls.h"
#include "tests/Runtime/Misc/CheckSampleText.h"
#include "tests/Runtime/Misc/CheckSampleSprites2D.h"
#include "tests/Runtime/Misc/CheckSampleGUI.h"

namespace
{
using namespace ForwardLightingReference;

// Pixels this close to a viewport's or a triangle's edge are left out.
const float kEdgeMargin = 2.0f;
// GL rounds a float colour either way, and the fog factor travels at low precision: channels may differ
// this much.
const int kDefaultChannelTolerance = 3;
int gChannelTolerance = kDefaultChannelTolerance;
// Sample points per viewport side.
const int kSamplesPerSide = 32;
const float kDegreesToRadians = 3.14159265358979f / 180.0f;

struct PixelRect
{
    int left, bottom, right, top;

    bool Contains(float x, float y, float margin) const
    {
        return x >= left - margin && x < right + margin && y >= bottom - margin && y < top + margin;
    }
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

Vector3f EulerDegrees(const float angles[3])
{
    return Vector3f(angles[0], angles[1], angles[2]) * kDegreesToRadians;
}

// One vertex of a triangle on a camera's screen.
struct ScreenVertex
{
    float x, y;  // pixels from the bottom left
    float depth; // normalised device z
    float w;     // clip-space w
    float fog;   // the vertex's fog factor
};

// A front-facing triangle on one camera's screen with the colour its face is lit with; a textured one
// (the checker quad) is lit white, to be multiplied by its texel, and carries its vertices' uv.
struct ScreenTriangle
{
    ScreenVertex v[3];
    ColorRGBAf lit;
    bool textured = false;
    float u[3] = {0, 0, 0};
    float uv[3] = {0, 0, 0};
    // Alpha blended over what lies behind it by lit's alpha (the managed sprites' material).
    bool blended = false;
};

// Texels this close to an edge of a cell (where the checker, and the painted block, change colour) are
// left out: filtering blends across it.
const float kTexelMargin = 0.75f;

ColorRGBAf TexelColor(int x, int y)
{
    uint8_t rgba[4];
    GetSampleQuadTexel(x, y, rgba);
    return ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
}

Vector4f ToClip(const Matrix4x4f& m, const Vector3f& p)
{
    const float* d = m.m_Data;
    return Vector4f(d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12], d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13],
                    d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14], d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15]);
}

enum Coverage
{
    kUncovered,
    kCovered,
    kNearEdge,
};

// The sample GUI texture's pixels on the first camera's screen, whose GUI layer draws it over the scene:
// its transform's share of the viewport, rounded as the element rounds its edges. It shows its texel: the
// default grey tint doubled is white.
struct GUICoverage
{
    float left, bottom, right, top;
    ColorRGBAf color;
};

GUICoverage SampleGUICoverage(const PixelRect& rect)
{
    const SampleGUITexture& gui = GetSampleGUITexture();
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    GUICoverage coverage;
    coverage.left = rect.left + std::floor(width * (gui.position[0] - 0.5f * gui.size[0]) + 0.5f);
    coverage.right = rect.left + std::floor(width * (gui.position[0] + 0.5f * gui.size[0]) + 0.5f);
    coverage.bottom = rect.bottom + std::floor(height * (gui.position[1] - 0.5f * gui.size[1]) + 0.5f);
    coverage.top = rect.bottom + std::floor(height * (gui.position[1] + 0.5f * gui.size[1]) + 0.5f);
    coverage.color = ColorRGBAf(gui.color[0] / 255.0f, gui.color[1] / 255.0f, gui.color[2] / 255.0f, 1.0f);
    return coverage;
}

// The stick's picture (SampleGameParts.h): placed by its pixel inset alone, showing its texel.
GUICoverage SampleMoveStickCoverage(const PixelRect& rect)
{
    const SampleMoveStick& stick = GetSampleMoveStick();
    GUICoverage coverage;
    coverage.left = static_cast<float>(rect.left + stick.inset[0]);
    coverage.right = static_cast<float>(rect.left + stick.inset[0] + stick.inset[2]);
    coverage.bottom = static_cast<float>(rect.bottom + stick.inset[1]);
    coverage.top = static_cast<float>(rect.bottom + stick.inset[1] + stick.inset[3]);
    coverage.color = ColorRGBAf(stick.color[0] / 255.0f, stick.color[1] / 255.0f, stick.color[2] / 255.0f, 1.0f);
    return coverage;
}

// Where the pixel centre lies against the GUI texture: outside, inside, or too near its edge to tell.
Coverage GUIShade(const GUICoverage& gui, float px, float py, float margin)
{
    if (px < gui.left - margin || px >= gui.right + margin || py < gui.bottom - margin || py >= gui.top + margin)
        return kUncovered;
    if (px < gui.left + margin || px >= gui.right - margin || py < gui.bottom + margin || py >= gui.top - margin)
        return kNearEdge;
    return kCovered;
}

ColorRGBAf ToColor(const float c[4])
{
    return ColorRGBAf(c[0], c[1], c[2], c[3]);
}

Matrix4x4f WorldToClip(const SampleCamera& camera, const PixelRect& rect)
{
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTR(Vector3f(camera.position[0], camera.position[1], camera.position[2]),
                        EulerToQuaternion(EulerDegrees(camera.eulerAngles)));
    Matrix4x4f worldToLocal;
    InvertMatrix4x4Full(cameraToWorld, worldToLocal);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f projection;
    projection.SetPerspective(camera.fieldOfView, width / height, camera.nearClip, camera.farClip);
    return projection * (flip * worldToLocal);
}

// The skinned bar, bent, for the one camera that shows it: lit flat, unfogged by distance as the shapes are.
void AddSkinnedBar(const SampleCamera& camera, const Matrix4x4f& worldToClip, const PixelRect& rect,
                   const Vector3f& towardLight, const ColorRGBAf& lightColor, std::vector<ScreenTriangle>& triangles)
{
    const SampleSkinnedBar& bar = GetSampleSkinnedBar();
    if (std::string(camera.name) != bar.cameraName)
        return;
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    const int fogMode = settings.fog ? settings.fogMode : kFogDisabled;
    const std::vector<Vector3f> corners = GetSampleSkinnedBarTriangles(true);
    for (size_t t = 0; t + 2 < corners.size(); t += 3)
    {
        ScreenTriangle triangle;
        for (int k = 0; k < 3; ++k)
        {
            const Vector4f clip = ToClip(worldToClip, corners[t + k]);
            ScreenVertex& v = triangle.v[k];
            v.w = clip.w;
            v.x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * width;
            v.y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * height;
            v.depth = clip.z / clip.w;
            v.fog = FogFactor(fogMode, clip.z, settings.fogDensity, settings.linearFogStart, settings.linearFogEnd);
        }
        triangle.lit = DiffuseLit(ToColor(bar.color), Vector3f(0, 0, -3), towardLight, lightColor,
                                  ToColor(settings.ambient));
        triangles.push_back(triangle);
    }
}

// The game's shared parts (SampleGameParts.h), for every camera: the sheet quad showing its one-colour
// picture (the white material times the texel) and the capsule the stick walks, resting where it stands
// (drawn into the expected image; the checks leave its box out).
void AddSampleGameParts(const SampleCamera& camera, const Matrix4x4f& worldToClip, const PixelRect& rect,
                        const Vector3f& towardLight, const ColorRGBAf& lightColor, bool& inFront,
                        std::vector<ScreenTriangle>& triangles)
{
    const SampleSheetQuad& sheet = GetSampleSheetQuad();
    const SampleStickWalker& walker = GetSampleStickWalker();
    const struct
    {
        SamplePrimitiveMesh mesh;
        Vector3f offset;
        ColorRGBAf albedo;
    } parts[] = {
        {GetSampleQuadMesh(), Vector3f(sheet.position[0], sheet.position[1], sheet.position[2]),
         ColorRGBAf(sheet.pictureColor[0] / 255.0f, sheet.pictureColor[1] / 255.0f, sheet.pictureColor[2] / 255.0f,
                    1.0f)},
        {GetSamplePrimitiveMesh("New-Capsule.fbx"), Vector3f(walker.position[0], walker.position[1], walker.position[2]),
         ToColor(walker.color)},
    };
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    const int fogMode = settings.fog ? settings.fogMode : kFogDisabled;
    for (const auto& part : parts)
    {
        for (size_t t = 0; t + 2 < part.mesh.triangles.size(); t += 3)
        {
            ScreenTriangle triangle;
            Vector3f normal = Vector3f::zero();
            for (int k = 0; k < 3; ++k)
            {
                const size_t index = part.mesh.triangles[t + k];
                normal += part.mesh.normals[index];
                const Vector4f clip = ToClip(worldToClip, part.mesh.positions[index] + part.offset);
                ScreenVertex& v = triangle.v[k];
                inFront = inFront && clip.w >= camera.nearClip;
                v.w = clip.w;
                v.x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * width;
                v.y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * height;
                v.depth = clip.z / clip.w;
                v.fog = FogFactor(fogMode, clip.z, settings.fogDensity, settings.linearFogStart, settings.linearFogEnd);
            }
            const ScreenVertex& a = triangle.v[0];
            const ScreenVertex& b = triangle.v[1];
            const ScreenVertex& c = triangle.v[2];
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f)
                continue;
            triangle.lit = DiffuseLit(part.albedo, normal, towardLight, lightColor, ToColor(settings.ambient));
            triangles.push_back(triangle);
        }
    }
}

// The tile map's and the sprite batch's quads (SampleTileParts.h), for every camera: flat, facing -z,
// lit as the sheet's diffuse material.
void AddSampleTileParts(const SampleCamera& camera, const Matrix4x4f& worldToClip, const PixelRect& rect,
                        const Vector3f& towardLight, const ColorRGBAf& lightColor, bool& inFront,
                        std::vector<ScreenTriangle>& triangles)
{
    const SampleTileParts& parts = GetSampleTileParts();
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    const int fogMode = settings.fog ? settings.fogMode : kFogDisabled;
    // Corners bottom left, bottom right, top left, top right: two triangles clockwise seen from -z.
    const int corners[6] = {0, 2, 3, 0, 3, 1};
    for (const std::vector<float>& quad : GetSampleTilePartQuads())
    {
        for (int t = 0; t < 6; t += 3)
        {
            ScreenTriangle triangle;
            for (int k = 0; k < 3; ++k)
            {
                const float* corner = &quad[static_cast<size_t>(corners[t + k] * 3)];
                const Vector4f clip = ToClip(worldToClip, Vector3f(corner[0], corner[1], corner[2]));
                ScreenVertex& v = triangle.v[k];
                inFront = inFront && clip.w >= camera.nearClip;
                v.w = clip.w;
                v.x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * width;
                v.y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * height;
                v.depth = clip.z / clip.w;
                v.fog = FogFactor(fogMode, clip.z, settings.fogDensity, settings.linearFogStart, settings.linearFogEnd);
            }
            const ScreenVertex& a = triangle.v[0];
            const ScreenVertex& b = triangle.v[1];
            const ScreenVertex& c = triangle.v[2];
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f)
                continue;
            triangle.lit = DiffuseLit(ToColor(parts.color), Vector3f(0.0f, 0.0f, -1.0f), towardLight, lightColor,
                                      ToColor(settings.ambient));
            triangles.push_back(triangle);
        }
    }
}

// The managed sprites (SampleManagedSprites.h), for every camera: flat quads in the xy plane showing their
// cell's colour times their tint, unlit and unfogged (the sprite material), either way round (it culls
// nothing).
ColorRGBAf SampleManagedSpriteColor(const SampleManagedSprite& sprite)
{
    const unsigned char* cell = GetSampleManagedSprites().cellColors[sprite.cell];
    return ColorRGBAf(cell[0] / 255.0f * sprite.tint[0], cell[1] / 255.0f * sprite.tint[1],
                      cell[2] / 255.0f * sprite.tint[2], cell[3] / 255.0f * sprite.tint[3]);
}

void AddSampleManagedSprites(const SampleCamera& camera, const Matrix4x4f& worldToClip, const PixelRect& rect,
                             bool& inFront, std::vector<ScreenTriangle>& triangles)
{
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    for (const SampleManagedSprite& sprite : GetSampleManagedSprites().sprites)
    {
        const float h = sprite.size * 0.5f;
        const float corners[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
        const int faces[2][3] = {{0, 1, 2}, {1, 3, 2}};
        for (const auto& face : faces)
        {
            ScreenTriangle triangle;
            for (int k = 0; k < 3; ++k)
            {
                const float* corner = corners[face[k]];
                const Vector4f clip = ToClip(worldToClip, Vector3f(sprite.position[0] + corner[0],
                                                                   sprite.position[1] + corner[1], sprite.position[2]));
                ScreenVertex& v = triangle.v[k];
                inFront = inFront && clip.w >= camera.nearClip;
                v.w = clip.w;
                v.x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * width;
                v.y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * height;
                v.depth = clip.z / clip.w;
                v.fog = 1.0f;
            }
            const ScreenVertex& a = triangle.v[0];
            const ScreenVertex& b = triangle.v[1];
            const ScreenVertex& c = triangle.v[2];
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f)
                std::swap(triangle.v[1], triangle.v[2]);
            triangle.lit = SampleManagedSpriteColor(sprite);
            triangle.blended = triangle.lit.a < 1.0f;
            triangles.push_back(triangle);
        }
    }
}

// The spinner's cube at the pose its script holds the clip in, for every camera.
void AddSampleSpinner(const SampleCamera& camera, const Matrix4x4f& worldToClip, const PixelRect& rect,
                      const Vector3f& towardLight, const ColorRGBAf& lightColor, bool& inFront,
                      std::vector<ScreenTriangle>& triangles)
{
    const SampleSpinner& spinner = GetSampleSpinner();
    Vector3f position;
    Quaternionf rotation;
    EvaluateSampleSpinnerPose(spinner.heldTime, position, rotation);
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    const int fogMode = settings.fog ? settings.fogMode : kFogDisabled;
    const SamplePrimitiveMesh mesh = GetSamplePrimitiveMesh(spinner.shape.meshName);
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
    {
        ScreenTriangle triangle;
        Vector3f normal = Vector3f::zero();
        for (int k = 0; k < 3; ++k)
        {
            const size_t index = mesh.triangles[t + k];
            const Vector3f world = RotateVectorByQuat(rotation, mesh.positions[index] * spinner.scale) + position;
            normal += RotateVectorByQuat(rotation, mesh.normals[index]);
            const Vector4f clip = ToClip(worldToClip, world);
            ScreenVertex& v = triangle.v[k];
            inFront = inFront && clip.w >= camera.nearClip;
            v.w = clip.w;
            v.x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * width;
            v.y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * height;
            v.depth = clip.z / clip.w;
            v.fog = FogFactor(fogMode, clip.z, settings.fogDensity, settings.linearFogStart, settings.linearFogEnd);
        }
        const ScreenVertex& a = triangle.v[0];
        const ScreenVertex& b = triangle.v[1];
        const ScreenVertex& c = triangle.v[2];
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f)
            continue;
        triangle.lit = DiffuseLit(ToColor(spinner.shape.color), normal, towardLight, lightColor,
                                  ToColor(settings.ambient));
        triangles.push_back(triangle);
    }
}

// The triangles of the sample meshes each camera sees. The camera looks down its rotated +z; the
// world-to-camera matrix flips z as the engine's cameras do.
std::vector<ScreenTriangle> ProjectScene(const SampleCamera& camera, const PixelRect& rect, bool& inFront)
{
    inFront = true;
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.top - rect.bottom);
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetTR(Vector3f(camera.position[0], camera.position[1], camera.position[2]),
                        EulerToQuaternion(EulerDegrees(camera.eulerAngles)));
    Matrix4x4f worldToLocal;
    InvertMatrix4x4Full(cameraToWorld, worldToLocal);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f projection;
    projection.SetPerspective(camera.fieldOfView, width / height, camera.nearClip, camera.farClip);
    const Matrix4x4f worldToClip = projection * (flip * worldToLocal);

    const SampleLight& light = GetSampleLight();
    const Vector3f towardLight =
        Normalize(RotateVectorByQuat(EulerToQuaternion(EulerDegrees(light.eulerAngles)), Vector3f(0, 0, -1)));
    const ColorRGBAf lightColor = ToColor(light.color) * light.intensity;
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    const int fogMode = settings.fog ? settings.fogMode : kFogDisabled;

    std::vector<ScreenTriangle> triangles;
    int shapeCount = 0;
    const SampleShape* shapes = GetSampleShapes(&shapeCount);
    const SampleTexturedQuad& quad = GetSampleTexturedQuad();
    int meshObjectCount = 0;
    const SampleMeshObject* meshObjects = GetSampleMeshObjects(&meshObjectCount);
    // The shapes, the checker quad, then the batched cubes and the script's mesh.
    for (int s = 0; s <= shapeCount + meshObjectCount; ++s)
    {
        const bool textured = s == shapeCount;
        const SampleShape* shape = s < shapeCount ? &shapes[s] : (textured ? nullptr : &meshObjects[s - shapeCount - 1].shape);
        const bool scripted = shape != nullptr && std::string(shape->name) == kSampleScriptMeshObject;
        const SamplePrimitiveMesh mesh = textured ? GetSampleQuadMesh()
                                                  : (scripted ? GetSampleScriptMesh() : GetSamplePrimitiveMesh(shape->meshName));
        const float scale = s > shapeCount ? meshObjects[s - shapeCount - 1].scale : 1.0f;
        const float* position = textured ? quad.position : shape->position;
        const Vector3f offset(position[0], position[1], position[2]);
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
        {
            ScreenTriangle triangle;
            Vector3f normal = Vector3f::zero();
            for (int k = 0; k < 3; ++k)
            {
                const size_t index = mesh.triangles[t + k];
                const Vector3f world = mesh.positions[index] * scale + offset;
                normal += mesh.normals[index];
                if (textured)
                {
                    triangle.u[k] = mesh.uv[index].x;
                    triangle.uv[k] = mesh.uv[index].y;
                }
                const Vector4f clip = ToClip(worldToClip, world);
                ScreenVertex& v = triangle.v[k];
                // Clipping is not worked out here: the scene must lie beyond every camera's near plane.
                inFront = inFront && clip.w >= camera.nearClip;
                v.w = clip.w;
                v.x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * width;
                v.y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * height;
                v.depth = clip.z / clip.w;
                // The forward-base program fogs by each vertex's clip-space z.
                v.fog = FogFactor(fogMode, clip.z, settings.fogDensity, settings.linearFogStart,
                                  settings.linearFogEnd);
            }
            // Every sample vertex lies in front of every camera; the engine culls back faces, which are
            // counter-clockwise on the screen.
            const ScreenVertex& a = triangle.v[0];
            const ScreenVertex& b = triangle.v[1];
            const ScreenVertex& c = triangle.v[2];
            if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) >= 0.0f)
                continue;
            const ColorRGBAf albedo = textured ? ColorRGBAf(1, 1, 1, 1) : ToColor(shape->color);
            triangle.lit = DiffuseLit(albedo, normal, towardLight, lightColor, ToColor(settings.ambient));
            triangle.textured = textured;
            triangles.push_back(triangle);
        }
    }
    AddSampleSpinner(camera, worldToClip, rect, towardLight, lightColor, inFront, triangles);
    AddSampleGameParts(camera, worldToClip, rect, towardLight, lightColor, inFront, triangles);
    AddSampleTileParts(camera, worldToClip, rect, towardLight, lightColor, inFront, triangles);
    AddSampleManagedSprites(camera, worldToClip, rect, inFront, triangles);
    AddSkinnedBar(camera, worldToClip, rect, towardLight, lightColor, triangles);
    return triangles;
}

float DistanceToSegment(const ScreenVertex& a, const ScreenVertex& b, float px, float py)
{
    const float ex = b.x - a.x;
    const float ey = b.y - a.y;
    const float lengthSquared = ex * ex + ey * ey;
    float t = lengthSquared > 0.0f ? ((px - a.x) * ex + (py - a.y) * ey) / lengthSquared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float qx = a.x + t * ex - px;
    const float qy = a.y + t * ey - py;
    return std::sqrt(qx * qx + qy * qy);
}

// The nearest triangle over the point and the colour it shows there; near an edge the answer is kNearEdge,
// with the colour found all the same when skipEdges is clear.
Coverage Shade(const std::vector<ScreenTriangle>& triangles, float px, float py, bool skipEdges, ColorRGBAf& color)
{
    bool nearEdge = false;
    bool texelEdge = false;
    const SampleRenderSettings& settings = GetSampleRenderSettings();
    float nearest = 2.0f;
    const ColorRGBAf given = color;
    const ScreenTriangle* front = nullptr;
    for (const ScreenTriangle& triangle : triangles)
    {
        const ScreenVertex* v = triangle.v;
        for (int k = 0; k < 3; ++k)
            nearEdge = nearEdge || DistanceToSegment(v[k], v[(k + 1) % 3], px, py) < kEdgeMargin;
        if (nearEdge && skipEdges)
            return kNearEdge;
        const float area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
        float b[3];
        for (int k = 0; k < 3; ++k)
        {
            const ScreenVertex& p = v[(k + 1) % 3];
            const ScreenVertex& q = v[(k + 2) % 3];
            b[k] = ((q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x)) / area;
        }
        if (b[0] < 0.0f || b[1] < 0.0f || b[2] < 0.0f)
            continue;
        // Depth in normalised device coordinates is linear on the screen.
        const float depth = b[0] * v[0].depth + b[1] * v[1].depth + b[2] * v[2].depth;
        if (depth >= nearest)
            continue;
        nearest = depth;
        front = &triangle;
        const float fog[3] = {v[0].fog, v[1].fog, v[2].fog};
        const float w[3] = {v[0].w, v[1].w, v[2].w};
        ColorRGBAf lit = triangle.lit;
        texelEdge = false;
        if (triangle.textured)
        {
            const SampleTexturedQuad& quad = GetSampleTexturedQuad();
            const float tx = InterpolatePerspective(triangle.u, b, w) * quad.textureSize;
            const float ty = InterpolatePerspective(triangle.uv, b, w) * quad.textureSize;
            const float cx = std::fmod(tx, static_cast<float>(quad.cellSize));
            const float cy = std::fmod(ty, static_cast<float>(quad.cellSize));
            texelEdge = cx < kTexelMargin || cx > quad.cellSize - kTexelMargin || cy < kTexelMargin ||
                        cy > quad.cellSize - kTexelMargin;
            const int ix = std::min(quad.textureSize - 1, std::max(0, static_cast<int>(tx)));
            const int iy = std::min(quad.textureSize - 1, std::max(0, static_cast<int>(ty)));
            lit = lit * TexelColor(ix, iy);
        }
        color = ApplyFog(lit, ToColor(settings.fogColor), InterpolatePerspective(fog, b, w));
    }
    // A blended front triangle shows what lies behind it through its alpha: source alpha, one minus
    // source alpha.
    if (front != nullptr && front->blended)
    {
        std::vector<ScreenTriangle> behind;
        for (const ScreenTriangle& triangle : triangles)
        {
            if (!triangle.blended)
                behind.push_back(triangle);
        }
        ColorRGBAf under = given;
        if (Shade(behind, px, py, skipEdges, under) == kNearEdge)
            nearEdge = true;
        const float a = front->lit.a;
        color = ColorRGBAf(color.r * a + under.r * (1.0f - a), color.g * a + under.g * (1.0f - a),
                           color.b * a + under.b * (1.0f - a), 1.0f);
    }
    if (texelEdge && skipEdges)
        return kNearEdge;
    if (nearEdge)
        return kNearEdge;
    return nearest < 2.0f ? kCovered : kUncovered;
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

void WritePNG(const char* path, const std::vector<unsigned char>& rgb, int width, int height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr))
        std::fprintf(stderr, "%s: could not be written (%s)\n", path, image.message);
}

// The whole expected image, every pixel shaded as the samples are (edges included); with a region (pixels
// from the top left, right and bottom exclusive) only the pixels inside it are shaded, the rest stay black.
struct ImageRegion
{
    int left, top, right, bottom;
};
std::vector<unsigned char> RenderExpected(int width, int height,
                                          const ImageRegion& region = ImageRegion{0, 0, 1 << 30, 1 << 30})
{
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3, 0);
    int cameraCount = 0;
    const SampleCamera* cameras = GetSampleCameras(&cameraCount);
    for (int i = 0; i < cameraCount; ++i)
    {
        const PixelRect rect = ToPixels(cameras[i].viewport, width, height);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(cameras[i], rect, inFront);
        for (int y = std::max(rect.bottom, 0); y < std::min(rect.top, height); ++y)
        {
            for (int x = std::max(rect.left, 0); x < std::min(rect.right, width); ++x)
            {
                const int fromTop = height - 1 - y;
                if (x < region.left || x >= region.right || fromTop < region.top || fromTop >= region.bottom)
                    continue;
                ColorRGBAf color(cameras[i].clearColor[0], cameras[i].clearColor[1], cameras[i].clearColor[2]);
                // Edges get the nearest colour found all the same.
                Shade(triangles, x + 0.5f, y + 0.5f, false, color);
                if (i == 0 && GUIShade(SampleGUICoverage(rect), x + 0.5f, y + 0.5f, 0.0f) != kUncovered)
                    color = SampleGUICoverage(rect).color;
                if (i == 0 && GUIShade(SampleMoveStickCoverage(rect), x + 0.5f, y + 0.5f, 0.0f) != kUncovered)
                    color = SampleMoveStickCoverage(rect).color;
                unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
                pixel[0] = static_cast<unsigned char>(ToByte(color.r));
                pixel[1] = static_cast<unsigned char>(ToByte(color.g));
                pixel[2] = static_cast<unsigned char>(ToByte(color.b));
            }
        }
    }
    return rgb;
}
} // namespace

// Whether a point of the main camera's screen lies on one of the sample's sprite controls, squares of their
// side about their pixels; they are checked on their own.
bool InSampleSpriteControl(float x, float y, float margin)
{
    const SampleSpriteControls& controls = GetSampleSpriteControls();
    const int* centres[] = {controls.compositePixel, controls.playerPixel};
    const float half = controls.sidePixels * 0.5f + margin;
    for (const int* centre : centres)
        if (std::fabs(x - centre[0]) <= half && std::fabs(y - centre[1]) <= half)
            return true;
    return false;
}

// The fountain's particle box on screen (pixels from the bottom left); empty when it reaches behind the camera.
struct FountainBox
{
    float left = 0, bottom = 0, right = -1, top = -1;
    bool Contains(float x, float y, float margin) const
    {
        return x >= left - margin && x <= right + margin && y >= bottom - margin && y <= top + margin;
    }
};

FountainBox ProjectFountainBox(const SampleCamera& camera, const PixelRect& rect)
{
    const SampleFountain& f = GetSampleFountain();
    const Matrix4x4f worldToClip = WorldToClip(camera, rect);
    FountainBox box;
    box.left = box.bottom = 1e9f;
    box.right = box.top = -1e9f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f world(f.position[0] + ((corner & 1) ? f.boxHalf[0] : -f.boxHalf[0]),
                             (corner & 2) ? f.boxHeight : 0.0f,
                             f.position[2] + ((corner & 4) ? f.boxHalf[2] : -f.boxHalf[2]));
        const Vector4f clip = ToClip(worldToClip, world);
        if (clip.w <= 0.0f)
            return FountainBox();
        const float x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left);
        const float y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom);
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
    }
    return box;
}

// The stick walker's box on screen: its capsule is lit smoothly, which the flat shading here does not
// work out, and its controller may settle by a few hundredths in the short run.
FountainBox ProjectWalkerBox(const SampleCamera& camera, const PixelRect& rect)
{
    const SampleStickWalker& w = GetSampleStickWalker();
    const Matrix4x4f worldToClip = WorldToClip(camera, rect);
    FountainBox box;
    box.left = box.bottom = 1e9f;
    box.right = box.top = -1e9f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f world(w.position[0] + ((corner & 1) ? 0.6f : -0.6f), w.position[1] + ((corner & 2) ? 1.1f : -1.2f),
                             w.position[2] + ((corner & 4) ? 0.6f : -0.6f));
        const Vector4f clip = ToClip(worldToClip, world);
        if (clip.w <= 0.0f)
            return FountainBox();
        const float x = rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left);
        const float y = rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom);
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
    }
    return box;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]).rfind("--tolerance=", 0) == 0)
    {
        gChannelTolerance = std::atoi(argv[1] + std::strlen("--tolerance="));
        --argc;
        ++argv;
    }
    if ((argc != 4 && argc != 5) || gChannelTolerance < 0 || gChannelTolerance > 64)
    {
        std::fprintf(stderr, "usage: check_player_screenshot [--tolerance=N] PNG WIDTH HEIGHT [EXPECTED_PNG]\n");
        return 2;
    }
    const int expectedWidth = std::atoi(argv[2]);
    const int expectedHeight = std::atoi(argv[3]);
    if (argc == 5 && expectedWidth > 0 && expectedHeight > 0)
        WritePNG(argv[4], RenderExpected(expectedWidth, expectedHeight), expectedWidth, expectedHeight);
    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;
    if (!ReadPNG(argv[1], rgb, width, height))
        return 1;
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
        const ColorRGBAf clearColor(cameras[i].clearColor[0], cameras[i].clearColor[1], cameras[i].clearColor[2]);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(cameras[i], rect, inFront);
        if (!inFront)
        {
            std::fprintf(stderr, "%s: the sample scene reaches behind the near plane; move the camera\n",
                         cameras[i].name);
            ++differences;
            continue;
        }
        int checked[2] = {0, 0};
        int checkedGUI = 0;
        const GUICoverage button = SampleGUICoverage(rect);
        const GUICoverage stick = SampleMoveStickCoverage(rect);
        const SampleTextScreenBox textBox = ProjectSampleTextBox(WorldToClip(cameras[i], rect), rect.left, rect.bottom,
                                                                 rect.right - rect.left, rect.top - rect.bottom);
        // The fountain's particles move from run to run: its box is checked on its own below.
        const FountainBox fountainBox = ProjectFountainBox(cameras[i], rect);
        const FountainBox walkerBox = ProjectWalkerBox(cameras[i], rect);
        for (int sy = 0; sy < kSamplesPerSide; ++sy)
        {
            for (int sx = 0; sx < kSamplesPerSide; ++sx)
            {
                const int spanX = rect.right - rect.left - 2 * static_cast<int>(kEdgeMargin);
                const int spanY = rect.top - rect.bottom - 2 * static_cast<int>(kEdgeMargin);
                const int x = rect.left + static_cast<int>(kEdgeMargin) + spanX * sx / (kSamplesPerSide - 1);
                const int y = rect.bottom + static_cast<int>(kEdgeMargin) + spanY * sy / (kSamplesPerSide - 1);
                // The collection-sprite panel's own camera draws over every camera; it is checked on its own.
                if (InSampleSprites2DPanel(x + 0.5f, y + 0.5f, kEdgeMargin))
                    continue;
                bool hidden = x < 0 || y < 0 || x >= width || y >= height;
                for (int later = i + 1; later < cameraCount; ++later)
                    hidden = hidden || ToPixels(cameras[later].viewport, width, height).Contains(x, y, kEdgeMargin);
                if (hidden || (i == 0 && textBox.Contains(x + 0.5f, y + 0.5f, kEdgeMargin)) ||
                    fountainBox.Contains(x + 0.5f, y + 0.5f, kEdgeMargin) ||
                    walkerBox.Contains(x + 0.5f, y + 0.5f, kEdgeMargin))
                    continue;
                if (i == 0 && InSampleSpriteControl(x + 0.5f, y + 0.5f, kEdgeMargin + 4.0f))
                    continue;
                // The GUI script's label and button draw over every camera; they are checked on their own.
                if (InSampleGUIControl(x + 0.5f, y + 0.5f, height, kEdgeMargin))
                    continue;
                ColorRGBAf color = clearColor;
                // Pixel centres are what the rasteriser tests.
                const Coverage overButton = i == 0 ? GUIShade(button, x + 0.5f, y + 0.5f, kEdgeMargin) : kUncovered;
                const Coverage overStick = i == 0 ? GUIShade(stick, x + 0.5f, y + 0.5f, kEdgeMargin) : kUncovered;
                const Coverage overGUI = overButton == kNearEdge || overStick == kNearEdge
                                             ? kNearEdge
                                             : (overButton == kCovered || overStick == kCovered ? kCovered : kUncovered);
                const GUICoverage& gui = overStick == kCovered ? stick : button;
                if (overGUI == kNearEdge)
                    continue;
                const Coverage coverage =
                    overGUI == kCovered ? kCovered : Shade(triangles, x + 0.5f, y + 0.5f, true, color);
                if (coverage == kNearEdge)
                    continue;
                if (overGUI == kCovered)
                    color = gui.color;
                const int expected[3] = {ToByte(color.r), ToByte(color.g), ToByte(color.b)};
                // The file's rows run from the top; viewports count from the bottom.
                const unsigned char* pixel =
                    &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
                if (overGUI == kCovered)
                    ++checkedGUI;
                else
                    ++checked[coverage == kCovered ? 1 : 0];
                if (std::abs(pixel[0] - expected[0]) > gChannelTolerance ||
                    std::abs(pixel[1] - expected[1]) > gChannelTolerance ||
                    std::abs(pixel[2] - expected[2]) > gChannelTolerance)
                {
                    if (++differences <= 10)
                        std::fprintf(stderr,
                                     "%s at (%d, %d) from the bottom left: %d %d %d, expected the %s colour %d %d %d\n",
                                     cameras[i].name, x, y, pixel[0], pixel[1], pixel[2],
                                     overGUI == kCovered ? "GUI texture"
                                                         : (coverage == kCovered ? "lit shape" : "clear"),
                                     expected[0], expected[1],
                                     expected[2]);
                }
            }
        }
        if (i == 0 && checkedGUI == 0)
        {
            std::fprintf(stderr, "%s: no pixel of the GUI texture left to check\n", cameras[i].name);
            ++differences;
        }
        if (checked[0] == 0 || checked[1] == 0)
        {
            std::fprintf(stderr, "%s: %d clear and %d shape pixels left to check; both are needed\n",
                         cameras[i].name, checked[0], checked[1]);
            ++differences;
        }
        else
        {
            std::printf("%s: %d pixels of the clear colour, %d of the lit shapes and %d of the GUI texture checked\n",
                        cameras[i].name, checked[0], checked[1], checkedGUI);
        }
    }
    // The checker quad through the main camera at the centre of every cell, the painted ones included: the
    // texture the script changed shows its checker and its block where the quad's corners put them.
    {
        const SampleCamera& camera = cameras[0];
        const PixelRect rect = ToPixels(camera.viewport, width, height);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(camera, rect, inFront);
        const Matrix4x4f worldToClip = WorldToClip(camera, rect);
        const SampleTexturedQuad& quad = GetSampleTexturedQuad();
        int checkedCells = 0;
        int checkedBlock = 0;
        for (int cy = quad.cellSize / 2; cy < quad.textureSize; cy += quad.cellSize)
        {
            for (int cx = quad.cellSize / 2; cx < quad.textureSize; cx += quad.cellSize)
            {
                const Vector3f world(quad.position[0] + (cx / float(quad.textureSize) - 0.5f) * quad.size,
                                     quad.position[1] + (cy / float(quad.textureSize) - 0.5f) * quad.size,
                                     quad.position[2]);
                const Vector4f clip = ToClip(worldToClip, world);
                const int x = static_cast<int>(rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left));
                const int y = static_cast<int>(rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom));
                ColorRGBAf color;
                // Cell centres lie away from the quad's border; the diagonal between its two triangles, which
                // some cross, shows the same texture on both sides.
                if (x < 0 || y < 0 || x >= width || y >= height ||
                    Shade(triangles, x + 0.5f, y + 0.5f, false, color) == kUncovered)
                {
                    std::fprintf(stderr, "the checker quad's cell (%d, %d) is not in plain view at (%d, %d)\n", cx, cy,
                                 x, y);
                    ++differences;
                    continue;
                }
                const int expected[3] = {ToByte(color.r), ToByte(color.g), ToByte(color.b)};
                const unsigned char* pixel =
                    &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
                const bool painted = cx >= quad.block[0] && cx < quad.block[0] + quad.block[2] &&
                                     cy >= quad.block[1] && cy < quad.block[1] + quad.block[3];
                ++(painted ? checkedBlock : checkedCells);
                if (std::abs(pixel[0] - expected[0]) > gChannelTolerance ||
                    std::abs(pixel[1] - expected[1]) > gChannelTolerance ||
                    std::abs(pixel[2] - expected[2]) > gChannelTolerance)
                {
                    if (++differences <= 10)
                        std::fprintf(stderr, "checker quad cell (%d, %d)%s at (%d, %d): %d %d %d, expected %d %d %d\n",
                                     cx, cy, painted ? " (painted)" : "", x, y, pixel[0], pixel[1], pixel[2],
                                     expected[0], expected[1], expected[2]);
                }
            }
        }
        std::printf("checker quad: %d cells and %d painted cells checked\n", checkedCells, checkedBlock);
        differences += CheckSampleTextPixels(
            rgb, width, height,
            ProjectSampleTextBox(worldToClip, rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom),
            24);
    }
    // The managed sprites through the main camera: each one's projected centre shows its cell's colour
    // times its tint.
    {
        const SampleCamera& camera = cameras[0];
        const PixelRect rect = ToPixels(camera.viewport, width, height);
        const Matrix4x4f worldToClip = WorldToClip(camera, rect);
        bool inFront = true;
        const std::vector<ScreenTriangle> spriteScene = ProjectScene(camera, rect, inFront);
        int checkedSprites = 0;
        for (const SampleManagedSprite& sprite : GetSampleManagedSprites().sprites)
        {
            const Vector4f clip = ToClip(worldToClip, Vector3f(sprite.position[0], sprite.position[1], sprite.position[2]));
            const int x = static_cast<int>(rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left));
            const int y = static_cast<int>(rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom));
            if (x < 0 || y < 0 || x >= width || y >= height)
            {
                std::fprintf(stderr, "the managed sprite on cell %d is off the screen at (%d, %d)\n", sprite.cell, x, y);
                ++differences;
                continue;
            }
            // Its colour, blended over what lies behind it when its tint is translucent.
            ColorRGBAf color(camera.clearColor[0], camera.clearColor[1], camera.clearColor[2]);
            if (Shade(spriteScene, x + 0.5f, y + 0.5f, false, color) == kUncovered)
                color = ColorRGBAf(camera.clearColor[0], camera.clearColor[1], camera.clearColor[2]);
            const ColorRGBAf own = SampleManagedSpriteColor(sprite);
            if (own.a >= 1.0f && (std::abs(ToByte(color.r) - ToByte(own.r)) > 0 || std::abs(ToByte(color.g) - ToByte(own.g)) > 0))
            {
                std::fprintf(stderr, "the managed sprite on cell %d is not in front at (%d, %d)\n", sprite.cell, x, y);
                ++differences;
            }
            const int expected[3] = {ToByte(color.r), ToByte(color.g), ToByte(color.b)};
            const unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
            ++checkedSprites;
            if (std::abs(pixel[0] - expected[0]) > gChannelTolerance ||
                std::abs(pixel[1] - expected[1]) > gChannelTolerance ||
                std::abs(pixel[2] - expected[2]) > gChannelTolerance)
            {
                std::fprintf(stderr, "managed sprite on cell %d at (%d, %d): %d %d %d, expected %d %d %d\n", sprite.cell,
                             x, y, pixel[0], pixel[1], pixel[2], expected[0], expected[1], expected[2]);
                ++differences;
            }
        }
        std::printf("managed sprites: %d centres checked\n", checkedSprites);
    }
    // The skinned bar: a point on its upper segment shows the bar where the bent bone put it, and the
    // same point of a straight bar shows what lies behind it.
    for (int i = 0; i < cameraCount; ++i)
    {
        const SampleSkinnedBar& bar = GetSampleSkinnedBar();
        if (std::string(cameras[i].name) != bar.cameraName)
            continue;
        const PixelRect rect = ToPixels(cameras[i].viewport, width, height);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(cameras[i], rect, inFront);
        const Matrix4x4f worldToClip = WorldToClip(cameras[i], rect);
        int barPixels = 0;
        for (int bent = 1; bent >= 0; --bent)
        {
            const Vector4f clip = ToClip(worldToClip, GetSampleSkinnedBarPoint(0.7f, bent != 0));
            const int x = static_cast<int>(rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left));
            const int y = static_cast<int>(rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom));
            ColorRGBAf color(cameras[i].clearColor[0], cameras[i].clearColor[1], cameras[i].clearColor[2]);
            Shade(triangles, x + 0.5f, y + 0.5f, false, color);
            const int expected[3] = {ToByte(color.r), ToByte(color.g), ToByte(color.b)};
            const unsigned char* pixel =
                &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
            const bool matches = std::abs(pixel[0] - expected[0]) <= gChannelTolerance &&
                                 std::abs(pixel[1] - expected[1]) <= gChannelTolerance &&
                                 std::abs(pixel[2] - expected[2]) <= gChannelTolerance;
            // The bar is the only blue-dominant thing in this view.
            const bool showsBar = pixel[2] > pixel[0] + 40 && pixel[2] > pixel[1] + 20;
            if (!matches || showsBar != (bent != 0))
            {
                std::fprintf(stderr, "skinned bar (%s) at (%d, %d): %d %d %d, expected %d %d %d%s\n",
                             bent ? "bent segment" : "where a straight bar would be", x, y, pixel[0], pixel[1],
                             pixel[2], expected[0], expected[1], expected[2],
                             bent ? ", the bar's colour" : ", not the bar");
                ++differences;
            }
            barPixels += showsBar ? 1 : 0;
        }
        std::printf("skinned bar: the bent segment checked (%d bar pixel)\n", barPixels);
    }
    // The script's mesh through the main camera at points inside the quad it built, one above the moved
    // vertex's first place (so the frames' moves show), and the middle of every batched cube's front face.
    {
        const SampleCamera& camera = cameras[0];
        const PixelRect rect = ToPixels(camera.viewport, width, height);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(camera, rect, inFront);
        const Matrix4x4f worldToClip = WorldToClip(camera, rect);
        int objectCount = 0;
        const SampleMeshObject* objects = GetSampleMeshObjects(&objectCount);
        std::vector<std::pair<std::string, Vector3f>> points;
        for (int i = 0; i < objectCount; ++i)
        {
            const SampleShape& shape = objects[i].shape;
            const Vector3f at(shape.position[0], shape.position[1], shape.position[2]);
            if (std::string(shape.name) == kSampleScriptMeshObject)
            {
                points.push_back({"script mesh", at + Vector3f(0.12f, 0.12f, 0.0f)});
                points.push_back({"script mesh", at + Vector3f(0.38f, 0.2f, 0.0f)});
                points.push_back({"script mesh's moved corner", at + Vector3f(0.42f, 0.52f, 0.0f)});
            }
            else
                // Off the face's diagonal, where its two triangles meet.
                points.push_back({shape.name, at + Vector3f(0.25f, -0.15f, -0.5f) * objects[i].scale});
        }
        int checkedPoints = 0;
        for (const std::pair<std::string, Vector3f>& point : points)
        {
            const Vector4f clip = ToClip(worldToClip, point.second);
            const int x = static_cast<int>(rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left));
            const int y = static_cast<int>(rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom));
            ColorRGBAf color;
            if (x < 0 || y < 0 || x >= width || y >= height ||
                Shade(triangles, x + 0.5f, y + 0.5f, true, color) != kCovered)
            {
                std::fprintf(stderr, "the %s is not in plain view at (%d, %d)\n", point.first.c_str(), x, y);
                ++differences;
                continue;
            }
            int expected[3] = {ToByte(color.r), ToByte(color.g), ToByte(color.b)};
            // Under the GUI's box the point shows through its fill; at the box's frame it is not checked.
            if (InSampleGUIControl(x + 0.5f, y + 0.5f, height, 3.0f))
            {
                if (!InSampleGUIControl(x + 0.5f, y + 0.5f, height, -3.0f))
                    continue;
                const int below[3] = {expected[0], expected[1], expected[2]};
                SampleGUIBoxOver(below, expected);
            }
            const unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
            ++checkedPoints;
            if (std::abs(pixel[0] - expected[0]) > gChannelTolerance ||
                std::abs(pixel[1] - expected[1]) > gChannelTolerance ||
                std::abs(pixel[2] - expected[2]) > gChannelTolerance)
            {
                if (++differences <= 10)
                    std::fprintf(stderr, "%s at (%d, %d): %d %d %d, expected %d %d %d\n", point.first.c_str(), x, y,
                                 pixel[0], pixel[1], pixel[2], expected[0], expected[1], expected[2]);
            }
        }
        std::printf("script mesh and batched cubes: %d points checked\n", checkedPoints);
    }
    // The spinner through the main camera, held at its pose: a point right of its centre lies on its front
    // face only when turned (by an eighth of a turn at the held time), a point low on the right only when not.
    {
        const SampleCamera& camera = cameras[0];
        const PixelRect rect = ToPixels(camera.viewport, width, height);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(camera, rect, inFront);
        const Matrix4x4f worldToClip = WorldToClip(camera, rect);
        const SampleSpinner& spinner = GetSampleSpinner();
        Vector3f centre;
        Quaternionf rotation;
        EvaluateSampleSpinnerPose(spinner.heldTime, centre, rotation);
        const float s = spinner.scale;
        const struct
        {
            const char* name;
            Vector3f point;
            bool spinner;
        } points[] = {{"turned corner", centre + Vector3f(0.62f * s, 0.0f, -0.5f * s), true},
                      {"corner of an unturned cube", centre + Vector3f(0.42f * s, -0.42f * s, -0.5f * s), false},
                      {"centre", centre + Vector3f(0.1f * s, 0.05f * s, -0.5f * s), true}};
        for (const auto& entry : points)
        {
            const Vector4f clip = ToClip(worldToClip, entry.point);
            const int x = static_cast<int>(rect.left + (clip.x / clip.w + 1.0f) * 0.5f * (rect.right - rect.left));
            const int y = static_cast<int>(rect.bottom + (clip.y / clip.w + 1.0f) * 0.5f * (rect.top - rect.bottom));
            ColorRGBAf color(camera.clearColor[0], camera.clearColor[1], camera.clearColor[2]);
            Shade(triangles, x + 0.5f, y + 0.5f, false, color);
            const int expected[3] = {ToByte(color.r), ToByte(color.g), ToByte(color.b)};
            const unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
            const bool matches = std::abs(pixel[0] - expected[0]) <= gChannelTolerance &&
                                 std::abs(pixel[1] - expected[1]) <= gChannelTolerance &&
                                 std::abs(pixel[2] - expected[2]) <= gChannelTolerance;
            // The spinner is the only thing there whose red and blue both stand well above its green.
            const bool showsSpinner = pixel[0] > pixel[1] + 40 && pixel[2] > pixel[1] + 40;
            if (!matches || showsSpinner != entry.spinner)
            {
                std::fprintf(stderr, "spinner %s at (%d, %d): %d %d %d, expected %d %d %d%s\n", entry.name, x, y,
                             pixel[0], pixel[1], pixel[2], expected[0], expected[1], expected[2],
                             entry.spinner ? ", the spinner's colour" : ", not the spinner");
                ++differences;
            }
        }
        std::printf("spinner: its held pose checked at %d points\n", static_cast<int>(sizeof(points) / sizeof(points[0])));
    }
    // The fountain through the main camera: its additive particles light pixels of its box above what the
    // scene behind them shows.
    {
        const SampleCamera& camera = cameras[0];
        const PixelRect rect = ToPixels(camera.viewport, width, height);
        bool inFront = true;
        const std::vector<ScreenTriangle> triangles = ProjectScene(camera, rect, inFront);
        const FountainBox box = ProjectFountainBox(camera, rect);
        int lit = 0;
        for (int y = static_cast<int>(std::max(0.0f, box.bottom)); y <= static_cast<int>(std::min<float>(height - 1, box.top)); ++y)
            for (int x = static_cast<int>(std::max(0.0f, box.left)); x <= static_cast<int>(std::min<float>(width - 1, box.right)); ++x)
            {
                ColorRGBAf color(camera.clearColor[0], camera.clearColor[1], camera.clearColor[2]);
                if (Shade(triangles, x + 0.5f, y + 0.5f, true, color) == kNearEdge)
                    continue;
                const unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 3];
                if (pixel[0] > ToByte(color.r) + 30 && pixel[1] > ToByte(color.g) + 30 && pixel[2] > ToByte(color.b) + 30)
                    ++lit;
            }
        if (lit < 8)
        {
            std::fprintf(stderr, "fountain: %d pixels of its box lit by particles, 8 or more expected\n", lit);
            ++differences;
        }
        else
            std::printf("fountain: %d pixels lit by its particles\n", lit);
    }
    // The collection-sprite panel low on the right.
    differences += CheckSampleSprites2D(rgb, width, height, gChannelTolerance);
    // The GUI script's box, label and button in the default skin, over the main camera's clear colour.
    {
        const ColorRGBAf clear(cameras[0].clearColor[0], cameras[0].clearColor[1], cameras[0].clearColor[2]);
        const int clearBytes[3] = {ToByte(clear.r), ToByte(clear.g), ToByte(clear.b)};
        // Only around the box: shading the whole screen takes long in the sanitized build.
        const ImageRegion around{0, 0, 300, 200};
        differences +=
            CheckSampleGUI(rgb, RenderExpected(width, height, around), width, height, clearBytes, gChannelTolerance);
    }
    // The sample's sprite controls, unlit: the composite shows its cell's colour at its centre, and the
    // playing control one of the four cells (the last when its run ended before the screenshot).
    {
        const SampleSpriteControls& controls = GetSampleSpriteControls();
        const auto shows = [&](const int at[2], const unsigned char color[4]) {
            if (at[0] < 0 || at[1] < 0 || at[0] >= width || at[1] >= height)
                return false;
            const unsigned char* pixel = &rgb[(static_cast<size_t>(height - 1 - at[1]) * static_cast<size_t>(width) + at[0]) * 3];
            return std::abs(pixel[0] - color[0]) <= gChannelTolerance && std::abs(pixel[1] - color[1]) <= gChannelTolerance &&
                   std::abs(pixel[2] - color[2]) <= gChannelTolerance;
        };
        const auto describe = [&](const char* what, const int at[2]) {
            const bool inside = at[0] >= 0 && at[1] >= 0 && at[0] < width && at[1] < height;
            const unsigned char* pixel =
                inside ? &rgb[(static_cast<size_t>(height - 1 - at[1]) * static_cast<size_t>(width) + at[0]) * 3] : nullptr;
            std::fprintf(stderr, "%s at (%d, %d): %d %d %d\n", what, at[0], at[1], pixel ? pixel[0] : -1,
                         pixel ? pixel[1] : -1, pixel ? pixel[2] : -1);
        };
        const unsigned char* wanted = controls.cellColors[controls.shownCell];
        if (!shows(controls.compositePixel, wanted))
        {
            describe("the composite sprite control", controls.compositePixel);
            std::fprintf(stderr, "  expected cell %d's colour %d %d %d\n", controls.shownCell, wanted[0], wanted[1], wanted[2]);
            ++differences;
        }
        bool anyCell = false;
        for (const unsigned char* cell : controls.cellColors)
            anyCell = anyCell || shows(controls.playerPixel, cell);
        if (!anyCell)
        {
            describe("the playing sprite control, in none of its cells' colours,", controls.playerPixel);
            ++differences;
        }
        std::printf("sprite controls: cell %d shown, the playing control on one of its cells\n", controls.shownCell);
    }
    if (differences > 10)
        std::fprintf(stderr, "... %d differences in all\n", differences);
    return differences == 0 ? 0 : 1;
}
