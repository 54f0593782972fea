/*
 * Drives the OpenGL ES surface, its optional lower-resolution rendering target and the presenting
 * device through a live context, then checks the surface record, the bound framebuffer and pixels
 * read back from the layer. A start makes the device from the settings; drawing goes into the main
 * framebuffer, PresentFrame carries it to the layer, and a size requested from the screen manager
 * is applied after that present. The surface, the current graphics device, the manager table and
 * the hooks are process-wide, so a second start within one case needs the first device and context
 * gone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/LowerResBlit.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

// Each case runs in a process of its own under ctest and leaves no context behind.
namespace
{
// Owns the device and the copy shader objects of a case. A case that starts again must first
// delete the device and destroy the context, because Start overwrites m_Device without freeing the
// old one.
class GlesSurfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // 320 x 480 points at scale 2 make the 640 x 960 pixel layer that the literals in the
        // cases rely on. With this model, target resolution 3 gives 384 x 576, the same result as
        // generation 8 in the size table.
        DeviceProfile profile;
        profile.model = "iPhone3,1";
        profile.screenWidthPoints = 320.0f;
        profile.screenHeightPoints = 480.0f;
        profile.scale = 2.0f;
        SetDeviceProfile(profile);
        InitScreenManager();
    }
    void TearDown() override
    {
        // The copy shader's objects go first, while the device is still there and current. After a
        // Stop both this call and the delete find null members and do nothing.
        RemoveBlitCopy();
        SetGraphicsDevice(nullptr);
        delete m_Device;
        DestroyContextAndSurface();
        // The readback hook and the pause flag can hold pointers to locals of a test body that has
        // returned by now, so they are cleared along with the other process-wide settings.
        SetPresentReadbackHook(nullptr, nullptr);
        SetGlesPlayerPausedFlag(nullptr);
        SetGlesPlayerStarted(false);
        InjectPresentRefusals(0);
        ReleaseScreenManager();
        ResetDeviceProfile();
    }

    // The profile's layer (640 x 960) with the rendering size the setting gives.
    bool Start(int targetResolution, int targetGlesGraphics = 1)
    {
        // Starts from the platform's own settings and replaces just the two values under test;
        // targetGlesGraphics 1 asks for ES 2.0 and 0 for ES 1.1.
        PlatformGfxDeviceSettings settings = GetPlatformGfxDeviceSettings();
        settings.targetGlesGraphics = targetGlesGraphics;
        settings.targetResolution = targetResolution;
        m_Device = CreatePlatformGfxDevice(settings);
        if (m_Device != nullptr)
            SetGraphicsDevice(m_Device);
        return m_Device != nullptr;
    }

    // The built-in copy shader in a script mapper, as the player has it; parsed for the device just started.
    void AddBlitCopy()
    {
        // The classes must be registered before CreateByClassID can make one of them, and the
        // shader builder must be installed by the time the shader's source is parsed.
        RegisterTestClasses({TestClass(&RegisterClass_TextAsset), TestClass(&RegisterClass_Texture),
                             TestClass(&RegisterClass_Shader), TestClass(&RegisterClass_Material),
                             TestClass(&RegisterClass_ScriptMapper)});
        InstallShaderBuilder();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateByClassID(CLASS_ScriptMapper, 0, kMemBaseObject, CreateAndRegister));
        ASSERT_NE(m_Mapper, nullptr);
        SetManagerInTable(ManagerTable::kScriptMapper, m_Mapper);
        m_BlitCopy = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(m_BlitCopy);
        m_BlitCopy->SetScript(
            TextAsset::ScriptString(FindBuiltinShaderText("Internal-BlitCopy.shader")->text,
                                    STLAllocator<char>(kMemTextAsset)));
        EXPECT_TRUE(m_BlitCopy->IsSupported());
        // The text is looked up by file name, Internal-BlitCopy.shader, while the mapper gets the
        // shader under the name Hidden/BlitCopy; the two are not interchangeable.
        m_Mapper->AddShader(m_BlitCopy, "Hidden/BlitCopy");
    }
    void RemoveBlitCopy()
    {
        // m_Mapper doubles as the mark that AddBlitCopy ran, which lets Stop and TearDown both
        // call this and lets cases that never added the shader skip it.
        if (m_Mapper == nullptr)
            return;
        // Users go before what they use: the material before its shader, the shader before the
        // mapper that lists it. The table entry is cleared before the mapper is destroyed, so the
        // table does not point at a dead object.
        DestroySingleObject(GetBlitCopyMaterial());
        DestroySingleObject(m_BlitCopy);
        SetManagerInTable(ManagerTable::kScriptMapper, nullptr);
        DestroySingleObject(m_Mapper);
        m_Mapper = nullptr;
        m_BlitCopy = nullptr;
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }
    // Started with the copy shader, or stopped with everything the start made.
    bool StartWithBlitCopy(int targetResolution, int targetGlesGraphics)
    {
        if (!Start(targetResolution, targetGlesGraphics))
            return false;
        AddBlitCopy();
        // A failed ASSERT in AddBlitCopy returns from that helper alone, so the mapper is checked
        // here to pass the failure on to the caller.
        return m_Mapper != nullptr;
    }
    void Stop()
    {
        // Same order as TearDown: shader objects, current device pointer, device, then context.
        // Nulling m_Device keeps TearDown from deleting it a second time.
        RemoveBlitCopy();
        SetGraphicsDevice(nullptr);
        delete m_Device;
        m_Device = nullptr;
        DestroyContextAndSurface();
    }

    // Four quadrants of the rendering size in four colours, drawn into the bound main framebuffer.
    static void FillQuadrants(int width, int height)
    {
        const bool es2 = GetMainGlesSurface().api == kGlesApi20;
        for (const Quadrant& quadrant : kQuadrants)
        {
            // GL counts from the lower left. For 320 x 480 the upper right quadrant starts at
            // 160,240 and is 160 x 240 large.
            const int x = quadrant.right ? width / 2 : 0;
            const int y = quadrant.top ? height / 2 : 0;
            if (es2)
            {
                // The scissor box limits glClear to one quadrant, which draws the picture without
                // a shader or geometry. The scissor test is switched off again so that it does not
                // clip what is drawn next, such as the blit.
                gGL.glEnable(GL_SCISSOR_TEST);
                gGL.glScissor(x, y, width / 2, height / 2);
                gGL.glClearColor(quadrant.rgb[0] / 255.0f, quadrant.rgb[1] / 255.0f, quadrant.rgb[2] / 255.0f, 1);
                gGL.glClear(GL_COLOR_BUFFER_BIT);
                gGL.glDisable(GL_SCISSOR_TEST);
            }
            else
            {
                gGLES.glEnable(GL_SCISSOR_TEST);
                gGLES.glScissor(x, y, width / 2, height / 2);
                gGLES.glClearColor(quadrant.rgb[0] / 255.0f, quadrant.rgb[1] / 255.0f, quadrant.rgb[2] / 255.0f,
                                   1);
                gGLES.glClear(GL_COLOR_BUFFER_BIT);
                gGLES.glDisable(GL_SCISSOR_TEST);
            }
        }
    }
    // Each quadrant fills its quarter of the 640 x 960 layer, away from the seams the filtering blends.
    static void ExpectQuadrantsOnLayer(const std::string& what)
    {
        for (const Quadrant& quadrant : kQuadrants)
        {
            // Each quadrant covers 320 x 480 layer pixels, and the probes sit 20 pixels in from
            // two opposite corners. The upper right one is read at 340,500 and 620,940.
            const int left = quadrant.right ? 320 : 0;
            const int bottom = quadrant.top ? 480 : 0;
            const int probes[][2] = {{left + 20, bottom + 20}, {left + 300, bottom + 460}};
            for (const auto& probe : probes)
            {
                uint8_t pixel[4] = {};
                ASSERT_TRUE(ReadLayerPixels(probe[0], probe[1], 1, 1, pixel));
                // Alpha is left out. The comparison can be exact because the colours use just 0
                // and 255, which survive conversion and filtering within a flat area.
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(quadrant.rgb[c], pixel[c]) << what << " at " << probe[0] << "," << probe[1];
            }
        }
    }

    // Asks GL itself, through the function table of the API in use, so the answer does not depend
    // on what the device believes is bound.
    static GLint BoundFramebuffer()
    {
        GLint bound = 0;
        if (GetMainGlesSurface().api == kGlesApi20)
            gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        else
            gGLES.glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
        return bound;
    }

    static std::string Version()
    {
        const GLubyte* text = GetMainGlesSurface().api == kGlesApi20 ? gGL.glGetString(GL_VERSION)
                                                                     : gGLES.glGetString(GL_VERSION);
        return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
    }

    struct Quadrant
    {
        bool right, top;
        uint8_t rgb[3];
    };
    // Four different colours, so a picture that arrives mirrored or upside down fails as surely as
    // one that is not scaled. In order: red lower left, blue lower right, green upper left, white
    // upper right.
    static constexpr Quadrant kQuadrants[] = {
        {false, false, {255, 0, 0}}, {true, false, {0, 0, 255}}, {false, true, {0, 255, 0}}, {true, true, {255, 255, 255}}};

    GfxDevice* m_Device = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_BlitCopy = nullptr;
};

TEST(TargetResolutionTest, SizesFollowTheSettingAndTheGeneration)
{
    // These rows start from a 640 x 960 layer. Setting 3 scales it by generation: 0.6 on 8, 0.5 on
    // 7, 0.75 on 12; setting 4 gives 0.8, 0.75 and 1. Settings 5, 6 and 7 name a size outright,
    // and 7 exceeds the layer. The rows with 0, 2 and 99 keep the layer's size.
    const struct
    {
        int setting;
        int generation;
        unsigned width, height;
    } cases[] = {
        {3, 8, 384, 576},  {3, 7, 320, 480},  {3, 12, 480, 720}, {4, 8, 512, 768},  {4, 7, 480, 720},
        {4, 12, 640, 960}, {5, 8, 320, 480},  {6, 8, 640, 960},  {7, 10, 768, 1024}, {0, 8, 640, 960},
        {2, 8, 640, 960},  {99, 8, 640, 960},
    };
    for (const auto& c : cases)
    {
        unsigned width = 0;
        unsigned height = 0;
        ComputeTargetResolution(c.setting, c.generation, 640, 960, width, height);
        EXPECT_EQ(c.width, width) << c.setting << " on " << c.generation;
        EXPECT_EQ(c.height, height) << c.setting << " on " << c.generation;
    }
}

TEST_F(GlesSurfaceTest, TheLayerIsAFramebufferOfOurOwnAtTheProfilesPixelSize)
{
    ASSERT_TRUE(Start(0));
    const GlesSurface& surface = GetMainGlesSurface();
    EXPECT_EQ(640, surface.width);
    EXPECT_EQ(960, surface.height);
    EXPECT_NE(0u, surface.systemFramebuffer);
    EXPECT_NE(0u, surface.systemColorRenderbuffer);
    EXPECT_NE(0u, surface.depthRenderbuffer);
    // Setting 0 needs no scaling, so there is no separate target and the main framebuffer is the
    // layer's own.
    EXPECT_EQ(0u, surface.targetFramebuffer);
    EXPECT_EQ(static_cast<int>(surface.systemFramebuffer), GetMainFramebuffer());
    EXPECT_EQ(GetMainFramebuffer(), BoundFramebuffer());
    EXPECT_EQ(640, GetScreenManager()->GetWidth());
    EXPECT_EQ(960, GetScreenManager()->GetHeight());
}

TEST_F(GlesSurfaceTest, TargetResolutionThreeOnAnIPhone4RendersIntoATargetThatIsTheMainFramebuffer)
{
    ASSERT_TRUE(Start(3));
    const GlesSurface& surface = GetMainGlesSurface();
    EXPECT_EQ(384u, surface.targetWidth);
    EXPECT_EQ(576u, surface.targetHeight);
    ASSERT_NE(0u, surface.targetFramebuffer);
    EXPECT_NE(0u, surface.targetTexture);
    EXPECT_EQ(static_cast<int>(surface.targetFramebuffer), GetMainFramebuffer());
    EXPECT_EQ(GetMainFramebuffer(), BoundFramebuffer());
    // The screen manager reports the rendering size, not the layer's, so code that lays itself out
    // by the screen matches the target.
    EXPECT_EQ(384, GetScreenManager()->GetWidth());
    EXPECT_EQ(576, GetScreenManager()->GetHeight());
    GLint viewport[4] = {};
    gGL.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(384, viewport[2]);
    EXPECT_EQ(576, viewport[3]);
}

TEST_F(GlesSurfaceTest, FixedSizesMakeATargetOnlyWhenTheyDifferFromTheLayer)
{
    ASSERT_TRUE(Start(6));
    EXPECT_EQ(0u, GetMainGlesSurface().targetFramebuffer);
    EXPECT_EQ(static_cast<int>(GetMainGlesSurface().systemFramebuffer), GetMainFramebuffer());
    // The first surface must go before Start(5) makes another and overwrites m_Device.
    SetGraphicsDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
    DestroyContextAndSurface();

    ASSERT_TRUE(Start(5));
    EXPECT_EQ(320u, GetMainGlesSurface().targetWidth);
    EXPECT_EQ(480u, GetMainGlesSurface().targetHeight);
    EXPECT_NE(0u, GetMainGlesSurface().targetFramebuffer);
}

// The colour cleared into the rendering target reaches the whole layer when presented, in both APIs.
TEST_F(GlesSurfaceTest, AClearedColourReadsBackFromTheLayerAfterPresent)
{
    // api 1 is ES 2.0 and 0 is ES 1.1; resolution 0 presents the layer directly and 3 goes through
    // the 384 x 576 target and the blit, which makes four paths.
    for (int api : {1, 0})
    {
        for (int targetResolution : {0, 3})
        {
            ASSERT_TRUE(StartWithBlitCopy(targetResolution, api));
            struct Seen
            {
                int calls = 0;
                // No framebuffer has this name, so a hook that is not called cannot match by
                // chance.
                GLint bound = -1;
            } seen;
            SetPresentReadbackHook(
                [](const GlesSurface&, void* data) {
                    Seen* s = static_cast<Seen*>(data);
                    ++s->calls;
                    s->bound = BoundFramebuffer();
                },
                &seen);
            const float color[4] = {1.0f, 0.0f, 1.0f, 1.0f};
            m_Device->Clear(kGfxClearColor | kGfxClearDepth, color, 1.0f, 0);
            m_Device->PresentFrame();
            // The count is 1 on each of the four passes, so it has to start over with a new device
            // and surface.
            EXPECT_EQ(1, GetPresentedFrameCount());
            EXPECT_EQ(1, seen.calls);
            EXPECT_EQ(static_cast<GLint>(GetMainGlesSurface().systemFramebuffer), seen.bound);
            // The devices find the main framebuffer bound again.
            EXPECT_EQ(GetMainFramebuffer(), BoundFramebuffer());
            // 639,959 is the last pixel of the layer. A 384 x 576 picture copied without scaling
            // would miss it.
            const int corners[][2] = {{0, 0}, {639, 959}, {320, 480}};
            for (const auto& corner : corners)
            {
                uint8_t pixel[4] = {};
                ASSERT_TRUE(ReadLayerPixels(corner[0], corner[1], 1, 1, pixel));
                EXPECT_EQ(255, pixel[0]) << api << " " << targetResolution;
                EXPECT_EQ(0, pixel[1]);
                EXPECT_EQ(255, pixel[2]);
            }
            Stop();
        }
    }
}

// Four quadrants drawn at the rendering size land scaled (twice the size) and upright on the layer, in both
// APIs; while the blit draws, the render manager's window is the layer's, and cameras find the rendering
// size's window again after the present.
TEST_F(GlesSurfaceTest, TheLowerResolutionTargetIsScaledOntoTheLayer)
{
    RegisterTestClasses({TestClass(&RegisterClass_RenderManager)});
    RenderManager* renderManager = static_cast<RenderManager*>(
        Object::CreateByClassID(CLASS_RenderManager, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(renderManager, nullptr);
    SetManagerInTable(ManagerTable::kRenderManager, renderManager);
    // Static, because the observer is a lambda without captures and has no data pointer to reach a
    // local through.
    static Rectf seenWindow;
    SetLowerResBlitWindowObserver([](const Rectf& window) { seenWindow = window; });
    for (int api : {1, 0})
    {
        ASSERT_TRUE(StartWithBlitCopy(5, api));
        ASSERT_EQ(320u, GetMainGlesSurface().targetWidth);
        ASSERT_EQ(480u, GetMainGlesSurface().targetHeight);
        // Window and viewport are set to the rendering size by hand, as no camera runs here. The
        // blit replaces the window with the layer's, and both have to be back at these values
        // after the present.
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
        renderManager->SetCurrentViewport(RectInt(0, 0, 320, 480));
        // Reset for each API, or the second pass could succeed on the window seen in the first.
        seenWindow = Rectf();
        FillQuadrants(320, 480);
        m_Device->PresentFrame();
        EXPECT_EQ(640.0f, seenWindow.width) << api;
        EXPECT_EQ(960.0f, seenWindow.height) << api;
        EXPECT_EQ(320.0f, renderManager->GetWindowRect().width) << api;
        EXPECT_EQ(480.0f, renderManager->GetWindowRect().height) << api;
        EXPECT_EQ(RectInt(0, 0, 320, 480), renderManager->GetCurrentViewport()) << api;
        ExpectQuadrantsOnLayer("api " + std::to_string(api));
        Stop();
    }
    SetLowerResBlitWindowObserver(nullptr);
    SetManagerInTable(ManagerTable::kRenderManager, nullptr);
    DestroySingleObject(renderManager);
}

// The wrapper object exists only once a lower-resolution target was presented: never at the layer's size.
TEST_F(GlesSurfaceTest, ARenderingSizeEqualToTheLayersNeverMakesTheBlitTexture)
{
    for (int targetResolution : {0, 6})
    {
        ASSERT_TRUE(StartWithBlitCopy(targetResolution, 1));
        ASSERT_EQ(0u, GetMainGlesSurface().targetFramebuffer);
        // Two presents, so that neither the first frame nor a later one makes the wrapper.
        m_Device->PresentFrame();
        m_Device->PresentFrame();
        EXPECT_EQ(2, GetPresentedFrameCount());
        EXPECT_EQ(nullptr, GetLowerResBlitTexture()) << targetResolution;
        Stop();
    }
}

// After a resolution request the next blit draws the new target with its size and texel size, through the
// same object; the device must not keep the deleted texture's binding for a rebuilt target of the same name.
TEST_F(GlesSurfaceTest, AfterAResolutionChangeTheBlitUsesTheNewSizeAndTexelSize)
{
    RegisterTestClasses({TestClass(&RegisterClass_RenderManager)});
    RenderManager* renderManager = static_cast<RenderManager*>(
        Object::CreateByClassID(CLASS_RenderManager, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(renderManager, nullptr);
    SetManagerInTable(ManagerTable::kRenderManager, renderManager);
    for (int api : {1, 0})
    {
        const std::string what = "api " + std::to_string(api);
        ASSERT_TRUE(StartWithBlitCopy(3, api));
        // The surface record is updated in place, so this reference shows the new target after the
        // rebuild without being fetched again.
        const GlesSurface& surface = GetMainGlesSurface();
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, 384.0f, 576.0f));
        FillQuadrants(384, 576);
        m_Device->PresentFrame();
        LowerResBlitTexture* texture = GetLowerResBlitTexture();
        ASSERT_NE(nullptr, texture) << what;
        const InstanceID id = texture->GetInstanceID();
        EXPECT_EQ(13, texture->GetHideFlags());
        EXPECT_EQ(static_cast<TextureID>(surface.targetTexture), texture->GetTextureID()) << what;
        EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
        EXPECT_EQ(384, texture->GetGLWidth());
        EXPECT_EQ(576, texture->GetDataHeight());
        EXPECT_FLOAT_EQ(1.0f / 384.0f, texture->GetTexelSizeX());
        EXPECT_FLOAT_EQ(1.0f / 576.0f, texture->GetTexelSizeY());
        ExpectQuadrantsOnLayer(what + " at 384 x 576");

        // The request takes effect after this present; the frame after it renders at the new size.
        GetScreenManager()->SetCurrentResolution(320, 480);
        // This present still shows the 384 x 576 frame and then rebuilds the target, so drawing at
        // 320 x 480 has to wait until it returns.
        m_Device->PresentFrame();
        ASSERT_EQ(320u, surface.targetWidth);
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
        FillQuadrants(320, 480);
        m_Device->PresentFrame();
        // The wrapper is kept and pointed at the new texture. GL may hand out the old texture's
        // name again, so the size and pixel checks, not the ID alone, show that the right storage
        // is drawn.
        ASSERT_EQ(texture, GetLowerResBlitTexture()) << what;
        EXPECT_EQ(id, texture->GetInstanceID());
        EXPECT_EQ(static_cast<TextureID>(surface.targetTexture), texture->GetTextureID()) << what;
        EXPECT_EQ(320, texture->GetDataWidth());
        EXPECT_EQ(480, texture->GetGLHeight());
        EXPECT_FLOAT_EQ(1.0f / 320.0f, texture->GetTexelSizeX());
        EXPECT_FLOAT_EQ(1.0f / 480.0f, texture->GetTexelSizeY());
        EXPECT_EQ(320.0f, renderManager->GetWindowRect().width) << what;
        EXPECT_EQ(480.0f, renderManager->GetWindowRect().height) << what;
        ExpectQuadrantsOnLayer(what + " at 320 x 480");
        Stop();
        // Released with the context, so nothing of it outlives the surface.
        EXPECT_EQ(nullptr, GetLowerResBlitTexture());
    }
    SetManagerInTable(ManagerTable::kRenderManager, nullptr);
    DestroySingleObject(renderManager);
}

// A target rebuilt after engine textures exist must not take a name the engine's id counter hands out
// later: an engine texture of that id would be uploaded over the target, in either API.
TEST_F(GlesSurfaceTest, ARebuiltTargetsTextureIsNoNameTheEngineGivesLater)
{
    for (int api : {1, 0})
    {
        ASSERT_TRUE(Start(3, api));
        // An engine texture the device has bound, as any upload does.
        const TextureID engineTexture = m_Device->CreateTextureID();
        m_Device->SetTexture(kShaderFragment, 0, 0, engineTexture, kTexDim2D, 0.0f);
        GetScreenManager()->SetCurrentResolution(320, 480);
        m_Device->PresentFrame();
        ASSERT_EQ(320u, GetMainGlesSurface().targetWidth);
        const unsigned target = GetMainGlesSurface().targetTexture;
        ASSERT_NE(0u, target);
        EXPECT_NE(static_cast<unsigned>(engineTexture), target) << api;
        // Several IDs are drawn, because a clash need not come with the very next one: a target a
        // few names ahead of the counter would be hit on a later call.
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(static_cast<unsigned>(m_Device->CreateTextureID()), target) << api;
        Stop();
    }
}

TEST_F(GlesSurfaceTest, TheSettingChoosesTheApiWithoutFallback)
{
    ASSERT_TRUE(Start(0, 0));
    EXPECT_EQ(kGlesApi11, GetMainGlesSurface().api);
    // A result of 0 from find means the string begins with the text. ES 1.1 reports OpenGL ES-CM,
    // while ES 2.0 has a space after ES, so the prefix tells the two apart.
    EXPECT_EQ(0u, Version().find("OpenGL ES-CM 1.1")) << Version();
    SetGraphicsDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
    DestroyContextAndSurface();

    ASSERT_TRUE(Start(0, 1));
    EXPECT_EQ(kGlesApi20, GetMainGlesSurface().api);
    EXPECT_EQ(0u, Version().find("OpenGL ES ")) << Version();
    EXPECT_EQ(std::string::npos, Version().find("ES-CM"));
    SetGraphicsDevice(nullptr);
    delete m_Device;
    m_Device = nullptr;
    DestroyContextAndSurface();

    // Values other than 0 and 1 are refused rather than mapped to a near one, and no context is
    // left behind. Nothing was made, so the loop needs no cleanup between rounds.
    for (int setting : {2, -1, 3})
    {
        EXPECT_FALSE(Start(0, setting)) << setting;
        EXPECT_FALSE(HasGlesContext()) << setting;
    }
}

TEST_F(GlesSurfaceTest, DiscardIsOnAndMultisamplingStaysOffOnMesa)
{
    ASSERT_TRUE(Start(3));
    EXPECT_FALSE(HasDiscardFramebuffer());
    QueryGlesExtensions();
    EXPECT_TRUE(HasDiscardFramebuffer());
    EXPECT_FALSE(HasMultisample());

    // Requests above 4 are cut to 4 and negative ones count as 0: 8 gives 4, -3 gives 0.
    const struct
    {
        int antiAliasing;
        int samples;
    } cases[] = {{8, 4}, {4, 4}, {2, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.samples, MsaaSampleCountFor(c.antiAliasing)) << c.antiAliasing;
    // Not started: no samples whatever the quality.
    EXPECT_EQ(0, GetMsaaSampleCount());
    // Even with the player started, the presents leave the surface without samples here, because
    // HasMultisample is false.
    SetGlesPlayerStarted(true);
    m_Device->PresentFrame();
    m_Device->PresentFrame();
    EXPECT_EQ(0, GetMainGlesSurface().samples);
    EXPECT_EQ(0u, GetMainGlesSurface().msaaFramebuffer);
    EXPECT_FALSE(MainMsaaNeedsResolve(7));
    EXPECT_FALSE(ResolveMainMsaaToFramebuffer(7, 1, 0, 2, 0));
    EXPECT_EQ(2, GetPresentedFrameCount());
}

TEST_F(GlesSurfaceTest, ErrorsAndRefusalsArePrintedAndTheNextFrameGoesOn)
{
    ASSERT_TRUE(Start(0));
    LogCapture log;
    // 0x0502 is GL_INVALID_OPERATION. The first check prints and consumes it; the second one, with
    // another line number, must print nothing.
    InjectGLError(0x0502);
    CheckGLError("Surface.cpp", 42);
    EXPECT_NE(std::string::npos, log.Console().find("OpenGLES error 0x0502 in Surface.cpp:42\n"));
    CheckGLError("Surface.cpp", 43);
    EXPECT_EQ(std::string::npos, log.Console().find("Surface.cpp:43"));

    // One refusal is used up by the first present, which is logged and not counted. The next
    // present goes through, so the count ends at 1 after two calls.
    InjectPresentRefusals(1);
    m_Device->PresentFrame();
    EXPECT_EQ(0, GetPresentedFrameCount());
    EXPECT_NE(std::string::npos, log.Console().find("failed to present renderbuffer (")) << log.Console();
    m_Device->PresentFrame();
    EXPECT_EQ(1, GetPresentedFrameCount());
}

TEST_F(GlesSurfaceTest, NothingIsPresentedWhilePausedOrInTheRecreationFrame)
{
    ASSERT_TRUE(Start(3));
    bool paused = true;
    // The flag is handed over as a pointer, so changing the local takes effect at the next present
    // without another call.
    SetGlesPlayerPausedFlag(&paused);
    m_Device->PresentFrame();
    EXPECT_EQ(0, GetPresentedFrameCount());
    paused = false;
    m_Device->PresentFrame();
    EXPECT_EQ(1, GetPresentedFrameCount());

    // The recreation frame renders (the frame runs) but presents nothing; the surface follows the screen
    // manager's size.
    static int s_Frames = 0;
    static bool s_InFrame = false;
    s_Frames = 0;
    GetScreenManager()->SetCurrentResolution(320, 480);
    RecreateSurface(3, [] {
        ++s_Frames;
        s_InFrame = IsInSurfaceRecreateFrame();
        // This present must be swallowed: the count checked below is still the 1 from before.
        GetGraphicsDevice()->PresentFrame();
    });
    EXPECT_EQ(1, s_Frames);
    EXPECT_TRUE(s_InFrame);
    EXPECT_FALSE(IsInSurfaceRecreateFrame());
    EXPECT_EQ(1, GetPresentedFrameCount());
    EXPECT_EQ(320u, GetMainGlesSurface().targetWidth);
    EXPECT_EQ(480u, GetMainGlesSurface().targetHeight);
    EXPECT_EQ(static_cast<int>(GetMainGlesSurface().targetFramebuffer), GetMainFramebuffer());
}

TEST_F(GlesSurfaceTest, AChangedScreenSizeRebuildsTheTargetAfterThePresent)
{
    ASSERT_TRUE(Start(0));
    EXPECT_EQ(0u, GetMainGlesSurface().targetFramebuffer);
    GetScreenManager()->SetCurrentResolution(320, 480);
    // Goes from no target to one: the main framebuffer moves from the layer's own to the new
    // target, which has to be left bound for the next frame.
    m_Device->PresentFrame();
    EXPECT_EQ(320u, GetMainGlesSurface().targetWidth);
    EXPECT_NE(0u, GetMainGlesSurface().targetFramebuffer);
    EXPECT_EQ(static_cast<int>(GetMainGlesSurface().targetFramebuffer), GetMainFramebuffer());
    EXPECT_EQ(GetMainFramebuffer(), BoundFramebuffer());
}
} // namespace
