/*
 * Checks how mesh renderers work with the other components of a game object. A mesh filter hands
 * its mesh to the renderer beside it; a change to the mesh or transform makes the cached transform
 * info stale, and a later query rebuilds the matrix and boxes from which object bounds, light
 * probes and colliders take their values. Other tests cover material slots with their subset
 * table, static and dynamic batching, and visibility events. The classes are registered once for
 * the suite, heard events collect in a global list cleared before each test, and the fixture
 * destroys the objects recorded in its two lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/ObjectBounds.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/NameConversions.h"
#include "tests/ClassRegistration.h"
#include "tests/GameObjectTeardown.h"
#include "tests/LogCapture.h"

namespace
{
// Creates and registers an object by class ID. The cast is unchecked, so classID has to belong to
// T. The object is not reset, and the caller has to see to its destruction by attaching it to a
// tracked game object, listing it in m_Loose or destroying it directly.
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

// One call to the listener. In these tests kind 0 reports becoming visible, 1 becoming invisible
// and 2 the renderer's destruction.
struct HeardEvent
{
    void* sender;
    int kind;
};
// Global because the listener is a plain function with no fixture to write to.
std::vector<HeardEvent> gHeard;

// Records the sender and kind in order of arrival. The first argument, the pointer given at
// registration, is ignored.
void Listen(void*, void* sender, int kind)
{
    gHeard.push_back({sender, kind});
}

// Tests build their scene from MakeObject, MakeQuad and MakeDrawn, and TearDown destroys what
// those made.
class RendererComponentsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterTestClasses({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_GameObject, &RegisterClass_GameObject},
                             {CLASS_Component, &RegisterClass_Component},
                             {CLASS_Renderer, &RegisterClass_Renderer},
                             {CLASS_MeshRenderer, &RegisterClass_MeshRenderer},
                             {CLASS_Transform, &RegisterClass_Transform},
                             {CLASS_MeshFilter, &RegisterClass_MeshFilter},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Mesh, &RegisterClass_Mesh},
                             {CLASS_Collider, &RegisterClass_Collider},
                             {CLASS_BoxCollider, &RegisterClass_BoxCollider},
                             {CLASS_SphereCollider, &RegisterClass_SphereCollider},
                             {CLASS_CapsuleCollider, &RegisterClass_CapsuleCollider},
                             {CLASS_MeshCollider, &RegisterClass_MeshCollider}});
        // The message table is built first, then the classes initialise, then the handlers are
        // built. The flag keeps this from running twice in one process, for instance when the
        // tests are repeated.
        static bool handlersBuilt = false;
        if (!handlersBuilt)
        {
            handlersBuilt = true;
            GetMessageHandler().BuildMessageTable();
            Renderer::InitializeClass();
            MeshRenderer::InitializeClass();
            MeshFilter::InitializeClass();
            BuildMessageHandlers();
        }
    }

    void SetUp() override { gHeard.clear(); }

    void TearDown() override
    {
        // Game objects go first, so their renderers and filters are gone before the meshes they
        // point to.
        DestroyTestGameObjects(m_GameObjects);
        for (Object* object : m_Loose)
            if (Object::FindLoadedObjectByID(object->GetInstanceID()) == object)
                DestroySingleObject(object);
    }

    // Makes a tracked game object with a transform as its first component. It is not activated
    // here; tests that need that call Activate themselves.
    Halvo::GameObject* MakeObject(const Vector3f& position = Vector3f(0, 0, 0))
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        transform->SetLocalPosition(position);
        return gameObject;
    }

    // A unit quad in the xy plane (corners 0 and 1), or count vertices along x.
    Mesh* MakeQuad()
    {
        static const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                            Vector3f(0, 1, 0)};
        static const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(vertices, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        // The resulting box has its centre at (0.5, 0.5, 0) and extents of (0.5, 0.5, 0). Extents
        // are half sizes, and many expected values below derive from these.
        mesh->RecalculateBounds();
        return mesh;
    }

    // Filter with the mesh, then the renderer: the renderer gets the mesh as it is added.
    MeshRenderer* MakeDrawn(Halvo::GameObject& gameObject, Mesh* mesh)
    {
        MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
        gameObject.AttachComponent(*filter);
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        gameObject.AttachComponent(*renderer);
        return renderer;
    }

    // Destroyed by TearDown together with their attached components.
    std::vector<Halvo::GameObject*> m_GameObjects;
    // Objects that no game object owns: the meshes, and renderers that were never attached.
    std::vector<Object*> m_Loose;
};

TEST_F(RendererComponentsTest, MaterialCountGrowsTheSubsetTableAndStoringPastItIsRefused)
{
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    m_Loose.push_back(renderer);
    renderer->SetMaterialCount(1);
    renderer->SetSubsetIndices(std::vector<uint32_t>(1, 5u));
    AABB box;
    // Asking for the world box brings the transform info up to date and clears the dirty mark, so
    // the checks below see just what SetMaterialCount does.
    renderer->GetWorldAABB(box);
    // The same count is no change: nothing is marked.
    renderer->SetMaterialCount(1);
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
    renderer->SetMaterialCount(3);
    EXPECT_TRUE(renderer->IsTransformInfoDirty());
    // Growing from one slot to three keeps the existing 5 and gives each new slot its own index, 1
    // and 2.
    EXPECT_EQ(renderer->GetSubsetIndices(), (std::vector<uint32_t>{5u, 1u, 2u}));
    EXPECT_EQ(renderer->GetSubsetIndex(0), 5);

    LogCapture log;
    PPtr<Halvo::Material> material;
    material.SetInstanceID(1234);
    // With three slots the valid indices are 0 to 2. Both 3 and -1 log a message, and neither
    // grows the table.
    renderer->SetMaterial(material, 3);
    renderer->SetMaterial(material, -1);
    EXPECT_EQ(log.CountMessages("Material index out of range."), 2u);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    renderer->SetMaterial(material, 2);
    EXPECT_EQ(renderer->GetMaterial(2).GetInstanceID(), 1234);

    renderer->ClearSubsetIndices();
    EXPECT_FALSE(renderer->IsPartOfStaticBatch());
    // Without a subset table a slot maps to the submesh of the same number, even for an index past
    // the last slot.
    EXPECT_EQ(renderer->GetSubsetIndex(3), 3);
}

TEST_F(RendererComponentsTest, AResetRendererHasExactlyOneEmptyMaterialSlot)
{
    MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
    m_Loose.push_back(renderer);
    // A renderer that was just created has no slots at all; the first one appears through the
    // reset.
    EXPECT_EQ(renderer->GetMaterialCount(), 0);
    renderer->Reset();
    renderer->ApplyReset();
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 0);

    // A reset of a renderer with several slots leaves one, and a statically batched one keeps a subset
    // per slot.
    PPtr<Halvo::Material> material;
    material.SetInstanceID(1234);
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(material, 0);
    renderer->SetSubsetIndices(std::vector<uint32_t>{4u, 5u, 6u});
    // Shrinking to one slot keeps the material of slot 0 and cuts the subset table from {4, 5, 6}
    // to {4}, so the two stay the same length.
    renderer->ApplyReset();
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), 1234);
    EXPECT_EQ(renderer->GetSubsetIndices(), (std::vector<uint32_t>{4u}));
}

TEST_F(RendererComponentsTest, ListenersHearVisibilityTwiceOnDisableAndTheEnd)
{
    Halvo::GameObject* gameObject = MakeObject();
    MeshRenderer* renderer = MakeDrawn(*gameObject, MakeQuad());
    gameObject->Activate();
    // Just the address matters: function and pointer together identify the registration, and
    // RemoveEvent is given the same pair.
    int token = 0;
    renderer->AddEvent(&Listen, &token);
    renderer->RendererBecameVisible();
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].kind, 0);
    EXPECT_EQ(gHeard[0].sender, static_cast<void*>(renderer));

    // Put into a scene first so disabling has a node to leave.
    HalvoScene scene;
    // The current scene is global and this one lives on the stack, so the previous scene is put
    // back before the test ends; otherwise the global would point at a dead object.
    HalvoScene* previous = GetSceneRendererList();
    SetSceneRendererList(&scene);
    Renderer::UpdatePendingRenderers();
    renderer->UpdateRenderer();
    ASSERT_TRUE(renderer->IsInScene());
    // Drops what was heard while entering the scene, so the two events counted below come from
    // disabling alone.
    gHeard.clear();
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInScene());
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].kind, 1);
    EXPECT_EQ(gHeard[1].kind, 1);
    SetSceneRendererList(previous);

    gHeard.clear();
    renderer->RemoveEvent(&Listen, &token);
    renderer->RendererBecameVisible();
    EXPECT_TRUE(gHeard.empty());
    renderer->AddEvent(&Listen, &token);
    gHeard.clear();
    gameObject->Deactivate(0);
    // MakeDrawn attaches the renderer last, so the last index is the renderer. It is detached
    // before being destroyed, which keeps the game object from holding a dangling component when
    // TearDown reaches it.
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
    DestroySingleObject(renderer);
    ASSERT_FALSE(gHeard.empty());
    // Deactivating may have been heard too, so just the final event is compared.
    EXPECT_EQ(gHeard.back().kind, 2);
}

TEST_F(RendererComponentsTest, ABatchedRendererWithoutItsRootDrawsAtTheIdentity)
{
    // The identity transform is shared by all renderers. It is created before anything can fall
    // back to it and destroyed at the end of the test.
    Renderer::CreateIdentityTransform();
    Halvo::GameObject* gameObject = MakeObject(Vector3f(4, 5, 6));
    MeshRenderer* renderer = MakeDrawn(*gameObject, MakeQuad());
    renderer->SetMaterialCount(1);
    // A renderer that is not batched draws with the transform of its own game object.
    EXPECT_EQ(renderer->GetRenderTransform(), gameObject->QueryComponentExactType<Transform>());

    Transform* root = Make<Transform>(CLASS_Transform);
    root->Reset();
    root->SetLocalPosition(Vector3f(1, 0, 0));
    renderer->SetStaticBatchRoot(PPtr<Transform>(root));
    renderer->SetSubsetIndices(std::vector<uint32_t>(1, 0u));
    EXPECT_EQ(renderer->GetRenderTransform(), root);
    // With its root gone, a batched renderer must not fall back to its own transform at (4, 5, 6),
    // so it takes the shared identity.
    DestroySingleObject(root);
    ASSERT_NE(Renderer::GetIdentityTransform(), nullptr);
    EXPECT_EQ(renderer->GetRenderTransform(), Renderer::GetIdentityTransform());
    renderer->SetTransformDirty();
    renderer->UpdateTransformInfoIfDirty();
    // Column 3 holds the translation. The game object's own transform would give 4 and 5 here, and
    // the destroyed root would have given 1 in x.
    EXPECT_EQ(renderer->GetTransformInfo().worldMatrix.Get(0, 3), 0.0f);
    EXPECT_EQ(renderer->GetTransformInfo().worldMatrix.Get(1, 3), 0.0f);
    // Replacing the mesh makes it a plain renderer again.
    renderer->SetSharedMesh(PPtr<Mesh>(MakeQuad()));
    EXPECT_FALSE(renderer->IsPartOfStaticBatch());
    Renderer::DestroyIdentityTransform();
}

TEST_F(RendererComponentsTest, UniformScaleKeepsTheMatrixAndNonUniformScaleMovesIntoTheBox)
{
    Halvo::GameObject* gameObject = MakeObject();
    MeshRenderer* renderer = MakeDrawn(*gameObject, MakeQuad());
    Transform* transform = gameObject->QueryComponentExactType<Transform>();
    transform->SetLocalScale(Vector3f(2, 2, 2));
    renderer->SetTransformDirty();
    renderer->UpdateTransformInfoIfDirty();
    // A uniform scale of 2 stays in the matrix, and invScale is its inverse, 1 / 2.
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().invScale, 0.5f);
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().worldMatrix.Get(0, 0), 2.0f);

    transform->SetLocalScale(Vector3f(1, 2, 1));
    renderer->SetTransformDirty();
    renderer->UpdateTransformInfoIfDirty();
    // A non-uniform scale is taken out of the matrix, which leaves 1 on the diagonal, and
    // multiplied into the local box: the y extent becomes 0.5 * 2 = 1 while x stays 0.5.
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().invScale, 1.0f);
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().worldMatrix.Get(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().localAABB.GetExtent().y, 1.0f);
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().localAABB.GetExtent().x, 0.5f);
}

TEST_F(RendererComponentsTest, ANonUniformScaleDrawsAScaledCopyThatFollowsTheScale)
{
    Halvo::GameObject* gameObject = MakeObject();
    Mesh* mesh = MakeQuad();
    MeshRenderer* renderer = MakeDrawn(*gameObject, mesh);
    gameObject->Activate();
    ASSERT_EQ(renderer->GetCachedMesh(), mesh);
    EXPECT_EQ(renderer->GetMeshToRender(), mesh);

    Transform* transform = gameObject->QueryComponentExactType<Transform>();
    transform->SetLocalScale(Vector3f(1, 2, 1));
    // The matrix carries no non-uniform scale, so the vertices have to. The renderer therefore
    // draws a copy in which corner 2 moves from (1, 1, 0) to (1, 2, 0).
    Mesh* copy = renderer->GetMeshToRender();
    ASSERT_NE(copy, mesh);
    ASSERT_NE(copy, nullptr);
    Vector3f corners[4];
    copy->ExtractVertices(corners);
    EXPECT_FLOAT_EQ(corners[2].y, 2.0f);
    EXPECT_FLOAT_EQ(corners[2].x, 1.0f);

    // Moving the object leaves the scale alone, so the same copy is used again without a rebuild.
    transform->SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(renderer->GetMeshToRender(), copy);
    EXPECT_EQ(renderer->GetScaledMesh(), copy);

    transform->SetLocalScale(Vector3f(1, 3, 1));
    Mesh* rebuilt = renderer->GetMeshToRender();
    rebuilt->ExtractVertices(corners);
    // The copy is made from the source mesh and not from the earlier copy, so y is 1 * 3 = 3 and
    // not 2 * 3 = 6.
    EXPECT_FLOAT_EQ(corners[2].y, 3.0f);

    // A uniform scale fits in the matrix again, so the original mesh is drawn and the copy is let
    // go.
    transform->SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer->GetMeshToRender(), mesh);
    EXPECT_EQ(renderer->GetScaledMesh(), nullptr);
}

TEST_F(RendererComponentsTest, TheMeshsMessagesReachItsRenderer)
{
    Halvo::GameObject* gameObject = MakeObject();
    Mesh* mesh = MakeQuad();
    MeshRenderer* renderer = MakeDrawn(*gameObject, mesh);
    AABB box;
    renderer->GetWorldAABB(box);
    EXPECT_FLOAT_EQ(box.GetExtent().x, 0.5f);
    const Vector3f wide[] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(4, 1, 0), Vector3f(0, 1, 0)};
    // Just the mesh is touched here. Its messages mark the renderer dirty, and the next query
    // widens the half width from 0.5 to 2.
    mesh->SetVertices(wide, 4);
    mesh->RecalculateBounds();
    EXPECT_TRUE(renderer->IsTransformInfoDirty());
    renderer->GetWorldAABB(box);
    EXPECT_FLOAT_EQ(box.GetExtent().x, 2.0f);

    // Taken out of m_Loose before it is destroyed, because TearDown calls GetInstanceID on each
    // pointer left in the list.
    m_Loose.erase(std::find(m_Loose.begin(), m_Loose.end(), mesh));
    DestroySingleObject(mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetMeshToRender(), nullptr);
}

TEST_F(RendererComponentsTest, SubsetsPastTheSubmeshesReadTheLastOne)
{
    Mesh* mesh = MakeQuad();
    // Submesh 0 keeps the quad and submesh 2 gets one triangle, while submesh 1 is left without
    // indices.
    mesh->SetSubMeshCount(3);
    const uint16_t last[] = {0, 2, 3};
    mesh->SetIndices(last, 3, 2, kPrimitiveTriangles, kMeshIndices16Bit);
    // Indices are clamped at both ends: 7 gives the last submesh and -1 the first. Comparing
    // addresses shows that the mesh's own submesh is returned and not a copy.
    EXPECT_EQ(&GetClampedSubMesh(*mesh, 7), &mesh->GetSubMesh(2));
    EXPECT_EQ(&GetClampedSubMesh(*mesh, -1), &mesh->GetSubMesh(0));

    // A batched renderer whose subset table names submesh 9 of the three takes the last one's box.
    Halvo::GameObject* gameObject = MakeObject();
    MeshRenderer* renderer = MakeDrawn(*gameObject, mesh);
    renderer->SetMaterialCount(2);
    renderer->SetSubsetIndices(std::vector<uint32_t>{9u, 9u});
    renderer->UpdateLocalAABB();
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().localAABB.GetCenter().x, mesh->GetSubMesh(2).localAABB.GetCenter().x);
    // The batch index is the mesh's instance ID, so renderers that share a combined mesh share the
    // index.
    EXPECT_EQ(renderer->GetStaticBatchIndex(), mesh->GetInstanceID());
}

TEST_F(RendererComponentsTest, DynamicBatchingTakesOnlySmallUncompressedMeshes)
{
    // One point more than the limit of 300, enough for the largest case. The positions play no
    // part in the outcome, so they can all be zero.
    std::vector<Vector3f> points(301, Vector3f(0, 0, 0));
    std::vector<uint16_t> indices = {0, 1, 2};
    struct Case
    {
        uint32_t vertices;
        uint32_t channels;
        int streamCompression;
        bool expected;
    };
    // Two limits apply. The vertex count may reach 300 but not 301, and the vertex count times the
    // number of set channel bits is bounded too: 300 * 3 = 900 passes and 300 * 4 = 1200 does not.
    // The last row repeats the first with compression on, which alone is enough to refuse it.
    const Case cases[] = {
        {24, 0x0B, 0, true},   // position, normal, uv0: 72 components
        {301, 0x01, 0, false}, // past 300 vertices
        {300, 0x0F, 0, false}, // 1200 components
        {300, 0x07, 0, true},  // 900 components
        {24, 0x0B, 1, false},  // half floats
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(points.data(), c.vertices);
        mesh->SetIndices(indices.data(), 3, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        mesh->SetStreamCompression(c.streamCompression);
        EXPECT_EQ(CanUseDynamicBatching(*mesh, c.channels, c.vertices), c.expected)
            << c.vertices << " vertices, channels " << c.channels;
    }
    // Vertices without any indices leave nothing to batch, however small the mesh is.
    Mesh* empty = Make<Mesh>(CLASS_Mesh);
    m_Loose.push_back(empty);
    empty->SetVertices(points.data(), 3);
    EXPECT_FALSE(CanUseDynamicBatching(*empty, 1, 3));
}

TEST_F(RendererComponentsTest, ObjectBoundsPreferTheRendererThenTheFilter)
{
    AABB box;
    Halvo::GameObject* bare = MakeObject();
    bare->Activate();
    EXPECT_FALSE(CalculateWorldBounds(*bare, box));
    // The box is written even on failure, with zero extents, so a caller that ignores the result
    // does not read leftover values.
    EXPECT_EQ(box.GetExtent(), Vector3f(0, 0, 0));
    EXPECT_FALSE(GetObjectBoundsForCollider(*bare, box));

    Halvo::GameObject* gameObject = MakeObject(Vector3f(10, 0, 0));
    MeshRenderer* renderer = MakeDrawn(*gameObject, MakeQuad());
    // The quad spans x 0 to 1, so scaled by 2 and moved by 10 it covers 10 to 12 in the world:
    // centre 11, extent 1.
    gameObject->QueryComponentExactType<Transform>()->SetLocalScale(Vector3f(2, 1, 1));
    gameObject->Activate();
    renderer->SetEnabled(false);
    // A disabled renderer still gives the box.
    ASSERT_TRUE(CalculateWorldBounds(*gameObject, box));
    EXPECT_FLOAT_EQ(box.GetCenter().x, 11.0f);
    EXPECT_FLOAT_EQ(box.GetExtent().x, 1.0f);
    ASSERT_TRUE(GetObjectBoundsForCollider(*gameObject, box));
    // A collider is sized in the object's local space, so neither the position nor the scale shows
    // up here.
    EXPECT_FLOAT_EQ(box.GetCenter().x, 0.5f);
    EXPECT_FLOAT_EQ(box.GetExtent().x, 0.5f);

    // Nothing to draw: the filter's mesh.
    renderer->SetRenderable(false);
    ASSERT_TRUE(CalculateWorldBounds(*gameObject, box));
    EXPECT_FLOAT_EQ(box.GetCenter().x, 11.0f);

    BoxCollider* collider = Make<BoxCollider>(CLASS_BoxCollider);
    gameObject->AttachComponent(*collider);
    // Reset fits the collider to the object. GetSize gives the full width, twice the extent of
    // 0.5, and the centre follows the quad's middle.
    collider->Reset();
    EXPECT_FLOAT_EQ(collider->GetSize().x, 1.0f);
    EXPECT_FLOAT_EQ(collider->GetCenter().y, 0.5f);
}

TEST_F(RendererComponentsTest, AMeshFilterPushesItsMeshAndKeepsItsCopy)
{
    Halvo::GameObject* gameObject = MakeObject();
    Mesh* mesh = MakeQuad();
    MeshRenderer* renderer = MakeDrawn(*gameObject, mesh);
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    MeshFilter* filter = gameObject->QueryComponentExactType<MeshFilter>();
    Mesh* other = MakeQuad();
    // Setting the filter's mesh reaches the sibling renderer at once, and null is passed on as
    // well, so the renderer does not keep drawing a mesh that was taken away.
    filter->SetMesh(other);
    EXPECT_EQ(renderer->GetCachedMesh(), other);
    filter->SetMesh(nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_TRUE(IsAllowedTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>"));
}
TEST_F(RendererComponentsTest, LightProbesSampleAtTheAnchorElseTheBoxCentre)
{
    Halvo::GameObject* gameObject = MakeObject(Vector3f(2, 0, 0));
    MeshRenderer* renderer = MakeDrawn(*gameObject, MakeQuad());
    // With neither an anchor nor a box passed in, the sample point is the centre of the renderer's
    // own world box: 2 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(renderer->GetLightProbePosition(nullptr).x, 2.5f);
    const AABB visible(Vector3f(7, 8, 9), Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(renderer->GetLightProbePosition(&visible).y, 8.0f);
    Halvo::GameObject* anchor = MakeObject(Vector3f(-4, 0, 0));
    renderer->SetLightProbeAnchor(PPtr<Transform>(anchor->QueryComponentExactType<Transform>()));
    // The anchor wins even when a box is passed in, so x is -4 and not 7.
    EXPECT_FLOAT_EQ(renderer->GetLightProbePosition(&visible).x, -4.0f);
}

TEST_F(RendererComponentsTest, CollidersSizeThemselvesByTheDrawnBox)
{
    Halvo::GameObject* gameObject = MakeObject();
    Mesh* mesh = MakeQuad();
    const Vector3f tall[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 3, 0), Vector3f(0, 3, 0)};
    mesh->SetVertices(tall, 4);
    mesh->RecalculateBounds();
    MakeDrawn(*gameObject, mesh);
    gameObject->Activate();
    SphereCollider* sphere = Make<SphereCollider>(CLASS_SphereCollider);
    gameObject->AttachComponent(*sphere);
    // The collider is attached before its reset, since it takes its size from the object it sits
    // on. The box has half sizes 0.5, 1.5 and 0, and the sphere takes the largest.
    sphere->Reset();
    EXPECT_FLOAT_EQ(sphere->GetRadius(), 1.5f);
    CapsuleCollider* capsule = Make<CapsuleCollider>(CLASS_CapsuleCollider);
    gameObject->AttachComponent(*capsule);
    capsule->Reset();
    // The capsule lies along the longest axis, y, with the full height of 3. Its radius is the
    // half width across that axis, 0.5.
    EXPECT_EQ(capsule->GetDirection(), 1);
    EXPECT_FLOAT_EQ(capsule->GetHeight(), 3.0f);
    EXPECT_FLOAT_EQ(capsule->GetRadius(), 0.5f);
    MeshCollider* collider = Make<MeshCollider>(CLASS_MeshCollider);
    gameObject->AttachComponent(*collider);
    collider->Reset();
    // A mesh collider takes over the drawn mesh itself instead of a size. It counts as a user of
    // the mesh while it holds one, and clearing the reference ends that.
    EXPECT_EQ(collider->GetSharedMesh(), mesh);
    EXPECT_TRUE(collider->IsMeshUser());
    collider->SetSharedMesh(PPtr<Mesh>());
    EXPECT_FALSE(collider->IsMeshUser());
}
} // namespace
