#pragma once
// One entry of the renderer scene; its index in the scene is the renderer's scene handle.

#include <cstdint>

class BaseRenderer;

typedef int SceneHandle;
const SceneHandle kInvalidSceneHandle = -1;

struct SceneNode
{
    SceneNode()
        : renderer(nullptr), layer(0), occlusionIndex(-1), lodGroup(0), lodIndexMask(0), disable(false),
          needsCullCallback(false), dirtyAABB(false), pendingRemoval(false)
    {
    }

    // Null for a placeholder, which is never visible.
    BaseRenderer* renderer;
    int32_t layer;
    int32_t occlusionIndex;
    // Index into the LOD mask table of the culling parameters.
    int32_t lodGroup;
    // LOD levels the renderer belongs to; 0 when it is in no LOD group.
    uint32_t lodIndexMask;
    // Never send the render callback for this node.
    bool disable;
    // The game object has scripts listening for the render callback.
    bool needsCullCallback;
    bool dirtyAABB;
    bool pendingRemoval;
};
