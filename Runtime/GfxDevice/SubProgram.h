#pragma once
// One compiled variant of a pass's program: its parameter sets (one, or one per fog mode when the device
// patches programs for fog), the channel assignments of its vertex inputs and the GPU program the device
// made from its text, which it owns. Destroyed through GfxDevice::DestroySubProgram.

#include <memory>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ChannelAssignments.h"

class ShaderErrors;

class SubProgram
{
public:
    enum
    {
        kFogModeCount = 4
    };

    SubProgram();
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // One parameter set (a copy of params when given), bindings reset, then the current device makes the
    // GPU program from the text (null when there is no device or it cannot).
    void Create(const std::string& text, const GpuProgramParameters* params, ShaderErrors* errors);

    // Four parameter sets when set, one when clear; set 0 keeps what it holds.
    void SetFogVariants(bool fogVariants);
    bool HasFogVariants() const { return m_ParamSetCount == kFogModeCount; }

    GpuProgramParameters& GetParams(int fogMode) { return *m_FogParams[fogMode]; }
    const GpuProgramParameters& GetParams(int fogMode) const { return *m_FogParams[fogMode]; }
    ChannelAssignments& GetBindings() { return m_Bindings; }
    const ChannelAssignments& GetBindings() const { return m_Bindings; }
    GpuProgram* GetGpuProgram() const { return m_GpuProgram.get(); }
    // Takes ownership.
    void SetGpuProgram(GpuProgram* program) { m_GpuProgram.reset(program); }

private:
    std::unique_ptr<GpuProgramParameters[]> m_ParamSets;
    int m_ParamSetCount;
    GpuProgramParameters* m_FogParams[kFogModeCount];
    ChannelAssignments m_Bindings;
    std::unique_ptr<GpuProgram> m_GpuProgram;
};
