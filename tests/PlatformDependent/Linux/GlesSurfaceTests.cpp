#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/LowerResBlit.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "PlatformDependent/Linux/ScreenManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"

// Each case runs in a process of its own under ctest and leaves no context behind.
namespace
{
class GlesSurfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DeviceProfile profile;
        profile.model = "iPhone3,1";
        profile.screenWidthPoints = 320.0f;
        profile.screenHeightPoints = 480.0f;
        profile.scale = 2.0f;
        SetDeviceProfile(profile);
        InitScreenManager(1, 1);
    }
    void TearDown() override
    {
        SetGraphicsDevice(nullptr);
        delete m_Device;
        DestroyContextAndSurface();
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
        PlatformGfxDeviceSettings settings = GetPlatformGfxDeviceSettings();
        settings.targetGlesGraphics = targetGlesGraphics;
        settings.targetResolution = targetResolution;
        m_Device = CreatePlatformGfxDevice(settings);
        if (m_Device != nullptr)
            SetGraphicsDevice(m_Device);
        return m_Device != nullptr;
    }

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

    GfxDevice* m_Device = nullptr;
};

TEST(TargetResolutionTest, SizesFollowTheSettingAndTheGeneration)
{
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
    for (int api : {1, 0})
    {
        for (int targetResolution : {0, 3})
        {
            ASSERT_TRUE(Start(targetResolution, api));
            struct Seen
            {
                int calls = 0;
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
            EXPECT_EQ(1, GetPresentedFrameCount());
            EXPECT_EQ(1, seen.calls);
            EXPECT_EQ(static_cast<GLint>(GetMainGlesSurface().systemFramebuffer), seen.bound);
            // The devices find the main framebuffer bound again.
            EXPECT_EQ(GetMainFramebuffer(), BoundFramebuffer());
            const int corners[][2] = {{0, 0}, {639, 959}, {320, 480}};
            for (const auto& corner : corners)
            {
                uint8_t pixel[4] = {};
                ASSERT_TRUE(ReadLayerPixels(corner[0], corner[1], 1, 1, pixel));
                EXPECT_EQ(255, pixel[0]) << api << " " << targetResolution;
                EXPECT_EQ(0, pixel[1]);
                EXPECT_EQ(255, pixel[2]);
            }
            SetGraphicsDevice(nullptr);
            delete m_Device;
            m_Device = nullptr;
            DestroyContextAndSurface();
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
    static Rectf seenWindow;
    SetLowerResBlitWindowObserver([](const Rectf& window) { seenWindow = window; });
    for (int api : {1, 0})
    {
        ASSERT_TRUE(Start(5, api));
        ASSERT_EQ(320u, GetMainGlesSurface().targetWidth);
        ASSERT_EQ(480u, GetMainGlesSurface().targetHeight);
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, 320.0f, 480.0f));
        seenWindow = Rectf();
        const struct
        {
            int x, y;
            float color[4];
        } quadrants[] = {{0, 0, {1, 0, 0, 1}}, {160, 0, {0, 0, 1, 1}}, {0, 240, {0, 1, 0, 1}}, {160, 240, {1, 1, 1, 1}}};
        const bool es2 = GetMainGlesSurface().api == kGlesApi20;
        for (const auto& quadrant : quadrants)
        {
            if (es2)
            {
                gGL.glEnable(GL_SCISSOR_TEST);
                gGL.glScissor(quadrant.x, quadrant.y, 160, 240);
                gGL.glClearColor(quadrant.color[0], quadrant.color[1], quadrant.color[2], quadrant.color[3]);
                gGL.glClear(GL_COLOR_BUFFER_BIT);
                gGL.glDisable(GL_SCISSOR_TEST);
            }
            else
            {
                gGLES.glEnable(GL_SCISSOR_TEST);
                gGLES.glScissor(quadrant.x, quadrant.y, 160, 240);
                gGLES.glClearColor(quadrant.color[0], quadrant.color[1], quadrant.color[2], quadrant.color[3]);
                gGLES.glClear(GL_COLOR_BUFFER_BIT);
                gGLES.glDisable(GL_SCISSOR_TEST);
            }
        }
        m_Device->PresentFrame();
        EXPECT_EQ(640.0f, seenWindow.width) << api;
        EXPECT_EQ(960.0f, seenWindow.height) << api;
        EXPECT_EQ(320.0f, renderManager->GetWindowRect().width) << api;
        EXPECT_EQ(480.0f, renderManager->GetWindowRect().height) << api;
        const struct
        {
            int x, y;
            uint8_t rgb[3];
        } probes[] = {{20, 20, {255, 0, 0}},    {300, 460, {255, 0, 0}},   {340, 20, {0, 0, 255}},
                      {620, 460, {0, 0, 255}},  {20, 500, {0, 255, 0}},    {300, 940, {0, 255, 0}},
                      {340, 500, {255, 255, 255}}, {620, 940, {255, 255, 255}}};
        for (const auto& probe : probes)
        {
            uint8_t pixel[4] = {};
            ASSERT_TRUE(ReadLayerPixels(probe.x, probe.y, 1, 1, pixel));
            EXPECT_EQ(probe.rgb[0], pixel[0]) << api << " at " << probe.x << "," << probe.y;
            EXPECT_EQ(probe.rgb[1], pixel[1]) << api << " at " << probe.x << "," << probe.y;
            EXPECT_EQ(probe.rgb[2], pixel[2]) << api << " at " << probe.x << "," << probe.y;
        }
        SetGraphicsDevice(nullptr);
        delete m_Device;
        m_Device = nullptr;
        DestroyContextAndSurface();
    }
    SetLowerResBlitWindowObserver(nullptr);
    SetManagerInTable(ManagerTable::kRenderManager, nullptr);
    DestroySingleObject(renderManager);
}

TEST_F(GlesSurfaceTest, TheSettingChoosesTheApiWithoutFallback)
{
    ASSERT_TRUE(Start(0, 0));
    EXPECT_EQ(kGlesApi11, GetMainGlesSurface().api);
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

    const struct
    {
        int antiAliasing;
        int samples;
    } cases[] = {{8, 4}, {4, 4}, {2, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.samples, MsaaSampleCountFor(c.antiAliasing)) << c.antiAliasing;
    // Not started: no samples whatever the quality.
    EXPECT_EQ(0, GetMsaaSampleCount());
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
    InjectGLError(0x0502);
    CheckGLError("Surface.cpp", 42);
    EXPECT_NE(std::string::npos, log.Console().find("OpenGLES error 0x0502 in Surface.cpp:42\n"));
    CheckGLError("Surface.cpp", 43);
    EXPECT_EQ(std::string::npos, log.Console().find("Surface.cpp:43"));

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
    GetScreenManager()->SetSurfaceSize(320, 480);
    RecreateSurface(3, [] {
        ++s_Frames;
        s_InFrame = IsInSurfaceRecreateFrame();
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
    GetScreenManager()->SetSurfaceSize(320, 480);
    m_Device->PresentFrame();
    EXPECT_EQ(320u, GetMainGlesSurface().targetWidth);
    EXPECT_NE(0u, GetMainGlesSurface().targetFramebuffer);
    EXPECT_EQ(static_cast<int>(GetMainGlesSurface().targetFramebuffer), GetMainFramebuffer());
    EXPECT_EQ(GetMainFramebuffer(), BoundFramebuffer());
}
} // namespace
