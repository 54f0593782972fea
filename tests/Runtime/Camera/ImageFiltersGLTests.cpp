// Image filters on a live OpenGL ES 2.0 context: a native filter that inverts the picture through a blit
// of its own material changes what is read back from the screen, and the built-in copy material draws the
// opaque stage's result onto it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    // The sanitizer runtime looks this function up by name at start-up, hence the C linkage;
    // settings in the ASAN_OPTIONS environment variable still override the returned string.
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
// Both GLSL stages sit in the "vp" text, split by the VERTEX and FRAGMENT defines, while the "fp"
// entry carries only the header and the texture binding. Depth test, culling and fog are off so
// that nothing left from the scene can reject or tint the quad.
const char* const kInvertShader = R"glaze(Shader "Test/Invert" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
void main ()
{
    gl_FragData[0] = vec4(1.0 - texture2D (_MainTex, xlv_TEXCOORD0).rgb, 1.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
"!!GLES"
            }
        }
    }
}
Fallback Off
}
)glaze";

// A global because the filter callback is a plain function pointer. m_Assets owns the material;
// this is just a second pointer to it.
Halvo::Material* gInvert = nullptr;
int gFilterRuns = 0;

void InvertFilter(Behaviour*, RenderTexture* source, RenderTexture* destination)
{
    ++gFilterRuns;
    // Pass -1 draws every pass of the material; the invert shader has one, so the picture is
    // inverted exactly once per call.
    Blit(source, destination, gInvert, -1, true);
}

class ImageFiltersGLTest : public CameraFixture
{
protected:
    ImageFiltersGLTest()
        : CameraFixture({{CLASS_TextAsset, &RegisterClass_TextAsset},
                         {CLASS_Shader, &RegisterClass_Shader},
                         {CLASS_Material, &RegisterClass_Material},
                         {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                         {CLASS_Skybox, &RegisterClass_Skybox}})
    {
    }

    // TearDown runs even when an ASSERT here returns early, so members set after that point may
    // still be null there.
    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(GLTest::EnsureContext(kGlesApi20)) << "no OpenGL ES 2.0 context for the test";
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetMainFramebuffer()));
        SetGraphicsDevice(&GLTest::GetDevice());
        // The framebuffer was bound through a raw GL call that the device did not see, so its idea
        // of the current state has to be dropped.
        GLTest::GetDevice().InvalidateState();
        m_Manager->SetWindowRect(Rectf(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize));
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        InitRenderBufferManager();
        m_Mapper = MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
        // The final stage after an opaque filter draws with this shader, found through the mapper
        // under the name given here.
        Shader* copy = MakeShader(FindBuiltinShaderText("Internal-BlitCopy.shader")->text);
        m_Mapper->AddShader(copy, "Hidden/BlitCopy");
        gInvert = Halvo::Material::CreateMaterial(MakeShader(kInvertShader), 0);
        m_Assets.push_back(gInvert);
        gFilterRuns = 0;
        // Where filters are unsupported a render skips them and only logs, so stopping here gives
        // a clearer failure than a wrong pixel later.
        ASSERT_TRUE(CanUseImageFilters());

        m_Camera = MakeCamera("camera");
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.8f, 0.2f, 0.4f, 1.0f));
        // The skybox serves only as some Behaviour on the camera's object for the filter entry to
        // refer to.
        m_Filter = Make<Skybox>(CLASS_Skybox);
        m_Camera->GetGameObjectPtr()->AttachComponent(*m_Filter);
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        // Reported with ADD_FAILURE, which does not return, so the clean-up below still runs.
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after " << report.name;
        GLCallLayer::Disable();
        GLTest::GetDevice().SetShaders(nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
        // The copy material is not created by this fixture, so it is added to the owned objects
        // here to be destroyed with them.
        if (Halvo::Material* copy = GetBlitCopyMaterial())
            m_Assets.push_back(copy);
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            for (int frame = 0; frame <= RenderBufferManager::kFramesBeforeExpiry; ++frame)
                pool->ExpireUnusedBuffers();
        RenderBufferManager::Cleanup();
        CleanupRenderBufferManager();
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        CameraFixture::TearDown();
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        m_Assets.clear();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
        // Detached only after the shaders, materials and textures are gone, since destroying them
        // can still need the device.
        SetGraphicsDevice(nullptr);
        gInvert = nullptr;
    }

    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        // Recorded before the text is parsed, so a shader that fails to compile is still
        // destroyed. The check below is an EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        m_Assets.push_back(shader);
        shader->SetScript(TextAsset::ScriptString(text, STLAllocator<char>(kMemTextAsset)));
        EXPECT_TRUE(shader->IsSupported()) << text;
        return shader;
    }

    // Each call builds an equal entry, which is how a later RemoveImageFilter(Entry(false))
    // matches the one added earlier.
    ImageFilterEntry Entry(bool opaque) const
    {
        ImageFilterEntry entry;
        entry.behaviour = m_Filter;
        entry.callback = &InvertFilter;
        entry.opaque = opaque;
        return entry;
    }

    GLTest::Pixel RenderAndRead()
    {
        m_Camera->Render(kRenderFlagSetRenderTarget, nullptr, "");
        // Makes the screen current again, so the centre pixel is read from it and not from a
        // filter texture.
        RenderTexture::SetActive(nullptr);
        return GLTest::ReadPixel(GLTest::kSurfaceSize / 2, GLTest::kSurfaceSize / 2);
    }

    // One step of tolerance per channel absorbs 8-bit rounding; the clear and inverted colours
    // differ by at least 51 in every channel, so they cannot be confused.
    static void ExpectNear(const GLTest::Pixel& pixel, int r, int g, int b)
    {
        EXPECT_LE(std::abs(pixel.r - r), 1) << pixel.r;
        EXPECT_LE(std::abs(pixel.g - g), 1) << pixel.g;
        EXPECT_LE(std::abs(pixel.b - b), 1) << pixel.b;
    }

    ScriptMapper* m_Mapper = nullptr;
    Camera* m_Camera = nullptr;
    Behaviour* m_Filter = nullptr;
    std::vector<Object*> m_Assets;
};

