/*
 * Holds a pass's render state, decides whether the current device can run it, and sends it there.
 * SetProgram fills the program slots and records a failure in the unsupported flag, which
 * IsSupportedOnDevice reads before it compares the blend state with the device's capabilities.
 * Apply then resolves the fog mode, picks a variant of each program and passes literals and
 * property references on together with the sheet, so property values are looked up at apply time
 * and one state serves different sheets.
 */
#include "External/glazework/Library/ShaderState.h"

#include <algorithm>

#include "External/glazework/Library/GlazeworkProgram.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgram.h"

namespace
{
Glazework::ActiveFogModeFunc gActiveFogModeFunc = nullptr;

// A colour factor in either position needs the capability: the listed pairs (SrcColor as source,
// DstColor as destination) are not the only ones a device without it refuses; multiplicative blending
// (DstColor Zero) puts DstColor in the source position.
bool IsColorFactor(int factor)
{
    return factor == kBlendSrcColor || factor == kBlendOneMinusSrcColor || factor == kBlendDstColor ||
           factor == kBlendOneMinusDstColor;
}

bool UsesSrcDstColor(int source, int destination)
{
    return IsColorFactor(source) || IsColorFactor(destination);
}
} // namespace

namespace Glazework
{
void SetActiveFogModeFunc(ActiveFogModeFunc func)
{
    gActiveFogModeFunc = func;
}

ActiveFogModeFunc GetActiveFogModeFunc()
{
    return gActiveFogModeFunc;
}

int GetActiveFogMode()
{
    return gActiveFogModeFunc != nullptr ? gActiveFogModeFunc() : kFogDisabled;
}
} // namespace Glazework

void AddReferencedProperty(ShaderPropertyIDList& list, int32_t id)
{
    if (id == -1 || std::find(list.begin(), list.end(), id) != list.end())
        return;
    list.push_back(id);
}

// A whole-vector property hides the component ids. Without one, component ids of -1, 7, 7 and -1
// add just 7, once, since literals and repeats are dropped by AddReferencedProperty.
void AddReferencedProperties(ShaderPropertyIDList& list, const VectorVal& value)
{
    if (value.propertyID != -1)
    {
        AddReferencedProperty(list, value.propertyID);
        return;
    }
    AddReferencedProperty(list, value.x.propertyID);
    AddReferencedProperty(list, value.y.propertyID);
    AddReferencedProperty(list, value.z.propertyID);
    AddReferencedProperty(list, value.w.propertyID);
}

// The -1 in the float values marks them as literals. The null state objects stay until the state
// is built, and a null blend state passes IsSupportedOnDevice.
ShaderState::ShaderState()
    : blendState(nullptr), depthState(nullptr), rasterState(nullptr), alphaTestRef(0.0f, -1),
      shininess(0.0f, -1), lighting(false), alphaToMask(false), color(0.0f, 0.0f, 0.0f, 1.0f),
      diffuse(0.0f, 0.0f, 0.0f, 1.0f), ambient(0.0f, 0.0f, 0.0f, 1.0f), specular(0.0f, 0.0f, 0.0f, 1.0f),
      emission(0.0f, 0.0f, 0.0f, 1.0f), separateSpecular(false), fogStart(0.0f, -1), fogEnd(1.0f, -1),
      fogDensity(1.0f, -1), fogColor(0.0f, 0.0f, 0.0f, 0.0f), fogMode(kFogDisabled),
      colorMaterial(kColorMatDisabled), programs{}, unsupported(false)
{
}

ShaderState::~ShaderState()
{
    for (Glazework::Program*& program : programs)
    {
        if (program != nullptr)
            program->Release();
        program = nullptr;
    }
}

