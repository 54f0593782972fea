/*
 * Tests how a scene culls with occlusion data, first with a scripted kit whose answers are fixed
 * and then with the engine's own tome kit. Data runs from a tome held by the settings manager,
 * through BeginCameraCull, which reorders the scene's nodes to match the tome's object indices and
 * creates a query, to CullScene, which turns the query's index list into visible renderers. The
 * tests share the fixture's scene, manager and installed kit, and a changed tome or query mode
 * takes effect in the scene at the next BeginCameraCull. The later tests also cover which tome
 * bytes load, how the manager is written and read back, and when tomes are released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/OcclusionKit.h"
#include "Runtime/Camera/OcclusionTomeFormat.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/Camera/CullingTestView.h"
#include "tools/OcclusionTomes/OcclusionTomeBuilder.h"

// The layout used by the scripted kit alone. The engine's kit hands out the same pointer type for
// a plain block of bytes, so a tome it loaded must be read through the kit and not through these
// fields.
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
    // The count sets how many leading scene nodes are reserved for static objects, one per id,
    // including ids that resolve to no renderer.
    int GetObjectCount(const OcclusionTome* tome) const override
    {
        return static_cast<int>(tome->userIDs.size());
    }
    // The index is not checked here, so it must be below GetObjectCount. The tome kit differs and
    // answers -1 past the end.
    int GetObjectUserID(const OcclusionTome* tome, int index) const override { return tome->userIDs[index]; }
    bool HasGates(const OcclusionTome* tome) const override { return tome->gates; }
    size_t GetPortalStateSize(const OcclusionTome*) const override { return 16; }
    size_t GetResultsSize(const OcclusionTome*) const override { return resultsSize; }
    // The query is the address of a member, used purely as a non-null token. Nothing may read
    // through it, and DestroyQuery has nothing to free.
    OcclusionQuery* CreateQuery(const OcclusionTome*) override
    {
        ++queriesMade;
        return reinterpret_cast<OcclusionQuery*>(&m_QueryStandIn);
    }
    // Null is left out of the count, so queriesDestroyed tells how many real queries were given
    // back.
    void DestroyQuery(OcclusionQuery* query) override
    {
        if (query != nullptr)
            ++queriesDestroyed;
    }
    // Keeps the pointer itself, so a test can tell whether a state buffer was attached. It stays
    // null if no call is made.
    void SetPortalStates(OcclusionQuery*, uint8_t* states) override { portalStates = states; }
    // Pairs with the new in SetTome: once the manager has the tome, it is freed through the kit.
    void ReleaseTome(OcclusionTome* tome) override { delete tome; }
    // Copies the scripted list as it stands, bad indices included, and sets count without reading
    // it. The index buffer must therefore have room for the whole of visible.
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
        // True tells the scene to take the list as it is, false to test each listed object against
        // the frustum planes as well.
        return final;
    }
    // Splits on the sign of x, which the frustum does not. Boxes at x -1 and x 1 are both in view,
    // so losing just the right one proves that the results were asked and not the planes.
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
    // Starts at a value that no test here sets as the view cell, so a query that was not made
    // cannot pass for one that was.
    int lastViewCell = -1;
    uint8_t* portalStates = nullptr;

private:
    int m_QueryStandIn = 0;
};

// A view down -z from the origin through |x|, |y| <= 10, 1 <= -z <= 100.
CullingParameters MakeParameters(bool occlusion)
{
    CullingParameters p = MakeTestView();
    p.useOcclusionCulling = occlusion;
    return p;
}

// Installs a scene, a scripted kit and a settings manager for each test. The kit can be swapped
// inside a test, but a tome has to be released by the kit type that made it, so tests that swap do
// so before they set a tome.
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
        // The list that was installed before is kept so that TearDown can put it back for later
        // suites.
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        SetOcclusionKit(&m_Kit);
        m_Settings = MakeManager<SceneSettings>(CLASS_SceneSettings, ManagerTable::kSceneSettings);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use m_Settings
        // without checking it.
        ASSERT_NE(m_Settings, nullptr);
        // Two opposite corners centred on the origin, so the centre of a renderer's bounds lands
        // on its object's position. The index test relies on this when it compares bounds centres.
        const Vector3f corners[2] = {Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
        m_Mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(m_Mesh);
        m_Mesh->SetVertices(corners, 2);
    }

    void TearDown() override
    {
        // Renderers leave the scene on deactivation, so this has to happen while m_Scene is still
        // the installed list.
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->Deactivate(0);
        // The manager is destroyed while the kit is still installed, because its tome goes back
        // through the kit.
        DestroySingleObject(m_Settings);
        CameraFixture::TearDown();
        // Null puts the built-in kit back. Without it the global would keep pointing at m_Kit
        // after the fixture is gone.
        SetOcclusionKit(nullptr);
        SetSceneRendererList(m_Previous);
    }

    // Attaches the mesh filter before the renderer and flushes the renderer updates at the end, so
    // the renderer is known to the scene on return. Nodes follow creation order until a tome
    // reorders them, and the expected lists depend on that.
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

    // Each user id is an index into objects, not an instance id: ids {1, 0} with objects {a, b}
    // make b object 0 and a object 1. The manager owns the tome after the call.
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

    // Returns the renderers in the order the scene reports them. The callback captures nothing and
    // gets the list through its data pointer, which lets the lambda convert to a plain function
    // pointer.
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
        // An EXPECT and not an ASSERT, since gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(p.occlusionResults, nullptr) << "the results live for one cull";
        return seen;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    ScriptedKit m_Kit;
    SceneSettings* m_Settings = nullptr;
    Mesh* m_Mesh = nullptr;
};

// Uses the kit that a null pointer selects. Bytes that form no tome load as null, and null must
// then be accepted by the size and release calls, since it stands for a level without data.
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
    // PostLoad marks the scene's occlusion state dirty even though there is no tome, and
    // BeginCameraCull clears the mark without creating a query.
    m_Settings->PostLoad(0);
    EXPECT_TRUE(m_Scene.IsOcclusionDirty());
    m_Scene.BeginCameraCull();
    EXPECT_FALSE(m_Scene.IsOcclusionDirty());
    EXPECT_FALSE(m_Scene.HasOcclusionQuery());
    EXPECT_EQ(m_Scene.GetViewCell(), 1);
    // Occlusion is asked for but there is no query, so the planes decide: z -5 lies within the
    // depth range 1 to 100, and z 5 is behind the camera.
    EXPECT_EQ(Cull(true), std::vector<BaseRenderer*>({inView}));
}

TEST_F(OcclusionTest, ObjectsMoveToTheirIndicesWithPlaceholdersForOnesThatDoNotResolve)
{
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    MeshRenderer* b = MakeRenderer("b", Vector3f(1, 0, -5));
    MeshRenderer* c = MakeRenderer("c", Vector3f(2, 0, -5));
    // The mode is picked up as the view cell at the next BeginCameraCull, which is checked below.
    m_Settings->SetQueryMode(7);
    // Object 0 is b, object 1 is a, object 2 names past the array, object 3 names b again.
    SetTome({1, 0, 9, 1}, {a, b});
    EXPECT_TRUE(m_Scene.IsOcclusionDirty());
    m_Scene.BeginCameraCull();

    // Four object slots plus c, which the tome does not name. a and b take two of the slots, and
    // the other two hold placeholders without a renderer.
    ASSERT_EQ(m_Scene.GetNodeCount(), 5);
    EXPECT_EQ(m_Scene.GetOcclusionObjectCount(), 4);
    EXPECT_EQ(b->GetSceneHandle(), 0);
    EXPECT_EQ(a->GetSceneHandle(), 1);
    EXPECT_EQ(m_Scene.GetNode(2).renderer, nullptr);
    // b already has node 0. A renderer has one node, so the first mention wins and the repeat
    // becomes a placeholder.
    EXPECT_EQ(m_Scene.GetNode(3).renderer, nullptr);
    // Third by creation, c has to move behind the four static slots, and its handle must follow
    // the move.
    EXPECT_EQ(c->GetSceneHandle(), 4);
    EXPECT_EQ(m_Scene.GetNode(c->GetSceneHandle()).renderer, static_cast<BaseRenderer*>(c));
    // Bounds are looked up by node index as well, so they must be moved together with the node.
    // Here b's bounds come along to index 0.
    EXPECT_EQ(m_Scene.GetBounds(0).GetCenter(), Vector3f(1, 0, -5));
    EXPECT_EQ(m_Kit.queriesMade, 1);
    EXPECT_EQ(m_Scene.GetViewCell(), 7);
    EXPECT_EQ(m_Kit.portalStates, nullptr) << "no gates, no portals";

    // A static object keeps its node when its renderer goes; a dynamic one leaves.
    a->GetGameObjectPtr()->Deactivate(0);
    // Removing node 1 would shift the later nodes and break the match between node index and the
    // tome's object index, so just the renderer pointer is cleared.
    EXPECT_EQ(m_Scene.GetNodeCount(), 5);
    EXPECT_EQ(m_Scene.GetNode(1).renderer, nullptr);
    c->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(m_Scene.GetNodeCount(), 4);

    // New data drops the state at once: placeholders leave, indices and view cell reset.
    m_Settings->SetOcclusionData(nullptr, {});
    // Checked before the next BeginCameraCull: the query belongs to the old tome and must not
    // outlive it.
    EXPECT_EQ(m_Kit.queriesDestroyed, 1);
    EXPECT_FALSE(m_Scene.HasOcclusionQuery());
    EXPECT_EQ(m_Scene.GetViewCell(), 1);
    EXPECT_EQ(m_Scene.GetOcclusionObjectCount(), 0);
    // Of the four static slots only b still has a renderer. The three empty ones go, and index -1
    // marks b as an ordinary node again.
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
    // a becomes object 0 and behind object 1, while left and right stay dynamic at nodes 2 and 3.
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
    // The planes now reject behind, while right is still refused by the results.
    EXPECT_EQ(Cull(true), std::vector<BaseRenderer*>({a, left}));
    // A camera with occlusion culling off tests the planes alone.
    EXPECT_EQ(Cull(false), std::vector<BaseRenderer*>({a, left, right}));
    // Still two: the cull with the flag off did not run a query.
    EXPECT_EQ(m_Kit.queries, 2);
}

TEST_F(OcclusionTest, GatesGetAZeroedStateBufferOnlyWithPortals)
{
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    // The tome reports gates, but the settings hold no portal entries.
    SetTome({0}, {a}, true);
    m_Scene.BeginCameraCull();
    ASSERT_TRUE(m_Scene.HasOcclusionQuery());
    // No portal entries: the gates have nothing to name, so no buffer is attached.
    EXPECT_EQ(m_Kit.portalStates, nullptr);
}

// The engine's own tome kit from here on.
std::vector<uint8_t> TomeBytes(const OcclusionTome* tome)
{
    // Works for tomes of the engine's kit, where the pointer is the start of one contiguous block.
    // The size comes from the installed kit, so that kit must be the one that loaded the tome.
    const uint8_t* block = reinterpret_cast<const uint8_t*>(tome);
    return std::vector<uint8_t>(block, block + GetOcclusionKit().GetTomeSize(tome));
}

// Overwrites one 32-bit word, counted from the start of the tome: word 2 covers bytes 8 to 11. The
// checksum is left as it was, so a caller that wants to get past that check must reseal
// afterwards.
void PutWord(std::vector<uint8_t>& bytes, size_t word, uint32_t value)
{
    std::memcpy(bytes.data() + word * 4, &value, sizeof(value));
}

// The tome kit with a record of what it loaded and released, in order.
class RecordingTomeKit : public TomeOcclusionKit
{
public:
    OcclusionTome* LoadTome(const uint8_t* bytes, size_t count) override
    {
        // The real load runs first because the event names the object count, which can be read
        // just from a tome that was accepted.
        OcclusionTome* tome = TomeOcclusionKit::LoadTome(bytes, count);
        events.push_back(tome != nullptr ? "load " + std::to_string(GetObjectCount(tome)) : "load none");
        return tome;
    }
    void ReleaseTome(OcclusionTome* tome) override
    {
        // The count has to be read before the release, since the tome is gone afterwards. A null
        // release leaves no event.
        if (tome != nullptr)
            events.push_back("release " + std::to_string(GetObjectCount(tome)));
        TomeOcclusionKit::ReleaseTome(tome);
    }
    std::vector<std::string> events;
};

TEST_F(OcclusionTest, TheTomeKitCopiesValidTomesAndRefusesBrokenOnes)
{
    SetOcclusionKit(nullptr);
    OcclusionKit& kit = GetOcclusionKit();
    OcclusionTomeDescription description;
    description.userIDs = {4, 0, 9};
    description.viewCells = {{0, 2}, {1}};
    description.gateCount = 3;
    std::vector<uint8_t> valid = BuildOcclusionTome(description);
    ASSERT_EQ(valid.size(), OcclusionTomeFormat::GetTomeByteSize(3, 2));
    OcclusionTome* tome = kit.LoadTome(valid.data(), valid.size());
    ASSERT_NE(tome, nullptr);
    EXPECT_NE(reinterpret_cast<const uint8_t*>(tome), valid.data()) << "the kit keeps a copy";
    EXPECT_EQ(TomeBytes(tome), valid);
    EXPECT_EQ(kit.GetObjectCount(tome), 3);
    EXPECT_EQ(kit.GetObjectUserID(tome, 2), 9);
    // Index 3 is one past the last object and gives -1, which cannot be mistaken for an id because
    // negative ids are refused at load.
    EXPECT_EQ(kit.GetObjectUserID(tome, 3), -1);
    EXPECT_TRUE(kit.HasGates(tome));
    // One byte of state per gate, so three gates need three bytes.
    EXPECT_EQ(kit.GetPortalStateSize(tome), 3u);
    kit.ReleaseTome(tome);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    // Four bytes are cut so that the length remains a whole number of words. Cutting one would be
    // reported as an odd length instead.
    cases.push_back({"truncated", std::vector<uint8_t>(valid.begin(), valid.end() - 4), "truncated"});
    cases.push_back({"header only", std::vector<uint8_t>(valid.begin(), valid.begin() + 12), "shorter than its header"});
    std::vector<uint8_t> longer = valid;
    longer.insert(longer.end(), 4, 0);
    cases.push_back({"trailing bytes", longer, "bytes after its end"});
    std::vector<uint8_t> odd = valid;
    odd.push_back(0);
    cases.push_back({"odd length", odd, "not a whole number of words"});
    std::vector<uint8_t> magic = valid;
    magic[0] ^= 1;
    // Resealed so that the checksum matches again and the refusal comes from the magic word. The
    // other edited headers below are resealed for the same reason.
    ResealOcclusionTome(magic);
    cases.push_back({"magic", magic, "wrong magic word"});
    std::vector<uint8_t> version = valid;
    PutWord(version, 1, 2);
    ResealOcclusionTome(version);
    cases.push_back({"version", version, "unknown version"});
    std::vector<uint8_t> flipped = valid;
    // One bit of word 5 changes and the tome is not resealed, which is what leaves the checksum
    // wrong.
    flipped[4 * 5] ^= 0x10;
    cases.push_back({"checksum", flipped, "checksum mismatch"});
    OcclusionTomeDescription duplicate = description;
    duplicate.userIDs = {4, 0, 4};
    cases.push_back({"duplicate id", BuildOcclusionTome(duplicate), "a duplicate user id"});
    OcclusionTomeDescription negative = description;
    negative.userIDs = {4, -2, 9};
    cases.push_back({"negative id", BuildOcclusionTome(negative), "a negative user id"});
    OcclusionTomeDescription outOfRange = description;
    // With three objects the valid indices are 0 to 2, so 3 is the first one out of range.
    outOfRange.viewCells = {{0}, {3}};
    cases.push_back({"object index", BuildOcclusionTome(outOfRange), "an object index out of range"});
    std::vector<uint8_t> huge = valid;
    // Word 2 is the object count. The expected reason is the limit and not truncation, so the
    // count must be judged before a size is worked out from it.
    PutWord(huge, 2, 0xFFFFFFFFu);
    ResealOcclusionTome(huge);
    cases.push_back({"object count", huge, "a count past its limit"});
    std::vector<uint8_t> grown = valid;
    // Word 3 is the view cell count. Three cells is a permitted number, but the data holds two, so
    // the tome counts as truncated.
    PutWord(grown, 3, 3);
    ResealOcclusionTome(grown);
    cases.push_back({"view cells past the data", grown, "truncated"});
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so a message left by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_EQ(kit.LoadTome(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        EXPECT_TRUE(log.HasMessage(std::string("Occlusion data is not a valid tome (") + c.reason +
                                   "); culling without occlusion"))
            << c.what << ": " << log.Console();
    }
    // No bytes is a level without occlusion data: no tome and nothing to report.
    LogCapture log;
    EXPECT_EQ(kit.LoadTome(nullptr, 0), nullptr);
    EXPECT_EQ(kit.LoadTome(valid.data(), 0), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(OcclusionTest, TomeQueriesListTheViewCellsSetAndTestTheRestByFrustum)
{
    SetOcclusionKit(nullptr);
    TomeOcclusionKit& kit = static_cast<TomeOcclusionKit&>(GetOcclusionKit());
    OcclusionTomeDescription description;
    for (int i = 0; i < 40; ++i)
        description.userIDs.push_back(i);
    // Indices 31 and 32 lie on either side of a 32-bit boundary and 39 is the last of the 40
    // objects, so a slip at a word edge or at the end would show. The second cell sees nothing.
    description.viewCells = {{0, 31, 32, 39}, {}};
    std::vector<uint8_t> bytes = BuildOcclusionTome(description);
    OcclusionTome* tome = kit.LoadTome(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(kit.GetViewCellCount(tome), 2);
    OcclusionQuery* query = kit.CreateQuery(tome);
    std::vector<uint8_t> results(kit.GetResultsSize(tome));
    ASSERT_FALSE(results.empty());
    // Room for every object, because a view cell outside the tome lists all 40.
    std::vector<int> indices(40);
    const CullingParameters p = MakeParameters(true);
    struct Case
    {
        int viewCell;
        size_t count;
        std::vector<int> first;
    };
    // Cells 0 and 1 exist. Cell 2 is one past the end and -1 is before the start, and both fall
    // back to listing everything, so a bad cell cannot hide objects.
    const Case cases[] = {{0, 4, {0, 31, 32, 39}}, {1, 0, {}}, {2, 40, {0, 1, 2}}, {-1, 40, {0, 1, 2}}};
    for (const Case& c : cases)
    {
        // Starts at a wrong value, so the empty cell passes only if the kit really writes 0.
        size_t count = 99;
        EXPECT_FALSE(kit.QueryVisibleObjects(query, p, c.viewCell, results.data(), indices.data(), count))
            << "never final: the scene tests the list against the frustum";
        ASSERT_EQ(count, c.count) << c.viewCell;
        EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + c.first.size()), c.first) << c.viewCell;
    }
    // The box test is the frustum the query was run with.
    EXPECT_TRUE(kit.IsBoxVisible(results.data(), AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1))));
    EXPECT_FALSE(kit.IsBoxVisible(results.data(), AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1))));
    // In front of the camera but at x 30, far beyond the side plane at 10.
    EXPECT_FALSE(kit.IsBoxVisible(results.data(), AABB(Vector3f(30, 0, -5), Vector3f(1, 1, 1))));
    // The query was made from the tome, so it goes first.
    kit.DestroyQuery(query);
    kit.ReleaseTome(tome);
}

TEST_F(OcclusionTest, ATomeHidesWhatItsViewCellCannotSee)
{
    SetOcclusionKit(nullptr);
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    MeshRenderer* b = MakeRenderer("b", Vector3f(1, 0, -5));
    MeshRenderer* behind = MakeRenderer("behind", Vector3f(0, 0, 5));
    MeshRenderer* dynamic = MakeRenderer("dynamic", Vector3f(2, 0, -5));
    OcclusionTomeDescription description;
    // Object 0 is b, 1 is a, 2 is behind; view cell 0 sees a and behind, view cell 1 sees everything.
    description.userIDs = {1, 0, 2};
    description.viewCells = {{1, 2}, {0, 1, 2}};
    const std::vector<uint8_t> bytes = BuildOcclusionTome(description);
    struct Case
    {
        uint32_t viewCell;
        bool occlusion;
        std::vector<BaseRenderer*> visible;
    };
    // In the first case b is in the frustum but not in cell 0, so it is hidden. behind is in the
    // cell but fails the planes, and dynamic is not in the tome, so the frustum alone decides for
    // it.
    const Case cases[] = {
        {0, true, {a, dynamic}},
        // The camera's occlusion flag off: the frustum alone.
        {0, false, {b, a, dynamic}},
        {1, true, {b, a, dynamic}},
        // A view cell outside the tome sees everything the frustum does.
        {7, true, {b, a, dynamic}},
    };
    for (const Case& c : cases)
    {
        m_Settings->SetQueryMode(c.viewCell);
        // Loaded anew for each case because the manager takes ownership and releases the previous
        // tome when it gets another.
        m_Settings->SetOcclusionData(GetOcclusionKit().LoadTome(bytes.data(), bytes.size()),
                                     {PPtr<Renderer>(a), PPtr<Renderer>(b), PPtr<Renderer>(behind)});
        m_Scene.BeginCameraCull();
        ASSERT_TRUE(m_Scene.HasOcclusionQuery());
        // The static order has to be rebuilt after every change of data, not just the first.
        ASSERT_EQ(b->GetSceneHandle(), 0);
        EXPECT_EQ(Cull(c.occlusion), c.visible) << c.viewCell << (c.occlusion ? "" : " no occlusion");
    }
}

TEST_F(OcclusionTest, PVSDataRoundTripsByteForByte)
{
    SetOcclusionKit(nullptr);
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));

    // A new manager writes no bytes and query mode 1 after its base part.
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, data));
    const uint8_t empty[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // An ASSERT, since the comparison below reads that many bytes from data.
    ASSERT_EQ(data.size(), sizeof(empty));
    EXPECT_EQ(std::memcmp(data.data(), empty, sizeof(empty)), 0);

    OcclusionTomeDescription description;
    description.userIDs = {0};
    description.viewCells = {{0}, {}, {0}};
    description.gateCount = 1;
    const std::vector<uint8_t> bytes = BuildOcclusionTome(description);
    m_Settings->SetQueryMode(2);
    m_Settings->SetOcclusionData(GetOcclusionKit().LoadTome(bytes.data(), bytes.size()), {PPtr<Renderer>(a)});
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, data));
    // Guards the reads below: a four-byte count and then the tome itself.
    ASSERT_GE(data.size(), 4 + bytes.size());
    int32_t count;
    std::memcpy(&count, data.data(), 4);
    EXPECT_EQ(count, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 4, data.begin() + 4 + bytes.size()), bytes);

    // A separate manager that is not put in the manager slot, so m_Settings stays the one the
    // scene uses.
    SceneSettings* copy = Make<SceneSettings>(CLASS_SceneSettings);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    ASSERT_NE(copy->GetTome(), nullptr);
    EXPECT_EQ(TomeBytes(copy->GetTome()), bytes);
    EXPECT_EQ(copy->GetQueryMode(), 2u);
    ASSERT_EQ(copy->GetPVSObjectsArray().size(), 1u);
    // References are compared by instance id, which is how they survive being written and read.
    EXPECT_EQ(copy->GetPVSObjectsArray()[0].GetInstanceID(), a->GetInstanceID());
    dynamic_array<uint8_t> again;
    ASSERT_TRUE(WriteObjectToVector(*copy, again));
    // Writing the copy must give the same bytes, which also covers fields that the checks above do
    // not look at.
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(data.begin(), data.end()));
    DestroySingleObject(copy);
}

TEST_F(OcclusionTest, ReadingALevelReleasesTheOldTomeAndRefusedBytesLeaveNone)
{
    // A local kit, so both managers are destroyed before the test ends and no tome outlives it.
    RecordingTomeKit kit;
    SetOcclusionKit(&kit);
    MeshRenderer* a = MakeRenderer("a", Vector3f(0, 0, -5));
    MeshRenderer* b = MakeRenderer("b", Vector3f(1, 0, -5));
    OcclusionTomeDescription one;
    one.userIDs = {0};
    one.viewCells = {{}};
    OcclusionTomeDescription two;
    two.userIDs = {0, 1};
    two.viewCells = {{0}};
    dynamic_array<uint8_t> first;
    dynamic_array<uint8_t> second;
    std::vector<uint8_t> bytes = BuildOcclusionTome(one);
    m_Settings->SetOcclusionData(kit.LoadTome(bytes.data(), bytes.size()), {PPtr<Renderer>(a)});
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, first));
    bytes = BuildOcclusionTome(two);
    // View cell 0 of the second tome lists object 0 alone, so b should be hidden once this data is
    // in use.
    m_Settings->SetQueryMode(0);
    m_Settings->SetOcclusionData(kit.LoadTome(bytes.data(), bytes.size()), {PPtr<Renderer>(a), PPtr<Renderer>(b)});
    ASSERT_TRUE(WriteObjectToVector(*m_Settings, second));
    // Broken: the tome's checksum no longer matches (its first data byte is the count's low byte + 4).
    dynamic_array<uint8_t> broken = second;
    // Four bytes of count come before the tome, so offset 24 is the tome's byte 20, the start of
    // its word 5.
    broken[4 + 20] ^= 1;

    SceneSettings* level = Make<SceneSettings>(CLASS_SceneSettings);
    // Drops the loads and releases made while the two levels were prepared.
    kit.events.clear();
    ASSERT_TRUE(ReadObjectFromVector(*level, first));
    level->PostLoad(0);
    m_Scene.BeginCameraCull();
    EXPECT_EQ(m_Scene.GetOcclusionData(), m_Settings->GetTome()) << "the scene follows the manager in its slot";
    // Reading over a manager that already holds a tome must release that tome before loading the
    // next, as the order of the events shows.
    ASSERT_TRUE(ReadObjectFromVector(*level, second));
    EXPECT_EQ(kit.events, (std::vector<std::string>{"load 1", "release 1", "load 2"}));
    {
        LogCapture log;
        ASSERT_TRUE(ReadObjectFromVector(*level, broken));
        EXPECT_TRUE(log.HasMessage("Occlusion data is not a valid tome (checksum mismatch)"));
    }
    // Refused bytes leave the manager with no tome. Keeping the old one would pair it with the
    // object list of the new level.
    EXPECT_EQ(level->GetTome(), nullptr);
    EXPECT_EQ(kit.events.back(), "load none");
    EXPECT_EQ(level->GetOcclusionResultsSize(), 0u);

    // The manager in the slot: its tome goes with it, after the scene dropped its query.
    ASSERT_TRUE(ReadObjectFromVector(*m_Settings, second));
    m_Settings->PostLoad(0);
    m_Scene.BeginCameraCull();
    ASSERT_TRUE(m_Scene.HasOcclusionQuery());
    // Both renderers are in the frustum, so b's absence comes from the tome that was just read.
    EXPECT_EQ(Cull(true), std::vector<BaseRenderer*>({a}));
    kit.events.clear();
    DestroySingleObject(m_Settings);
    // Cleared so that TearDown does not destroy the manager a second time.
    m_Settings = nullptr;
    EXPECT_FALSE(m_Scene.HasOcclusionQuery());
    EXPECT_EQ(kit.events, (std::vector<std::string>{"release 2"}));
    DestroySingleObject(level);
}
} // namespace
