/*
 * Checks the render manager's camera lists, the order of its two passes, the current camera and
 * viewport, the camera renderables and the OnRenderObject walk. Cameras do not really draw here:
 * SetUp installs RecordDraw as the render callback, which notes the camera's name in gDrawn and
 * runs an action planted in gOnDraw. Through such actions a test edits the manager in the middle
 * of a pass. The callbacks and lists are globals, so they are reset around each camera test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
std::vector<std::string> gDrawn;
// Run once when the named camera draws.
std::map<std::string, std::function<void()>> gOnDraw;

// Stands in for drawing a camera.
void RecordDraw(Camera& camera)
{
    const std::string name = camera.GetName();
    gDrawn.push_back(name);
    auto it = gOnDraw.find(name);
    if (it != gOnDraw.end())
    {
        // The action is copied and its entry erased before it runs, so it fires once and may plant
        // a new action under the same name without being wiped afterwards.
        std::function<void()> action = it->second;
        gOnDraw.erase(it);
        action();
    }
}

using cameratest::Make;

class RenderManagerTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        gDrawn.clear();
        gOnDraw.clear();
        SetCameraRenderCallback(&RecordDraw);
    }

    void TearDown() override
    {
        // The callback is removed before the actions are cleared, as those hold references to
        // locals of a test that has ended.
        SetCameraRenderCallback(nullptr);
        gOnDraw.clear();
        CameraFixture::TearDown();
    }

    // One frame in the order the tests rely on: cameras with a target first, then those on the
    // screen.
    void Frame()
    {
        m_Manager->RenderOffscreenCameras();
        m_Manager->DrawCameras();
    }
};

typedef std::vector<std::string> Names;

TEST_F(RenderManagerTest, CamerasDrawByDepthAndEqualDepthsInTheOrderAdded)
{
    // Added out of depth order on purpose. The cameras b, c and d share depth 1 and are
    // interleaved with others, so their order shows that ties keep the order of adding.
    MakeCamera("b", 1.0f);
    MakeCamera("a", 0.0f);
    MakeCamera("c", 1.0f);
    MakeCamera("first", -5.0f);
    MakeCamera("d", 1.0f);
    Frame();
    EXPECT_EQ(gDrawn, (Names{"first", "a", "b", "c", "d"}));
}

TEST_F(RenderManagerTest, ACameraWithATargetMovesToTheOffscreenListAndDrawsFirst)
{
    // The depths are chosen against the expected result: screen at -10 would precede target at 10
    // in one sorted list, so target can come first only through the off-screen pass.
    Camera* screen = MakeCamera("screen", -10.0f);
    Camera* target = MakeCamera("target", 10.0f);
    EXPECT_EQ(m_Manager->GetOnscreenCameras(), Ids({screen, target}));
    // Setting the target re-adds a listed camera, so it moves at once.
    target->SetTargetTexture(MakeTarget(16, 16));
    EXPECT_EQ(m_Manager->GetOnscreenCameras(), Ids({screen}));
    EXPECT_EQ(m_Manager->GetOffscreenCameras(), Ids({target}));
    EXPECT_EQ(m_Manager->GetCameras(), Ids({screen, target}));
    Frame();
    EXPECT_EQ(gDrawn, (Names{"target", "screen"}));

    // Back to the screen, by depth among the on-screen cameras; a camera that is not listed stays out.
    target->SetTargetTexture(nullptr);
    EXPECT_EQ(m_Manager->GetOnscreenCameras(), Ids({screen, target}));
    EXPECT_TRUE(m_Manager->GetOffscreenCameras().empty());
    Camera* disabled = MakeCamera("disabled", 0.0f, false);
    // Setting a target on a disabled camera only stores it; the camera enters the off-screen list
    // when it is enabled.
    disabled->SetTargetTexture(MakeTarget(4, 4));
    EXPECT_TRUE(m_Manager->GetOffscreenCameras().empty());
    disabled->SetEnabled(true);
    EXPECT_EQ(m_Manager->GetOffscreenCameras(), Ids({disabled}));
}

TEST_F(RenderManagerTest, EditsDuringAPassWaitForItsEnd)
{
    Camera* late = MakeCamera("late", 5.0f, false);
    Camera* dropped = MakeCamera("dropped", 2.0f);
    Camera* offscreen = MakeCamera("offscreen");
    offscreen->SetTargetTexture(MakeTarget(8, 8));
    // The camera is already listed here. Adding it again must not list it twice, as the frame
    // below draws it once.
    m_Manager->AddCamera(*offscreen);
    MakeCamera("main", 1.0f);

    // Enabled while the off-screen pass runs: drawn in this frame's on-screen pass.
    gOnDraw["offscreen"] = [&]()
    {
        late->SetEnabled(true);
        // The two are dropped and main; late joins them when the off-screen pass ends.
        EXPECT_EQ(m_Manager->GetOnscreenCameras().size(), 2u) << "not listed while the pass runs";
    };
    // Disabled by an earlier camera of the pass: stays listed until the end but is skipped.
    gOnDraw["main"] = [&]()
    {
        dropped->SetEnabled(false);
        // Now dropped, main and late are listed. By depth main (1) draws before dropped (2), so
        // dropped is disabled before its turn comes.
        EXPECT_EQ(m_Manager->GetOnscreenCameras().size(), 3u);
    };
    Frame();
    EXPECT_EQ(gDrawn, (Names{"offscreen", "main", "late"}));
    EXPECT_EQ(m_Manager->GetOnscreenCameras().size(), 2u);

    // A camera enabled during the on-screen pass draws from the next frame on.
    Camera* next = MakeCamera("next", 9.0f, false);
    // Depth 9 would place this camera after the one drawing now, yet it still has to wait, since
    // the running pass does not take in additions.
    gOnDraw["main"] = [&]() { next->SetEnabled(true); };
    gDrawn.clear();
    Frame();
    EXPECT_EQ(gDrawn, (Names{"offscreen", "main", "late"}));
    gDrawn.clear();
    Frame();
    EXPECT_EQ(gDrawn, (Names{"offscreen", "main", "late", "next"}));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnscreenCameraCurrent)
{
    Camera* first = MakeCamera("first", 0.0f);
    Camera* second = MakeCamera("second", 1.0f);
    Frame();
    EXPECT_EQ(m_Manager->GetCurrentCamera(), second) << "left at the last camera drawn";
    second->SetEnabled(false);
    // Removal falls back to the first camera still on the screen, and to null when none is left.
    EXPECT_EQ(m_Manager->GetCurrentCamera(), first);
    first->SetEnabled(false);
    EXPECT_EQ(m_Manager->GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, SetWindowRectResetsOnlyAutomaticOnscreenAspects)
{
    Camera* screen = MakeCamera("screen");
    Camera* offscreen = MakeCamera("offscreen");
    RenderTexture* target = MakeTarget(16, 16);
    offscreen->SetTargetTexture(target);
    m_Manager->AddCamera(*offscreen);
    offscreen->ResetAspect();
    EXPECT_FLOAT_EQ(offscreen->GetAspect(), 1.0f);

    // Recomputing the off-screen aspect would now give 32 / 16 = 2, and the window below gives 100
    // / 50 = 2 as well. The expected 1 therefore shows that neither was applied.
    target->SetWidth(32);

    target->SetHeight(16);
    m_Manager->SetWindowRect(Rectf(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(screen->GetAspect(), 2.0f);
    EXPECT_FLOAT_EQ(offscreen->GetAspect(), 1.0f) << "off-screen aspects follow their target only";
}

TEST_F(RenderManagerTest, TheOffscreenPassLeavesTheCurrentViewportAsItFoundIt)
{
    Camera* offscreen = MakeCamera("offscreen");
    offscreen->SetTargetTexture(MakeTarget(8, 8));
    m_Manager->AddCamera(*offscreen);
    // The viewport is changed from inside the pass, so the check below fails unless the manager
    // puts back the value it had before the pass.
    gOnDraw["offscreen"] = [&]() { m_Manager->SetCurrentViewport(RectInt(1, 2, 3, 4)); };
    m_Manager->SetCurrentViewport(RectInt(10, 20, 30, 40));
    m_Manager->RenderOffscreenCameras();
    EXPECT_EQ(gDrawn, (Names{"offscreen"}));
    EXPECT_EQ(m_Manager->GetCurrentViewport(), RectInt(10, 20, 30, 40));
}

// Draws nothing, because the test looks only at addresses and queues.
struct FakeRenderable : public CameraRenderable
{
    void RenderNow() override {}
};

TEST_F(RenderManagerTest, CameraRenderablesKeepQueueAndInsertionOrder)
{
    FakeRenderable a, b, c;
    m_Manager->AddCameraRenderable(a, 3000);
    m_Manager->AddCameraRenderable(b, 2000);
    m_Manager->AddCameraRenderable(c, 3000);
    // The same object under a second queue makes a second entry instead of moving the first one.
    // Removing it later takes out both.
    m_Manager->AddCameraRenderable(a, 1000);
    std::vector<std::pair<int, CameraRenderable*>> entries(m_Manager->GetCameraRenderables().begin(),
                                                           m_Manager->GetCameraRenderables().end());
    EXPECT_EQ(entries, (std::vector<std::pair<int, CameraRenderable*>>{
                           {1000, &a}, {2000, &b}, {3000, &a}, {3000, &c}}));
    m_Manager->RemoveCameraRenderable(a);
    entries.assign(m_Manager->GetCameraRenderables().begin(), m_Manager->GetCameraRenderables().end());
    EXPECT_EQ(entries, (std::vector<std::pair<int, CameraRenderable*>>{{2000, &b}, {3000, &c}}));
}

std::vector<Behaviour*> gRenderObjectCalls;
// Points at nodes local to the test, in the order they were linked, so that the callback can
// unlink one during the walk.
std::vector<ListNode<Behaviour>*> gNodes;

void RecordRenderObject(Behaviour& behaviour)
{
    gRenderObjectCalls.push_back(&behaviour);
    // The first one called unlinks the one linked last.
    if (gRenderObjectCalls.size() == 1)
        gNodes.back()->RemoveFromList();
}

TEST_F(RenderManagerTest, OnRenderObjectGoesFirstLinkedFirstAndSurvivesUnlinking)
{
    Behaviour* behaviours[3] = {MakeCamera("a"), MakeCamera("b"), MakeCamera("c")};
    // Sized up front because the list and gNodes keep the addresses of these nodes; growing the
    // vector would move them.
    std::vector<ListNode<Behaviour>> nodes(3);
    gNodes.clear();
    for (size_t i = 0; i < 3; ++i)
    {
        nodes[i].SetData(behaviours[i]);
        gNodes.push_back(&nodes[i]);
        // Pushing each to the front leaves c, b, a from front to back. The walk starts at the
        // back, so a is called first and unlinks c, then b is called and c never is.
        m_Manager->GetRenderObjectBehaviours().PushFront(nodes[i]);
    }
    gRenderObjectCalls.clear();
    SetRenderObjectCallback(&RecordRenderObject);
    m_Manager->InvokeOnRenderObject();
    // Taken out before the test ends, since the callback reaches through gNodes into nodes that
    // are about to go away.
    SetRenderObjectCallback(nullptr);
    EXPECT_EQ(gRenderObjectCalls, (std::vector<Behaviour*>{behaviours[0], behaviours[1]}));
    // The two left keep their order: the first linked is still at the back.
    EXPECT_EQ(m_Manager->GetRenderObjectBehaviours().back(), &nodes[0]);
    EXPECT_EQ(m_Manager->GetRenderObjectBehaviours().front(), &nodes[1]);
    // The manager's list links these local nodes directly, so they leave it before the vector is
    // destroyed. The last one was already unlinked by the callback and is simply removed again.
    for (ListNode<Behaviour>& node : nodes)
        node.RemoveFromList();
}
} // namespace
