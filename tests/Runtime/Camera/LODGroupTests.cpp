/*
 * Exercises LOD selection from three sides: the masks and fades the manager computes, the scene
 * nodes that carry a renderer's group index and LOD bits, and the list that culling finally
 * produces. The fixture installs its own scene and a new manager before each test, because both
 * are reached through global accessors and would otherwise carry state over. Helpers build
 * renderers and groups, and a test then picks a viewing distance and compares the result with
 * hand-computed numbers. Groups register with the manager on activation, so a test configures
 * LODs, transition height and enabled state before activating the game object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/Camera/CullingTestView.h"

namespace
{
// The field of view whose visible height at distance 1 is 1: distance d then shows d world units.
const float kUnitFieldOfView = 2.0f * std::atan(0.5f) * 180.0f / 3.1415927f;

// A view down -z through |x|, |y| <= 10, 1 <= -z <= 100; the LOD distance is measured from lodPosition.
CullingParameters MakeParameters(float lodDistance)
{
    // The frustum stays fixed while the LOD reference point moves. Renderers at z = -5 therefore
    // remain in view at whatever LOD distance a test asks for, and a renderer missing from the
    // list was dropped by its LOD and not by the frustum.
    CullingParameters p = MakeTestView();
    p.fieldOfView = kUnitFieldOfView;
    p.lodReferencePosition = Vector3f(0, 0, lodDistance);
    return p;
}

// The distance at which a group of size 1 at the origin has the relative screen height.
float DistanceFor(float relativeHeight)
{
    // With the unit field of view, distance d shows d world units, so a group of size 1 covers 1 /
    // d of the screen. A relative height of 0.45 gives d = 2.22. The height must not be 0.
    return 1.0f / relativeHeight;
}

// Keeps a private scene installed as the global renderer list for the length of a test. The global
// holds the address of a member, so TearDown has to put the previous list back before the fixture
// is destroyed.
class LODGroupTest : public CameraFixture
{
protected:
    LODGroupTest()
        : CameraFixture({{CLASS_LODGroup, &RegisterClass_LODGroup, &LODGroup::InitializeClass, nullptr,
                          &LODGroup::CleanupClass}})
    {
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        m_Previous = GetSceneRendererList();
        // The scene has to be in place before a renderer is activated, since NodeOf looks up the
        // renderer's handle in m_Scene.
        SetSceneRendererList(&m_Scene);
        const Vector3f corners[2] = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
        m_Mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(m_Mesh);
        m_Mesh->SetVertices(corners, 2);
        ASSERT_NE(GetLODGroupManagerPtr(), nullptr) << "the class hook makes the manager";
        // The classes stay initialised across the suite: each test starts from a new manager.
        DestroyLODGroupManager();
        // A new manager drops the bias, maximum level and records left by an earlier test. Its
        // group count is already 1 because index 0 is reserved, so the first group a test
        // activates gets index 1.
        CreateLODGroupManager();
        ASSERT_EQ(Manager().GetLODGroupCount(), 1);
        ASSERT_FLOAT_EQ(Manager().GetLODBias(), 1.0f);
        ASSERT_EQ(Manager().GetMaximumLODLevel(), 0u);
    }

    // The order matters: objects are deactivated while m_Scene is still the installed list, then
    // the base fixture cleans up, and the previous list comes back last.
    void TearDown() override
    {
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->Deactivate(0);
        CameraFixture::TearDown();
        SetSceneRendererList(m_Previous);
    }

    // Dereferences without a null check, so it may be used only while a manager exists. The test
    // that destroys the manager goes through the pointer and the free functions instead.
    LODGroupManager& Manager() { return *GetLODGroupManagerPtr(); }

    // Builds an active renderer with the unit cube mesh, by default inside the test view. Renderer
    // updates are flushed before returning, so a test can read the scene node at once.
    MeshRenderer* MakeRenderer(const char* name, const Vector3f& position = Vector3f(0, 0, -5))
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

    // A reset group (size 1, LODs 0.6, 0.3, 0.1) at the origin; renderers[i] are LOD i's.
    LODGroup* MakeGroup(const char* name, std::vector<std::vector<Renderer*>> renderers, bool activate = true,
                        float transition = 0.0f)
    {
        // The default LODs are copied out, given their renderers and set back, which keeps the
        // reset heights. This happens before activation, so the group registers once with its full
        // content. Renderer lists beyond the group's LOD count are ignored.
        Halvo::GameObject* gameObject = MakeObject(name, Vector3f(0, 0, 0));
        LODGroup* group = Make<LODGroup>(CLASS_LODGroup);
        group->Reset();
        group->ApplyReset();
        std::vector<LOD> lods;
        for (int i = 0; i < group->GetLODCount(); ++i)
            lods.push_back(group->GetLOD(i));
        for (size_t i = 0; i < renderers.size() && i < lods.size(); ++i)
        {
            for (Renderer* renderer : renderers[i])
                lods[i].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
        }
        group->SetLODs(lods);
        group->SetScreenRelativeTransitionHeight(transition);
        gameObject->AttachComponent(*group);
        if (activate)
            gameObject->Activate();
        return group;
    }

    // The renderer must already be in the scene, as its handle is used for the lookup unchecked.
    const SceneNode& NodeOf(const Renderer* renderer) { return m_Scene.GetNode(renderer->GetSceneHandle()); }

    // The mask selected for the group at the distance (perspective) or orthographic size.
    uint8_t Select(const LODGroup* group, CullingParameters p)
    {
        // SelectLODs makes the masks reachable through the parameters, which are taken by value so
        // the caller's copy stays as it was. The group must be registered: its index is -1 after
        // deactivation and would read before the masks.
        Manager().SelectLODs(p);
        return p.lodMasks[group->GetLODGroupIndex()];
    }

    // Runs a complete cull, including the LOD selection, so the manager's masks and fades can be
    // inspected afterwards for the same distance. The records are copied out because the list is
    // local.
    std::vector<VisibleRendererRecord> CullAt(float distance)
    {
        CullingParameters p = MakeParameters(distance);
        Culler culler;
        VisibleRendererList list;
        culler.Cull(p, nullptr, list);
        return std::vector<VisibleRendererRecord>(list.begin(), list.end());
    }

    // Keeps the list's order, so comparisons against an expected vector check the drawing order as
    // well as the membership.
    static std::vector<BaseRenderer*> Renderers(const std::vector<VisibleRendererRecord>& list)
    {
        std::vector<BaseRenderer*> renderers;
        for (const VisibleRendererRecord& record : list)
            renderers.push_back(record.renderer);
        return renderers;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    Mesh* m_Mesh = nullptr;
};

TEST_F(LODGroupTest, TheDefaultGroupSelectsByRelativeScreenHeight)
{
    LODGroup* group = MakeGroup("group", {});
    ASSERT_EQ(group->GetLODGroupIndex(), 1);
    // Switch heights are stored as size divided by relative height, that is, as visible heights.
    // The last LOD ends at 1 / 0.1 = 10, whose square is the 100 expected below.
    const LODGroupRecord& record = Manager().GetRecord(1);
    EXPECT_EQ(record.lodCount, 3);
    EXPECT_NEAR(record.switchHeights[0], 1.0f / 0.6f, 1e-5f);
    EXPECT_NEAR(record.maxSwitchHeightSqr, 100.0f, 1e-3f);
    EXPECT_EQ(record.fadeWidth, 0.0f);

    struct Case
    {
        float relativeHeight;
        bool orthographic;
        uint8_t mask;
    };
    // Orthographic sizes give the visible height exactly, so 0.1 sits on the last switch itself.
    const Case cases[] = {{0.667f, false, 1}, {0.45f, false, 2}, {0.2f, false, 4}, {0.09f, false, 0},
                          {0.667f, true, 1},  {0.45f, true, 2},  {0.2f, true, 4},  {0.1f, true, 0}};
    for (const Case& c : cases)
    {
        CullingParameters p = MakeParameters(DistanceFor(c.relativeHeight));
        p.isOrthographic = c.orthographic;
        // The orthographic size is half the visible height. For 0.1 it is 5, so the visible height
        // is 10, equal to the last switch, and mask 0 shows that a switch height itself no longer
        // belongs to its LOD. For 0.45 the height is 2.22, between 1.67 and 3.33, which selects
        // LOD 1 (mask 2).
        p.orthographicSize = 0.5f / c.relativeHeight;
        EXPECT_EQ(Select(group, p), c.mask) << c.relativeHeight << (c.orthographic ? " orthographic" : "");
        EXPECT_FLOAT_EQ(Manager().GetLODFadeValue(1), c.mask != 0 ? 1.0f : 0.0f);
    }
}

TEST_F(LODGroupTest, BiasAndMaximumLevelComeFromTheQualityHooks)
{
    LODGroup* group = MakeGroup("group", {});
    struct Case
    {
        float bias;
        int maximumLevel;
        float relativeHeight;
        uint8_t mask;
    };
    // Bias 2 halves the visible height: LOD 0 lasts down to 0.3, LOD 1 to 0.15. Maximum level 1 starts
    // the walk at LOD 1 (bit 2); 8 or more selects nothing.
    const Case cases[] = {{1.0f, 0, 0.35f, 2}, {2.0f, 0, 0.35f, 1},  {2.0f, 0, 0.25f, 2},
                          {2.0f, 0, 0.1f, 4},  {1.0f, 1, 0.667f, 2}, {1.0f, 1, 0.45f, 2},
                          {1.0f, 1, 0.2f, 4},  {1.0f, 2, 0.9f, 4},   {1.0f, 8, 0.9f, 0}};
    // The manager keeps both settings between iterations, so each case sets both. Height 0.35 is
    // distance 2.86: at bias 1 that lies past LOD 0's switch at 1.67, while bias 2 halves it to
    // 1.43 and LOD 0 stays selected.
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SetLODBiasOfManager(c.bias));
        EXPECT_TRUE(SetMaximumLODLevelOfManager(c.maximumLevel));
        EXPECT_EQ(Select(group, MakeParameters(DistanceFor(c.relativeHeight))), c.mask)
            << "bias " << c.bias << " maximum " << c.maximumLevel << " height " << c.relativeHeight;
    }
    // These are the values of the last case. The level of 8 is stored as given, not reduced to the
    // group's three LODs.
    EXPECT_FLOAT_EQ(Manager().GetLODBias(), 1.0f);
    EXPECT_EQ(Manager().GetMaximumLODLevel(), 8u);
}

TEST_F(LODGroupTest, TheQualityHooksAnswerFalseWithoutAManager)
{
    DestroyLODGroupManager();
    EXPECT_EQ(GetLODGroupManagerPtr(), nullptr);
    EXPECT_FALSE(SetLODBiasOfManager(2.0f));
    EXPECT_FALSE(SetMaximumLODLevelOfManager(1));
    // Culling still has a manager with no groups.
    EXPECT_EQ(GetLODGroupManager().GetLODGroupCount(), 1);
    // Besides showing that the rejected bias of 2 was not remembered, this leaves a manager
    // behind, which the next test's SetUp asserts before replacing it.
    CreateLODGroupManager();
    EXPECT_FLOAT_EQ(GetLODGroupManagerPtr()->GetLODBias(), 1.0f) << "a new manager starts at bias 1";
    EXPECT_TRUE(SetLODBiasOfManager(2.0f));
    EXPECT_FLOAT_EQ(GetLODGroupManagerPtr()->GetLODBias(), 2.0f);
}

TEST_F(LODGroupTest, CullingDrawsTheSelectedLODAndCrossFadesInTheBand)
{
    MeshRenderer* detailed = MakeRenderer("detailed");
    MeshRenderer* coarse = MakeRenderer("coarse");
    MeshRenderer* both = MakeRenderer("both");
    MeshRenderer* outside = MakeRenderer("outside");
    LODGroup* group = MakeGroup("group", {{detailed, both}, {coarse, both}}, true, 0.1f);
    EXPECT_EQ(NodeOf(detailed).lodGroup, 1);
    EXPECT_EQ(NodeOf(detailed).lodIndexMask, 1u);
    EXPECT_EQ(NodeOf(coarse).lodIndexMask, 2u);
    EXPECT_EQ(NodeOf(both).lodIndexMask, 3u);
    EXPECT_EQ(NodeOf(outside).lodIndexMask, 0u);
    // A renderer listed in two LODs is cached once, with the bits of both LODs combined in its
    // node's mask: 1 | 2 = 3.
    EXPECT_EQ(group->GetCachedRenderers().size(), 3u);
    // 1 / (0.6 - 0.1) - 1 / 0.6.
    EXPECT_NEAR(Manager().GetRecord(1).fadeWidth, 1.0f / 3.0f, 1e-5f);

    // Well inside LOD 0 and LOD 1: one LOD each, and the renderer of both at 0.999 either way.
    std::vector<VisibleRendererRecord> list = CullAt(DistanceFor(0.9f));
    EXPECT_EQ(Renderers(list), (std::vector<BaseRenderer*>{detailed, both, outside}));
    for (const VisibleRendererRecord& record : list)
        EXPECT_FLOAT_EQ(record.lodFade, 0.999f);
    // The distance is 2.22. LOD 1's own fade band covers the last third of a unit before its
    // switch at 3.33, so nothing fades here.
    list = CullAt(DistanceFor(0.45f));
    EXPECT_EQ(Renderers(list), (std::vector<BaseRenderer*>{coarse, both, outside}));
    for (const VisibleRendererRecord& record : list)
        EXPECT_FLOAT_EQ(record.lodFade, 0.999f);

    // Just above LOD 0's switch both LODs draw: the detailed one nearly faded out, the coarse one in.
    list = CullAt(DistanceFor(0.601f));
    // The distance is 1 / 0.601 = 1.6639, which leaves 0.0028 before the switch at 1.6667. Divided
    // by the band width of 1/3 this gives a fade of about 0.008 for LOD 0 and 0.992 for LOD 1. The
    // assertion also protects the indexing that follows.
    ASSERT_EQ(Renderers(list), (std::vector<BaseRenderer*>{detailed, coarse, both, outside}));
    EXPECT_EQ(Manager().GetLODMask(1), 3);
    EXPECT_GT(list[0].lodFade, 0.0f);
    EXPECT_LT(list[0].lodFade, 0.02f);
    EXPECT_GT(list[1].lodFade, 0.98f);
    EXPECT_FLOAT_EQ(list[2].lodFade, 0.999f);
    EXPECT_FLOAT_EQ(list[3].lodFade, 0.999f);
    // Beyond the last LOD the group's renderers are culled.
    EXPECT_EQ(Renderers(CullAt(DistanceFor(0.05f))), (std::vector<BaseRenderer*>{outside}));
}

TEST_F(LODGroupTest, TheFadeOfEachMaskFollowsTheSelection)
{
    LODGroup* group = MakeGroup("group", {}, true, 0.1f);
    const int g = group->GetLODGroupIndex();
    // Mask 3 with fade 0.25: LOD 0 is at 0.25, LOD 1 at 0.75.
    CullingParameters p = MakeParameters(1.0f / 0.6f - 0.25f / 3.0f);
    // The band lies before LOD 0's switch, and the fade is the remaining distance over the band
    // width: (0.25 / 3) / (1 / 3) = 0.25.
    Manager().SelectLODs(p);
    ASSERT_EQ(Manager().GetLODMask(g), 3);
    EXPECT_NEAR(Manager().GetLODFadeValue(g), 0.25f, 1e-4f);
    struct Case
    {
        uint32_t rendererMask;
        float fade;
    };
    // A renderer whose mask covers both fading LODs, as 3 and 7 do, must not fade, since it is
    // drawn on either side of the switch. Mask 4 shares no bit with the selection and still reads
    // the incoming LOD's 0.75.
    const Case cases[] = {{0u, 0.999f}, {1u, 0.25f}, {2u, 0.75f}, {3u, 0.999f}, {7u, 0.999f}, {4u, 0.75f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Manager().GetLODFade(g, c.rendererMask), c.fade, 1e-4f) << c.rendererMask;
}

TEST_F(LODGroupTest, ADisabledGroupHidesItsRenderers)
{
    MeshRenderer* detailed = MakeRenderer("detailed");
    MeshRenderer* outside = MakeRenderer("outside");
    Halvo::GameObject* gameObject = MakeObject("group", Vector3f(0, 0, 0));
    LODGroup* group = Make<LODGroup>(CLASS_LODGroup);
    group->Reset();
    group->ApplyReset();
    std::vector<LOD> lods = {LOD(0.6f), LOD(0.3f)};
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(detailed)});
    group->SetLODs(lods);
    // Disabled before activation, which is why MakeGroup is not used: it would activate the group
    // while still enabled.
    group->SetEnabled(false);
    gameObject->AttachComponent(*group);
    gameObject->Activate();
    // Index 0 marks a group that is active but disabled, and -1 one that is not registered. Its
    // renderers keep their LOD bits with group 0, and that combination hides them, whereas a mask
    // of 0 means no LOD control and the renderer draws.
    EXPECT_EQ(group->GetLODGroupIndex(), 0);
    EXPECT_EQ(Manager().GetLODGroupCount(), 1) << "no record for a disabled group";
    EXPECT_EQ(NodeOf(detailed).lodGroup, 0);
    EXPECT_EQ(NodeOf(detailed).lodIndexMask, 1u);
    EXPECT_EQ(Renderers(CullAt(DistanceFor(0.9f))), (std::vector<BaseRenderer*>{outside}));

    // Deactivating lets go of the renderer: it draws again, outside any group.
    gameObject->Deactivate(0);
    EXPECT_EQ(group->GetLODGroupIndex(), -1);
    EXPECT_EQ(detailed->GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(detailed).lodIndexMask, 0u);
    EXPECT_EQ(Renderers(CullAt(DistanceFor(0.9f))), (std::vector<BaseRenderer*>{detailed, outside}));
}

TEST_F(LODGroupTest, ARendererJoiningLaterTakesItsGroupsIndexAndMask)
{
    Halvo::GameObject* gameObject = MakeObject("late", Vector3f(0, 0, -5));
    MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
    gameObject->AttachComponent(*filter);
    filter->SetSharedMesh(m_Mesh);
    MeshRenderer* late = Make<MeshRenderer>(CLASS_MeshRenderer);
    gameObject->AttachComponent(*late);
    // The group is activated while the renderer is still outside the scene, so there is no node to
    // write to yet. The index and mask have to be applied when the renderer joins; LOD 1 and LOD 2
    // give 2 | 4 = 6.
    MakeGroup("group", {{}, {late}, {late}});
    EXPECT_FALSE(late->IsInScene());
    gameObject->Activate();
    RenderManager::UpdateAllRenderers();
    ASSERT_TRUE(late->IsInScene());
    EXPECT_EQ(NodeOf(late).lodGroup, 1);
    EXPECT_EQ(NodeOf(late).lodIndexMask, 6u);
}

TEST_F(LODGroupTest, ARendererClaimedByTwoGroupsStaysWithTheFirst)
{
    MeshRenderer* shared = MakeRenderer("shared");
    LODGroup* first = MakeGroup("first", {{shared}});
    // Capturing starts after the first group is active, so the entries come from the second
    // group's claim alone.
    LogCapture log;
    LODGroup* second = MakeGroup("second", {{}, {shared}});
    // Activation registers the group once, so the claim is warned about once.
    EXPECT_EQ(log.CountMessages(
                  "Renderer 'shared' is registered with more than one LODGroup ('second' and 'first')."),
              1u);
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ(log.Entries()[0].type, kLogTypeWarning);
    EXPECT_EQ(shared->GetLODGroup(), first);
    EXPECT_TRUE(second->GetCachedRenderers().empty());
    EXPECT_EQ(NodeOf(shared).lodGroup, first->GetLODGroupIndex());
    // The second group lists the renderer in LOD 1, so a mask of 1 and not 2 or 3 shows that the
    // losing claim left the node untouched.
    EXPECT_EQ(NodeOf(shared).lodIndexMask, 1u);
}

TEST_F(LODGroupTest, RemovingAGroupMovesTheLastRecordAndItsRenderers)
{
    MeshRenderer* a = MakeRenderer("a");
    MeshRenderer* c = MakeRenderer("c");
    LODGroup* first = MakeGroup("first", {{a}});
    // The middle group tells the two ways of closing a gap apart: moving the last record into the
    // hole gives the last group index 1, while shifting the records down would give it 2.
    MakeGroup("middle", {});
    LODGroup* last = MakeGroup("last", {{}, {c}});
    ASSERT_EQ(last->GetLODGroupIndex(), 3);
    EXPECT_EQ(NodeOf(c).lodGroup, 3);
    first->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(first->GetLODGroupIndex(), -1);
    EXPECT_EQ(last->GetLODGroupIndex(), 1);
    EXPECT_EQ(Manager().GetRecord(1).group, last);
    EXPECT_EQ(Manager().GetLODGroupCount(), 3);
    // The scene nodes store the group index, so moving a record has to rewrite the nodes of its
    // renderers too; otherwise they would follow another group's mask.
    EXPECT_EQ(NodeOf(c).lodGroup, 1);
    EXPECT_EQ(NodeOf(a).lodIndexMask, 0u);

    // A claimed renderer that is destroyed leaves its group's list.
    Halvo::GameObject* owner = c->GetGameObjectPtr();
    owner->Deactivate(0);
    // MakeRenderer attaches the mesh renderer last, so the last component index is the renderer's.
    // It is detached from its object before being destroyed.
    owner->RemoveComponentAtIndex(owner->GetComponentCount() - 1);
    DestroySingleObject(c);
    EXPECT_TRUE(last->GetCachedRenderers().empty());
}

TEST_F(LODGroupTest, TransformChangesMoveTheRecordAndScaleRebuildsIt)
{
    LODGroup* group = MakeGroup("group", {});
    Transform* transform = group->GetGameObjectPtr()->QueryComponentExactType<Transform>();
    transform->SetLocalPosition(Vector3f(1, 2, 3));
    transform->SetLocalScale(Vector3f(1, -4, 2));
    // Position and scale have both changed already, but the flags decide what is refreshed. With
    // the position flag alone the reference point moves and the switch heights stay at scale 1.
    group->OnTransformChanged(kPositionChanged);
    EXPECT_EQ(Manager().GetRecord(1).worldReferencePoint, Vector3f(1, 2, 3));
    EXPECT_NEAR(Manager().GetRecord(1).switchHeights[0], 1.0f / 0.6f, 1e-5f) << "no scale flag";
    group->OnTransformChanged(kScaleChanged);
    // The world size is 1 times the largest absolute axis scale, here |-4| = 4, so a mirrored axis
    // does not yield a negative size. The first switch becomes 4 / 0.6 = 6.67.
    EXPECT_FLOAT_EQ(group->GetWorldSize(), 4.0f);
    EXPECT_NEAR(Manager().GetRecord(1).switchHeights[0], 4.0f / 0.6f, 1e-4f);
}

TEST_F(LODGroupTest, RecordsTakeAtMostEightLODsAndSkipFadesThatCannotWork)
{
    struct Case
    {
        std::vector<float> heights;
        float transition;
        int lodCount;
        float fadeWidth;
        float firstSwitch;
        bool logs;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // Ten LODs from loaded data before the consistency check: only eight reach the record.
        {{0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f}, 0.0f, 8, 0.0f, 1.0f / 0.9f, false},
        // LOD 0 at or below the band's width: no cross-fade instead of an infinite or negative one.
        {{0.1f, 0.05f}, 0.1f, 2, 0.0f, 10.0f, true},
        {{0.1f, 0.05f}, 0.2f, 2, 0.0f, 10.0f, true},
        // A height of 0 never switches: the infinite switch height of the division.
        {{0.0f}, 0.0f, 1, 0.0f, infinity, false},
        {{0.0f}, 0.1f, 1, 0.0f, infinity, true},
        {{0.6f, 0.3f}, 0.1f, 2, 1.0f / 0.5f - 1.0f / 0.6f, 1.0f / 0.6f, false},
    };
    for (const Case& c : cases)
    {
        Halvo::GameObject* gameObject = MakeObject("group", Vector3f(0, 0, 0));
        LODGroup* group = Make<LODGroup>(CLASS_LODGroup);
        group->Reset();
        std::vector<LOD> lods;
        for (float height : c.heights)
            lods.push_back(LOD(height));
        group->SetLODs(lods);
        group->SetScreenRelativeTransitionHeight(c.transition);
        gameObject->AttachComponent(*group);
        // The capture covers activation, where the record is built and the message about an
        // unusable transition height is logged.
        LogCapture log;
        gameObject->Activate();
        // The record has to be read before the deactivation at the end of the loop, which removes
        // the group from the manager.
        const LODGroupRecord& record = Manager().GetRecord(group->GetLODGroupIndex());
        EXPECT_EQ(record.lodCount, c.lodCount) << c.heights.size();
        EXPECT_NEAR(record.fadeWidth, c.fadeWidth, 1e-5f) << c.heights[0] << " " << c.transition;
        // The difference of two infinities is NaN, so an infinite switch height gets its own check
        // and not a tolerance comparison.
        if (std::isinf(c.firstSwitch))
        {
            EXPECT_TRUE(std::isinf(record.switchHeights[0]));
        }
        else
        {
            EXPECT_NEAR(record.switchHeights[0], c.firstSwitch, 1e-4f);
        }
        EXPECT_EQ(log.HasMessage("is not above the transition height"), c.logs)
            << c.heights[0] << " " << c.transition;
        if (std::isinf(c.firstSwitch))
        {
            EXPECT_EQ(Select(group, MakeParameters(1000.0f)), 1) << "LOD 0 at any distance";
        }
        gameObject->Deactivate(0);
    }
}

TEST_F(LODGroupTest, SavedFieldsRoundTripAndTheCheckCutsToEight)
{
    MeshRenderer* renderer = MakeRenderer("renderer");
    // Detached, so the copy names no game object.
    LODGroup* source = Make<LODGroup>(CLASS_LODGroup);
    m_Loose.push_back(source);
    source->Reset();
    source->ApplyReset();
    std::vector<LOD> lods = {LOD(0.6f), LOD(0.3f), LOD(0.1f)};
    lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
    lods[2].renderers.push_back(LODRenderer{PPtr<Renderer>(renderer)});
    source->SetLODs(lods);
    source->SetScreenRelativeTransitionHeight(0.05f);
    source->SetLocalReferencePoint(Vector3f(1, 2, 3));
    source->SetSize(2.5f);
    // Disabled on purpose: together with the size, reference point and LOD heights it gives the
    // copy distinct values to recover from the data.
    source->SetEnabled(false);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    LODGroup* copy = Make<LODGroup>(CLASS_LODGroup);
    m_Loose.push_back(copy);
    // The copy gets no Reset, so what is compared below comes from reading the data. Renderer
    // references are compared by instance ID, and LOD 2's renderer shows that each LOD keeps its
    // own list.
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetLocalReferencePoint(), Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(copy->GetSize(), 2.5f);
    EXPECT_FLOAT_EQ(copy->GetScreenRelativeTransitionHeight(), 0.05f);
    EXPECT_FALSE(copy->GetEnabled());
    ASSERT_EQ(copy->GetLODCount(), 3);
    EXPECT_FLOAT_EQ(copy->GetLOD(1).screenRelativeHeight, 0.3f);
    ASSERT_EQ(copy->GetLOD(2).renderers.size(), 1u);
    EXPECT_EQ(copy->GetLOD(2).renderers[0].renderer.GetInstanceID(), renderer->GetInstanceID());

    // SetLODs accepts eleven entries unchanged in the group, and the consistency check cuts them
    // to the eight that a record can hold.
    copy->SetLODs(std::vector<LOD>(11, LOD(0.5f)));
    copy->CheckConsistency();
    EXPECT_EQ(copy->GetLODCount(), 8);
}
} // namespace
