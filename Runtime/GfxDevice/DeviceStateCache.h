#pragma once
// A device's state objects: one per distinct description, owned by the cache and shared by equal
// descriptions. Ids from data are checked once here (an invalid one is logged and replaced), so the
// devices' setters can index their API tables directly.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The id when it is below count, else the fallback, with the field named in the log.
int CheckedRenderStateId(int id, int count, int fallback, const char* what);

// State objects of one kind, by description (compared byte for byte), owned by the map.
template <class Desc, class Object> class StateObjectMap
{
public:
    // The object of the description; a new one gets the description as its sourceState, and created
    // (when given) says whether it is new.
    Object* Get(const Desc& desc, bool* created = nullptr)
    {
        auto found = m_Objects.find(desc);
        if (created != nullptr)
            *created = found == m_Objects.end();
        if (found != m_Objects.end())
            return found->second.get();
        std::unique_ptr<Object> object(new Object());
        object->sourceState = desc;
        Object* result = object.get();
        m_Objects.emplace(desc, std::move(object));
        return result;
    }

private:
    struct Less
    {
        bool operator()(const Desc& a, const Desc& b) const { return std::memcmp(&a, &b, sizeof(Desc)) < 0; }
    };
    std::map<Desc, std::unique_ptr<Object>, Less> m_Objects;
};

class DeviceStateCache
{
public:
    // The API's compare function for each id (kFuncCount) and stencil operation for each id
    // (kStencilOpCount); the tables must outlive the cache.
    DeviceStateCache(const uint32_t* compareFunctions, const uint32_t* stencilOperations)
        : m_CompareFunctions(compareFunctions), m_StencilOperations(stencilOperations)
    {
    }
    DeviceStateCache(const DeviceStateCache&) = delete;
    DeviceStateCache& operator=(const DeviceStateCache&) = delete;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    DeviceRasterState* CreateRasterState(const GfxRasterState& state);

private:
    const uint32_t* m_CompareFunctions;
    const uint32_t* m_StencilOperations;
    StateObjectMap<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateObjectMap<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateObjectMap<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateObjectMap<GfxRasterState, DeviceRasterState> m_RasterStates;
};
