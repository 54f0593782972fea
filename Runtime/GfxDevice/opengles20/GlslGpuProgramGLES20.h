#pragma once
// GLSL programs on OpenGL ES 2.0. A GlslGpuProgramGLES20 is made from "!!GLES" program text: the text is
// split into vertex and fragment shaders, compiled with the engine's fixed attribute locations, linked,
// and its uniforms become the sub-program's parameter list. Fog is added lazily: the first draw under
// fog mode 1, 2 or 3 patches the kept texts (PatchGLSLForFog) and links a variant, or marks the mode
// failed for good (then it draws without fog). FixedFunctionProgramGLES20 is the small linked program
// the device makes for generated shader pairs. Main thread, with the context current.

#include <memory>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class SubProgram;
struct ChannelAssignments;
namespace Glazework
{
class PropertySheet;
}

class GlslGpuProgramGLES20 : public GpuProgramGL
{
public:
    // With a null sub-program the object keeps a sub-program of its own for its parameters and bindings.
    // An empty text leaves the object without GL programs.
    GlslGpuProgramGLES20(SubProgram* subProgram, const std::string& text);
    ~GlslGpuProgramGLES20() override;

    void ProgramHook() override {}

    // Makes the program of the device's current fog mode current (its fog variant, made on first use)
    // and sends the parameter values of the sheet and the fog uniforms; answers the fog mode whose
    // program was used (0: the program as written).
    int Apply(const Glazework::PropertySheet* props);

    // The fog variant of mode 1 to 3, made on first use: the mode when it is there, 0 when it failed
    // (never retried) or the program has no kept text. Mode 0 answers 0.
    int GetFogVariant(int fogMode);

    SubProgram* GetSubProgram() const { return m_SubProgram; }
    GpuProgramParameters& GetParams(int fogMode);
    unsigned GetVertexShader(int fogMode) const { return m_VertexShaders[fogMode]; }
    unsigned GetFragmentShader(int fogMode) const { return m_FragmentShaders[fogMode]; }
    int GetFogColorLocation(int fogMode) const { return m_FogColorLocations[fogMode]; }
    int GetFogParamsLocation(int fogMode) const { return m_FogParamsLocations[fogMode]; }
    bool IsFogFailed(int fogMode) const { return m_FogFailed[fogMode]; }
    // The vertex text of the last successful link (without fog); the fragment text is the source text.
    const std::string& GetVertexText() const { return m_VertexText; }

private:
    // The vertex shader of a fog mode (algorithm of the fixed attribute table); false on failure.
    bool CompileVertexShader(int fogMode, const std::string& text);
    bool CompileFragmentShader(int fogMode, const std::string& text);
    void DeleteVariant(int fogMode);

    std::unique_ptr<SubProgram> m_OwnedSubProgram;
    SubProgram* m_SubProgram;
    std::string m_VertexText;
    unsigned m_VertexShaders[kFogModeCount];
    unsigned m_FragmentShaders[kFogModeCount];
    int m_FogColorLocations[kFogModeCount];
    int m_FogParamsLocations[kFogModeCount];
    bool m_FogFailed[kFogModeCount];
};

// One linked program for a generated vertex and fragment shader pair; the shaders belong to the
// device's shader caches, the program and its parameter list to this object.
class FixedFunctionProgramGLES20
{
public:
    // Links the two shaders with the fixed attribute locations; without GLSL support or when the link
    // fails (logged) the object has no program.
    FixedFunctionProgramGLES20(unsigned vertexShader, unsigned fragmentShader);
    ~FixedFunctionProgramGLES20();
    FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
    FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

    // Makes the program current and sends every registered value parameter from the sheet.
    void Apply(const Glazework::PropertySheet* props);

    unsigned GetGLProgram() const { return m_Program; }
    unsigned GetVertexShader() const { return m_VertexShader; }
    unsigned GetFragmentShader() const { return m_FragmentShader; }
    GpuProgramParameters& GetParams() { return m_Params; }
    const GpuProgramParameters& GetParams() const { return m_Params; }

private:
    unsigned m_Program;
    unsigned m_VertexShader;
    unsigned m_FragmentShader;
    GpuProgramParameters m_Params;
};

// glShaderSource with one string, compile, and the compile status; a failure reports the shader log
// with the text. The shader is a GL shader name made by the caller.
bool CompileGLSLShader(unsigned shader, const char* text);

// The engine name a GLSL uniform name is registered under (gl_ModelViewProjectionMatrix is
// glstate_matrix_mvp ...), or null when the name is not in the built-in uniform table.
const char* GetBuiltinUniformName(const char* glslName);

// The fixed attribute locations: the location of an attribute name of the table, -1 for names without
// one (and for "_gles_unused__").
int GetFixedAttributeLocation(const char* attributeName);

// Sends the value parameters of a prepared list from the sheet (lookup order of the sheet) with the
// current program; with withTextures, also binds each texture parameter i to unit i.
void ApplyGpuProgramParametersGLES20(const GpuProgramParameters& params,
                                     const Glazework::PropertySheet* props, bool withTextures);

// What the ES 2.0 device registers for GfxDevice::CreateGpuProgram.
GpuProgram* CreateGlslGpuProgramGLES20(SubProgram* subProgram, const std::string& text);