// 0.8, 0.2, 0.4 as bytes, and their inverse.
const int kClear[3] = {204, 51, 102};
// Each is 255 minus the clear value, for example 255 - 102 = 153.
const int kInverted[3] = {51, 204, 153};

TEST_F(ImageFiltersGLTest, AnInvertingFilterChangesTheReadBackImage)
{
    ExpectNear(RenderAndRead(), kClear[0], kClear[1], kClear[2]);
    m_Camera->AddImageFilter(Entry(false));
    ExpectNear(RenderAndRead(), kInverted[0], kInverted[1], kInverted[2]);
    EXPECT_EQ(gFilterRuns, 1);
    m_Camera->RemoveImageFilter(Entry(false));
    ExpectNear(RenderAndRead(), kClear[0], kClear[1], kClear[2]);
    // Still 1 after the third render, so the original colour came back because the filter did not
    // run, not because it inverted twice.
    EXPECT_EQ(gFilterRuns, 1);
}

// An opaque filter writes to an intermediate texture, so inverted pixels on the screen show that
// the copy ran. A second inversion would give 204, 51, 102 again.
TEST_F(ImageFiltersGLTest, TheBuiltInCopyDrawsTheOpaqueStagesResult)
{
    m_Camera->AddImageFilter(Entry(true));
    ExpectNear(RenderAndRead(), kInverted[0], kInverted[1], kInverted[2]);
    EXPECT_EQ(gFilterRuns, 1);
    ASSERT_NE(GetBlitCopyMaterial(), nullptr);
    EXPECT_TRUE(GetBlitCopyMaterial()->GetShader()->IsSupported());
}
} // namespace