// The unsupported flag is only ever raised here, so a good program set later does not clear an
// earlier failure. Slot 0 and slots from kProgramSlotCount up count as failures too, while a null
// program leaves both the slot and the flag as they were.
uint32_t ShaderState::SetProgram(int slot, Glazework::Program* program)
{
    if (program == nullptr)
        return 0;
    if (!program->IsSupported() || slot <= 0 || slot >= kProgramSlotCount)
    {
        unsupported = true;
        return 0;
    }
    // Retained before the old program is released: if the slot already holds this same program,
    // the reverse order could drop its last reference and destroy it.
    program->Retain();
    if (programs[slot] != nullptr)
        programs[slot]->Release();
    programs[slot] = program;
    return program->GetChannelMask();
}

bool ShaderState::IsSupportedOnDevice() const
{
    if (unsupported)
        return false;
    if (blendState == nullptr)
        return true;
    const GfxBlendState& blend = blendState->sourceState;
    if (!gGraphicsCaps.hasBlendSrcDstColor &&
        UsesSrcDstColor(blend.srcBlend, blend.dstBlend))
        return false;
    // Alpha counts as separate as soon as one of its factors or its operation differs from the
    // colour one; equal settings need no capability. Colour SrcAlpha with alpha One as source, for
    // example, is refused without it.
    if (!gGraphicsCaps.hasSeparateAlphaBlend &&
        (blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
         blend.blendOpAlpha != blend.blendOp))
        return false;
    const auto isSub = [](int op) { return op == kBlendOpSub || op == kBlendOpRevSub; };
    const auto isMinMax = [](int op) { return op == kBlendOpMin || op == kBlendOpMax; };
    if (!gGraphicsCaps.hasBlendSub && (isSub(blend.blendOp) || isSub(blend.blendOpAlpha)))
        return false;
    if (!gGraphicsCaps.hasBlendMinMax && (isMinMax(blend.blendOp) || isMinMax(blend.blendOpAlpha)))
        return false;
    return true;
}

const ChannelAssignments* ShaderState::Apply(const Glazework::PropertySheet* sheet) const
{
    GfxDevice* device = GetGraphicsDevice();
    if (device == nullptr)
        return nullptr;

    // Only kFogUnknown defers to the scene; an explicit mode, off included, wins over the render
    // settings.
    const int mode = fogMode == kFogUnknown ? Glazework::GetActiveFogMode() : fogMode;
    if (mode != kFogDisabled)
        device->SetFogFromProperties(static_cast<FogMode>(mode), fogColor, fogStart, fogEnd, fogDensity, sheet);
    else
        device->DisableFog();

    SubProgram* subPrograms[kProgramSlotCount] = {};
    // The variants are picked once and kept in this array, so the programs sent to the device and
    // the bindings answered at the end come from the same vertex variant.
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
        if (programs[slot] != nullptr)
            subPrograms[slot] = programs[slot]->GetMatchingSubProgram();
    // The device takes the stages it has: vertex and fragment.
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    for (int type = kShaderVertex; type < kShaderTypeCount; ++type)
        if (subPrograms[type] != nullptr)
            gpuPrograms[type] = subPrograms[type]->GetGpuProgram();
    device->SetShaders(gpuPrograms, sheet);

    device->SetFFLighting(lighting, separateSpecular, static_cast<ColorMaterialMode>(colorMaterial));
    // The material values also go out with lighting off when a vertex program is set; with
    // neither, the device keeps the material it had.
    if (lighting || programs[kShaderVertex] != nullptr)
        device->SetMaterialFromProperties(ambient, diffuse, specular, emission, shininess, sheet);
    device->SetColorFromProperty(color, sheet);
    device->SetBlendStateFromProperties(blendState, alphaTestRef, sheet);
    device->SetDepthState(depthState);
    device->SetRasterState(rasterState);

    // The answer points into the variant itself, so it must not outlive that variant; a state
    // without a vertex variant gives null.
    return subPrograms[kShaderVertex] != nullptr ? &subPrograms[kShaderVertex]->GetBindings() : nullptr;
}
