/*
 * Hands out device objects for blend, depth, stencil and raster states. Each Create method asks
 * its cache for the object and returns it at once if it was already there; a new one first gets
 * its ids range-checked into sourceState. Depth and stencil objects also receive device values,
 * looked up in tables by the checked ids, so checking has to come before translation.
 */
#include "Runtime/GfxDevice/DeviceStateCache.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Accepts ids from 0 to count - 1; anything else is logged with the text in what and replaced.
// With count 3, an id of 2 passes and 3 gives the fallback. The fallback itself isn't checked, so
// it must be a valid id.
int CheckedRenderStateId(int id, int count, int fallback, const char* what)
{
    if (id >= 0 && id < count)
        return id;
    ErrorString(FormatString("Invalid %s %d in a render state; using %d", what, id, fallback));
    return fallback;
}

DeviceBlendState* DeviceStateCache::CreateBlendState(const GfxBlendState& state)
{
    bool created = false;
    DeviceBlendState* object = m_BlendStates.Get(state, &created);
    // A cached object was filled when it was created, so the checks and their log messages don't
    // run again for it.
    if (!created)
        return object;
    GfxBlendState& checked = object->sourceState;
    // The fallbacks add up to plain overwriting: source times one plus destination times zero.
    checked.srcBlend = CheckedRenderStateId(state.srcBlend, kBlendModeCount, kBlendOne, "blend factor");
    checked.dstBlend = CheckedRenderStateId(state.dstBlend, kBlendModeCount, kBlendZero, "blend factor");
    checked.srcBlendAlpha = CheckedRenderStateId(state.srcBlendAlpha, kBlendModeCount, kBlendOne, "blend factor");
    checked.dstBlendAlpha = CheckedRenderStateId(state.dstBlendAlpha, kBlendModeCount, kBlendZero, "blend factor");
    checked.blendOp = CheckedRenderStateId(state.blendOp, kBlendOpCount, kBlendOpAdd, "blend operation");
    checked.blendOpAlpha = CheckedRenderStateId(state.blendOpAlpha, kBlendOpCount, kBlendOpAdd, "blend operation");
    checked.alphaTest = CheckedRenderStateId(state.alphaTest, kFuncCount, kFuncDisabled, "alpha-test function");
    // Bits outside kColorWriteAll are dropped without a log entry.
    checked.renderTargetWriteMask = state.renderTargetWriteMask & kColorWriteAll;
    return object;
}

DeviceDepthState* DeviceStateCache::CreateDepthState(const GfxDepthState& state)
{
    bool created = false;
    DeviceDepthState* object = m_DepthStates.Get(state, &created);
    if (!created)
        return object;
    object->sourceState.depthFunc =
        CheckedRenderStateId(state.depthFunc, kFuncCount, kFuncDisabled, "depth function");
    // Index with the checked id, never with state.depthFunc, which could lie outside the table.
    object->depthFunc = m_CompareFunctions[object->sourceState.depthFunc];
    return object;
}

DeviceStencilState* DeviceStateCache::CreateStencilState(const GfxStencilState& state)
{
    bool created = false;
    DeviceStencilState* object = m_StencilStates.Get(state, &created);
    if (!created)
        return object;
    GfxStencilState& checked = object->sourceState;
    // A bad comparison becomes kFuncAlways and a bad operation becomes id 0, so both remain valid
    // indices for the lookups below.
    const auto func = [](int id) { return CheckedRenderStateId(id, kFuncCount, kFuncAlways, "stencil function"); };
    const auto op = [](int id) { return CheckedRenderStateId(id, kStencilOpCount, 0, "stencil operation"); };
    checked.stencilFuncFront = func(state.stencilFuncFront);
    checked.stencilFuncBack = func(state.stencilFuncBack);
    checked.stencilFailOpFront = op(state.stencilFailOpFront);
    checked.depthFailOpFront = op(state.depthFailOpFront);
    checked.passOpFront = op(state.passOpFront);
    checked.stencilFailOpBack = op(state.stencilFailOpBack);
    checked.depthFailOpBack = op(state.depthFailOpBack);
    checked.passOpBack = op(state.passOpBack);
    // Front and back faces are translated separately, each from its own checked ids.
    object->stencilFuncFront = m_CompareFunctions[checked.stencilFuncFront];
    object->stencilFailOpFront = m_StencilOperations[checked.stencilFailOpFront];
    object->depthFailOpFront = m_StencilOperations[checked.depthFailOpFront];
    object->depthPassOpFront = m_StencilOperations[checked.passOpFront];
    object->stencilFuncBack = m_CompareFunctions[checked.stencilFuncBack];
    object->stencilFailOpBack = m_StencilOperations[checked.stencilFailOpBack];
    object->depthFailOpBack = m_StencilOperations[checked.depthFailOpBack];
    object->depthPassOpBack = m_StencilOperations[checked.passOpBack];
    return object;
}

DeviceRasterState* DeviceStateCache::CreateRasterState(const GfxRasterState& state)
{
    bool created = false;
    DeviceRasterState* object = m_RasterStates.Get(state, &created);
    if (!created)
        return object;
    // Cull modes 0 to 2 are accepted; any other value turns culling off.
    object->sourceState.cullMode = CheckedRenderStateId(state.cullMode, 3, kCullOff, "cull mode");
    return object;
}
