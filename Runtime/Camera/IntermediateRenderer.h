#pragma once
// A renderer that exists for one frame (or one camera render): culled like a scene node through its own
// node, deleted through its virtual destructor by whoever lists it. Concrete kinds derive and draw.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/SceneNode.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate) { m_Node.renderer = this; }

    // Its own node: layer, LOD and callback flags as for a scene node.
    SceneNode& GetSceneNode() { return m_Node; }
    const SceneNode& GetSceneNode() const { return m_Node; }
    int GetLayer() const override { return m_Node.layer; }

protected:
    SceneNode m_Node;
};

// Intermediate renderers are made with HALVO_NEW under kMemRenderer.
// Deletes every non-null renderer from first on and shrinks the list to first.
void DeleteIntermediateRenderers(IntermediateRendererList& renderers, size_t first = 0);
