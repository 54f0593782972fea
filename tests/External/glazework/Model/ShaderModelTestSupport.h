#pragma once
// The shader model suites' fixture: the shader library fixture with a device that records, in order, what
// a pass sends it, plus helpers that make passes, programs and parsed states.

#include <memory>
#include <string>
#include <vector>

#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/SubShader.h"
#include "External/glazework/Library/TagRegistry.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "tests/External/glazework/GlazeworkTestSupport.h"

// Records the calls of a pass application by name.
class PassRecordingDevice : public RecordingGfxDevice
{
public:
    void SetFogFromProperties(FogMode mode, const VectorVal&, const FloatVal&, const FloatVal&, const FloatVal&,
                              const Glazework::PropertySheet*) override
    {
        calls.push_back("fog " + std::to_string(mode));
    }
    void DisableFog() override { calls.push_back("fog off"); }
    void SetShaders(GpuProgram* const programs[kShaderTypeCount], const Glazework::PropertySheet*) override
    {
        calls.push_back("shaders");
        fragmentActive = programs[kShaderFragment] != nullptr;
    }
    bool IsShaderActive(ShaderType type) const override { return type == kShaderFragment && fragmentActive; }
    void SetFFLighting(bool, bool, ColorMaterialMode) override { calls.push_back("lighting"); }
    void SetMaterialFromProperties(const VectorVal&, const VectorVal&, const VectorVal&, const VectorVal&,
                                   const FloatVal&, const Glazework::PropertySheet*) override
    {
        calls.push_back("material");
    }
    void SetColorFromProperty(const VectorVal&, const Glazework::PropertySheet*) override
    {
        calls.push_back("color");
    }
    void SetBlendStateFromProperties(const DeviceBlendState*, const FloatVal&, const Glazework::PropertySheet*) override
    {
        calls.push_back("blend");
    }
    void SetDepthState(const DeviceDepthState*) override { calls.push_back("depth"); }
    void SetRasterState(const DeviceRasterState*) override { calls.push_back("raster"); }
    void SetTextureCombiners(TextureCombinersHandle, const Glazework::PropertySheet*) override
    {
        calls.push_back("combiners");
    }

    std::vector<std::string> calls;
    bool fragmentActive = false;
};

// A GPU program that runs nowhere but says whether it could.
class StubGpuProgram : public GpuProgram
{
public:
    explicit StubGpuProgram(bool supported) { SetNotSupported(!supported); }
    void ProgramHook() override {}
};

class ShaderModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Glazework::CleanupShaderLibrary();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasBlendSrcDstColor = true;
        gGraphicsCaps.hasSeparateAlphaBlend = true;
        gGraphicsCaps.hasBlendSub = true;
        gGraphicsCaps.hasBlendMinMax = true;
        SetGraphicsDevice(&m_Device);
        Glazework::SetGlobalKeywordSet(0);
    }
    void TearDown() override
    {
        SetIntShaderLookupFunc(nullptr);
        Glazework::SetActiveFogModeFunc(nullptr);
        Glazework::SetGlobalKeywordSet(0);
        Glazework::CleanupShaderLibrary();
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
    }

    PassRecordingDevice& Device() { return m_Device; }
    static int32_t Tag(const char* name) { return Glazework::GetTagID(name); }
    static ShaderPropertyID ID(const char* name) { return Glazework::PropertyNameToID(name); }

    // The state at the end of the first pass of the first subshader of a parsed text.
    static ParserShaderState ParseFirstPassState(const std::string& passBody)
    {
        const std::string text = "Shader \"t\" { SubShader { Pass { " + passBody + " } } }";
        ShaderErrors errors;
        std::unique_ptr<ParserShader> parsed = ParseShaderText(text.data(), text.size(), 8, errors);
        EXPECT_TRUE(parsed != nullptr) << text;
        if (parsed == nullptr || parsed->subShaders.empty() || parsed->subShaders[0]->passes.empty())
            return ParserShaderState();
        const Glazework::ParserBasePass* pass = parsed->subShaders[0]->passes[0].get();
        EXPECT_EQ(Glazework::ParserBasePass::kPass, pass->type);
        return static_cast<const Glazework::ParserPass*>(pass)->state;
    }

    // A pass whose "LIGHTMODE" tag names mode (none for null).
    static Pass* MakePass(const char* lightMode)
    {
        Pass* pass = new Pass(Pass::kNormal);
        if (lightMode != nullptr)
            pass->GetTags()[Tag("LightMode")] = Tag(lightMode);
        return pass;
    }

    // A subshader of passes with these light modes ("" for a pass without the tag) and this LOD.
    static SubShader* MakeSubShader(const std::vector<std::string>& lightModes, int lod = 0)
    {
        SubShader* subShader = new SubShader();
        for (const std::string& mode : lightModes)
            subShader->AddPass(MakePass(mode.empty() ? nullptr : mode.c_str()));
        subShader->SetValidPassCount(static_cast<int>(lightModes.size()));
        subShader->SetLOD(lod);
        return subShader;
    }

    // A sub-program holding a stub GPU program (none when gpu is false).
    static SubProgram* MakeSubProgram(bool gpu, bool supported, int boundSource = -1)
    {
        SubProgram* subProgram = new SubProgram();
        if (gpu)
            subProgram->SetGpuProgram(new StubGpuProgram(supported));
        if (boundSource >= 0)
            subProgram->GetBindings().Bind(boundSource, boundSource == 0 ? 1 : 13);
        return subProgram;
    }

private:
    PassRecordingDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

// The caller's reference to a program, released at the end of the scope.
struct ProgramRef
{
    explicit ProgramRef(Glazework::Program* p) : program(p) {}
    ~ProgramRef() { program->Release(); }
    ProgramRef(const ProgramRef&) = delete;
    ProgramRef& operator=(const ProgramRef&) = delete;
    Glazework::Program* operator->() const { return program; }
    Glazework::Program* program;
};

// The caller's reference to a pass.
struct PassRef
{
    explicit PassRef(Pass* p) : pass(p) {}
    ~PassRef() { pass->Release(); }
    PassRef(const PassRef&) = delete;
    PassRef& operator=(const PassRef&) = delete;
    Pass* operator->() const { return pass; }
    Pass* pass;
};
