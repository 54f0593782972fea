// A fixed-function pass applied to the live ES 2.0 device: its texture stages become the device's unit
// records, which the generated program then draws with.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// As in the device suites: Mesa's dynamic TLS confuses the leak tracer's TLS tracking at exit.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using GLTest::Pixel;
using GLTest::ReadPixel;

// Prepares a device whose output follows from the pass alone: full viewport, identity matrices and
// a black surface. Vertices from -1 to 1 therefore cover the whole viewport.
class PassStagesGLTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // A fatal check in the base SetUp returns only from that function, so this one has to stop
        // by itself before it touches a device that may not exist.
        if (HasFatalFailure())
            return;
        Glazework::CleanupShaderLibrary();
        BuildBuiltinParamTables();
        GfxDeviceGLES20& device = Device();
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        device.SetProjectionMatrix(Matrix4x4f::identity());
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetBuiltinParamIndices(1, nullptr);
        // Black, so a coloured pixel can only come from what the test draws.
        const float black[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor, black, 1.0f, 0);
    }
    void TearDown() override
    {
        // Rendering is finished and the library emptied before the base class takes the device
        // down.
        Device().FinishRendering();
        Glazework::CleanupShaderLibrary();
        GLES20DeviceTest::TearDown();
    }

    // Wraps the commands in the smallest shader that can hold them and returns the state by value,
    // because the parsed tree dies with this function. An empty string gives the state of a pass
    // without commands.
    static ParserShaderState ParseState(const std::string& commands)
    {
        const std::string text = "Shader \"t\" { SubShader { Pass { " + commands + " } } }";
        ShaderErrors errors;
        std::unique_ptr<ParserShader> parsed = ParseShaderText(text.data(), text.size(), 8, errors);
        EXPECT_TRUE(parsed != nullptr);
        // ASSERT macros cannot be used in a function that returns a value, so the failure is only
        // recorded above and an empty state returned here.
        if (parsed == nullptr)
            return ParserShaderState();
        return static_cast<const Glazework::ParserPass*>(parsed->subShaders[0]->passes[0].get())->state;
    }
};

// Follows one colour from a property sheet through a stage and the device's unit record to the
// pixels on the surface.
TEST_F(PassStagesGLTest, TextureStagesBecomeTheDevicesUnitRecords)
{
    GfxDeviceGLES20& device = Device();
    const ShaderPropertyID tint = Glazework::PropertyNameToID("_Tint");
    Glazework::PropertySheet* sheet = new Glazework::PropertySheet();
    sheet->SetVector(tint, 1.0f, 0.5f, 0.0f, 1.0f);

    // Stage 0 replaces by its constant colour, stage 1 keeps the previous result through a matrix.
    const uint32_t replaceConstant = 2u << 16 | 1u << 24;
    // 0x01000000, which is replaceConstant (0x01020000) without the 2 << 16.
    const uint32_t previous = 1u << 24;
    Glazework::TextureStage stages[2];
    stages[0].texture = Glazework::PropertyNameToID("_MainTex");
    stages[0].colorCombiner = stages[0].alphaCombiner = replaceConstant;
    // A reference only, so ApplyPass has to fetch the colour from the sheet it is given.
    stages[0].constantColor.propertyID = tint;
    stages[0].hasConstantColor = true;
    stages[1].texture = Glazework::PropertyNameToID("_Detail");
    stages[1].matrix = Glazework::PropertyNameToID("_DetailMatrix");
    stages[1].colorCombiner = stages[1].alphaCombiner = previous;

    Pass* pass = new Pass(Pass::kNormal);
    ShaderPropertyIDList referenced;
    // Without culling and depth test, neither the winding nor the depth of the quad can hide it.
    pass->GetState().BuildFrom(ParseState("Cull Off ZTest Always ZWrite Off"), referenced);
    pass->SetTextureStages(stages, 2);
    ASSERT_TRUE(pass->IsSupported(sheet));
    EXPECT_NE(nullptr, pass->ApplyPass(sheet));

    const DeviceStateGLES20& state = device.GetState();
    EXPECT_EQ(2, state.textureUnitCount);
    EXPECT_EQ(0, state.activeTextureUnit);
    // No GPU program may be active, or the draw below would not use the generated fixed-function
    // program.
    EXPECT_EQ(nullptr, device.GetActiveGpuProgram());
    EXPECT_EQ(static_cast<int>(replaceConstant), state.textures[0].rgbCombiner);
    EXPECT_EQ(static_cast<int>(replaceConstant), state.textures[0].alphaCombiner);
    // These are the values of _Tint in the sheet, so the reference has been resolved.
    EXPECT_EQ(1.0f, state.textures[0].envColor[0]);
    EXPECT_EQ(0.5f, state.textures[0].envColor[1]);
    EXPECT_EQ(0.0f, state.textures[0].envColor[2]);
    EXPECT_EQ(static_cast<int>(previous), state.textures[1].rgbCombiner);
    // The sheet sets no _MainTex, and the unit still ends up with a 2D texture.
    EXPECT_EQ(kTexDim2D, state.textures[0].texDim);
    EXPECT_TRUE(state.textures[0].identityMatrix);
    // Naming a matrix is enough to make the unit non-identity; _DetailMatrix has no value in the
    // sheet.
    EXPECT_FALSE(state.textures[1].identityMatrix);

    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateVertex(-1, -1, 0);
    device.ImmediateVertex(1, -1, 0);
    device.ImmediateVertex(1, 1, 0);
    device.ImmediateVertex(-1, 1, 0);
    device.ImmediateEnd();
    // _Tint in bytes: 1.0 gives 255, 0.5 gives 127.5, rounded to 128, and 0.0 gives 0. Stage 1
    // passes this on unchanged.
    const Pixel orange{255, 128, 0, 255};
    EXPECT_EQ(orange, ReadPixel(32, 32));
    EXPECT_EQ(orange, ReadPixel(2, 61));
    // Read after the draw, since it describes the state the generated program was made for: both
    // stages took part.
    EXPECT_EQ(2, device.GetLastFixedFunctionState().texUnitCount);

    // A pass without stages leaves no unit in use.
    Pass* plain = new Pass(Pass::kNormal);
    plain->GetState().BuildFrom(ParseState(""), referenced);
    ASSERT_TRUE(plain->IsSupported(sheet));
    plain->ApplyPass(sheet);
    // The two units of the earlier pass must not linger, or the next draw would still apply its
    // stages.
    EXPECT_EQ(0, device.GetState().textureUnitCount);

    plain->Release();
    pass->Release();
    sheet->Release();
}
} // namespace
