#pragma once
// A device's state objects: one per distinct description, owned by the cache and shared by equal
// descriptions. Ids from data are checked once here (an invalid one is logged and replaced), so the
// devices' setters can index their API tables directly.

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The id when it is below count, else the fallback, with the field named in the log.
int CheckedRenderStateId(int id, int count, int fallback, const char* what);

class DeviceStateCache
{
public:
    // The API's compare function for each id (kFuncCount) and stencil operation for each id
    // (kStencilOpCount); the tables must outlive the cache.
    DeviceStateCache(const uint32_t* compareFunctions, const uint32_t* stencilOperations)
        : m_CompareFunctions(compareFunctions), m_StencilOperations(stencilOperations)
    {
    }
    ~DeviceStateCache();
    DeviceStateCache(const DeviceStateCache&) = delete;
    DeviceStateCache& operator=(const DeviceStateCache&) = delete;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    DeviceRasterState* CreateRasterState(const GfxRasterState& state);

private:
    template <typename T> struct MemcmpLess
    {
        bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
    };

    const uint32_t* m_CompareFunctions;
    const uint32_t* m_StencilOperations;
    std::map<GfxBlendState, DeviceBlendState*, MemcmpLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState*, MemcmpLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState*, MemcmpLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState*, MemcmpLess<GfxRasterState>> m_RasterStates;
};
