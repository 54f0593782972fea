/*
 * Starts the platform's graphics device through InitializeGraphicsDevice and checks the outcome:
 * the context's API, colour depth and viewport, the log, extension answers, settings and texture
 * ids. The fixture installs CreateWithTestSettings as the device factory, and that reads
 * gSettings, so a test edits gSettings first and initialises afterwards. Device and context are
 * taken down by separate calls, the device first. Tests that start several times do both
 * themselves between rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "PlatformDependent/Linux/PlatformGfxDevice.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "core-math/ColorSpace.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

// Each case starts without a context (its own process under ctest) and leaves none behind.
namespace
{
// The factory takes no arguments, so a test's choices reach it through this global. SetUp rewrites
// it, so edits made by one test do not carry into the next.
PlatformGfxDeviceSettings gSettings;

GfxDevice* CreateWithTestSettings()
{
    return CreatePlatformGfxDevice(gSettings);
}

// With the player's settings in the manager table, as the player starts.
class GfxDeviceStartupTest : public ManagerTest
{
protected:
    GfxDeviceStartupTest()
        : ManagerTest({&RegisterClassCallbacks_PlayerSettings, &RegisterClass_Texture2D},
                      ClassStage::kInitialized)
    {
    }
    void SetUp() override
    {
        ManagerTest::SetUp();
        // A leftover context would spoil the later checks. A fatal failure here makes gtest skip
        // the test body, though TearDown still runs.
        ASSERT_FALSE(HasGlesContext());
        // Starting from the uninitialised value means that a gamma colour space seen after
        // start-up was set by the start-up.
        SetActiveColorSpace(kUninitializedColorSpace);
        m_Settings = MakeManager<PlayerSettings>(CLASS_PlayerSettings, ManagerTable::kPlayerSettings);
        ASSERT_NE(nullptr, m_Settings);
        // Width and height differ, so a swap of the two would show in the viewport check.
        gSettings = PlatformGfxDeviceSettings{1, true, 48, 32};
        RegisterPlatformGfxDevice();
        // Comes after the platform's registration, so the factory in force is the test's own.
        SetCreatePlatformGfxDeviceFunc(&CreateWithTestSettings);
    }
    void TearDown() override
    {
        // The device goes while its context still exists. The hooks are cleared after both, and
        // the base class tears down last.
        DestroyGraphicsDevice();
        DestroyContextAndSurface();
        SetCreatePlatformGfxDeviceFunc(nullptr);
        SetSRGBSupportFunction(nullptr);
        SetActiveColorSpace(kUninitializedColorSpace);
        ManagerTest::TearDown();
    }

    PlayerSettings* m_Settings = nullptr;
};

std::string LiveString(GLenum name)
{
    // glGetString gives null when it cannot answer, and building a std::string from null is
    // undefined, so a printable text takes its place.
    const GLubyte* text = gGL.glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "<unknown>";
}

TEST_F(GfxDeviceStartupTest, SettingOneMakesTheES2DeviceAndLogsTheContext)
{
    // The capture has to exist before the start-up, or the lines checked below would be missed.
    LogCapture log;
    ASSERT_TRUE(InitializeGraphicsDevice());
    ASSERT_TRUE(HasGraphicsDevice());
    EXPECT_EQ(kGfxRendererOpenGLES20Mobile, GetGraphicsDevice()->GetRenderer());
    EXPECT_EQ(kGlesApi20, GetMainGlesSurface().api);
    const std::string console = log.Console();
    // The closing newline makes each search match the value up to the end of its line, not just a
    // prefix of it.
    EXPECT_NE(std::string::npos, console.find("Renderer: " + LiveString(GL_RENDERER) + "\n")) << console;
    EXPECT_NE(std::string::npos, console.find("Vendor:   " + LiveString(GL_VENDOR) + "\n"));
    EXPECT_NE(std::string::npos, console.find("Version:  " + LiveString(GL_VERSION) + "\n"));
    EXPECT_NE(std::string::npos, console.find(LiveString(GL_EXTENSIONS) + "\n"));
    EXPECT_NE(std::string::npos, console.find("Creating OpenGLES2.0 graphics device\n"));
    // The capabilities come before the device.
    EXPECT_LT(console.find("Renderer: "), console.find("Creating OpenGLES2.0 graphics device\n"));
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    // The viewport covers the surface.
    GLint viewport[4] = {};
    // GL_VIEWPORT fills in x, y, width and height, so the size is in elements 2 and 3.
    gGL.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(48, viewport[2]);
    EXPECT_EQ(32, viewport[3]);
    EXPECT_EQ(48, GetMainGlesSurface().width);
}

TEST_F(GfxDeviceStartupTest, TheDisplaySettingChoosesTheColourDepth)
{
    struct Case
    {
        bool use32Bit;
        GLint red, green, blue, alpha;
        unsigned format;
    };
    // The channel bits add up to the depth asked for: 8 + 8 + 8 + 8 = 32 with alpha, and 5 + 6 + 5
    // + 0 = 16 without.
    const Case cases[] = {{true, 8, 8, 8, 8, 0x8058}, {false, 5, 6, 5, 0, 0x8D62}};
    for (const Case& c : cases)
    {
        // Must be set before initialising, because the factory reads the settings while the device
        // is being made.
        gSettings.use32BitDisplayBuffer = c.use32Bit;
        LogCapture quiet;
        ASSERT_TRUE(InitializeGraphicsDevice()) << c.use32Bit;
        GLint bits[4] = {};
        gGL.glGetIntegerv(GL_RED_BITS, &bits[0]);
        gGL.glGetIntegerv(GL_GREEN_BITS, &bits[1]);
        gGL.glGetIntegerv(GL_BLUE_BITS, &bits[2]);
        gGL.glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
        EXPECT_EQ(c.red, bits[0]);
        EXPECT_EQ(c.green, bits[1]);
        EXPECT_EQ(c.blue, bits[2]);
        EXPECT_EQ(c.alpha, bits[3]);
        GLint depth = 0;
        gGL.glGetIntegerv(GL_DEPTH_BITS, &depth);
        // The depth buffer has 16 bits in both cases; the display setting changes only the colour
        // side.
        EXPECT_EQ(16, depth);
        EXPECT_EQ(c.format, GetMainGlesSurface().colorFormat);
        EXPECT_EQ(c.use32Bit ? 0 : 4, GetGraphicsDevice()->GetDefaultRTFormat());
        // The next round needs a new context with other channel sizes, so both calls are made
        // here; TearDown would come only after the last round.
        DestroyGraphicsDevice();
        DestroyContextAndSurface();
    }
}

TEST_F(GfxDeviceStartupTest, NoContextForTheSettingLeavesNoDevice)
{
    // 0 names OpenGL ES 1.1, whose least device draws on the surface; 2 names nothing.
    {
        gSettings.targetGlesGraphics = 0;
        LogCapture quiet;
        EXPECT_TRUE(InitializeGraphicsDevice());
        EXPECT_EQ(kGlesApi11, GetMainGlesSurface().api);
        DestroyGraphicsDevice();
        DestroyContextAndSurface();
    }
    // These lie on either side of the settings that work, 0 and 1. A failed start leaves no device
    // or context, so this loop needs no clean-up of its own.
    for (int setting : {2, -1})
    {
        gSettings.targetGlesGraphics = setting;
        LogCapture quiet;
        EXPECT_FALSE(InitializeGraphicsDevice()) << setting;
        EXPECT_FALSE(HasGraphicsDevice()) << setting;
        EXPECT_EQ(nullptr, GetGraphicsDevice());
        EXPECT_FALSE(HasGlesContext()) << setting;
    }
    // And no platform at all.
    SetCreatePlatformGfxDeviceFunc(nullptr);
    EXPECT_FALSE(InitializeGraphicsDevice());
    EXPECT_FALSE(HasGraphicsDevice());
}

TEST_F(GfxDeviceStartupTest, ExtensionQueriesWithoutAContextAskAgainLater)
{
    ResetGLExtensionCache();
    // No context (and, in a fresh process, no table): no extension string, so no extension.
    EXPECT_FALSE(HasGLExtension("GL_OES_depth24"));
    LogCapture quiet;
    ASSERT_TRUE(InitializeGraphicsDevice());
    const std::string extensions = LiveString(GL_EXTENSIONS);
    // The earlier false must not have stuck. The expected answer comes from the live string, so
    // the check holds whether or not the driver has the extension.
    EXPECT_EQ(FindExtensionToken(extensions.c_str(), "GL_OES_depth24"), HasGLExtension("GL_OES_depth24"));
    // Takes the first name in the list. With a single name there is no space, find returns npos
    // and substr yields the whole string.
    EXPECT_TRUE(HasGLExtension(extensions.substr(0, extensions.find(' ')).c_str()));
    ResetGLExtensionCache();
}

TEST_F(GfxDeviceStartupTest, SettingsComeFromThePlayerSettingsOrTheirDefaults)
{
    // The layer is the device profile's screen in pixels: the default profile's 320 x 480 points at 1.
    PlatformGfxDeviceSettings settings = GetPlatformGfxDeviceSettings();
    EXPECT_EQ(m_Settings->GetTargetGlesGraphics(), settings.targetGlesGraphics);
    EXPECT_EQ(m_Settings->GetUse32BitDisplayBuffer(), settings.use32BitDisplayBuffer);
    EXPECT_EQ(m_Settings->GetTargetResolution(), settings.targetResolution);
    EXPECT_EQ(320, settings.width);
    EXPECT_EQ(480, settings.height);
    DeviceProfile retina;
    // Pixels are points times scale with the fraction dropped: 320.4 x 2 = 640.8 becomes 640,
    // where rounding would give 641. The height is 568 x 2 = 1136.
    retina.screenWidthPoints = 320.4f;
    retina.screenHeightPoints = 568.0f;
    retina.scale = 2.0f;
    SetDeviceProfile(retina);
    settings = GetPlatformGfxDeviceSettings();
    EXPECT_EQ(640, settings.width);
    EXPECT_EQ(1136, settings.height);
    // A screen no surface can be gives the fallback size, and the log says why.
    DeviceProfile huge;
    // The height keeps its default of 480, so the screen is 5000 x 4 = 20000 by 480 x 4 = 1920.
    // Only the width is over the limit, yet both sides are replaced.
    huge.screenWidthPoints = 5000.0f;
    huge.scale = 4.0f;
    SetDeviceProfile(huge);
    {
        LogCapture log;
        settings = GetPlatformGfxDeviceSettings();
        EXPECT_EQ(640, settings.width);
        EXPECT_EQ(480, settings.height);
        EXPECT_TRUE(log.HasMessage("The device's screen of 20000 x 1920 pixels cannot be a drawing surface (1 to "
                                   "16384 pixels a side); the surface is 640 x 480 instead."));
    }
    // Back to the default profile, so the sizes below are 320 x 480 again.
    ResetDeviceProfile();
    // Without player settings: OpenGL ES 2.0, 32-bit, the layer's own size.
    SetManagerInTable(ManagerTable::kPlayerSettings, nullptr);
    settings = GetPlatformGfxDeviceSettings();
    EXPECT_EQ(1, settings.targetGlesGraphics);
    EXPECT_TRUE(settings.use32BitDisplayBuffer);
    EXPECT_EQ(0, settings.targetResolution);
    EXPECT_EQ(320, settings.width);
    EXPECT_EQ(480, settings.height);
    // Puts the manager back, so the teardown meets the table as SetUp left it.
    SetManagerInTable(ManagerTable::kPlayerSettings, m_Settings);
}

TEST_F(GfxDeviceStartupTest, TextureIdsStartAt11AndStayDistinctAcrossThreads)
{
    LogCapture quiet;
    ASSERT_TRUE(InitializeGraphicsDevice());
    GfxDevice* device = GetGraphicsDevice();
    // Nothing in this process has asked for an id before.
    EXPECT_EQ(11, device->CreateTextureID());
    EXPECT_EQ(12, device->CreateTextureID());

    const int kThreads = 8;
    const int kCalls = 10000;
    std::vector<std::vector<TextureID>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Each thread writes only to its own list, and the outer vector is sized before
                // any thread starts. The device's id counter is the one thing they contend for.
                ids[t].reserve(kCalls);
                for (int i = 0; i < kCalls; ++i)
                    ids[t].push_back(device->CreateTextureID());
            });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<TextureID> all;
    for (const std::vector<TextureID>& part : ids)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    // In sorted order equal ids would be neighbours, so finding no adjacent pair proves them
    // distinct.
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
    EXPECT_EQ(static_cast<size_t>(kThreads * kCalls), all.size());
    EXPECT_EQ(13, all.front());
    // 8 x 10000 distinct ids from 13 to 80012 fill the range exactly, so none was skipped.
    EXPECT_EQ(12 + kThreads * kCalls, all.back());
}
} // namespace
