#pragma once
// A light's shadow map: its size from the light type, the light's screen footprint, the quality and device
// limits and a video-memory budget; one perspective projection per cube face (point), one for a spot light
// or up to four orthographic cascades in one atlas (directional); the casters drawn into a temporary render
// texture, and the world-to-shadow matrices the receivers sample it with. Main thread, context current.

#include <cstdint>

#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"

class Light;
class RenderTexture;
struct MinMaxAABB;
struct ShadowCullData;

struct ShadowMapSize
{
    int width;
    int height;
    // Render-texture format: 1 depth, 3 native shadow-map depth.
    int format;
    bool cube;
};

// The cascade borders as view distances and as fractions of the range, count + 1 of each.
void CalculateShadowSplitDistances(float nearPlane, float farPlane, int cascadeCount, float* outDistances,
                                   float* outFractions);

// One cascade on the ES 2.0 device; elsewhere the quality's count taken down to 1, 2 or 4.
int CalculateShadowCascadeCount(int renderer, int qualityCascades);

// 3 minus the light's resolution, kept within 0 to 3 so a stored value out of range still gives a size.
int CalculateShadowResolutionShift(int shadowResolution);

// The map for a light seen through a viewport of the given size; false when the light can have no map
// (a point light without cube render targets, or a size that fell below 5 under the memory budget).
bool CalculateShadowMapSize(int lightType, const Rectf& lightScreenRect, float viewportWidth,
                            float viewportHeight, int resolutionShift, int cascadeCount, ShadowMapSize& out);

// Bytes of a render texture's surfaces (dimension 2 plain, 4 cube).
int64_t EstimateRenderTextureSize(int width, int height, int depth, int colorFormat, int depthFormat,
                                  int dimension, bool mipmaps);

// Renders the light's shadow map for the receivers; null when there is none to draw (no receivers, no
// casters, no room or no render target). Fills the cascade fields of cullData and the four world-to-shadow
// matrices (those past the cascade count zero).
RenderTexture* RenderShadowMap(ShadowCullData& cullData, const MinMaxAABB& receiverBounds, bool excludeLightmapped,
                               Light& light, Matrix4x4f outWorldToShadow[4]);

// The form the forward loop calls: its culling data is its own context's, so the cascade fields are
// written back into it.
RenderTexture* RenderShadowMapForLoop(const ShadowCullData& cullData, const MinMaxAABB& receiverBounds,
                                      bool excludeLightmapped, Light& light, Matrix4x4f outWorldToShadow[4]);
