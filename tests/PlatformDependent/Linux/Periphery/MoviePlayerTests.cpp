/*
 * Checks the life of a full-screen movie, from the pause of the player to its resume. Creating a
 * context pauses at once and schedules the real start on the main run loop, so the tests turn the
 * loop by hand before looking for a controller, player or overlay. Finishing, a failed start, a
 * touch on the overlay or the end of the context each lead to a resume, which a recorder notes in
 * order. The run loop, service profile, class state and clock are shared, so the fixture resets
 * them around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PlatformDependent/Linux/MainRunLoop.h"
#include "PlatformDependent/Linux/Orientation.h"
#include "PlatformDependent/Linux/Periphery/MoviePlayer.h"
#include "PlatformDependent/Linux/ScreenManagerIPhone.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "tests/PlatformDependent/Linux/Periphery/PauseRecorder.h"

namespace
{
// The clock is installed as a plain function pointer, which cannot carry state, so the time lives
// here.
double gNow = 0.0;
double FakeNow()
{
    return gNow;
}

class MoviePlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A start left over from another test would otherwise run on this test's first turn and
        // spoil its counts.
        GetMainRunLoop().Clear();
        ResetMovieServiceProfile();
        HalvoVideoViewController::ResetClassState();
        gNow = 10.0;
        SetMovieClockFunction(&FakeNow);
    }
    void TearDown() override
    {
        GetMainRunLoop().Clear();
        ResetMovieServiceProfile();
        HalvoVideoViewController::ResetClassState();
        // A null function takes the fake clock out again, so later tests do not read a frozen
        // time.
        SetMovieClockFunction(nullptr);
    }
    static ColorRGBAf Grey() { return ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f); }

    // Building the recorder installs the pause hook and destroying it removes the hook. As a
    // member it outlives the contexts in the test bodies, so the resume from their destructors is
    // recorded too.
    PauseRecorder m_Pauses;
};

TEST_F(MoviePlayerTest, PausesAtOnceStartsOnTheNextTurnAndResumesWhenFinished)
{
    // The last argument decides on the overlay that lets a touch cancel the movie; with false
    // there is none, as checked below.
    MoviePlayerContext context("file:///intro.mp4", Grey(), 2, 1, false);
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ((std::vector<bool>{true}), m_Pauses.calls());
    EXPECT_EQ(nullptr, context.GetMovieController());

    // The turn reports how many scheduled calls it ran, here just the start.
    EXPECT_EQ(1, GetMainRunLoop().RunOneTurn());
    ASSERT_NE(nullptr, context.GetMovieController());
    EXPECT_TRUE(context.GetMovieController()->IsPresented());
    MPMoviePlayer* player = context.GetMoviePlayer();
    ASSERT_NE(nullptr, player);
    EXPECT_EQ("file:///intro.mp4", player->contentURL);
    EXPECT_EQ(2, player->controlStyle);
    EXPECT_EQ(1, player->scalingMode);
    EXPECT_FLOAT_EQ(0.5f, player->backgroundColor.g);
    EXPECT_TRUE(player->observed);
    EXPECT_EQ(nullptr, context.GetAuxView());

    // Both notifications end playback; the second finds nothing left and only resumes again.
    context.moviePlayBackDidFinish();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(nullptr, context.GetMovieController());
    EXPECT_EQ(nullptr, context.GetMoviePlayer());
    context.moviePlayBackDidFinish();
    EXPECT_EQ((std::vector<bool>{true, false, false}), m_Pauses.calls());
}

TEST_F(MoviePlayerTest, AStartThatCannotMakeItsPlayerResumesThePlayer)
{
    // Either missing piece must undo the whole start: no controller, no overlay, and a resume to
    // match the pause made at construction. Without that resume the game would stay paused for
    // good.
    const struct
    {
        bool controller;
        bool player;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "controller " << c.controller << " player " << c.player);
        // The recorder is shared by both rows, so the calls of the first are dropped here.
        m_Pauses.Clear();
        MovieServiceProfile profile;
        profile.controllerAvailable = c.controller;
        profile.moviePlayerAvailable = c.player;
        SetMovieServiceProfile(profile);
        MoviePlayerContext context("file:///missing.mp4", Grey(), 0, 0, true);
        GetMainRunLoop().RunOneTurn();
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        EXPECT_EQ(nullptr, context.GetMovieController());
        EXPECT_EQ(nullptr, context.GetAuxView());
        EXPECT_EQ((std::vector<bool>{true, false}), m_Pauses.calls());
    }
}

TEST_F(MoviePlayerTest, TheOverlayIgnoresTouchesInTheFirstHalfSecond)
{
    MoviePlayerContext context("file:///intro.mp4", Grey(), 0, 0, true);
    GetMainRunLoop().RunOneTurn();
    CancelMovieView* overlay = context.GetAuxView();
    ASSERT_NE(nullptr, overlay);
    // The overlay takes its start time from the clock when the scheduled start runs, so the half
    // second is counted from 10.0.
    EXPECT_DOUBLE_EQ(10.0, overlay->GetMovieStartTime());
    EXPECT_TRUE(overlay->IsInWindow());

    // 0.49 seconds have passed, so the touch is ignored and the same overlay stays.
    gNow = 10.49;
    overlay->touchesEnded();
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(overlay, context.GetAuxView());

    // Exactly 0.5 seconds counts as late enough. Both times are exact in binary, so the comparison
    // does not depend on rounding. The overlay is gone after this touch and its pointer must not
    // be used again.
    gNow = 10.5;
    overlay->touchesEnded();
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(nullptr, context.GetAuxView());
    EXPECT_EQ((std::vector<bool>{true, false}), m_Pauses.calls());
}

TEST_F(MoviePlayerTest, AContextEndedBeforeItsStartResumesAndItsScheduledStartDoesNothing)
{
    {
        MoviePlayerContext context("file:///intro.mp4", Grey(), 0, 0, true);
    }
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    // The scheduled call is still in the loop and still counted, but it must notice that its
    // context no longer exists. The pause list below shows that it neither pauses nor resumes
    // again.
    EXPECT_EQ(1, GetMainRunLoop().RunOneTurn());
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ((std::vector<bool>{true, false}), m_Pauses.calls());
    m_Pauses.Clear();

    // One still playing is finished by its end.
    {
        MoviePlayerContext context("file:///intro.mp4", Grey(), 0, 0, true);
        GetMainRunLoop().RunOneTurn();
        ASSERT_TRUE(MoviePlayerContext::isPlaying());
    }
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ((std::vector<bool>{true, false}), m_Pauses.calls());
}

TEST_F(MoviePlayerTest, TheOlderRotationQuestionExistsOnlyBeforeSystemSix)
{
    // The version is global and the fixture does not restore it, so the test puts it back at its
    // end.
    const std::string saved = GetSystemVersion();
    const struct
    {
        const char* version;
        bool added;
        const char* encoding;
    } cases[] = {{"5.1", true, "c12@0:4i8"}, {"6.0", false, ""}, {"7.1", false, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Set-up runs once per process, so its memory has to be wiped before each version can be
        // tried.
        HalvoVideoViewController::ResetClassState();
        SetSystemVersion(c.version);
        HalvoVideoViewController::Initialize();
        EXPECT_EQ(c.added, HalvoVideoViewController::HasShouldAutorotateToInterfaceOrientation());
        // The type encoding is empty when the method was not added.
        EXPECT_STREQ(c.encoding, HalvoVideoViewController::GetAddedMethodTypeEncoding());
        // Once per process: a later system version does not undo the set-up.
        SetSystemVersion("9.0");
        HalvoVideoViewController::Initialize();
        EXPECT_EQ(c.added, HalvoVideoViewController::HasShouldAutorotateToInterfaceOrientation());
    }
    SetSystemVersion(saved);
}

TEST_F(MoviePlayerTest, TheControllerRotatesAsTheEngineAllowsAndStopsPinching)
{
    // The rotation answers come from the screen manager, so it has to exist before the controller
    // is asked.
    ASSERT_TRUE(InitScreenManager());
    GetScreenManagerIPhone()->SetNativeSize(320, 480);
    ApplyOrientation(1);
    MoviePlayerContext context("file:///intro.mp4", Grey(), 0, 0, false);
    GetMainRunLoop().RunOneTurn();
    HalvoVideoViewController* controller = context.GetMovieController();
    ASSERT_NE(nullptr, controller);

    ScreenManagerIPhone& screen = *GetScreenManagerIPhone();
    screen.SetDefaultOrientation(5);
    screen.SetOrientationEnabled(15, true);
    // Orientations 1, 3 and 4 remain. Each one gives the bit 1 << orientation, so the mask is 2 |
    // 8 | 16 = 26, without the 4 that stands for orientation 2.
    screen.SetOrientationEnabled(2, false);
    EXPECT_TRUE(controller->shouldAutorotate());
    EXPECT_EQ(2 | 8 | 16, controller->supportedInterfaceOrientations());
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(2));
    // A fixed default of 3 turns automatic rotation off and leaves just its own bit, 1 << 3 = 8,
    // though 1 and 4 are still enabled.
    screen.SetDefaultOrientation(3);
    EXPECT_FALSE(controller->shouldAutorotate());
    EXPECT_EQ(8, controller->supportedInterfaceOrientations());
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(4));

    // The shell takes the controller's orientation on its next check.
    screen.SetDefaultOrientation(5);
    controller->SetInterfaceOrientation(4);
    controller->didRotateFromInterfaceOrientation(1);
    // The rotation only reports the new orientation; this check is what makes it the current one.
    CheckOrientation();
    EXPECT_EQ(4, GetCurrentOrientation());

    GestureRecognizerRecord pinch{true, true};
    GestureRecognizerRecord pan{true, false};
    TouchRecord touch;
    // The list mixes a pinch, another gesture and a null entry: only the pinch is switched off,
    // and the null must be skipped.
    touch.gestureRecognizers = {&pinch, &pan, nullptr};
    controller->touchesBegan({touch});
    EXPECT_FALSE(pinch.enabled);
    EXPECT_TRUE(pan.enabled);

    // The movie ends while the screen manager its controller relies on still exists.
    context.stop();
    ReleaseScreenManager();
    // The fixture leaves the orientation alone, so it is reset here for the tests that follow.
    ResetOrientationState();
}
} // namespace
