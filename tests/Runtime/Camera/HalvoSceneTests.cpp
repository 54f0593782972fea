/*
 * Drives a scene's renderer list, its cullers and the base renderer's per-renderer state with
 * small fake renderers, and checks what is culled, in what order, and which notifications and log
 * messages result. The fixture makes its own scene the current one, because a culler is given no
 * scene and works on the current one. A test adds renderers, culls into a list, and then compares
 * the records, the node order and the counters kept by the fakes. Steps follow the engine's frame:
 * frame visibility begins, each camera flushes and culls, and removals asked for meanwhile are
 * carried out afterwards. Tests that replace the current scene or the graphics device put it back
 * before the replacement goes out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CullingTestView.h"

namespace
{
// A renderer with a fixed world box that counts its visibility calls; optionally runs a hook when it
// becomes visible (inside the scene's cull).
class CountingRenderer : public IntermediateRenderer
{
public:
    // The box reaches 0.5 to each side of the center, so a renderer at z -5 covers -4.5 to -5.5.
    // Cases near a culling plane depend on this size.
    CountingRenderer(const Vector3f& center, int layer = 0)
    {
        m_Box = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        m_Node.layer = layer;
    }
    void Render(int, const ChannelAssignments&) override {}
    // Local and world box are the same because the matrix is identity. The counter lets a test
    // tell a fresh computation from reused transform info.
    void UpdateTransformInfo() override
    {
        ++transformUpdates;
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.worldAABB = m_Box;
        m_TransformInfo.localAABB = m_Box;
        m_TransformInfo.invScale = 1.0f;
    }
    int GetMaterialCount() const override { return 0; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(); }
    // The base class goes first and the counter second, so the hook runs with the renderer's
    // visible state and count already up to date.
    void RendererBecameVisible() override
    {
        BaseRenderer::RendererBecameVisible();
        ++becameVisible;
        if (onVisible)
            onVisible();
    }
    void RendererBecameInvisible() override
    {
        BaseRenderer::RendererBecameInvisible();
        ++becameInvisible;
    }
    // Changes the renderer alone. A scene that holds it keeps its own box for the node, so a test
    // that needs the new place culled also calls SetRendererBoundsDirty.
    void Move(const Vector3f& center)
    {
        m_Box.m_Center = center;
        m_TransformDirty = true;
    }

    int becameVisible = 0;
    int becameInvisible = 0;
    int transformUpdates = 0;
    // Called on each visible notification, so a hook that removes renderers or culls again does so
    // in the middle of the outer cull. Empty means no hook.
    std::function<void()> onVisible;

private:
    AABB m_Box;
};

// Holds the scene under test and the helpers that cull it. Test bodies create the renderers
// themselves, as the scene does not own those given to AddRenderer.
class HalvoSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The previous list is saved before it is replaced, so that TearDown can put it back for
        // whatever runs next.
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
    }
    void TearDown() override
    {
        // The manager is global, and the table a test hands to it is a local array that is gone by
        // now, so it is left with no table.
        GetLODGroupManager().SetLODMaskTable(nullptr, 0);
        SetSceneRendererList(m_Previous);
    }

    // The layer is copied to the node by hand because the cull filters on the node's layer. The
    // handle is the node's index: the first renderer added gets 0, the next 1. It holds until a
    // removal moves nodes.
    SceneHandle Add(CountingRenderer& renderer)
    {
        const SceneHandle handle = m_Scene.AddRenderer(renderer);
        m_Scene.GetNode(handle).layer = renderer.GetLayer();
        return handle;
    }

    // One camera's cull into its own list.
    VisibleRendererList& Cull(Culler& culler, VisibleRendererList& list)
    {
        // The camera flushes its culler before each cull.
        culler.Flush();
        CullingParameters p = MakeTestView();
        culler.Cull(p, nullptr, list);
        // Removals asked for from a visibility hook are carried out here, after the cull. A test
        // that must look at the state in between calls the culler directly instead of this helper.
        m_Scene.FlushPendingRemovals();
        return list;
    }

    // Keeps the order of the records, so comparing with an expected vector checks the order as
    // well as the contents.
    std::vector<BaseRenderer*> Renderers(const VisibleRendererList& list)
    {
        std::vector<BaseRenderer*> renderers;
        for (const VisibleRendererRecord& record : list)
            renderers.push_back(record.renderer);
        return renderers;
    }

    // Lists renderers by node index, which shows where a removal has moved a node: entry i is the
    // renderer that handle i now stands for.
    std::vector<BaseRenderer*> NodeRenderers()
    {
        std::vector<BaseRenderer*> renderers;
        for (int i = 0; i < m_Scene.GetNodeCount(); ++i)
            renderers.push_back(m_Scene.GetNode(i).renderer);
        return renderers;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
};

// Each frame start turns "seen now" into "seen in the previous frame", and a node that already had
// just the older mark is reported invisible. Last seen in frame 2, the renderer carries the older
// mark through frame 3 and loses it at the start of frame 4.
TEST_F(HalvoSceneTest, BecameInvisibleComesAtTheStartOfTheSecondFrameAfterTheLastSighting)
{
    CountingRenderer seen(Vector3f(0, 0, -5));
    Add(seen);
    Culler first;
    Culler second;
    VisibleRendererList a;
    VisibleRendererList b;

    // Frame 1: two cameras see it; one notification.
    m_Scene.BeginFrameVisibility();
    Cull(first, a);
    Cull(second, b);
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_TRUE(seen.IsVisibleInScene());

    // Frame 2: still seen, nothing new.
    m_Scene.BeginFrameVisibility();
    Cull(first, a);
    EXPECT_EQ(seen.becameVisible, 1);

    // Frame 3: moved out of view; frame 4 starts with the invisible notification.
    m_Scene.BeginFrameVisibility();
    seen.Move(Vector3f(0, 0, 50000));
    // Handle 0 is the only renderer here. Move has changed just the renderer, so the scene must be
    // told that its box for the node is out of date.
    m_Scene.SetRendererBoundsDirty(0);
    Cull(first, a);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(seen.becameInvisible, 0);
    m_Scene.BeginFrameVisibility();
    EXPECT_EQ(seen.becameInvisible, 1);
    EXPECT_FALSE(seen.IsVisibleInScene());
    // One more frame start without a sighting must not repeat the notification: the count stays at
    // 1.
    m_Scene.BeginFrameVisibility();
    EXPECT_EQ(seen.becameInvisible, 1);

    // Seen again: a new notification.
    seen.Move(Vector3f(0, 0, -5));
    m_Scene.SetRendererBoundsDirty(0);
    Cull(first, a);
    EXPECT_EQ(seen.becameVisible, 2);
}

TEST_F(HalvoSceneTest, RemovalOutsideTheNodesLogsAndReturnsNone)
{
    CountingRenderer only(Vector3f(0, 0, -5));
    Add(only);
    // With one node only handle 0 is valid, so 1 is the first index past the end. The capture is
    // made anew for each handle, so each must log exactly once.
    for (SceneHandle handle : {-1, 1, 1000})
    {
        LogCapture capture;
        EXPECT_EQ(m_Scene.RemoveRenderer(handle), nullptr);
        EXPECT_EQ(capture.CountMessages("Invalid SceneHandle"), 1u) << handle;
    }
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
}

// Nodes stay packed, so removing one changes the handle of another. With a, b, c at 0, 1, 2,
// removing 0 puts c at 0: its old handle 2 is no longer valid, while b keeps 1.
TEST_F(HalvoSceneTest, RemovalMovesTheLastNodeIntoTheHole)
{
    CountingRenderer a(Vector3f(0, 0, -2));
    CountingRenderer b(Vector3f(0, 0, -3));
    CountingRenderer c(Vector3f(0, 0, -4));
    Add(a);
    Add(b);
    Add(c);
    Culler culler;
    VisibleRendererList list;
    Cull(culler, list);
    // Moves the marks from "now" to "previous frame", so that the change of state on the moved
    // node can be told from a plain copy.
    m_Scene.BeginFrameVisibility();
    ASSERT_EQ(m_Scene.GetVisibilityState(2), HalvoScene::kVisiblePreviousFrame);

    // A hole in the middle takes the last node with its box; its state is reduced to "seen now".
    m_Scene.SetBounds(2, AABB(Vector3f(7, 7, -7), Vector3f(1, 1, 1)));
    EXPECT_EQ(m_Scene.RemoveRenderer(0), &a);
    EXPECT_EQ(NodeRenderers(), (std::vector<BaseRenderer*>{&c, &b}));
    EXPECT_EQ(m_Scene.GetBounds(0).GetCenter(), Vector3f(7, 7, -7));
    // c had "previous frame" at index 2 and reads "now" at index 0, while b, which was not moved,
    // keeps its older mark.
    EXPECT_EQ(m_Scene.GetVisibilityState(0), HalvoScene::kVisibleNow);
    EXPECT_EQ(m_Scene.GetVisibilityState(1), HalvoScene::kVisiblePreviousFrame);

    // The last node leaves without moving anything.
    EXPECT_EQ(m_Scene.RemoveRenderer(1), &b);
    EXPECT_EQ(NodeRenderers(), (std::vector<BaseRenderer*>{&c}));
    EXPECT_EQ(m_Scene.GetBounds(0).GetCenter(), Vector3f(7, 7, -7));
}

// A removal asked for during a cull returns the renderer at once but leaves the node in place, so
// the indices being walked stay valid. The node goes at the flush, and until then later culls skip
// it.
TEST_F(HalvoSceneTest, RemovalsDuringCullingWaitForTheCameraAndGoHighestFirst)
{
    std::vector<CountingRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
    {
        renderers.push_back(new CountingRenderer(Vector3f(0, 0, -2.0f - i)));
        Add(*renderers.back());
    }
    // The first one seen removes b and e (handles 1 and 4, asked in that order backwards).
    renderers[0]->onVisible = [&]()
    {
        EXPECT_EQ(m_Scene.RemoveRenderer(4), renderers[4]);
        EXPECT_EQ(m_Scene.RemoveRenderer(1), renderers[1]);
        EXPECT_EQ(m_Scene.GetNodeCount(), 5);
    };
    Culler first;
    Culler second;
    VisibleRendererList a;
    VisibleRendererList b;
    // The culler is used directly because the fixture's Cull would flush the removals before they
    // can be looked at.
    CullingParameters p = MakeTestView();
    first.Cull(p, nullptr, a);
    EXPECT_EQ(m_Scene.GetNodeCount(), 5);
    // A second camera before the flush sees neither of them.
    second.Cull(p, nullptr, b);
    EXPECT_EQ(Renderers(b), (std::vector<BaseRenderer*>{renderers[0], renderers[2], renderers[3]}));
    EXPECT_EQ(renderers[1]->becameVisible + renderers[4]->becameVisible, 1 + 1)
        << "notified in the first cull, before the removal";

    // The order matters: if 1 went first, the last node would move into it and handle 4 would
    // point past the end. Highest first gives 0 1 2 3, then 0 3 2.
    m_Scene.FlushPendingRemovals();
    // 4 goes first (it is last: nothing moves), then d moves into 1.
    EXPECT_EQ(NodeRenderers(), (std::vector<BaseRenderer*>{renderers[0], renderers[3], renderers[2]}));
    // A second flush finds nothing waiting, so the three remaining nodes stay.
    m_Scene.FlushPendingRemovals();
    EXPECT_EQ(m_Scene.GetNodeCount(), 3);
    for (CountingRenderer* renderer : renderers)
        delete renderer;
}

// One renderer and one camera setting. The distance is stored for the renderer's own layer, and
// layerCull selects how it is applied.
struct FilterCase
{
    const char* name;
    Vector3f center;
    int layer;
    uint32_t cullingMask;
    int layerCull;
    float layerDistance;
    bool visible;
};

TEST_F(HalvoSceneTest, NodesAreFilteredByFrustumLayerMaskAndLayerDistance)
{
    // In the straddling case the box covers z -19.7 to -20.7, so its near side is still within the
    // plane at 20 and it stays visible. The mask has one bit per layer: ~(1u << 3) drops layer 3,
    // and 1u << 3 keeps that layer alone.
    const FilterCase cases[] = {
        {"in view", Vector3f(0, 0, -5), 0, ~0u, kLayerCullNone, 0.0f, true},
        {"behind", Vector3f(0, 0, 5), 0, ~0u, kLayerCullNone, 0.0f, false},
        {"left of view", Vector3f(-20, 0, -5), 0, ~0u, kLayerCullNone, 0.0f, false},
        {"layer outside the mask", Vector3f(0, 0, -5), 3, ~(1u << 3), kLayerCullNone, 0.0f, false},
        {"layer in the mask", Vector3f(0, 0, -5), 3, 1u << 3, kLayerCullNone, 0.0f, true},
        {"mask 0 culls all", Vector3f(0, 0, -5), 0, 0u, kLayerCullNone, 0.0f, false},
        // Planar: the far plane moved to the layer's distance.
        {"planar beyond", Vector3f(0, 0, -50), 2, ~0u, kLayerCullPlanar, 20.0f, false},
        {"planar straddling", Vector3f(0, 0, -20.2f), 2, ~0u, kLayerCullPlanar, 20.0f, true},
        {"planar at the far plane", Vector3f(0, 0, -90), 2, ~0u, kLayerCullPlanar, 100.0f, true},
        // Spherical: distance from the reference point; 0 has no limit.
        {"spherical beyond", Vector3f(0, 0, -50), 2, ~0u, kLayerCullSpherical, 20.0f, false},
        {"spherical within", Vector3f(0, 0, -15), 2, ~0u, kLayerCullSpherical, 20.0f, true},
        {"spherical no limit", Vector3f(0, 0, -99), 2, ~0u, kLayerCullSpherical, 0.0f, true},
    };
    for (const FilterCase& c : cases)
    {
        // A scene for each case keeps nodes and visibility marks from carrying over. It must be
        // made current, or the culler would go on using the fixture's scene.
        HalvoScene scene;
        SetSceneRendererList(&scene);
        CountingRenderer renderer(c.center, c.layer);
        const SceneHandle handle = scene.AddRenderer(renderer);
        scene.GetNode(handle).layer = c.layer;
        CullingParameters p = MakeTestView();
        p.cullingMask = c.cullingMask;
        p.layerCull = c.layerCull;
        p.layerFarCullDistances[c.layer] = c.layerDistance;
        Culler culler;
        VisibleRendererList list;
        culler.Cull(p, nullptr, list);
        EXPECT_EQ(list.size(), c.visible ? 1u : 0u) << c.name;
        // A node that is filtered out must also stay without a notification, not just be missing
        // from the list.
        EXPECT_EQ(renderer.becameVisible, c.visible ? 1 : 0) << c.name;
        // Done before the iteration ends, since the local scene is destroyed there and must not
        // remain the current one.
        SetSceneRendererList(&m_Scene);
    }
}

// A node in a group passes when its mask shares a bit with the table byte of that group. Group 1
// has byte 1: near has mask 1 and passes, while far has mask 2 and 2 & 1 is 0. Group 7 lies past
// the two entries and is culled, though its mask is 1.
TEST_F(HalvoSceneTest, LODMaskSelectsByTheGroupsTableByte)
{
    CountingRenderer outside(Vector3f(0, 0, -5));
    CountingRenderer near(Vector3f(1, 0, -5));
    CountingRenderer far(Vector3f(2, 0, -5));
    CountingRenderer unknownGroup(Vector3f(3, 0, -5));
    Add(outside);
    m_Scene.GetNode(Add(near)).lodIndexMask = 1u;
    m_Scene.GetNode(Add(far)).lodIndexMask = 2u;
    m_Scene.GetNode(Add(unknownGroup)).lodIndexMask = 1u;
    // Handles follow the order of the Add calls: near is 1, far is 2 and unknownGroup is 3.
    m_Scene.GetNode(1).lodGroup = 1;
    m_Scene.GetNode(2).lodGroup = 1;
    m_Scene.GetNode(3).lodGroup = 7;
    const uint8_t table[2] = {0, 1};
    GetLODGroupManager().SetLODMaskTable(table, 2);

    Culler culler;
    VisibleRendererList list;
    Cull(culler, list);
    EXPECT_EQ(Renderers(list), (std::vector<BaseRenderer*>{&outside, &near}));
    // Outside a LOD group the fade is the manager's value for mask 0, which keeps fading off.
    EXPECT_FLOAT_EQ(list[0].lodFade, 0.999f);
}

TEST_F(HalvoSceneTest, CullerRecordsCarryTheRefreshedTransformInfo)
{
    CountingRenderer renderer(Vector3f(0, 0, -5));
    Add(renderer);
    // Counted from here because adding may already have computed the transform info; the test is
    // about updates made by culling.
    const int updatesAfterAdd = renderer.transformUpdates;
    // Both the old and the new place are in view, so the node passes whichever box the scene
    // holds, and the record shows whether the info was refreshed.
    renderer.Move(Vector3f(1, 2, -6));
    Culler culler;
    VisibleRendererList list;
    Cull(culler, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].transformInfo.worldAABB.GetCenter(), Vector3f(1, 2, -6));
    EXPECT_EQ(renderer.transformUpdates, updatesAfterAdd + 1);
    // Clean transform info is not computed again.
    Cull(culler, list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(renderer.transformUpdates, updatesAfterAdd + 1);
}

// The hook runs inside the outer cull and calls the same culler again. The inner call must leave
// its list empty and not disturb the outer one, which still delivers its record.
TEST_F(HalvoSceneTest, RecursiveCullWithTheSameCullerLogsAndAddsNothing)
{
    CountingRenderer renderer(Vector3f(0, 0, -5));
    Add(renderer);
    Culler culler;
    VisibleRendererList list;
    VisibleRendererList inner;
    renderer.onVisible = [&]()
    {
        LogCapture capture;
        CullingParameters p = MakeTestView();
        culler.Cull(p, nullptr, inner);
        EXPECT_TRUE(capture.HasMessage("Recursive culling with the same camera is not possible"));
        // The depth counts the outer cull alone: the refused call has left nothing raised behind
        // it.
        EXPECT_EQ(GetRenderingDepth(), 1);
    };
    Cull(culler, list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(inner.empty());
    // Depth and busy flag must both be back to rest, or the next cull with this culler would be
    // taken for a recursive one.
    EXPECT_EQ(GetRenderingDepth(), 0);
    EXPECT_FALSE(culler.IsBusy());
}

// The message needs two things at once: a raised rendering depth and records in the culler. The
// three blocks try depth alone, records alone, and then both.
TEST_F(HalvoSceneTest, FlushLogsOnlyWhileRenderingWithRecords)
{
    const std::string message =
        "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
    CountingRenderer renderer(Vector3f(0, 0, -5));
    Add(renderer);
    Culler culler;
    VisibleRendererList list;
    {
        LogCapture capture;
        RaiseRenderingDepth();
        culler.Flush();
        EXPECT_EQ(capture.CountMessages(message), 0u) << "nothing culled yet";
        LowerRenderingDepth();
    }
    Cull(culler, list);
    {
        LogCapture capture;
        culler.Flush();
        EXPECT_EQ(capture.CountMessages(message), 0u);
        // Flush is given no list, yet empties the one passed to the last Cull, so the culler keeps
        // hold of that list between the calls.
        EXPECT_TRUE(list.empty());
    }
    Cull(culler, list);
    {
        LogCapture capture;
        RaiseRenderingDepth();
        culler.Flush();
        LowerRenderingDepth();
        EXPECT_EQ(capture.CountMessages(message), 1u);
        // The message is a warning and does not stop the flush: the records are dropped all the
        // same.
        EXPECT_TRUE(list.empty());
    }
}

// FlushAll is called on the class, not on an object, and must reach both cullers. It also clears
// the scene's visibility marks, so the renderer counts as unseen although no new frame has begun.
TEST_F(HalvoSceneTest, FlushAllEmptiesEveryCullerAndForgetsVisibility)
{
    CountingRenderer renderer(Vector3f(0, 0, -5));
    Add(renderer);
    Culler first;
    Culler second;
    VisibleRendererList a;
    VisibleRendererList b;
    Cull(first, a);
    Cull(second, b);
    Culler::FlushAll();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(m_Scene.GetVisibilityState(0), 0);
    // The next sighting is a new one.
    Cull(first, a);
    EXPECT_EQ(renderer.becameVisible, 2);
}

TEST_F(HalvoSceneTest, IntermediateRenderersAreCulledAndClearedAtTheEndOfTheFrame)
{
    // Made with HALVO_NEW and never deleted by the test, because intermediate renderers are given
    // up to the list they are put in. This differs from AddRenderer, where the caller keeps
    // ownership.
    CountingRenderer* inView = HALVO_NEW(CountingRenderer, kMemRenderer)(Vector3f(0, 0, -5));
    CountingRenderer* outOfView = HALVO_NEW(CountingRenderer, kMemRenderer)(Vector3f(0, 0, 5));
    m_Scene.AddIntermediateRenderer(*inView);
    m_Scene.AddIntermediateRenderer(*outOfView);
    CountingRenderer* cameraOwn = HALVO_NEW(CountingRenderer, kMemRenderer)(Vector3f(0, 1, -5));
    IntermediateRendererList cameraList;
    cameraList.push_back(cameraOwn);

    Culler culler;
    VisibleRendererList list;
    CullingParameters p = MakeTestView();
    culler.Cull(p, &cameraList, list);
    // The scene's own intermediate renderers come before the camera's, and both kinds go through
    // the frustum test, which drops the one behind the camera.
    EXPECT_EQ(Renderers(list), (std::vector<BaseRenderer*>{inView, cameraOwn}));

    // The two lists are emptied separately: the camera's by this call, the scene's by
    // ClearIntermediateRenderers.
    DeleteIntermediateRenderers(cameraList);
    EXPECT_TRUE(cameraList.empty());
    m_Scene.ClearIntermediateRenderers();
    EXPECT_TRUE(m_Scene.GetIntermediateRenderers().empty());
}

// Entry i is the index that node i asks for, with -1 for a node that asks for none. The number of
// entries is also the number of nodes.
struct PermutationCase
{
    const char* name;
    std::vector<int> occlusionIndices;
    bool accepted;
};

// In the cycle, node 0 goes to 2, node 1 to 0 and node 2 to 1, while node 3 asks for nothing.
// Refused are two nodes asking for 1, index 4 among four nodes, and a negative index other than
// -1.
TEST_F(HalvoSceneTest, OcclusionIndicesPermuteNodesOrAreRefusedWhenTheyDoNotFit)
{
    const PermutationCase cases[] = {
        {"a cycle", {2, 0, 1, -1}, true},
        {"some without", {-1, 3, -1, 0}, true},
        {"already in place", {0, 1, 2, 3}, true},
        {"duplicate", {1, 1, -1, -1}, false},
        {"past the nodes", {0, 4, -1, -1}, false},
        {"negative", {-7, -1, -1, -1}, false},
    };
    for (const PermutationCase& c : cases)
    {
        HalvoScene scene;
        std::vector<CountingRenderer*> renderers;
        for (size_t i = 0; i < c.occlusionIndices.size(); ++i)
        {
            // The x of the center is the node's starting index, so after the move the box alone
            // tells where it came from.
            renderers.push_back(new CountingRenderer(Vector3f(static_cast<float>(i), 0, -5)));
            const SceneHandle handle = scene.AddRenderer(*renderers.back());
            scene.GetNode(handle).occlusionIndex = c.occlusionIndices[i];
        }
        LogCapture capture;
        EXPECT_EQ(scene.PermuteToOcclusionIndices(), c.accepted) << c.name;
        // A refusal logs exactly one message, however many indices are wrong, and success logs
        // none.
        EXPECT_EQ(capture.Entries().size(), c.accepted ? 0u : 1u) << c.name;
        for (size_t i = 0; i < c.occlusionIndices.size(); ++i)
        {
            const int index = c.occlusionIndices[i];
            if (!c.accepted)
            {
                // A refusal moves nothing and resets each index to -1, including those that were
                // valid: in the duplicate case the nodes with no clash lose nothing but also gain
                // no place.
                EXPECT_EQ(scene.GetNode(static_cast<SceneHandle>(i)).occlusionIndex, -1) << c.name;
                EXPECT_EQ(scene.GetNode(static_cast<SceneHandle>(i)).renderer, renderers[i]) << c.name;
            }
            else if (index != -1)
            {
                // The node, its box and its index went together.
                EXPECT_EQ(scene.GetNode(index).renderer, renderers[i]) << c.name;
                // Nodes that asked for -1 are not checked, since they may end up in whichever
                // places are left over.
                EXPECT_EQ(scene.GetNode(index).occlusionIndex, index) << c.name;
                EXPECT_EQ(scene.GetBounds(index).GetCenter().x, static_cast<float>(i)) << c.name;
            }
        }
        for (CountingRenderer* renderer : renderers)
            delete renderer;
    }
}

struct LightmapCase
{
    int set;
    int readBack;
    bool lightmapped;
    bool logs;
};

// Indices 0 to 253 mark a lightmapped renderer. 254 is kept and read back but does not count as
// lightmapped, and 255 reads back as -1 just as -1 does. From 256 up, and for -2, the result is -1
// with a message.
TEST(BaseRendererTest, LightmapIndexRules)
{
    const LightmapCase cases[] = {
        {-1, -1, false, false}, {0, 0, true, false},    {253, 253, true, false}, {254, 254, false, false},
        {255, -1, false, false}, {256, -1, false, true}, {1000, -1, false, true}, {-2, -1, false, true},
    };
    for (const LightmapCase& c : cases)
    {
        CountingRenderer renderer(Vector3f(0, 0, 0));
        // Starts from a valid index, so reading back -1 proves that the call replaced the old
        // value and did not merely leave it alone.
        renderer.SetLightmapIndex(7);
        LogCapture capture;
        renderer.SetLightmapIndex(c.set);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.readBack) << c.set;
        EXPECT_EQ(renderer.IsLightmapped(), c.lightmapped) << c.set;
        EXPECT_EQ(capture.CountMessages("Lightmap index must be less than 256"), c.logs ? 1u : 0u) << c.set;
    }
}

// An animation that is animated only while seen; notes each visibility call.
class SeenAnimation : public VisibilityAnimated
{
public:
    // The node is tied to this object, which is how the scene gets from a list entry to the calls
    // below.
    SeenAnimation(const Vector3f& center, int layer = 0) : node(*this), m_Box(center, Vector3f(1, 1, 1)), m_Layer(layer)
    {
    }
    // The call is noted before the hook runs, so it is on record even when the hook changes the
    // list being walked.
    void SetVisible(bool visible) override
    {
        calls.push_back(visible);
        if (onCall)
            onCall();
    }
    bool GetWorldBounds(AABB& box) const override
    {
        // The box is filled in even when the result is false, so a caller has to go by the result
        // and not by the box.
        box = m_Box;
        return hasBounds;
    }
    int GetLayer() const override { return m_Layer; }

    AnimationVisibilityNode node;
    std::vector<bool> calls;
    bool hasBounds = true;
    std::function<void()> onCall;

private:
    AABB m_Box;
    int m_Layer;
};

// A camera start sends false to each animation the last camera did not see, even if it was told so
// before; the cull sends true to those it sees. For inView that gives false and true from the
// first camera, then just true from the second.
TEST_F(HalvoSceneTest, AnimationsAreVisibleWhileSomeCameraSeesThem)
{
    SeenAnimation inView(Vector3f(0, 0, -5));
    SeenAnimation outOfView(Vector3f(0, 0, 150));
    SeenAnimation otherLayer(Vector3f(0, 0, -5), 3);
    // Stored in the same place as inView, so the missing bounds are the one reason it is not seen.
    SeenAnimation noBounds(Vector3f(0, 0, -5));
    noBounds.hasBounds = false;
    for (SeenAnimation* animation : {&inView, &outOfView, &otherLayer, &noBounds})
        m_Scene.AddAnimationVisibilityNode(animation->node);
    EXPECT_EQ(m_Scene.GetAnimationVisibilityCount(), 4u);

    auto cameraCull = [&](uint32_t mask)
    {
        m_Scene.BeginCameraCull();
        CullingParameters p = MakeTestView();
        p.cullingMask = mask;
        // No renderers were added, so this walks the animations alone and the callback has no part
        // in the result.
        m_Scene.CullScene(p, [](void*, const SceneNode&, const AABB&) { return true; }, nullptr, nullptr);
    };
    // The first camera's start finds nothing seen; each camera that sees it makes it visible, and the
    // start of the next camera finds it seen by the one before and leaves it.
    cameraCull(~(1u << 3));
    cameraCull(~(1u << 3));
    EXPECT_EQ(inView.calls, std::vector<bool>({false, true, true}));
    EXPECT_EQ(outOfView.calls, std::vector<bool>({false, false}));
    EXPECT_EQ(otherLayer.calls, std::vector<bool>({false, false}));
    EXPECT_EQ(noBounds.calls, std::vector<bool>({false, false}));

    // A camera whose mask leaves its layer out: at the next start it goes invisible.
    cameraCull(0u);
    // The start of the mask 0 camera still found the sighting by the camera before it, so false
    // comes only at this later start.
    m_Scene.BeginCameraCull();
    EXPECT_EQ(inView.calls, std::vector<bool>({false, true, true, false}));

    // An animation that leaves the list during its call does not break the walk.
    outOfView.onCall = [&]() { otherLayer.node.link.RemoveFromList(); };
    // otherLayer was added right after outOfView, so the hook unlinks a neighbour while the walk
    // is going on. The count drops from 4 to 3.
    m_Scene.BeginCameraCull();
    EXPECT_EQ(m_Scene.GetAnimationVisibilityCount(), 3u);
    // The animations are locals that go before the fixture's scene does, so they are taken off its
    // list here. otherLayer has already left.
    inView.node.link.RemoveFromList();
    outOfView.node.link.RemoveFromList();
    noBounds.node.link.RemoveFromList();
}

// A property sheet that notes what it is given.
class RecordingSheet : public CustomPropertyTarget
{
public:
    // Each call appends, so a property set twice would show up as a second entry instead of
    // overwriting the first.
    void SetFloat(uint32_t nameID, float value) override { floats.push_back({nameID, value}); }
    void SetVector(uint32_t nameID, const Vector4f& value) override { vectors.push_back({nameID, value}); }
    void SetMatrix(uint32_t nameID, const Matrix4x4f& value) override { matrices.push_back({nameID, value}); }

    std::vector<std::pair<uint32_t, float>> floats;
    std::vector<std::pair<uint32_t, Vector4f>> vectors;
    std::vector<std::pair<uint32_t, Matrix4x4f>> matrices;
};

// Counts cache clears, which leave no other trace that a test could read.
class CombinerCacheDevice : public HeadlessGfxDevice
{
public:
    CombinerCacheDevice() : HeadlessGfxDevice(4, 4) {}
    void ClearTextureCombinerCache() override { ++cleared; }
    int cleared = 0;
};

TEST(BaseRendererTest, CustomPropertiesGoIntoTheSheetForThePropertiesThePassUses)
{
    CombinerCacheDevice device;
    // ApplyCustomProperties is given no device, so the counting one has to be the current device
    // for its clears to be seen.
    SetGraphicsDevice(&device);
    CountingRenderer renderer(Vector3f(0, 0, 0));
    RecordingSheet sheet;
    ShaderPassProperties pass;
    // 22 is left out on purpose: the block below has a vector under that ID, and it must not reach
    // the sheet.
    pass.usedNameIDs = {11, 33, 44};
    // With no block set there is nothing to apply, and the result says so.
    EXPECT_FALSE(renderer.ApplyCustomProperties(sheet, pass, 0));

    CustomPropertyBlock* block = new CustomPropertyBlock();
    Matrix4x4f matrix;
    // Sixteen different values, so that a swapped or transposed element would be noticed.
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i);
    block->AddFloat(11, 0.25f);
    block->AddVector(22, Vector4f(1, 2, 3, 4));
    block->AddVector(33, Vector4f(5, 6, 7, 8));
    block->AddMatrix(44, matrix);
    renderer.SetCustomProperties(block);

    EXPECT_TRUE(renderer.ApplyCustomProperties(sheet, pass, 0));
    ASSERT_EQ(sheet.floats.size(), 1u);
    EXPECT_EQ(sheet.floats[0].first, 11u);
    EXPECT_EQ(sheet.floats[0].second, 0.25f);
    ASSERT_EQ(sheet.vectors.size(), 1u);
    EXPECT_EQ(sheet.vectors[0].first, 33u);
    EXPECT_EQ(sheet.vectors[0].second, Vector4f(5, 6, 7, 8));
    ASSERT_EQ(sheet.matrices.size(), 1u);
    EXPECT_EQ(sheet.matrices[0].first, 44u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sheet.matrices[0].second[i], static_cast<float>(i));
    // One clear for the whole apply, though three properties were set.
    EXPECT_EQ(device.cleared, 1);

    // A pass that uses no properties takes nothing but still counts as applied.
    RecordingSheet untouched;
    EXPECT_TRUE(renderer.ApplyCustomProperties(untouched, ShaderPassProperties(), 1));
    EXPECT_TRUE(untouched.floats.empty() && untouched.vectors.empty() && untouched.matrices.empty());
    // Still 1: an apply that sets nothing leaves the cache alone.
    EXPECT_EQ(device.cleared, 1);
    // The device is a local, so it must stop being the current one before it is destroyed.
    SetGraphicsDevice(nullptr);
}
} // namespace
