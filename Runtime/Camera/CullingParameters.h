#pragma once
// The input of one cull: where the camera stands, the planes, the layers it sees and how far each layer
// reaches. Filled by the camera before each of its culls (and by shadow-caster culling with planes of its
// own); read by the renderer scene. A plain value.

#include <cstdint>

#include "core-math/Matrix4x4.h"
#include "core-math/Plane.h"
#include "core-math/Vector3.h"

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

struct CullingParameters
{
    enum
    {
        kMaxPlanes = 10,
        kLayerCount = 32
    };

    Vector3f position;
    float fieldOfView;
    float orthographicSize;
    int32_t pixelHeight;
    Plane cullPlanes[kMaxPlanes];
    int32_t cullPlaneCount;
    uint32_t cullingMask;
    float layerFarCullDistances[kLayerCount];
    int32_t layerCull;
    bool isOrthographic;
    bool useOcclusionCulling;
    // Owned by the LOD group manager for the duration of a cull.
    const uint8_t* lodMasks;
    void* occlusionResults;
    Matrix4x4f worldToClipMatrix;
    Vector3f lodReferencePosition;

    CullingParameters()
        : position(0, 0, 0), fieldOfView(0), orthographicSize(0), pixelHeight(0), cullPlaneCount(0), cullingMask(0),
          layerCull(kLayerCullNone), isOrthographic(false), useOcclusionCulling(false), lodMasks(nullptr),
          occlusionResults(nullptr), lodReferencePosition(0, 0, 0)
    {
        for (float& distance : layerFarCullDistances)
            distance = 0.0f;
        worldToClipMatrix.SetZero();
    }
};
