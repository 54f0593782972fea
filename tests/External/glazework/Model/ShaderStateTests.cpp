// Pass render state: building from the parse-time state, the device test, the fixed apply order and
// value resolution.

#include <cmath>

#include "tests/External/glazework/Model/ShaderModelTestSupport.h"
#include "tests/LogCapture.h"

namespace
{
// Turns short pass texts into render state and checks what the device would be given.
// ParseFirstPassState parses the commands, BuildFrom converts the result and collects the property
// ids it refers to, and the tests then read the device state objects, the support answer or the
// calls recorded by the fixture's device. The capability flags and the global fog mode are shared
// state: the tests change them before they ask for support or apply a pass. Property values are
// resolved against a sheet in a test of their own.
struct BlendSupportCase
{
    const char* commands;
    bool GraphicsCaps::*cap; // the capability the state needs
};

// Each state is first shown to be supported with the fixture's capabilities on, and then again
// with a single one off, so a refusal can only come from that capability.
TEST_F(ShaderModelTest, BlendsTheDeviceLacksMakeTheStateUnsupported)
{
    const BlendSupportCase cases[] = {
        {"Blend DstColor Zero", &GraphicsCaps::hasBlendSrcDstColor},
        {"Blend One OneMinusDstColor", &GraphicsCaps::hasBlendSrcDstColor},
        {"Blend SrcColor One", &GraphicsCaps::hasBlendSrcDstColor},
        {"Blend Zero SrcColor", &GraphicsCaps::hasBlendSrcDstColor},
        {"Blend SrcAlpha OneMinusSrcAlpha, One One", &GraphicsCaps::hasSeparateAlphaBlend},
        {"BlendOp Sub, Add", &GraphicsCaps::hasSeparateAlphaBlend},
        {"BlendOp RevSub", &GraphicsCaps::hasBlendSub},
        {"BlendOp Min", &GraphicsCaps::hasBlendMinMax},
        {"BlendOp Max", &GraphicsCaps::hasBlendMinMax},
    };
    for (const BlendSupportCase& c : cases)
    {
        ShaderState state;
        ShaderPropertyIDList referenced;
        state.BuildFrom(ParseFirstPassState(c.commands), referenced);
        ASSERT_NE(nullptr, state.blendState) << c.commands;
        EXPECT_TRUE(state.IsSupportedOnDevice()) << c.commands;
        gGraphicsCaps.*c.cap = false;
        EXPECT_FALSE(state.IsSupportedOnDevice()) << c.commands;
        // Put back at once, so that the next case again starts with just its own capability to
        // take away.
        gGraphicsCaps.*c.cap = true;
    }

    // With every capability missing, plain blends still run.
    gGraphicsCaps.hasBlendSrcDstColor = gGraphicsCaps.hasSeparateAlphaBlend = false;
    // Nothing here restores these flags; the fixture's TearDown puts the saved capabilities back.
    gGraphicsCaps.hasBlendSub = gGraphicsCaps.hasBlendMinMax = false;
    ShaderState state;
    ShaderPropertyIDList referenced;
    state.BuildFrom(ParseFirstPassState("Blend SrcAlpha OneMinusSrcAlpha"), referenced);
    EXPECT_TRUE(state.IsSupportedOnDevice());
}

// The first number of Offset becomes the slope bias and the second, the units, the depth bias.
struct OffsetCase
{
    const char* commands;
    float depthBias;
    float slopeDepthBias;
};

// Units are cut toward zero, not rounded down: 2.7 gives 2, -2.7 gives -2 and -0.9 gives 0. The
// slope factor keeps its fraction, as -1.5 shows.
TEST_F(ShaderModelTest, OffsetUnitsBecomeWholeDepthBiasSteps)
{
    const OffsetCase cases[] = {
        {"Offset 1, 2.7", 2.0f, 1.0f},
        {"Offset 0, -2.7", -2.0f, 0.0f},
        {"Offset -1.5, -0.9", 0.0f, -1.5f},
        {"Cull Front", 0.0f, 0.0f},
    };
    for (const OffsetCase& c : cases)
    {
        ShaderState state;
        ShaderPropertyIDList referenced;
        state.BuildFrom(ParseFirstPassState(c.commands), referenced);
        ASSERT_NE(nullptr, state.rasterState) << c.commands;
        EXPECT_EQ(c.depthBias, state.rasterState->sourceState.depthBias) << c.commands;
        EXPECT_EQ(c.slopeDepthBias, state.rasterState->sourceState.slopeScaledDepthBias) << c.commands;
    }

    // Values no integer holds never reach the conversion: NaN gives no bias, huge ones the bound.
    const struct
    {
        float units;
        float depthBias;
    } unchecked[] = {{std::nanf(""), 0.0f}, {1e20f, 2147483520.0f}, {-1e20f, -2147483648.0f}};
    for (const auto& c : unchecked)
    {
        ParserShaderState parsed;
        // Set directly on the parsed state, because these values are meant for the conversion and
        // not for the parser. The upper bound 2147483520 is the largest float below 2^31; the
        // lower bound, -2^31, is itself a float.
        parsed.offsetUnits = c.units;
        ShaderState state;
        ShaderPropertyIDList referenced;
        state.BuildFrom(parsed, referenced);
        EXPECT_EQ(c.depthBias, state.rasterState->sourceState.depthBias) << c.units;
    }
}

// The list order follows the conversion and not the text: _Cutoff comes first in the commands but
// last in the list, and _Shininess comes before _Diffuse. The fog properties are listed although
// the text names none.
TEST_F(ShaderModelTest, BuildingCopiesTheStateAndListsItsPropertiesInConversionOrder)
{
    const ParserShaderState parsed =
        ParseFirstPassState("AlphaTest Greater [_Cutoff] Color [_Color] Lighting On ZWrite Off ZTest Always "
                            "Cull Off ColorMask RGB Material { Diffuse [_Diffuse] Shininess [_Shininess] "
                            "Emission (1, [_Glow], 0, 1) }");
    ShaderState state;
    ShaderPropertyIDList referenced;
    // The list is not empty on purpose: _Color must keep its place at the front and must not be
    // listed a second time.
    referenced.push_back(ID("_Color")); // ids already listed stay where they are
    state.BuildFrom(parsed, referenced);

    const std::vector<int32_t> expected = {
        ID("_Color"),         ID("_Shininess"), ID("_Diffuse"),      ID("_Glow"),          ID("halvo_FogStart"),
        ID("halvo_FogEnd"),   ID("halvo_FogDensity"), ID("halvo_FogColor"), ID("_Cutoff")};
    EXPECT_EQ(expected, std::vector<int32_t>(referenced.begin(), referenced.end()));

    EXPECT_TRUE(state.lighting);
    // The value -1 means that the pass sets no fog mode of its own, and the global mode is used
    // when it is applied.
    EXPECT_EQ(-1, state.fogMode);
    EXPECT_EQ(ID("_Color"), state.color.propertyID);
    // A color given as one property keeps the id on the vector itself, so its components hold no
    // id and the value 0. Emission is the other form: a literal 1 in x and the id of _Glow in y.
    EXPECT_EQ(-1, state.color.x.propertyID);
    EXPECT_EQ(0.0f, state.color.x.val);
    EXPECT_EQ(ID("_Shininess"), state.shininess.propertyID);
    EXPECT_EQ(1.0f, state.emission.x.val);
    EXPECT_EQ(ID("_Glow"), state.emission.y.propertyID);
    EXPECT_EQ(0.0f, state.emission.y.val);
    EXPECT_EQ(ID("_Cutoff"), state.alphaTestRef.propertyID);
    EXPECT_EQ(kFuncGreater, state.blendState->sourceState.alphaTest);
    // Red, green and blue take the upper three of the four mask bits, 8 + 4 + 2 = 14, and the
    // lowest bit stays clear.
    EXPECT_EQ(14u, state.blendState->sourceState.renderTargetWriteMask);
    EXPECT_EQ(0, state.depthState->sourceState.depthWrite);
    EXPECT_EQ(kFuncAlways, state.depthState->sourceState.depthFunc);
    EXPECT_EQ(kCullOff, state.rasterState->sourceState.cullMode);

    // Equal descriptions share the device's objects.
    ShaderState again;
    ShaderPropertyIDList unused;
    again.BuildFrom(parsed, unused);
    EXPECT_EQ(state.blendState, again.blendState);
    EXPECT_EQ(state.depthState, again.depthState);
    EXPECT_EQ(state.rasterState, again.rasterState);
}

// SetProgram stores a program and takes a reference only if it can run. A null program is
// accepted, returns no channels and leaves the state supported.
TEST_F(ShaderModelTest, ProgramsThatCannotRunMarkTheStateUnsupported)
{
    ShaderState state;
    EXPECT_EQ(0u, state.SetProgram(kShaderVertex, nullptr));
    EXPECT_TRUE(state.IsSupportedOnDevice());

    ProgramRef good(new Glazework::Program(1));
    good->AddSubProgram(MakeSubProgram(true, true, 0), 0);
    // The returned mask is 1 because the stub's only variant binds source 0.
    EXPECT_EQ(1u, state.SetProgram(kShaderVertex, good.program));
    EXPECT_EQ(good.program, state.GetProgram(kShaderVertex));
    EXPECT_EQ(2, good.program->GetRefCount());

    ProgramRef bad(new Glazework::Program(1));
    bad->AddSubProgram(MakeSubProgram(true, false), 0);
    EXPECT_EQ(0u, state.SetProgram(kShaderFragment, bad.program));
    EXPECT_EQ(nullptr, state.GetProgram(kShaderFragment));
    // The refused program was not retained, so the test's reference is the only one. The refusal
    // is still remembered in the unsupported flag, which is what the device test reports
    // afterwards.
    EXPECT_EQ(1, bad.program->GetRefCount());
    EXPECT_TRUE(state.unsupported);
    EXPECT_FALSE(state.IsSupportedOnDevice());

    PassRef pass(new Pass(Pass::kNormal));
    pass->GetState().SetProgram(kShaderFragment, bad.program);
    EXPECT_FALSE(pass->IsSupported(nullptr));
    // A pass that cannot run has no texture combiners either.
    EXPECT_FALSE(pass->GetTextureCombiners().IsValid());
}

// A fogMode of -1 takes the mode from globalFogMode, and other values override it, including 0 for
// no fog. The list calls is the exact sequence expected from the recording device.
struct ApplyCase
{
    const char* what;
    int fogMode;
    int globalFogMode;
    bool lighting;
    bool vertexProgram;
    bool fragmentProgram;
    std::vector<std::string> calls;
};

int gGlobalFogMode = 0;
// The model takes a plain function without arguments, so the case's mode reaches it through the
// variable above.
int GlobalFogMode()
{
    return gGlobalFogMode;
}

// Fog goes first and the combiners last. "material" is sent when lighting is on or a vertex
// program is set, and the combiners are left out when a fragment program is active. The sequences
// are compared whole, so an extra or moved call fails too.
TEST_F(ShaderModelTest, ApplyingAPassKeepsTheFixedOrder)
{
    const ApplyCase cases[] = {
        {"global fog off", -1, 0, false, false, false,
         {"fog off", "shaders", "lighting", "color", "blend", "depth", "raster", "combiners"}},
        {"global linear fog", -1, 1, false, false, false,
         {"fog 1", "shaders", "lighting", "color", "blend", "depth", "raster", "combiners"}},
        {"own fog off whatever the global mode", 0, 3, true, false, false,
         {"fog off", "shaders", "lighting", "material", "color", "blend", "depth", "raster", "combiners"}},
        {"own exp2 fog, vertex program", 3, 0, false, true, false,
         {"fog 3", "shaders", "lighting", "material", "color", "blend", "depth", "raster", "combiners"}},
        {"fragment program: no combiners", 2, 0, false, false, true,
         {"fog 2", "shaders", "lighting", "color", "blend", "depth", "raster"}},
    };
    Glazework::SetActiveFogModeFunc(&GlobalFogMode);
    for (const ApplyCase& c : cases)
    {
        gGlobalFogMode = c.globalFogMode;
        PassRef pass(new Pass(Pass::kNormal));
        ShaderPropertyIDList referenced;
        pass->GetState().BuildFrom(ParseFirstPassState(""), referenced);
        // The case's values are written after BuildFrom, which copies fog mode and lighting from
        // the parsed state and would overwrite them.
        pass->GetState().fogMode = c.fogMode;
        pass->GetState().lighting = c.lighting;
        ProgramRef vertex(new Glazework::Program(1));
        vertex->AddSubProgram(MakeSubProgram(true, true, 0), 0);
        ProgramRef fragment(new Glazework::Program(1));
        fragment->AddSubProgram(MakeSubProgram(true, true), 0);
        if (c.vertexProgram)
            pass->GetState().SetProgram(kShaderVertex, vertex.program);
        if (c.fragmentProgram)
            pass->GetState().SetProgram(kShaderFragment, fragment.program);
        ASSERT_TRUE(pass->IsSupported(nullptr)) << c.what;
        // Cleared after the support query, so that only calls made by ApplyPass are compared.
        Device().calls.clear();
        const ChannelAssignments* channels = pass->ApplyPass(nullptr);
        EXPECT_EQ(c.calls, Device().calls) << c.what;
        // The vertex variant's bindings when there is one, else the pass's own.
        if (c.vertexProgram)
            EXPECT_EQ(&vertex->GetSubProgram(0)->GetBindings(), channels) << c.what;
        else
            EXPECT_EQ(&pass->GetChannelAssignments(), channels) << c.what;
    }
}

// A component that refers to a property looks among the floats only: with the float _A = 5 the
// vector becomes (1, 5, 0, 1), while a sheet that holds _A just as a vector leaves y at 0.
TEST_F(ShaderModelTest, ComponentReferencesResolveThroughTheFloatLookup)
{
    SheetRef sheet;
    VectorVal value(1.0f, 0.0f, 0.0f, 1.0f);
    value.y = FloatVal(0.0f, ID("_A"));
    sheet->SetFloat(ID("_A"), 5.0f);
    ExpectVector(Vector4f(1, 5, 0, 1), Glazework::ResolveVector(value, sheet.get()), "float _A");

    SheetRef vectorOnly;
    vectorOnly->SetVector(ID("_A"), 7.0f, 8.0f, 9.0f, 10.0f);
    ExpectVector(Vector4f(1, 0, 0, 1), Glazework::ResolveVector(value, vectorOnly.get()), "vector _A");

    VectorVal whole;
    // An id on the vector itself makes the whole value come from the sheet's vector, so the same
    // sheet that gave 0 for the component now gives (7, 8, 9, 10).
    whole.propertyID = ID("_A");
    ExpectVector(Vector4f(7, 8, 9, 10), Glazework::ResolveVector(whole, vectorOnly.get()), "whole vector");
    EXPECT_EQ(5.0f, Glazework::ResolveFloat(FloatVal(0.0f, ID("_A")), sheet.get()));
    EXPECT_EQ(2.5f, Glazework::ResolveFloat(FloatVal(2.5f), sheet.get()));
}
} // namespace
