/*
 * Drives real MeshRenderer objects through their life in a HalvoScene: joining, moving, being
 * culled, leaving and being written out and read back. The fixture puts its own scene in place of
 * the global one and builds each game object in MakeRenderer. An enabled renderer is only queued
 * at first, so the scene tests call Renderer::UpdatePendingRenderers before they rely on a scene
 * handle. Handles are node indices that shift when a node is removed, which is why the tests read
 * them again after each change. A message handler on the mesh filter lets one test disable a
 * renderer in the middle of a cull.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/GameObjectTeardown.h"
#include "tests/Runtime/Camera/CullingTestView.h"

namespace
{
// What the filter's OnWillRenderObject handler does to its game object's renderer.
bool gDisableInWillRender = false;
// Counted whether or not the handler disables anything, so a test can tell that the callback ran.
// SetUp clears it.
int gWillRenderCalls = 0;

// Registered for mesh filters, so the receiver is the filter, and the renderer is reached through
// the game object they share. With gDisableInWillRender set, that object must carry a
// MeshRenderer, because the query result is used directly.
void DisableRendererOnWillRender(Object* receiver, int, MessageData&)
{
    ++gWillRenderCalls;
    Halvo::GameObject* gameObject = static_cast<Halvo::Component*>(receiver)->GetGameObjectPtr();
    if (gDisableInWillRender && gameObject != nullptr)
        gameObject->QueryComponentExactType<MeshRenderer>()->SetEnabled(false);
}

// The cast is unchecked, so classID must be the ID of T or of a class derived from it.
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

class RendererSceneTest : public testing::Test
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
                             {CLASS_Mesh, &RegisterClass_Mesh}});
        // gtest can run the suite set-up more than once in a process, for example with
        // --gtest_repeat. The flag keeps the message table and the callback from being set up a
        // second time.
        static bool handlersBuilt = false;
        if (!handlersBuilt)
        {
            handlersBuilt = true;
            GetMessageHandler().BuildMessageTable();
            Renderer::InitializeClass();
            // The callback is registered after the message table exists and before
            // BuildMessageHandlers runs as the last step.
            RegisterMessageCallback(CLASS_MeshFilter, kWillRenderObject, &DisableRendererOnWillRender, 0);
            BuildMessageHandlers();
        }
    }

    void SetUp() override
    {
        // The test scene is installed before any renderer is made, so renderers join m_Scene and
        // not the scene that was current before.
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        gDisableInWillRender = false;
        gWillRenderCalls = 0;
        // Two opposite corners are enough for bounds with centre (0, 0, 0) and extent (1, 1, 1),
        // the numbers the bounds checks rely on.
        const Vector3f corners[2] = {Vector3f(-1, -1, -1), Vector3f(1, 1, 1)};
        m_Mesh = Make<Mesh>(CLASS_Mesh);
        m_Mesh->SetVertices(corners, 2);
    }

    // The order matters: game objects go first, while m_Scene is still current, so their renderers
    // can leave it. The mesh they share follows, then the node count proves that nothing stayed
    // behind, and only then does the earlier scene return.
    void TearDown() override
    {
        DestroyTestGameObjects(m_GameObjects);
        DestroySingleObject(m_Mesh);
        EXPECT_EQ(m_Scene.GetNodeCount(), 0);
        SetSceneRendererList(m_Previous);
    }

    // An active game object with a transform at position, a mesh filter with the unit box and a renderer.
    MeshRenderer* MakeRenderer(const Vector3f& position)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        // TearDown destroys whatever is in this list, so callers only borrow the returned
        // renderer.
        m_GameObjects.push_back(gameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        transform->SetPosition(position);
        MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
        gameObject->AttachComponent(*filter);
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        gameObject->AttachComponent(*renderer);
        filter->SetSharedMesh(PPtr<Mesh>(m_Mesh));
        // Activation comes last, when the transform, filter, mesh and renderer are all in place.
        gameObject->Activate();
        return renderer;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Halvo::GameObject*> m_GameObjects;
};

TEST_F(RendererSceneTest, AnEnabledRendererJoinsAtThePendingUpdateWithItsMeshBounds)
{
    MeshRenderer* renderer = MakeRenderer(Vector3f(2, 3, -10));
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_TRUE(renderer->IsPendingUpdate());

    Renderer::UpdatePendingRenderers();
    // The scene was empty, so the first node gets index 0.
    ASSERT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_EQ(m_Scene.GetNode(0).renderer, static_cast<BaseRenderer*>(renderer));
    // The unit box is moved by the transform: its centre becomes the position and its extent stays
    // 1.
    EXPECT_EQ(m_Scene.GetBounds(0).GetCenter(), Vector3f(2, 3, -10));
    EXPECT_EQ(m_Scene.GetBounds(0).GetExtent(), Vector3f(1, 1, 1));

    // Moving the transform marks the node; the next cull reads the new box.
    renderer->GetGameObjectPtr()->QueryComponentExactType<Transform>()->SetPosition(Vector3f(0, 0, 500));
    Culler culler;
    VisibleRendererList list;
    CullingParameters p = MakeTestView();
    // No pending update is run after the move. The cull itself has to refresh the box, and at z
    // 500 the box is out of view, so the list stays empty.
    culler.Cull(p, nullptr, list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(m_Scene.GetBounds(0).GetCenter(), Vector3f(0, 0, 500));
}

TEST_F(RendererSceneTest, DisablingOrDeactivatingLeavesTheSceneAtOnce)
{
    MeshRenderer* first = MakeRenderer(Vector3f(0, 0, -5));
    MeshRenderer* second = MakeRenderer(Vector3f(0, 0, -6));
    Renderer::UpdatePendingRenderers();
    ASSERT_EQ(m_Scene.GetNodeCount(), 2);

    // The last node moves into the hole and its renderer learns its new handle.
    first->SetEnabled(false);
    EXPECT_EQ(first->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(second->GetSceneHandle(), 0);
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);

    // Enabling again does not give the old place back. The renderer waits for the pending update
    // and is appended after the remaining node, at index 1.
    first->SetEnabled(true);
    Renderer::UpdatePendingRenderers();
    EXPECT_EQ(first->GetSceneHandle(), 1);

    // The same hole filling in the other direction: the node at index 0 leaves, and the renderer
    // at index 1 moves down to 0.
    second->GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(second->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(first->GetSceneHandle(), 0);
    EXPECT_FALSE(second->IsPendingUpdate());
}

TEST_F(RendererSceneTest, ARendererRemovedInOnWillRenderObjectIsNotSeenAgainAndLeavesAfterTheCamera)
{
    MeshRenderer* removed = MakeRenderer(Vector3f(0, 0, -5));
    MeshRenderer* kept = MakeRenderer(Vector3f(0, 0, -6));
    Renderer::UpdatePendingRenderers();
    // Only this node asks for the callback, so one cull gives exactly one call.
    m_Scene.GetNode(removed->GetSceneHandle()).needsCullCallback = true;
    gDisableInWillRender = true;

    Culler first;
    Culler second;
    VisibleRendererList a;
    VisibleRendererList b;
    CullingParameters p = MakeTestView();
    // The callback disables the renderer while the cull is running. Its handle is invalid at once,
    // but its node stays, so the indices in use do not shift under the running cull.
    first.Cull(p, nullptr, a);
    EXPECT_EQ(gWillRenderCalls, 1);
    EXPECT_EQ(a.size(), 2u) << "this camera's list was made before the callback";
    EXPECT_EQ(m_Scene.GetNodeCount(), 2) << "the node waits for the camera";
    EXPECT_EQ(removed->GetSceneHandle(), kInvalidSceneHandle);

    // The node is still stored, yet a second cull must skip it, leaving one of two entries.
    second.Cull(p, nullptr, b);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].renderer, static_cast<BaseRenderer*>(kept));

    // The flush carries out the delayed removal, and the kept renderer moves from index 1 to 0.
    m_Scene.FlushPendingRemovals();
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
    EXPECT_EQ(kept->GetSceneHandle(), 0);
    EXPECT_EQ(m_Scene.GetNode(0).renderer, static_cast<BaseRenderer*>(kept));
}
TEST_F(RendererSceneTest, TheRendererFieldsSurviveAWriteAndRead)
{
    MeshRenderer* source = Make<MeshRenderer>(CLASS_MeshRenderer);
    EXPECT_TRUE(source->GetEnabled());
    EXPECT_TRUE(source->GetCastShadows());
    EXPECT_TRUE(source->GetReceiveShadows());
    EXPECT_EQ(source->GetLightmapIndex(), -1);
    EXPECT_EQ(source->GetLightmapTilingOffset().x, 1.0f);
    // Values that differ from the defaults checked above, so a field that is not transferred shows
    // up in the copy. Receive shadows keeps its default.
    source->SetCastShadows(false);
    source->SetLightmapIndex(12);
    source->SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 2.0f));
    source->SetMaterialCount(2);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));

    MeshRenderer* copy = Make<MeshRenderer>(CLASS_MeshRenderer);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_FALSE(copy->GetCastShadows());
    EXPECT_TRUE(copy->GetReceiveShadows());
    EXPECT_EQ(copy->GetLightmapIndex(), 12);
    EXPECT_EQ(copy->GetLightmapTilingOffset().w, 2.0f);
    EXPECT_EQ(copy->GetLightmapTilingOffset().y, 0.25f);
    EXPECT_EQ(copy->GetMaterialCount(), 2);
    // These two have no game object and are not in m_GameObjects, so TearDown would not destroy
    // them.
    DestroySingleObject(source);
    DestroySingleObject(copy);
}
} // namespace
