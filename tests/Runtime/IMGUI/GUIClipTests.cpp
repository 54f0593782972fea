/*
 * Checks the stack of GUI clips that turns points, rects and the current input event from screen
 * into clip coordinates and back. The tests call BeginOnGUI, which lays down a huge base clip,
 * then push rects given in their parent's coordinates and pop them again. The event goes along
 * with these calls because they rewrite its mouse position and delta. EndOnGUI closes the pass and
 * reports an unbalanced stack. The last test adds a headless device, since a repaint event also
 * loads a projection.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Misc/InputEvent.h"
#include "core-math/Matrix4x4.h"
#include "tests/LogCapture.h"

namespace
{
InputEvent Event(int type, float x, float y, float dx = 0.0f, float dy = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(dx, dy);
    return event;
}

::testing::AssertionResult PointIs(const Vector2f& actual, float x, float y)
{
    // The tolerance allows for rounding once a point has passed through a matrix or its inverse.
    if (std::abs(actual.x - x) < 1e-4f && std::abs(actual.y - y) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ")";
}

::testing::AssertionResult RectIs(const Rectf& actual, float x, float y, float width, float height)
{
    // Exact comparison works because the expected rects are small whole numbers, which floats hold
    // without rounding.
    if (actual.x == x && actual.y == y && actual.width == width && actual.height == height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", "
                                         << actual.height << ")";
}

const Vector2f kZero(0.0f, 0.0f);

TEST(GUIClipTest, PointsCrossBetweenClipAndScreen)
{
    GUIClipState clip;
    InputEvent event = Event(0, 0, 0);
    // An empty stack converts everything to zeros.
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(3, 4)), 0, 0));
    EXPECT_TRUE(RectIs(clip.Unclip(Rectf(1, 2, 3, 4)), 0, 0, 0, 0));

    clip.BeginOnGUI(event);
    ASSERT_EQ(1u, clip.GetClipCount());
    // The base clip starts at -10000, yet local (0, 0) still unclips to screen (0, 0), so its
    // scroll offset has to cancel that origin.
    EXPECT_TRUE(RectIs(clip.GetTopClip()->physicalRect, -10000, -10000, 40000, 40000));
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(0, 0)), 0, 0));

    // A local point maps to the screen as rect origin plus scroll plus point, so (0, 0) gives x =
    // 10 + 0 and y = 20 - 5 = 15. The visible rect has the negated scroll as its corner, hence (0,
    // 5).
    clip.Push(event, Rectf(10, 20, 100, 100), Vector2f(0, -5), kZero, false);
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(0, 0)), 10, 15));
    EXPECT_TRUE(PointIs(clip.Clip(Vector2f(10, 15)), 0, 0));
    EXPECT_TRUE(RectIs(clip.Unclip(Rectf(1, 2, 3, 4)), 11, 17, 3, 4));
    EXPECT_TRUE(RectIs(clip.GetVisibleRect(), 0, 5, 100, 100));

    // A nested clip sits in its parent's coordinates.
    clip.Push(event, Rectf(5, 5, 20, 20), kZero, kZero, false);
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(1, 1)), 16, 21));
    clip.Pop(event);
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(0, 0)), 10, 15));
}

TEST(GUIClipTest, RectsAreCutToTheirParentKeepingContentsInPlace)
{
    GUIClipState clip;
    InputEvent event = Event(0, 150, 150);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(100, 100, 200, 200), kZero, kZero, false);

    // 30 left of the parent: starts at the parent's edge, the cut part in the scroll.
    clip.Push(event, Rectf(-30, 10, 100, 50), kZero, kZero, false);
    const GUIClip* top = clip.GetTopClip();
    // The pushed rect would span x 70 to 170 on screen, but the parent begins at 100, which leaves
    // a width of 70. A scroll of -30 keeps local (0, 0) at 70, so the contents don't slide when
    // the clip is cut.
    EXPECT_TRUE(RectIs(top->physicalRect, 100, 110, 70, 50));
    EXPECT_TRUE(PointIs(top->scrollOffset, -30, 0));
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(0, 0)), 70, 110));
    EXPECT_TRUE(clip.IsMouseInside());
    clip.Pop(event);

    // Past the right and bottom edges: cut there.
    clip.Push(event, Rectf(150, 180, 100, 100), kZero, kZero, false);
    // The origin is 100 + 150 = 250 and 100 + 180 = 280; the parent ends at 300 on both axes,
    // leaving 50 by 20.
    EXPECT_TRUE(RectIs(clip.GetTopClip()->physicalRect, 250, 280, 50, 20));
    EXPECT_FALSE(clip.IsMouseInside());
    clip.Pop(event);

    // Wholly outside: nothing visible, every pointer outside.
    clip.Push(event, Rectf(500, 0, 100, 100), kZero, kZero, false);
    EXPECT_EQ(0.0f, clip.GetTopClip()->physicalRect.width);
    EXPECT_FALSE(clip.IsMouseInside());
    clip.Pop(event);
    EXPECT_TRUE(clip.IsMouseInside());

    // Render offsets add up, or restart at the clip's origin.
    clip.Push(event, Rectf(10, 10, 50, 50), Vector2f(0, 0), Vector2f(3, 4), false);
    EXPECT_TRUE(PointIs(clip.GetTopClip()->renderOffset, 3, 4));
    clip.Push(event, Rectf(5, 5, 10, 10), Vector2f(-1, -2), Vector2f(1, 1), true);
    // The true flag drops the inherited (3, 4). The offset restarts from the screen origin, 100 +
    // 10 + 5 = 115, plus the scroll and the new offset, which gives (115, 114).
    EXPECT_TRUE(PointIs(clip.GetTopClip()->renderOffset, 115 - 1 + 1, 115 - 2 + 1));
}

TEST(GUIClipTest, TheEventReadsInClipCoordinatesUntilTheEnd)
{
    GUIClipState clip;
    InputEvent drag = Event(3, 50, 60, 4, 2);
    clip.BeginOnGUI(drag);
    clip.Push(drag, Rectf(10, 20, 100, 100), Vector2f(0, 0), kZero, false);
    // The position shifts by the clip's origin, 50 - 10 and 60 - 20, while the delta is a
    // difference of positions and a shift leaves it alone.
    EXPECT_TRUE(PointIs(drag.mousePosition, 40, 40));
    EXPECT_TRUE(PointIs(drag.delta, 4, 2));
    // The script moves the mouse; the end puts back what the begin saw.
    drag.mousePosition = Vector2f(1, 1);
    clip.Pop(drag);
    // Adding the clip's origin back to the script's (1, 1) would give (11, 21); the position has
    // to come from what the state remembered at the begin.
    EXPECT_TRUE(PointIs(drag.mousePosition, 50, 60));
    clip.EndOnGUI(drag);
    EXPECT_TRUE(PointIs(drag.mousePosition, 50, 60));
    EXPECT_TRUE(PointIs(drag.delta, 4, 2));
    EXPECT_EQ(0u, clip.GetClipCount());

    // Under a scaling matrix the delta scales, but a scroll wheel's delta is no pointer motion.
    Matrix4x4f twice;
    twice.SetScale(Vector3f(2, 2, 1));
    for (int type : {3, 6})
    {
        InputEvent event = Event(type, 50, 60, 4, 2);
        clip.BeginOnGUI(event);
        clip.SetMatrix(event, twice);
        clip.Push(event, Rectf(10, 20, 100, 100), kZero, kZero, false);
        // The inverse matrix applies before the clip's shift: 50 / 2 - 10 = 15 and 60 / 2 - 20 =
        // 10. The other order would give (20, 20).
        EXPECT_TRUE(PointIs(event.mousePosition, 15, 10)) << type;
        EXPECT_TRUE(PointIs(event.delta, type == 6 ? 4.0f : 2.0f, type == 6 ? 2.0f : 1.0f)) << type;
        clip.Pop(event);
        clip.EndOnGUI(event);
        EXPECT_TRUE(PointIs(event.delta, 4, 2)) << type;
    }
}

TEST(GUIClipTest, TheMatrixMapsPointsAndSingularOnesAreRefused)
{
    GUIClipState clip;
    InputEvent event = Event(0, 20, 20);
    clip.BeginOnGUI(event);
    Matrix4x4f twice;
    twice.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, twice);
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(5, 5)), 10, 10));
    EXPECT_TRUE(PointIs(clip.Clip(Vector2f(10, 10)), 5, 5));
    EXPECT_TRUE(PointIs(event.mousePosition, 10, 10));
    // Rects are shifted only.
    EXPECT_TRUE(RectIs(clip.Unclip(Rectf(5, 5, 1, 1)), 5, 5, 1, 1));

    // A projective w of 0 gives 0 rather than a division.
    Matrix4x4f vanishing;
    // With the other entries as in identity, w becomes x + z, which is 0 for (0, 7), while the
    // matrix stays invertible. It has to be, because a refused matrix would leave `twice` in force
    // and give (0, 14).
    vanishing.Get(3, 0) = 1.0f;
    vanishing.Get(3, 3) = 0.0f;
    vanishing.Get(2, 3) = 1.0f;
    vanishing.Get(2, 2) = 0.0f;
    vanishing.Get(3, 2) = 1.0f;
    clip.SetMatrix(event, vanishing);
    EXPECT_TRUE(PointIs(clip.Unclip(Vector2f(0, 7)), 0, 0));
    // Restores a known matrix, so the checks below can show that a refused one leaves both the
    // matrix and its inverse as they were.
    clip.SetMatrix(event, twice);

    LogCapture log;
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(event, flat);
    EXPECT_EQ(1u, log.CountMessages("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be "
                                    "invertible. Did you scale by 0 on Z-axis?"));
    EXPECT_EQ(2.0f, clip.GetMatrix().Get(0, 0));
    EXPECT_EQ(0.5f, clip.GetInverseMatrix().Get(0, 0));
}

TEST(GUIClipTest, UnbalancedStacksAreReportedAtTheEnd)
{
    const std::string pushingMore =
        "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const std::string poppingMore =
        "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    const std::string invalidPop = "Invalid GUIClip stack popping";
    // event type, pushes, pops, cleared before the end, expected messages in order
    const struct
    {
        // Types 11 and 12 expect no report even with two clips left over, while type 7 reports a
        // single one.
        int type;
        int pushes;
        int pops;
        bool cleared;
        std::vector<std::string> messages;
    } cases[] = {
        {7, 2, 1, false, {pushingMore}},
        {0, 0, 1, false, {invalidPop}},
        {7, 1, 1, false, {}},
        {7, 0, 0, true, {poppingMore}},
        {11, 2, 0, false, {}},
        {12, 2, 0, false, {}},
        {12, 0, 0, true, {}},
    };
    for (const auto& c : cases)
    {
        GUIClipState clip;
        InputEvent event = Event(c.type, 0, 0);
        LogCapture log;
        clip.BeginOnGUI(event);
        for (int i = 0; i < c.pushes; ++i)
            clip.Push(event, Rectf(0, 0, 10, 10), kZero, kZero, false);
        for (int i = 0; i < c.pops; ++i)
            clip.Pop(event);
        // Clear stands in for popping too much, since a Pop with just the base clip on the stack
        // gets its own message instead.
        if (c.cleared)
            clip.Clear();
        clip.EndOnGUI(event);
        std::vector<std::string> messages;
        for (const LogCapture::Entry& entry : log.Entries())
            messages.push_back(entry.message);
        // Comparing the whole list makes an extra or repeated message fail as well as a missing
        // one.
        EXPECT_EQ(c.messages, messages) << c.type << " " << c.pushes << " " << c.pops;
        // The next begin repairs the stack.
        clip.BeginOnGUI(event);
        EXPECT_EQ(1u, clip.GetClipCount());
    }

    GUIClipState empty;
    InputEvent event = Event(0, 0, 0);
    LogCapture log;
    empty.Push(event, Rectf(0, 0, 10, 10), kZero, kZero, false);
    EXPECT_EQ(1u, log.CountMessages("GUIClip pushing empty stack not allowed."));
    EXPECT_EQ(0u, empty.GetClipCount());
}

// The repaint projection maps a clip's local (0, 0) onto its pixel on the target.
TEST(GUIClipTest, RepaintLoadsTheClipsProjection)
{
    HeadlessGfxDevice device(200, 100);
    SetGraphicsDevice(&device);
    InitScreenManager();
    GetScreenManager()->SetCurrentResolution(200, 100);

    GUIClipState clip;
    InputEvent repaint = Event(7, 0, 0);
    clip.BeginOnGUI(repaint);
    clip.Push(repaint, Rectf(100, 50, 40, 30), kZero, kZero, false);
    // Starts at -1 so that a viewport nobody wrote can't pass for the expected zeros.
    int viewport[4] = {-1, -1, -1, -1};
    device.GetViewport(viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(200, viewport[2]);
    EXPECT_EQ(100, viewport[3]);
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    // Local (0, 0) is pixel (100, 50): NDC (0, 0); local (10, 10) is pixel (110, 60).
    const struct
    {
        Vector2f local;
        Vector2f pixel;
    } points[] = {{Vector2f(0, 0), Vector2f(100, 50)}, {Vector2f(10, 10), Vector2f(110, 60)}};
    // Turns NDC back into pixels, flipping y because NDC points up and the GUI down. Local (10,
    // 10) has NDC (0.1, -0.2), so x = 1.1 * 0.5 * 200 = 110 and y = 1.2 * 0.5 * 100 = 60.
    for (const auto& p : points)
    {
        Vector3f ndc;
        projection.PerspectiveMultiplyPoint3(Vector3f(p.local.x, p.local.y, 0), ndc);
        EXPECT_NEAR(p.pixel.x, (ndc.x + 1.0f) * 0.5f * 200.0f, 1e-3f);
        EXPECT_NEAR(p.pixel.y, (1.0f - ndc.y) * 0.5f * 100.0f, 1e-3f);
    }
    EXPECT_TRUE(RectIs(GetGUIClipTextureRect(), 0, 0, 40, 30));

    // Other events leave the device alone.
    device.SetProjectionMatrix(Matrix4x4f::identity());
    InputEvent down = Event(0, 0, 0);
    clip.BeginOnGUI(down);
    clip.Push(down, Rectf(100, 50, 40, 30), kZero, kZero, false);
    EXPECT_TRUE(device.GetProjectionMatrix().IsIdentity());

    // The device is a local variable, so the global pointer to it must be cleared before it goes
    // out of scope. The checks above use EXPECT rather than ASSERT, so a failed one doesn't return
    // early and skip this.
    ReleaseScreenManager();
    SetGraphicsDevice(nullptr);
}
} // namespace
