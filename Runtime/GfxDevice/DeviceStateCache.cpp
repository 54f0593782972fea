#include "Runtime/GfxDevice/DeviceStateCache.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

int CheckedRenderStateId(int id, int count, int fallback, const char* what)
{
    if (id >= 0 && id < count)
        return id;
    ErrorString(FormatString("Invalid %s %d in a render state; using %d", what, id, fallback));
    return fallback;
}

DeviceStateCache::~DeviceStateCache()
{
    for (auto& entry : m_BlendStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_RasterStates)
        delete entry.second;
}

DeviceBlendState* DeviceStateCache::CreateBlendState(const GfxBlendState& state)
{
    auto found = m_BlendStates.find(state);
    if (found != m_BlendStates.end())
        return found->second;
    DeviceBlendState* object = new DeviceBlendState();
    GfxBlendState& checked = object->sourceState;
    checked = state;
    checked.srcBlend = CheckedRenderStateId(state.srcBlend, kBlendModeCount, kBlendOne, "blend factor");
    checked.dstBlend = CheckedRenderStateId(state.dstBlend, kBlendModeCount, kBlendZero, "blend factor");
    checked.srcBlendAlpha = CheckedRenderStateId(state.srcBlendAlpha, kBlendModeCount, kBlendOne, "blend factor");
    checked.dstBlendAlpha = CheckedRenderStateId(state.dstBlendAlpha, kBlendModeCount, kBlendZero, "blend factor");
    checked.blendOp = CheckedRenderStateId(state.blendOp, kBlendOpCount, kBlendOpAdd, "blend operation");
    checked.blendOpAlpha = CheckedRenderStateId(state.blendOpAlpha, kBlendOpCount, kBlendOpAdd, "blend operation");
    checked.alphaTest = CheckedRenderStateId(state.alphaTest, kFuncCount, kFuncDisabled, "alpha-test function");
    checked.renderTargetWriteMask = state.renderTargetWriteMask & kColorWriteAll;
    m_BlendStates.insert(std::make_pair(state, object));
    return object;
}

DeviceDepthState* DeviceStateCache::CreateDepthState(const GfxDepthState& state)
{
    auto found = m_DepthStates.find(state);
    if (found != m_DepthStates.end())
        return found->second;
    DeviceDepthState* object = new DeviceDepthState();
    object->sourceState = state;
    object->sourceState.depthFunc =
        CheckedRenderStateId(state.depthFunc, kFuncCount, kFuncDisabled, "depth function");
    object->depthFunc = m_CompareFunctions[object->sourceState.depthFunc];
    m_DepthStates.insert(std::make_pair(state, object));
    return object;
}

DeviceStencilState* DeviceStateCache::CreateStencilState(const GfxStencilState& state)
{
    auto found = m_StencilStates.find(state);
    if (found != m_StencilStates.end())
        return found->second;
    DeviceStencilState* object = new DeviceStencilState();
    GfxStencilState& checked = object->sourceState;
    checked = state;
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
    object->stencilFuncFront = m_CompareFunctions[checked.stencilFuncFront];
    object->stencilFailOpFront = m_StencilOperations[checked.stencilFailOpFront];
    object->depthFailOpFront = m_StencilOperations[checked.depthFailOpFront];
    object->depthPassOpFront = m_StencilOperations[checked.passOpFront];
    object->stencilFuncBack = m_CompareFunctions[checked.stencilFuncBack];
    object->stencilFailOpBack = m_StencilOperations[checked.stencilFailOpBack];
    object->depthFailOpBack = m_StencilOperations[checked.depthFailOpBack];
    object->depthPassOpBack = m_StencilOperations[checked.passOpBack];
    m_StencilStates.insert(std::make_pair(state, object));
    return object;
}

DeviceRasterState* DeviceStateCache::CreateRasterState(const GfxRasterState& state)
{
    auto found = m_RasterStates.find(state);
    if (found != m_RasterStates.end())
        return found->second;
    DeviceRasterState* object = new DeviceRasterState();
    object->sourceState = state;
    object->sourceState.cullMode = CheckedRenderStateId(state.cullMode, 3, kCullOff, "cull mode");
    m_RasterStates.insert(std::make_pair(state, object));
    return object;
}
