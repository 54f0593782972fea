#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/OcclusionKit.h"
#include "Runtime/Camera/SceneSettings.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

struct OcclusionTome
{
    std::vector<int> userIDs;
    bool gates = false;
};

namespace
{
// A kit of the tests' own: a tome is its objects' user ids; the query answers a fixed list and fills the
// whole results buffer it asked for.
class ScriptedKit : public OcclusionKit
{
public:
    int GetObjectCount(const OcclusionTome* tome) const override
    {
        return static_cast<int>(tome->userIDs.size());
    }
    int GetObjectUserID(const OcclusionTome* tome, int index) const override { return tome->userIDs[index]; }
    bool HasGates(const OcclusionTome* tome) const override { return tome->gates; }
    size_t GetPortalStateSize(const OcclusionTome*) const override { return 16; }
    size_t GetResultsSize(const OcclusionTome*) const override { return resultsSize; }
    OcclusionQuery* CreateQuery(const OcclusionTome*) override
    {
        ++queriesMade;
        return reinterpret_cast<OcclusionQuery*>(&m_QueryStandIn);
    }
    void DestroyQuery(OcclusionQuery* query) override
    {
        if (query != nullptr)
            ++queriesDestroyed;
    }
    void SetPortalStates(OcclusionQuery*, uint8_t* states) override { portalStates = states; }
    void ReleaseTome(OcclusionTome* tome) override { delete tome; }
    bool QueryVisibleObjects(OcclusionQuery*, const CullingParameters&, int viewCell, void* results, int* indices,
                             size_t& count) override
    {
        ++queries;
        lastViewCell = viewCell;
        // Every byte of the size it reported: a smaller buffer shows under the address sanitizer.
        if (results != nullptr)
            std::memset(results, 0xAB, resultsSize);
        count = visible.size();
        for (size_t i = 0; i < visible.size(); ++i)
            indices[i] = visible[i];
        return final;
    }
    bool IsBoxVisible(const void* results, const AABB& box) const override
    {
        EXPECT_NE(results, nullptr);
        return box.GetCenter().x < 0.0f;
    }

