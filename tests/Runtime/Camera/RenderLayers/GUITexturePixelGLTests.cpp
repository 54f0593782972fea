// A GUI texture drawn by a camera's GUI layer on a live OpenGL ES 2.0 context: the built-in GUI texture
// shader, the element covering the viewport, the camera's own clear beneath it, pixels read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    // The sanitizer runtime calls this function by name while it starts, hence the C linkage.
    // These are defaults only: the ASAN_OPTIONS environment variable is applied on top of them.
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using GLTest::Pixel;

// Four quadrants of distinct colours, each 2 x 2 texels, opaque.
const Pixel kQuadrants[2][2] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}},   // bottom row: left red, right green
    {{0, 0, 255, 255}, {255, 255, 0, 255}}, // top row: left blue, right yellow
};

// Runs the camera drawing path on the real OpenGL ES device in place of a recording one. SetUp
// swaps in the device, a scene of its own, the shader builder and the managers that drawing needs;
// TearDown reports the GL errors collected during the test and puts the shared state back.
class GUITexturePixelGLTest : public CameraFixture
{
protected:
    // Classes are registered in the constructor because SetUp already creates managers and a
    // shader. The optional entries after each register function are its initialise,
    // post-initialise and cleanup hooks, with nullptr where a class has no post-initialise step.
    GUITexturePixelGLTest()
    {
        RegisterTestClasses(
            {{CLASS_TextAsset, &RegisterClass_TextAsset},
             {CLASS_Shader, &RegisterClass_Shader},
             {CLASS_Material, &RegisterClass_Material},
             {CLASS_Texture2D, &RegisterClass_Texture2D},
             {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
             {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
             {CLASS_QualitySettings, &RegisterClass_QualitySettings},
             {CLASS_LightmapSettings, &RegisterClass_LightmapSettings},
             {CLASS_Light, &RegisterClass_Light, &Light::InitializeClass},
             {CLASS_RenderSettings, &RegisterClass_RenderSettings, &RenderSettings::InitializeClass,
              &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass},
             {CLASS_GUIElement, &RegisterClass_GUIElement},
             {CLASS_GUILayer, &RegisterClass_GUILayer, &GUILayer::InitializeClass, nullptr,
              &GUILayer::CleanupClass},
             {CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass, nullptr,
              &GUITexture::CleanupClass}},
            ClassStage::kPostInitialized);
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        // Everything below needs a current context, so a failure here ends SetUp before the first
        // GL call.
        ASSERT_TRUE(GLTest::EnsureContext(kGlesApi20)) << "no OpenGL ES 2.0 context for the test";
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetMainFramebuffer()));
        SetGraphicsDevice(&GLTest::GetDevice());
        // The bind above went straight to GL, past the device, so whatever state the device has
        // cached is dropped before it draws.
        GLTest::GetDevice().InvalidateState();
        // The window matches the surface, so a window pixel and a pixel read back have the same
        // coordinates; the probes in the test rely on it.
        m_Manager->SetWindowRect(Rectf(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize));
        // Kept so that TearDown can put the earlier scene back.
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        // Must be in place before SetScript below, which hands the shader its source to build.
        InstallShaderBuilder();
        MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
        MakeManager<LightmapSettings>(CLASS_LightmapSettings, ManagerTable::kLightmapSettings);
        RenderSettings* settings =
            MakeManager<RenderSettings>(CLASS_RenderSettings, ManagerTable::kRenderSettings);
        settings->Reset();
        settings->PostLoad(0);

        // The built-in GUI texture shader, found by its resource name as the player finds it.
        const BuiltinShaderText* text = FindBuiltinShaderText("Internal-GUITexture.shader");
        ASSERT_NE(text, nullptr);
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        // The resource table below refers to the shader by its instance ID, so the ID has to be
        // assigned first.
        Object::AllocateAndAssignInstanceID(shader);
        m_Assets.push_back(shader);
        shader->SetScript(TextAsset::ScriptString(text->text, STLAllocator<char>(kMemTextAsset)));
        // A shader that didn't build would otherwise show up only as wrong pixels much later.
        ASSERT_TRUE(shader->IsSupported());
        BuiltinResourceTable& table = GetResourceManager();
        // assign replaces whatever the table held, leaving the GUI texture shader as its single
        // entry.
        table.resources.assign(1, BuiltinResource{text->resourceName, CLASS_Shader, text->localIdentifier,
                                                  shader->GetInstanceID()});
        table.initialised = true;

        // Recording starts after the set-up work and from an empty list, so the errors TearDown
        // reports don't include those of the shader build.
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    // The order matters. Shaders are unbound before they are destroyed, objects are deactivated
    // while the test's scene is still installed, and the base teardown comes before the textures
    // and shaders that the elements use. The device goes last but one, so destroying those assets
    // still finds it installed.
    void TearDown() override
    {
        // ADD_FAILURE doesn't return, so the clean-up below runs even when errors were recorded.
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after "
                          << report.name;
        GLCallLayer::Disable();
        GLTest::GetDevice().SetShaders(nullptr, nullptr);
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->SetActive(false);
        CameraFixture::TearDown();
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        m_Assets.clear();
        CleanupBuiltinResources();
        UninstallShaderBuilder();
        SetGraphicsDevice(nullptr);
        SetSceneRendererList(m_Previous);
    }

    // 4 x 4 texels in the quadrants' colours, sampled without filtering.
    Texture2D* MakeQuadrantTexture()
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        m_Assets.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
        uint8_t* data = texture->GetRawImageData();
        for (int y = 0; y < 4; ++y)
        {
            for (int x = 0; x < 4; ++x)
            {
                // Integer division picks the quadrant: texel (3, 1) gives row 0, column 1, which
                // is green, and is stored at byte (1 * 4 + 3) * 4 = 28. Row 0 is the bottom of the
                // picture.
                const Pixel& p = kQuadrants[y / 2][x / 2];
                uint8_t* texel = data + (y * 4 + x) * 4;
                texel[0] = p.r;
                texel[1] = p.g;
                texel[2] = p.b;
                texel[3] = p.a;
            }
        }
        // With filtering, the texels next to the seams would blend and the probes near the centre
        // would read mixed colours.
        texture->SetFilterMode(kTexFilterNearest);
        // The loop above changed only the memory copy; this passes it on to the device.
        texture->UpdateImageData();
        return texture;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    // The shader and textures made by the test, destroyed in TearDown after the game objects that
    // use them.
    std::vector<Object*> m_Assets;
};

// Converts each channel to a decimal number; streaming a byte-sized channel directly would print a
// character.
std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

// Alpha is left out of the comparison. The subtraction is done in int, so a channel below the
// expected one gives a negative difference and doesn't wrap round.
bool Near(const Pixel& a, const Pixel& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The reset tint (0.5 grey, alpha 0.5) doubled by the shader shows the texture as it is; the layer draws
// after the camera cleared, and a camera without a GUI layer shows only its clear.
TEST_F(GUITexturePixelGLTest, ElementCoveringTheViewportShowsItsTexture)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
    camera->SetClearFlags(kCameraClearSolidColor);
    // Black differs from all four quadrant colours, so a probe can't mistake the clear for the
    // texture.
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    GUILayer* layer = Make<GUILayer>(CLASS_GUILayer);
    camera->GetGameObjectPtr()->AttachComponent(*layer);

    // At (0.5, 0.5) with the default scale of 1 and no inset, the element reaches from edge to
    // edge of the viewport.
    Halvo::GameObject* gameObject = MakeObject("picture", Vector3f(0.5f, 0.5f, 0.0f));
    GUITexture* element = Make<GUITexture>(CLASS_GUITexture);
    element->Reset();
    element->SetTexture(MakeQuadrantTexture());
    gameObject->AttachComponent(*element);
    gameObject->Activate();

    RenderManager::UpdateAllRenderers();
    m_Manager->DrawCameras();

    const int n = GLTest::kSurfaceSize;
    struct Probe
    {
        int x, y;
        Pixel expected;
    };
    // Two probes in each quadrant: one a pixel in from the outer corner, one close to the centre.
    // The second also catches a picture that is shifted or scaled. For n = 64 the inner probes
    // would be at 30 and 33, leaving out the pixels 31 and 32 that touch the seam. Row y = 1 is at
    // the bottom, as glReadPixels counts.
    const Probe probes[] = {
        {1, 1, kQuadrants[0][0]},         {n / 2 - 2, n / 2 - 2, kQuadrants[0][0]},
        {n - 2, 1, kQuadrants[0][1]},     {n / 2 + 1, n / 2 - 2, kQuadrants[0][1]},
        {1, n - 2, kQuadrants[1][0]},     {n / 2 - 2, n / 2 + 1, kQuadrants[1][0]},
        {n - 2, n - 2, kQuadrants[1][1]}, {n / 2 + 1, n / 2 + 1, kQuadrants[1][1]},
    };
    for (const Probe& p : probes)
    {
        const Pixel pixel = GLTest::ReadPixel(p.x, p.y);
        // A difference of 2 leaves room for rounding in the tint and its doubling; the plain clear
        // further down must match exactly.
        EXPECT_TRUE(Near(pixel, p.expected, 2))
            << p.x << "," << p.y << ": " << Describe(pixel) << " expected " << Describe(p.expected);
    }

    // The layer switched off: the camera's clear alone.
    layer->SetEnabled(false);
    m_Manager->DrawCameras();
    // Every probe showed a bright colour after the first draw, so black at all of them also proves
    // that the camera cleared the old picture.
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(GLTest::ReadPixel(p.x, p.y), Pixel{0, 0, 0, 255}, 0)) << p.x << "," << p.y;
}
} // namespace
