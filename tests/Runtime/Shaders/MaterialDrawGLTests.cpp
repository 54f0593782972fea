/*
 * Draws the built-in diffuse material on a real OpenGL ES 2.0 device and compares a pixel with a
 * colour worked out by hand. The fixture sets up class registration, the shader builder, the
 * managers and the built-in textures, then makes two shaders and a material from them. Each test
 * sets its lights, calls DrawQuad with a subshader index and reads one pixel back. Subshader 0 is
 * lit through shader parameters, subshader 1 through the device's fixed function light state.
 * Normal and texture coordinate are the same at all four corners, so one pixel can stand for the
 * quad.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using GLTest::Pixel;
using Halvo::Material;

// True if no channel, alpha included, differs by more than the tolerance. The differences are
// taken as int, so they may be negative before abs.
bool Near(const Pixel& a, const Pixel& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

// Clamps to 0..1 and rounds to the nearest byte, as a write to an 8-bit surface does: 0.76 gives
// 193.8 and so 194, and 1.6 gives 255.
uint8_t ToByte(float v)
{
    v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// The built-in diffuse material drawn on the ES 2.0 device: identity transforms, the whole surface as
// viewport, the built-in textures bound.
class MaterialDrawTest : public GLES20DeviceTest
{
protected:
    // The order matters: the classes must be registered before objects are produced, the mapper
    // must exist before MakeShader adds to it, and the shaders before the material.
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so the failure has
        // to be checked before the device is used.
        if (HasFatalFailure())
            return;
        RegisterTestClasses({{CLASS_Object, &RegisterClass_Object},
                             {CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper}},
                            ClassStage::kInitialized);
        // Drops what an earlier test may have left in the shader library, so that both shaders are
        // built afresh.
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        BuildBuiltinParamTables();
        InitializeManagerTable();
        m_Mapper = static_cast<ScriptMapper*>(ProduceObject<ScriptMapper>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(m_Mapper);
        // The table has to be initialized first. The fixture keeps its own pointer as well and
        // destroys the mapper itself in TearDown.
        SetManagerInTable(ManagerTable::kScriptMapper, m_Mapper);
        InitializeBuiltinTextures();

        GfxDeviceGLES20& device = Device();
        device.SetViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        // With identity matrices the quad's coordinates are clip coordinates, and the normals
        // reach the lighting unrotated.
        device.SetProjectionMatrix(Matrix4x4f::identity());
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetWorldMatrix(Matrix4x4f::identity());
        device.SetBuiltinParamIndices(1, nullptr);
        // Opaque black, which differs from both expected colours, so a quad that was not drawn
        // fails the comparison.
        const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device.Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);

        // Made before Diffuse, so that it is already in the mapper under this name when Diffuse's
        // text is set.
        MakeShader("VertexLit", FindBuiltinShaderText("Normal-VertexLit.shader")->text);
        Shader* diffuse = MakeShader("Diffuse", FindBuiltinShaderText("Normal-Diffuse.shader")->text);
        ASSERT_TRUE(diffuse->IsSupported());
        m_Material = Material::CreateMaterial(diffuse, 0);
        // Three different values, so that swapped colour channels would show in the result.
        m_Material->SetColor(Glazework::PropertyNameToID("_Color"), ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
    }
    // Undoes SetUp from the users down to what they use: the device lets go of its shaders first,
    // then the material goes before the shaders and these before the mapper. The base TearDown
    // comes last because the steps above still need the device.
    void TearDown() override
    {
        GfxDeviceGLES20& device = Device();
        device.SetShaders(nullptr, nullptr);
        device.DisableLights(0);
        device.FinishRendering();
        // Null if SetUp stopped before creating the material.
        if (m_Material != nullptr)
            DestroySingleObject(m_Material);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        m_Shaders.clear();
        CleanupBuiltinTextures();
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        GLES20DeviceTest::TearDown();
    }

    // The fixture owns the returned shader, and TearDown destroys it.
    Shader* MakeShader(const char* name, const char* text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        // Recorded before the text is set, so the shader is cleaned up whether or not the text
        // turns out to be usable.
        m_Shaders.push_back(shader);
        // Registered by name before SetScript, so the name can already be looked up while the text
        // is processed.
        m_Mapper->AddShader(shader, name);
        shader->SetScript(TextAsset::ScriptString(text, STLAllocator<char>(kMemTextAsset)));
        return shader;
    }

    // A quad over the whole surface facing the viewer (normal -z), clockwise on the surface so that back
    // face culling keeps it.
    void DrawQuad(int subShader)
    {
        // Activates pass 0 of the chosen subshader. This must come before the vertices are sent,
        // because the draw uses the shaders and state it sets.
        const ChannelAssignments* channels = m_Material->SetPass(0, subShader);
        EXPECT_NE(channels, nullptr);
        GfxDeviceGLES20& device = Device();
        device.ImmediateBegin(kPrimitiveQuads);
        // The corners run from bottom left to top left, top right and bottom right, and span -1 to
        // 1, the whole of clip space.
        const float x[4] = {-1, -1, 1, 1};
        const float y[4] = {-1, 1, 1, -1};
        for (int i = 0; i < 4; ++i)
        {
            // Normal and texture coordinate go before the position, since in immediate mode the
            // position completes the vertex.
            device.ImmediateNormal(0.0f, 0.0f, -1.0f);
            device.ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
            device.ImmediateVertex(x[i], y[i], 0.0f);
        }
        device.ImmediateEnd();
        // Unbinds the pass, so that no shader of the material stays current after the draw.
        device.SetShaders(nullptr, nullptr);
    }

    ScriptMapper* m_Mapper = nullptr;
    Material* m_Material = nullptr;
    std::vector<Shader*> m_Shaders;
};

TEST_F(MaterialDrawTest, TheForwardPassLightsByTheMainLightAndTheAmbientHarmonics)
{
    // Pass 0 is the forward base pass, pass 1 adds further lights, pass 2 casts shadows.
    ASSERT_EQ(m_Material->GetPassCount(), 3);
    BuiltinShaderParamValues& values = Device().GetBuiltinParamValues();
    // Towards the light: 0.8 of the way along the normal.
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(0.0f, 0.6f, -0.8f, 0.0f));
    // Different per channel, so that each colour component is checked on its own.
    values.SetVectorParam(kShaderVecLightColor0Forward, Vector4f(0.5f, 0.25f, 0.125f, 1.0f));
    // The order is red, green and blue of the A terms, the same for B, then C. The w parts of A
    // give a constant ambient of 0.1, 0.2 and 0.05, and B adds 0.05 to red only. C is not zero, so
    // a wrong x² - y² would brighten the pixel.
    const Vector4f sh[7] = {Vector4f(0.0f, 0.0f, 0.0f, 0.1f), Vector4f(0.0f, 0.0f, 0.0f, 0.2f),
                            Vector4f(0.0f, 0.0f, 0.0f, 0.05f),
                            // For the normal (0, 0, -1) the quadratic term is (0, 0, 1, 0): only z of B
                            // counts; C sees x² - y² = 0.
                            Vector4f(0.0f, 0.0f, 0.05f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 0.0f),
                            Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.3f, 0.3f, 0.3f, 0.0f)};
    for (int i = 0; i < 7; ++i)
        values.SetVectorParam(kShaderVecSHAr + i, sh[i]);

    DrawQuad(0);
    // albedo (white texture times _Color) * (ambient + light colour * N.L * 2)
    const float ndl = 0.8f;
    const float lit[3] = {0.1f + 0.05f + 0.5f * ndl * 2.0f, 0.2f + 0.25f * ndl * 2.0f,
                          0.05f + 0.125f * ndl * 2.0f};
    // Red: 0.15 + 0.8 = 0.95, times 0.8 is 0.76, so 194. Green: 0.2 + 0.4 = 0.6, times 0.6 is
    // 0.36, so 92. Blue: 0.05 + 0.2 = 0.25, times 0.4 is 0.1, so about 26.
    const Pixel expected{ToByte(0.8f * lit[0]), ToByte(0.6f * lit[1]), ToByte(0.4f * lit[2]), 255};
    const Pixel pixel = GLTest::ReadPixel(32, 32);
    EXPECT_TRUE(Near(pixel, expected, 2)) << Describe(pixel) << " expected " << Describe(expected);
}

TEST_F(MaterialDrawTest, TheFallbackSubshaderLightsPerVertexThroughTheFixedFunctionPipeline)
{
    GfxDeviceGLES20& device = Device();
    GfxVertexLight light;
    light.type = 1;
    // The direction the light travels: the surface faces it at N.L 0.8.
    light.position[0] = 0.0f;
    // Opposite in sign to the vector of the forward test, which points towards the light; both
    // give N.L 0.8.
    light.position[1] = -0.6f;
    light.position[2] = 0.8f;
    light.position[3] = 0.0f;
    light.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    device.SetLight(0, light);
    // The expected colour counts light 0 alone, so no other light may contribute.
    device.DisableLights(1);
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    device.SetAmbient(ambient);

    // Subshader 1 takes its light from the device state set above, not from the parameters the
    // forward pass reads.
    DrawQuad(1);
    // texture * (colour * ambient + N.L * colour * light colour), doubled.
    const float color[3] = {0.8f, 0.6f, 0.4f};
    const float lightColor[3] = {1.0f, 0.5f, 0.25f};
    // Alpha is expected to be opaque; the loop below fills in only the three colours.
    Pixel expected{0, 0, 0, 255};
    uint8_t* channels[3] = {&expected.r, &expected.g, &expected.b};
    // Red comes to 2 x (0.16 + 0.64) = 1.6 and saturates at 255, green to 2 x (0.12 + 0.24) = 0.72
    // or 184, blue to 2 x (0.08 + 0.08) = 0.32 or 82.
    for (int i = 0; i < 3; ++i)
        *channels[i] = ToByte(2.0f * (color[i] * 0.2f + 0.8f * color[i] * lightColor[i]));
    const Pixel pixel = GLTest::ReadPixel(32, 32);
    // A difference of 2 steps per channel is allowed for rounding in the shader and on the
    // surface.
    EXPECT_TRUE(Near(pixel, expected, 2)) << Describe(pixel) << " expected " << Describe(expected);
}
} // namespace
