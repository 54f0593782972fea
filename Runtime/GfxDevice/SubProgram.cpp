/*
 * Manages the lifetime of a GPU program together with the parameter sets it may refer to.
 */
#include "Runtime/GfxDevice/SubProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"

SubProgram::SubProgram() : m_ParamSets(new GpuProgramParameters[1]), m_ParamSetCount(1)
{
    for (int i = 0; i < kFogModeCount; ++i)
        m_FogParams[i] = &m_ParamSets[0];
}

// The program goes first: it may still refer to the parameter sets.
SubProgram::~SubProgram()
{
    m_GpuProgram.reset();
}

void SubProgram::Create(const std::string& text, const GpuProgramParameters* params, ShaderErrors* errors)
{
    // Released before the sets are replaced, as in the destructor.
    m_GpuProgram.reset();
    SetFogVariants(false);
    m_ParamSets[0] = params != nullptr ? *params : GpuProgramParameters();
    m_Bindings.Reset();
    GfxDevice* device = GetRealGraphicsDevice();
    if (device != nullptr)
        m_GpuProgram.reset(device->CreateGpuProgram(this, text.c_str(), errors));
}

void SubProgram::SetFogVariants(bool fogVariants)
{
    const int count = fogVariants ? kFogModeCount : 1;
    if (count != m_ParamSetCount)
    {
        std::unique_ptr<GpuProgramParameters[]> sets(new GpuProgramParameters[count]);
        // Only set 0 is carried over. Changing the count frees the old array, so references
        // obtained from GetParams become invalid.
        sets[0] = m_ParamSets[0];
        m_ParamSets.swap(sets);
        m_ParamSetCount = count;
    }
    // The table is rebuilt because the storage may have moved. Without variants all four fog modes
    // share set 0.
    for (int i = 0; i < kFogModeCount; ++i)
        m_FogParams[i] = &m_ParamSets[fogVariants ? i : 0];
}
