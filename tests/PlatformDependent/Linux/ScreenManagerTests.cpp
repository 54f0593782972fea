/*
 * Tests the general screen manager, where requests for a resolution or a cursor lock are stored
 * first and take effect in Update. An accepted resolution goes through the surface rebuild
 * callback and only then becomes the current size. RecordRebuild notes what the callback received
 * and what the manager reported meanwhile, in a list that the fixture empties before each test.
 * Apart from the lifetime test, the tests use managers of their own on the stack instead of the
 * global instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/ScreenManager.h"

namespace
{
struct Rebuild
{
    int width;
    int height;
    bool fullScreen;
    int refreshRate;
    // The size the manager reported while the callback ran.
    int widthSeen;
};

std::vector<Rebuild> gRebuilds;

// The user data must be the manager that makes the call, because its width is read back in the
// middle of the rebuild.
void RecordRebuild(int width, int height, bool fullScreen, int refreshRate, void* userData)
{
    ScreenManager& screen = *static_cast<ScreenManager*>(userData);
    gRebuilds.push_back({width, height, fullScreen, refreshRate, screen.GetWidth()});
}

class ScreenManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The lifetime test expects no instance at its start, so one left behind by earlier code
        // is released first.
        ReleaseScreenManager();
        gRebuilds.clear();
    }
    void TearDown() override { ReleaseScreenManager(); }
};

TEST_F(ScreenManagerTest, InstanceExistsBetweenInitAndRelease)
{
    EXPECT_EQ(GetScreenManager(), nullptr);
    ASSERT_TRUE(InitScreenManager(640, 480));
    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);
    // A second init keeps the first instance.
    EXPECT_FALSE(InitScreenManager(320, 200));
    EXPECT_EQ(GetScreenManager(), screen);
    EXPECT_EQ(screen->GetWidth(), 640);
    EXPECT_EQ(screen->GetHeight(), 480);
    // -1 stands for no request, both on a new manager and after Update has applied one.
    EXPECT_EQ(screen->GetRequestedWidth(), -1);
    EXPECT_EQ(screen->GetRequestedHeight(), -1);
    EXPECT_FALSE(screen->GetCursorInsideWindow());
    EXPECT_FALSE(screen->GetLockCursor());
    EXPECT_TRUE(screen->GetShowCursor());
    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManager(), nullptr);
    // A second release with no instance left must do nothing.
    ReleaseScreenManager();
}

TEST_F(ScreenManagerTest, ResolutionRequestWaitsForUpdateAndRebuildsTheSurface)
{
    ScreenManager screen(480, 320);
    screen.SetSurfaceRebuildCallback(&RecordRebuild, &screen);
    ASSERT_TRUE(screen.RequestResolution(800, 600, false, 0));
    // A later request replaces the earlier one.
    ASSERT_TRUE(screen.RequestResolution(1024, 768, false, 30));
    EXPECT_TRUE(screen.HasPendingResolution());
    EXPECT_EQ(screen.GetRequestedWidth(), 1024);
    EXPECT_EQ(screen.GetRequestedHeight(), 768);
    EXPECT_FALSE(screen.GetRequestedFullScreen());
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 30);
    EXPECT_EQ(screen.GetWidth(), 480);

    screen.Update();
    ASSERT_EQ(gRebuilds.size(), 1u);
    EXPECT_EQ(gRebuilds[0].width, 1024);
    EXPECT_EQ(gRebuilds[0].height, 768);
    EXPECT_FALSE(gRebuilds[0].fullScreen);
    EXPECT_EQ(gRebuilds[0].refreshRate, 30);
    // The surface is rebuilt before the size changes.
    EXPECT_EQ(gRebuilds[0].widthSeen, 480);
    EXPECT_EQ(screen.GetWidth(), 1024);
    EXPECT_EQ(screen.GetHeight(), 768);
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_EQ(screen.GetRefreshRate(), 30);
    EXPECT_FALSE(screen.HasPendingResolution());
    EXPECT_EQ(screen.GetRequestedWidth(), -1);

    // Nothing pending: no rebuild; a refresh rate of 0 keeps the current one.
    screen.Update();
    EXPECT_EQ(gRebuilds.size(), 1u);
    // The rate 0 is resolved before the callback runs: it receives 30, the rate set by the earlier
    // request, and not 0.
    ASSERT_TRUE(screen.RequestResolution(640, 480, true, 0));
    screen.Update();
    ASSERT_EQ(gRebuilds.size(), 2u);
    EXPECT_EQ(gRebuilds[1].refreshRate, 30);
    EXPECT_TRUE(screen.IsFullScreen());
}

TEST_F(ScreenManagerTest, UnusableSizesAreRefused)
{
    struct Case
    {
        int width;
        int height;
        int refreshRate;
    };
    // Sizes must lie between 1 and 16384, and a rate must not be negative. Each case breaks one of
    // these rules.
    const Case cases[] = {
        {0, 480, 60},     {640, 0, 60},     {-1, 480, 60},  {640, -5, 60},
        {16385, 480, 60}, {640, 16385, 60}, {640, 480, -1},
    };
    ScreenManager screen(480, 320);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" +
                     std::to_string(c.refreshRate));
        EXPECT_FALSE(screen.RequestResolution(c.width, c.height, false, c.refreshRate));
        EXPECT_FALSE(screen.HasPendingResolution());
        // SetSurfaceSize takes no rate, so the case with rate -1 is left out: its 640 by 480 is a
        // usable size and would be accepted.
        if (c.refreshRate >= 0)
        {
            EXPECT_FALSE(screen.SetSurfaceSize(c.width, c.height));
        }
    }
    screen.Update();
    EXPECT_EQ(screen.GetWidth(), 480);
    EXPECT_EQ(screen.GetHeight(), 320);
    // Both ends of the range are accepted. The request only waits, as no Update follows, while
    // SetSurfaceSize changes the size at once, so the width reads 1.
    EXPECT_TRUE(screen.RequestResolution(16384, 16384, false, 0));
    EXPECT_TRUE(screen.SetSurfaceSize(1, 1));
    EXPECT_EQ(screen.GetWidth(), 1);

    // A constructor size that cannot be a surface becomes 1.
    ScreenManager bad(0, -3);
    EXPECT_EQ(bad.GetWidth(), 1);
    EXPECT_EQ(bad.GetHeight(), 1);
}

TEST_F(ScreenManagerTest, CursorLockChangesAtUpdate)
{
    ScreenManager screen(480, 320);
    screen.SetLockCursor(true);
    EXPECT_TRUE(screen.HasPendingCursorLock());
    EXPECT_FALSE(screen.GetLockCursor());
    screen.Update();
    EXPECT_TRUE(screen.GetLockCursor());
    EXPECT_FALSE(screen.HasPendingCursorLock());

    // Locking and releasing again before the update leaves the lock as it was.
    screen.SetLockCursor(false);
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.HasPendingCursorLock());
    screen.Update();
    EXPECT_TRUE(screen.GetLockCursor());

    screen.SetLockCursor(false);
    screen.Update();
    EXPECT_FALSE(screen.GetLockCursor());

    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetCursorInsideWindow(false);
    EXPECT_FALSE(screen.GetCursorInsideWindow());
}

// A request made while the surface is rebuilt waits for the next frame.
TEST_F(ScreenManagerTest, RequestFromTheRebuildCallbackWaitsForTheNextUpdate)
{
    ScreenManager screen(480, 320);
    // The callback asks for another size only at width 800; otherwise each rebuild would request a
    // further one and the second Update would leave work behind.
    screen.SetSurfaceRebuildCallback(
        [](int width, int, bool, int, void* userData)
        {
            gRebuilds.push_back({width, 0, false, 0, 0});
            if (width == 800)
                static_cast<ScreenManager*>(userData)->RequestResolution(400, 300, false, 0);
        },
        &screen);
    ASSERT_TRUE(screen.RequestResolution(800, 600, false, 0));
    screen.Update();
    EXPECT_EQ(screen.GetWidth(), 800);
    // The request made inside the callback must survive the Update that called it. Clearing the
    // pending request after the callback would lose the 400, so the order inside Update matters.
    EXPECT_EQ(screen.GetRequestedWidth(), 400);
    screen.Update();
    EXPECT_EQ(screen.GetWidth(), 400);
    EXPECT_EQ(gRebuilds.size(), 2u);
}
} // namespace
