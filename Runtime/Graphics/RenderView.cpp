/*
 * Holds one shared copy of the hooks, empty until SetRenderViewHooks replaces it.
 */
#include "Runtime/Graphics/RenderView.h"

namespace
{
RenderViewHooks gRenderViewHooks = {};
} // namespace

void SetRenderViewHooks(const RenderViewHooks& hooks)
{
    gRenderViewHooks = hooks;
}

const RenderViewHooks& GetRenderViewHooks()
{
    return gRenderViewHooks;
}
