#pragma once
// The render state of a normal pass: the device state objects for blending, depth and rasterisation, the
// fixed-function values (literals or shader property references), the fog and lighting switches, and the
// pass's GPU programs. Built once from the parse-time state; applying it costs no state-object creation.
// The device owns and shares the state objects; the state owns one reference to each program it holds.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ParserShaderState;
struct ChannelAssignments;

namespace Glazework
{
class Program;
class PropertySheet;

// The fog mode of the scene's render settings, which a state with fog mode -1 follows. Without a source
// (no render settings yet) fog counts as off.
typedef int (*ActiveFogModeFunc)();
void SetActiveFogModeFunc(ActiveFogModeFunc func);
ActiveFogModeFunc GetActiveFogModeFunc();
int GetActiveFogMode();
} // namespace Glazework

// Property ids a subshader's states refer to, without repeats.
typedef dynamic_array<int32_t> ShaderPropertyIDList;

// Adds id unless it is -1 or listed already.
void AddReferencedProperty(ShaderPropertyIDList& list, int32_t id);
// The whole-vector id, or without one the four component ids.
void AddReferencedProperties(ShaderPropertyIDList& list, const VectorVal& value);

class ShaderState
{
public:
    enum
    {
        kProgramSlotCount = 6, // indexed by program type 1 to 5; slot 0 is never set
    };

    ShaderState();
    // Releases the programs.
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Fills the state from the parse-time state, appending every property id it references to
    // referenced (in conversion order); the device state objects come from the current device. Built with
    // the shader builder (ShaderStateFromParser.cpp), which alone reads parsed shaders.
    void BuildFrom(const ParserShaderState& parsed, ShaderPropertyIDList& referenced);
    // Null answers 0. A program that cannot run marks the state unsupported and is not stored; otherwise
    // the state takes a reference and answers the program's channel mask.
    uint32_t SetProgram(int slot, Glazework::Program* program);
    // Against GraphicsCaps: blend factors, separate alpha blending and blend operations the device lacks.
    bool IsSupportedOnDevice() const;
    // Sends the state to the current device in the fixed order fog, programs, lighting, material,
    // colour, blend, depth, raster. Answers the bindings of the vertex variant in use, or null.
    const ChannelAssignments* Apply(const Glazework::PropertySheet* sheet) const;

    Glazework::Program* GetProgram(int slot) const
    {
        return slot >= 0 && slot < kProgramSlotCount ? programs[slot] : nullptr;
    }

    DeviceBlendState* blendState;
    DeviceDepthState* depthState;
    DeviceRasterState* rasterState;
    FloatVal alphaTestRef;
    FloatVal shininess;
    bool lighting;
    bool alphaToMask;
    VectorVal color;
    VectorVal diffuse;
    VectorVal ambient;
    VectorVal specular;
    VectorVal emission;
    bool separateSpecular;
    FloatVal fogStart;
    FloatVal fogEnd;
    FloatVal fogDensity;
    VectorVal fogColor;
    int32_t fogMode;       // -1 the render settings' mode, 0 off, 1 linear, 2 exp, 3 exp2
    int32_t colorMaterial; // 0 none, 1 emission, 2 ambient and diffuse
    Glazework::Program* programs[kProgramSlotCount];
    bool unsupported;
};
