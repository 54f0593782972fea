/*
 * Tests how a GUI layer draws and hit-tests the screen elements of its camera. Elements queue
 * their enabling and disabling in a shared registry, Render applies the queue and draws, and
 * HitTest works on what the last Render left, so most tests render before they probe. The device
 * keeps a copy of each released vertex chunk, which lets a test check how many elements were drawn
 * and in what order. Expected pixels follow from the 800 x 600 window: the element's viewport
 * position scaled to the camera's rectangle, plus its pixel inset.
 */
#include <gtest/gtest.h>

#include "tests/Runtime/Camera/RenderLayers/GUITestFixture.h"

namespace
{
class GUILayerTest : public GUIFixture
{
protected:
    // Left x of every drawn chunk, in drawing order (the elements of a test differ in x).
    std::vector<float> DrawnLeftEdges() const
    {
        // Takes the first vertex of each chunk as its left edge, so a chunk must hold at least one
        // vertex.
        std::vector<float> xs;
        for (const GUITestChunk& chunk : m_Device.vbo.released)
            xs.push_back(chunk.vertices.front().x);
        return xs;
    }
};

TEST_F(GUILayerTest, HitTestCountsLeftAndBottomEdgesButNotRightAndTop)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    // The viewport centre (400, 300) plus the inset: x 500..550, y 500..540.
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(100.0f, 200.0f, 50.0f, 40.0f));
    // Needed before any hit test, because a new element waits in the registry's queue until a
    // draw.
    layer->Render();

    struct Case
    {
        float x, y;
        bool hit;
    };
    // The rectangle is half open, with the lower bound inside and the upper bound outside, so two
    // elements that share an edge cannot both claim a pixel on it.
    const Case cases[] = {
        {500.0f, 500.0f, true},  // lower-left corner
        {500.0f, 520.0f, true},  // left edge
        {520.0f, 500.0f, true},  // bottom edge
        {549.5f, 539.5f, true},  // just inside the upper right
        {550.0f, 520.0f, false}, // right edge
        {520.0f, 540.0f, false}, // top edge
        {499.5f, 520.0f, false}, {520.0f, 499.5f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(layer->HitTest(Vector2f(c.x, c.y)), c.hit ? element : nullptr) << c.x << ", " << c.y;
        // The element's own test must agree with the layer's at every point, since both answer for
        // the same rectangle.
        EXPECT_EQ(element->HitTest(Vector2f(c.x, c.y), camera->GetPixelRect(true)), c.hit)
            << c.x << ", " << c.y;
    }
}

TEST_F(GUILayerTest, LayerTwoIsDrawnButNeverHitByTheLayer)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    Texture2D* texture = MakeTexture(64, 64);
    // The rectangle runs from (400, 300) to (450, 350), so the probe at (410, 310) is inside it
    // and a miss is due to the layer number.
    GUITexture* element =
        MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(0.0f, 0.0f, 50.0f, 50.0f), 2, texture);
    layer->Render();

    EXPECT_EQ(m_Device.vbo.released.size(), 1u);
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), nullptr);
    // The element's own test (the script path) still sees it.
    EXPECT_TRUE(element->HitTest(Vector2f(410.0f, 310.0f), camera->GetPixelRect(true)));
}

TEST_F(GUILayerTest, LargestLocalZWinsAndEqualZGoesToTheSmallestInstanceID)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    const Rectf inset(0.0f, 0.0f, 100.0f, 100.0f);
    GUITexture* first = MakeElement(Vector3f(0.5f, 0.5f, 3.0f), inset);
    GUITexture* second = MakeElement(Vector3f(0.5f, 0.5f, 3.0f), inset);
    GUITexture* lower = MakeElement(Vector3f(0.5f, 0.5f, 1.0f), inset);
    layer->Render();
    // Worked out from the ids and not taken from creation order, so the test does not depend on
    // how ids are handed out.
    GUITexture* smallest = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    // The point lies inside all three rectangles, so z and then the id decide.
    EXPECT_EQ(layer->HitTest(Vector2f(450.0f, 350.0f)), smallest);

    // Local z decides, not world z: under a parent that moves it back, z 5 still beats z 3.
    GUITexture* top = MakeElement(Vector3f(0.5f, 0.5f, 5.0f), inset);
    Halvo::GameObject* parent = MakeObject("parent", Vector3f(0.0f, 0.0f, -100.0f));
    parent->Activate();
    top->GetGameObjectPtr()->GetTransformPtr()->SetParent(parent->GetTransformPtr(), 0);
    // Set again after parenting so that the local z is 5 whatever SetParent did to it. The world z
    // is then 5 - 100 = -95, behind the others.
    top->GetGameObjectPtr()->GetTransformPtr()->SetLocalPosition(Vector3f(0.5f, 0.5f, 5.0f));
    layer->Render();
    EXPECT_EQ(layer->HitTest(Vector2f(450.0f, 350.0f)), top);
    (void)lower;
}