    size_t resultsSize = 64;
    std::vector<int> visible;
    bool final = true;
    int queries = 0;
    int queriesMade = 0;
    int queriesDestroyed = 0;
    int lastViewCell = -1;
    uint8_t* portalStates = nullptr;

private:
    int m_QueryStandIn = 0;
};

// A view down -z from the origin through |x|, |y| <= 10, 1 <= -z <= 100.
CullingParameters MakeParameters(bool occlusion)
{
    CullingParameters p;
    p.cullPlanes[0] = Plane(1, 0, 0, 10);
    p.cullPlanes[1] = Plane(-1, 0, 0, 10);
    p.cullPlanes[2] = Plane(0, 1, 0, 10);
    p.cullPlanes[3] = Plane(0, -1, 0, 10);
    p.cullPlanes[4] = Plane(0, 0, -1, -1);
    p.cullPlanes[5] = Plane(0, 0, 1, 100);
    p.cullPlaneCount = 6;
    p.cullingMask = ~0u;
    p.useOcclusionCulling = occlusion;
    return p;
}

class OcclusionTest : public CameraFixture
{
protected:
    OcclusionTest()
        : CameraFixture({{CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                         {CLASS_SceneSettings, &RegisterClass_SceneSettings}})
    {
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        SetOcclusionKit(&m_Kit);
        m_Settings = MakeManager<SceneSettings>(CLASS_SceneSettings, ManagerTable::kSceneSettings);
        ASSERT_NE(m_Settings, nullptr);
        const Vector3f corners[2] = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
        m_Mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(m_Mesh);
        m_Mesh->SetVertices(corners, 2);
    }

    void TearDown() override
    {
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->Deactivate(0);
        DestroySingleObject(m_Settings);
        CameraFixture::TearDown();
        SetOcclusionKit(nullptr);
        SetSceneRendererList(m_Previous);
    }

    MeshRenderer* MakeRenderer(const char* name, const Vector3f& position)
    {
        Halvo::GameObject* gameObject = MakeObject(name, position);
        MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
        gameObject->AttachComponent(*filter);
        filter->SetSharedMesh(m_Mesh);
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        gameObject->AttachComponent(*renderer);
        gameObject->Activate();
        RenderManager::UpdateAllRenderers();
        return renderer;
    }

    void SetTome(std::vector<int> userIDs, std::vector<MeshRenderer*> objects, bool gates = false)
    {
        OcclusionTome* tome = new OcclusionTome();
        tome->userIDs = userIDs;
        tome->gates = gates;
        std::vector<PPtr<Renderer>> references;
        for (MeshRenderer* renderer : objects)
            references.push_back(PPtr<Renderer>(renderer));
        m_Settings->SetOcclusionData(tome, references);
    }

    std::vector<BaseRenderer*> Cull(bool occlusion)
    {
        std::vector<BaseRenderer*> seen;
        CullingParameters p = MakeParameters(occlusion);
        m_Scene.CullScene(
            p,
            [](void* data, const SceneNode& node, const AABB&)
            {
                static_cast<std::vector<BaseRenderer*>*>(data)->push_back(node.renderer);
                return true;
            },
            &seen, nullptr);
        EXPECT_EQ(p.occlusionResults, nullptr) << "the results live for one cull";
        return seen;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    ScriptedKit m_Kit;
    SceneSettings* m_Settings = nullptr;
    Mesh* m_Mesh = nullptr;
};

TEST_F(OcclusionTest, TheBuiltInKitHasNoDataAndTheSceneCullsByFrustum)
{
    SetOcclusionKit(nullptr);
    OcclusionKit& kit = GetOcclusionKit();
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(kit.LoadTome(bytes, sizeof(bytes)), nullptr);
    EXPECT_EQ(kit.GetTomeSize(nullptr), 0u);
    EXPECT_EQ(kit.GetResultsSize(nullptr), 0u);
    kit.ReleaseTome(nullptr);
    EXPECT_EQ(m_Settings->GetTome(), nullptr);
    EXPECT_EQ(m_Settings->GetOcclusionResultsSize(), 0u);
    EXPECT_EQ(m_Settings->GetQueryMode(), 1u);

    MeshRenderer* inView = MakeRenderer("in view", Vector3f(0, 0, -5));
    MakeRenderer("behind", Vector3f(0, 0, 5));
    m_Settings->PostLoad(0);
    EXPECT_TRUE(m_Scene.IsOcclusionDirty());
    m_Scene.BeginCameraCull();
    EXPECT_FALSE(m_Scene.IsOcclusionDirty());
    EXPECT_FALSE(m_Scene.HasOcclusionQuery());
    EXPECT_EQ(m_Scene.GetViewCell(), 1);
    EXPECT_EQ(Cull(true), std::vector<BaseRenderer*>({inView}));
}

TEST_F(OcclusionTest, ObjectsMoveToTheirIndicesWithPlaceholdersForOnesThatDoNotResolve)
{
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    MeshRenderer* b = MakeRenderer("b", Vector3f(1, 0, -5));
    MeshRenderer* c = MakeRenderer("c", Vector3f(2, 0, -5));
    m_Settings->SetQueryMode(7);
    // Object 0 is b, object 1 is a, object 2 names past the array, object 3 names b again.
    SetTome({1, 0, 9, 1}, {a, b});
    EXPECT_TRUE(m_Scene.IsOcclusionDirty());
    m_Scene.BeginCameraCull();

    ASSERT_EQ(m_Scene.GetNodeCount(), 5);
    EXPECT_EQ(m_Scene.GetOcclusionObjectCount(), 4);
    EXPECT_EQ(b->GetSceneHandle(), 0);
    EXPECT_EQ(a->GetSceneHandle(), 1);
    EXPECT_EQ(m_Scene.GetNode(2).renderer, nullptr);
    EXPECT_EQ(m_Scene.GetNode(3).renderer, nullptr);
    EXPECT_EQ(c->GetSceneHandle(), 4);
    EXPECT_EQ(m_Scene.GetNode(c->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(c));
    EXPECT_EQ(m_Scene.GetBounds(0).GetCenter(), Vector3f(1, 0, -5));
    EXPECT_EQ(m_Kit.queriesMade, 1);
    EXPECT_EQ(m_Scene.GetViewCell(), 7);
    EXPECT_EQ(m_Kit.portalStates, nullptr) << "no gates, no portals";

    // A static object keeps its node when its renderer goes; a dynamic one leaves.
    a->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(m_Scene.GetNodeCount(), 5);
    EXPECT_EQ(m_Scene.GetNode(1).renderer, nullptr);
    c->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(m_Scene.GetNodeCount(), 4);

    // New data drops the state at once: placeholders leave, indices and view cell reset.
    m_Settings->SetOcclusionData(nullptr, {});
    EXPECT_EQ(m_Kit.queriesDestroyed, 1);
    EXPECT_FALSE(m_Scene.HasOcclusionQuery());
    EXPECT_EQ(m_Scene.GetViewCell(), 1);
    EXPECT_EQ(m_Scene.GetOcclusionObjectCount(), 0);
    ASSERT_EQ(m_Scene.GetNodeCount(), 1);
    EXPECT_EQ(m_Scene.GetNode(0).renderer, static_cast<BaseRenderer*>(b));
    EXPECT_EQ(m_Scene.GetNode(0).occlusionIndex, -1);
    m_Scene.BeginCameraCull();
    EXPECT_FALSE(m_Scene.HasOcclusionQuery());
}

TEST_F(OcclusionTest, TheQueryPicksStaticObjectsAndTheResultsAskForTheRest)
{
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    MeshRenderer* behind = MakeRenderer("behind", Vector3f(0, 0, 50));
    MeshRenderer* left = MakeRenderer("left", Vector3f(-1, 0, -5));
    MeshRenderer* right = MakeRenderer("right", Vector3f(1, 0, -5));
    SetTome({0, 1}, {a, behind});
    // More than a fixed block of 34816 bytes would hold: the buffer follows the kit's size.
    m_Kit.resultsSize = 100000;
    // Indices the kit should not give are skipped, not followed.
    m_Kit.visible = {1, 0, 57, -3};
    m_Scene.BeginCameraCull();
    ASSERT_TRUE(m_Scene.HasOcclusionQuery());
    ASSERT_EQ(a->GetSceneHandle(), 0);
    ASSERT_EQ(behind->GetSceneHandle(), 1);

    // A final list is taken as it is; the objects after the static ones ask the results.
    EXPECT_EQ(Cull(true), std::vector<BaseRenderer*>({behind, a, left}));
    EXPECT_EQ(m_Kit.queries, 1);
    EXPECT_EQ(m_Kit.lastViewCell, 1);
    // A list that is not final is tested against the planes too.
    m_Kit.final = false;
    EXPECT_EQ(Cull(true), std::vector<BaseRenderer*>({a, left}));
    // A camera with occlusion culling off tests the planes alone.
    EXPECT_EQ(Cull(false), std::vector<BaseRenderer*>({a, left, right}));
    EXPECT_EQ(m_Kit.queries, 2);
}

TEST_F(OcclusionTest, GatesGetAZeroedStateBufferOnlyWithPortals)
{
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    SetTome({0}, {a}, true);
    m_Scene.BeginCameraCull();
    ASSERT_TRUE(m_Scene.HasOcclusionQuery());
    // No portal entries: the gates have nothing to name, so no buffer is attached.
    EXPECT_EQ(m_Kit.portalStates, nullptr);
}
} // namespace