TEST_F(GUILayerTest, EnableAndDisableWithinOneFrameLeavesNoTrace)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    element->SetEnabled(false);
    const std::vector<GUIElementRegistry::PendingChange>& pending = GetGUIElementRegistry()->GetPending();
    // Other changes may be queued ahead of these, so the checks count from the end of the queue.
    ASSERT_GE(pending.size(), 2u);
    EXPECT_EQ(pending[pending.size() - 2].add, 1);
    EXPECT_EQ(pending[pending.size() - 2].id, element->GetInstanceID());
    EXPECT_EQ(pending.back().add, 0);
    EXPECT_EQ(pending.back().id, element->GetInstanceID());
    // The two changes are applied in order, the add and then the removal, so the element ends up
    // unregistered and the queue is empty.
    layer->Render();
    EXPECT_EQ(GetGUIElementRegistry()->GetElements().count(element->GetInstanceID()), 0u);
    EXPECT_TRUE(GetGUIElementRegistry()->GetPending().empty());
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), nullptr);
}

TEST_F(GUILayerTest, HitTestSeesTheRegistryAsTheLastDrawLeftIt)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    // Enabled but still queued, so it cannot be hit yet.
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), nullptr);
    layer->Render();
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), element);
    element->SetEnabled(false);
    // The removal is queued too: the element can be hit until the next draw, which keeps hits in
    // step with what is on screen.
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), element);
    layer->Render();
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), nullptr);
}

TEST_F(GUILayerTest, DestroyedElementLeavesTheRegistry)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    // Saved now, because the element cannot be asked for its id once it is destroyed.
    const InstanceID id = element->GetInstanceID();
    layer->Render();
    ASSERT_EQ(GetGUIElementRegistry()->GetElements().count(id), 1u);
    // Detached first, so the game object is not left holding a destroyed component.
    element->GetGameObjectPtr()->RemoveComponentAtIndex(1);
    DestroySingleObject(element);
    // Until the next draw the id is kept but no longer resolves, so nothing is hit.
    EXPECT_EQ(layer->HitTest(Vector2f(410.0f, 310.0f)), nullptr);
    layer->Render();
    EXPECT_EQ(GetGUIElementRegistry()->GetElements().count(id), 0u);
}

TEST_F(GUILayerTest, PositionOutsideTheCameraViewportHitsNothing)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    // The camera covers the left half of the window; the element reaches far beyond it.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    // The viewport is 400 wide, so the anchor is (200, 300) and the element spans x -200 to 1800
    // and y 0 to 2000. All three probes fall inside it, and the viewport alone makes two of them
    // miss.
    GUITexture* element = MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(-400.0f, -300.0f, 2000.0f, 2000.0f));
    layer->Render();
    EXPECT_EQ(layer->HitTest(Vector2f(100.0f, 100.0f)), element);
    EXPECT_EQ(layer->HitTest(Vector2f(600.0f, 100.0f)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector2f(-1.0f, 100.0f)), nullptr);
}

TEST_F(GUILayerTest, RenderDrawsByAscendingLocalZWithinTheCullingMask)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    Texture2D* texture = MakeTexture(64, 64);
    const Rectf inset(0.0f, 0.0f, 10.0f, 10.0f);
    MakeElement(Vector3f(0.1f, 0.5f, 5.0f), inset, 0, texture);
    MakeElement(Vector3f(0.2f, 0.5f, 1.0f), inset, 0, texture);
    MakeElement(Vector3f(0.3f, 0.5f, 3.0f), inset, 4, texture);
    MakeElement(Vector3f(0.4f, 0.5f, 2.0f), inset, 8, texture);
    // Takes out layer 8, so the element at z 2 must be missing from the drawn list.
    camera->SetCullingMask(~(1u << 8));
    layer->Render();
    // Left edges are the x position times 800: z 1 at 160, z 3 at 240, z 5 at 80. Creation order
    // would have given 80 first.
    EXPECT_EQ(DrawnLeftEdges(), (std::vector<float>{160.0f, 240.0f, 80.0f}));
}

TEST_F(GUILayerTest, CameraDrawsItsEnabledLayerOnly)
{
    Camera* camera = nullptr;
    GUILayer* layer = MakeLayerCamera(camera);
    Camera* other = nullptr;
    MakeLayerCamera(other, "second gui camera");
    Camera* plain = MakeCamera("camera without layer");
    MakeElement(Vector3f(0.5f, 0.5f, 0.0f), Rectf(0.0f, 0.0f, 10.0f, 10.0f), 0, MakeTexture(64, 64));

    const CameraStepHooks& hooks = GetCameraStepHooks();
    // An ASSERT, because the hook is called right below and a null one would crash the run.
    ASSERT_NE(hooks.renderGUILayer, nullptr);
    hooks.renderGUILayer(*camera);
    hooks.renderGUILayer(*other);
    // One element drawn once by each of the two layer cameras.
    EXPECT_EQ(m_Device.vbo.released.size(), 2u);
    hooks.renderGUILayer(*plain);
    layer->SetEnabled(false);
    hooks.renderGUILayer(*camera);
    // The count stays at 2: a camera without a layer and one whose layer is disabled both draw
    // nothing.
    EXPECT_EQ(m_Device.vbo.released.size(), 2u);
}
} // namespace
