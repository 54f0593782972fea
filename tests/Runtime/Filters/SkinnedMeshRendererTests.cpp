// The skinned mesh renderer over a headless device whose vertex buffers keep a CPU copy: the per-frame
// pass, drawing, the bind-pose checks, baking, bounds and the layouts skinning refuses.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/BufferedVBO.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "core-math/Quaternion.h"
#include "tests/ClassRegistration.h"
#include "tests/GameObjectTeardown.h"
#include "tests/LogCapture.h"
#include "Runtime/Serialize/NameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Serialize/OldFieldNameFile.h"

namespace
{
// Stands in for a real vertex buffer. BufferedVBO's CPU copy receives the vertices, and draws are
// only counted, so a test can skin a mesh and read the resulting positions back.
class CopyVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& buffer) override { BufferAllVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssignments&, uint32_t, uint32_t indexCount, int, uint32_t, uint32_t) override
    {
        // Only this indexed path is counted. DrawCustomIndexed does nothing, so a draw sent that
        // way would leave both counters unchanged.
        ++draws;
        drawnIndices += indexCount;
    }
    void DrawCustomIndexed(const ChannelAssignments&, const void*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    bool IsVertexBufferLost() const override { return false; }

    // Position i of stream 0.
    Vector3f Position(int i) const
    {
        // Vertex i starts stride * i bytes after the channel's first value, and the 12 bytes
        // copied are the three floats of a Vector3f. Nothing checks i or p, so the buffer must
        // have been filled and i must be below the vertex count.
        uint32_t stride = 0;
        const uint8_t* p = GetChannelDataAndStride(kShaderChannelVertex, &stride);
        Vector3f v;
        std::memcpy(&v, p + stride * static_cast<uint32_t>(i), 12);
        return v;
    }

    int draws = 0;
    uint32_t drawnIndices = 0;
};

// Each buffer this device creates is a CopyVBO, which is what makes the tests' static_cast of
// GetSkinVBO() to CopyVBO valid. The created counter shows whether a draw reused a buffer or asked
// for another one.
class SkinDevice : public HeadlessGfxDevice
{
public:
    SkinDevice() : HeadlessGfxDevice(4, 4) {}
    VBO* CreateVBO() override
    {
        ++created;
        return new CopyVBO();
    }
    void DeleteVBO(VBO* vbo) override { delete vbo; }
    int created = 0;
};

// The cast is unchecked, so T has to be the class that classID names. The caller takes care of the
// object's end: through the fixture's lists, by attaching it to a listed game object, or with
// DestroySingleObject.
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

// Builds small skinned scenes and tears them down. Game objects and meshes go into lists that
// TearDown destroys; bones are only remembered so that tests can move them, since their game
// objects are already listed.
class SkinnedMeshRendererTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterTestClasses({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                             {CLASS_GameObject, &RegisterClass_GameObject},
                             {CLASS_Component, &RegisterClass_Component},
                             {CLASS_Renderer, &RegisterClass_Renderer},
                             {CLASS_SkinnedMeshRenderer, &RegisterClass_SkinnedMeshRenderer},
                             {CLASS_Transform, &RegisterClass_Transform},
                             {CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Mesh, &RegisterClass_Mesh}});
        // The flag is static so the message table and handlers are built once per process, even if
        // the suite is set up again, as happens when tests are repeated. Class registration above
        // runs each time.
        static bool handlersBuilt = false;
        if (!handlersBuilt)
        {
            handlersBuilt = true;
            GetMessageHandler().BuildMessageTable();
            Renderer::InitializeClass();
            SkinnedMeshRenderer::InitializeClass();
            BuildMessageHandlers();
        }
    }

    void SetUp() override
    {
        // The device is swapped before a test makes its first object, so buffers the renderers ask
        // for come from m_Device and can be counted and read.
        m_Previous = GetGraphicsDevice();
        SetGraphicsDevice(&m_Device);
    }

    void TearDown() override
    {
        // Renderers go with their game objects before the meshes they point to. The previous
        // device returns last, so whatever is released during destruction still meets the device
        // that was current when it was made.
        DestroyTestGameObjects(m_GameObjects);
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        SetGraphicsDevice(m_Previous);
    }

    Transform* MakeTransform(const Vector3f& position, Transform* parent = nullptr)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        // The parent is linked before the position is set, so SetPosition works with the final
        // hierarchy. The game object is activated only once its transform is attached and placed.
        if (parent != nullptr)
            transform->SetParent(parent);
        transform->SetPosition(position);
        gameObject->Activate();
        return transform;
    }

    // Two vertices at (0, 0, 0) and (0, 1, 0), one triangle of them, each vertex on its own bone.
    Mesh* MakeMesh(int bindPoses = 2, int secondBone = 1)
    {
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Meshes.push_back(mesh);
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
        const Vector3f normals[3] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        mesh->SetVertices(positions, 3);
        mesh->SetNormals(normals, 3);
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetIndices(triangle, 3, 0, 0, kMeshIndices16Bit);
        // Vertices 0 and 2 follow bone 0 and vertex 1 follows secondBone, each with full weight.
        // Moving m_Bones[1] therefore shifts vertex 1 alone: a move of (2, 0, 0) takes (0, 1, 0)
        // to (2, 1, 0). A secondBone outside the bone list makes the mesh invalid on purpose.
        const BoneInfluence skin[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                       {{1, 0, 0, 0}, {secondBone, 0, 0, 0}},
                                       {{1, 0, 0, 0}, {0, 0, 0, 0}}};
        mesh->SetBoneWeights(skin, 3);
        // The positions the tests expect are the vertex plus its bone's translation, so they count
        // on a default-built Matrix4x4f being the identity. The number of poses is a parameter so
        // that it can disagree with the number of bones.
        std::vector<Matrix4x4f> poses(static_cast<size_t>(bindPoses));
        mesh->SetBindPoses(poses.data(), poses.size());
        return mesh;
    }

    // A renderer on its own game object at the origin with two bones at the origin.
    SkinnedMeshRenderer* MakeRenderer(Mesh* mesh, int bones = 2)
    {
        Transform* transform = MakeTransform(Vector3f(0, 0, 0));
        SkinnedMeshRenderer* renderer = Make<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
        transform->GetGameObjectPtr()->AttachComponent(*renderer);
        renderer->Reset();
        std::vector<PPtr<Transform>> list;
        for (int i = 0; i < bones; ++i)
        {
            // m_Bones keeps growing when a test makes several renderers, so m_Bones[0] and
            // m_Bones[1] are the bones of the first one only.
            m_Bones.push_back(MakeTransform(Vector3f(0, 0, 0)));
            list.push_back(PPtr<Transform>(m_Bones.back()));
        }
        renderer->SetBones(list);
        renderer->SetMesh(mesh);
        // One bone a vertex is enough for the fully weighted vertices of MakeMesh. A test that
        // blends bones has to raise the quality itself.
        renderer->SetQuality(1);
        return renderer;
    }

    ChannelAssignments Channels()
    {
        ChannelAssignments channels;
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelNormal, 1);
        return channels;
    }

    SkinDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<Halvo::GameObject*> m_GameObjects;
    std::vector<Mesh*> m_Meshes;
    // Not owned: the pointers go stale once TearDown has destroyed the game objects.
    std::vector<Transform*> m_Bones;
};

// Follows one renderer through its whole cycle: becoming visible lists it, the pass skins it into
// a buffer of its own, a draw reuses that buffer, and becoming invisible takes it off the list.
TEST_F(SkinnedMeshRendererTest, TheFramePassSkinsListedRenderersIntoTheirOwnBuffer)
{
    SkinnedMeshRenderer* renderer = MakeRenderer(MakeMesh());
    EXPECT_FALSE(renderer->IsInSkinList());
    renderer->HandleBecameVisible();
    EXPECT_TRUE(renderer->IsInSkinList());
    // The bone moves before the pass, so the pass has to pick up the new pose: vertex 1 goes from
    // (0, 1, 0) to (2, 1, 0) while vertex 0, on the unmoved bone 0, stays at the origin.
    m_Bones[1]->SetPosition(Vector3f(2, 0, 0));

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    ASSERT_EQ(SkinnedMeshRenderer::GetLastUpdated().size(), 1u);
    CopyVBO* vbo = static_cast<CopyVBO*>(renderer->GetSkinVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->GetVertexStreamMode(0), VBO::kStreamModeDynamic);
    EXPECT_EQ(vbo->Position(1), Vector3f(2, 1, 0));
    EXPECT_EQ(vbo->Position(0), Vector3f(0, 0, 0));

    // Drawing without a change uses the buffer as it is.
    renderer->Render(0, Channels());
    EXPECT_EQ(vbo->draws, 1);
    // Still one buffer after the pass and the draw, so Render did not create a second one.
    EXPECT_EQ(m_Device.created, 1);

    // The renderer is still listed here, but no bone has moved and the pass is given false; the
    // list of updated renderers is emptied rather than left over from the pass before.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false);
    EXPECT_TRUE(SkinnedMeshRenderer::GetLastUpdated().empty());
    renderer->HandleBecameInvisible();
    EXPECT_FALSE(renderer->IsInSkinList());
}

// The pass runs while the renderer is not listed yet and leaves it without a buffer. Render then
// has to skin on its own, with the bone position set after the pass: (0, 1, 0) plus (0, 0, 5)
// gives (0, 1, 5).
TEST_F(SkinnedMeshRendererTest, ARendererFirstSeenThisFrameSkinsAtDraw)
{
    SkinnedMeshRenderer* renderer = MakeRenderer(MakeMesh());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    EXPECT_EQ(renderer->GetSkinVBO(), nullptr);
    m_Bones[1]->SetPosition(Vector3f(0, 0, 5));
    renderer->HandleBecameVisible();
    renderer->Render(0, Channels());
    CopyVBO* vbo = static_cast<CopyVBO*>(renderer->GetSkinVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->Position(1), Vector3f(0, 1, 5));
    EXPECT_EQ(vbo->draws, 1);
}

TEST_F(SkinnedMeshRendererTest, BonesThatDoNotMatchTheMeshAreRefusedOncePerPassAndPerDraw)
{
    // With two bones the valid indices are 0 and 1, so 2 is the first one past the end and -1 lies
    // below the range. All three cases end in the same message, whether the count or an index is
    // wrong.
    struct Case
    {
        const char* name;
        int bindPoses;
        int secondBone;
    } cases[] = {
        {"three bind poses, two bones", 3, 1},
        {"an index equal to the bone count", 2, 2},
        {"a negative index", 2, -1},
    };
    for (const Case& c : cases)
    {
        SkinnedMeshRenderer* renderer = MakeRenderer(MakeMesh(c.bindPoses, c.secondBone));
        renderer->HandleBecameVisible();
        // A new capture for each case, so counts start from zero. Within a case they add up: one
        // message after the pass, two after the draw.
        LogCapture log;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        EXPECT_EQ(log.CountMessages("Number of bind poses doesn't match number of bones in skinned mesh."), 1)
            << c.name;
        renderer->Render(0, Channels());
        EXPECT_EQ(log.CountMessages("Number of bind poses doesn't match number of bones in skinned mesh."), 2)
            << c.name;
        EXPECT_EQ(renderer->GetSkinVBO(), nullptr) << c.name << ": nothing is drawn";
        // Bounds from the bones refuse the mesh too.
        MinMaxBox box;
        EXPECT_FALSE(renderer->CalculateRootLocalBounds(box)) << c.name;
        // Takes the renderer off the list before the next case. Left there, it would be reported
        // again in the next pass and that case would count two messages instead of one.
        renderer->HandleBecameInvisible();
    }
}

// A missing skin is handled differently from mismatched bones: the pass stays silent about it and
// each Render reports it, so two draws give two messages.
TEST_F(SkinnedMeshRendererTest, AMeshWithoutSkinIsReportedAtEveryDraw)
{
    Mesh* mesh = MakeMesh();
    mesh->SetBoneWeights(nullptr, 0);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh);
    renderer->HandleBecameVisible();
    LogCapture log;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    EXPECT_EQ(log.CountMessages("SkinnedMeshRenderer requires a mesh with skinning information."), 0);
    renderer->Render(0, Channels());
    renderer->Render(0, Channels());
    EXPECT_EQ(log.CountMessages("SkinnedMeshRenderer requires a mesh with skinning information."), 2);
}

TEST_F(SkinnedMeshRendererTest, TwoBonesUseTheRenormalisedRecords)
{
    Mesh* mesh = MakeMesh();
    // 0.25 / 0.25 renormalise to 0.5 / 0.5; the third weight is dropped at two bones.
    const BoneInfluence skin[3] = {{{0.25f, 0.25f, 0.5f, 0}, {0, 1, 0, 0}},
                                   {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    mesh->SetBoneWeights(skin, 3);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh);
    renderer->SetQuality(2);
    // Vertex 0 is half on bone 0 at the origin and half on bone 1 at x 4, so it lands at 0.5 * 0 +
    // 0.5 * 4 = 2. Using the raw weights would give 1 instead.
    m_Bones[1]->SetPosition(Vector3f(4, 0, 0));
    renderer->HandleBecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    CopyVBO* vbo = static_cast<CopyVBO*>(renderer->GetSkinVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->Position(0), Vector3f(2, 0, 0));
    // More than one bone a vertex: the device renormalises normals.
    EXPECT_EQ(renderer->GetTransformInfo().transformType & 3, 0);
    // The pass by itself leaves the two low bits of transformType clear; the bit with value 2
    // appears only once UpdateTransformInfo has run.
    renderer->UpdateTransformInfo();
    EXPECT_EQ(renderer->GetTransformInfo().transformType & 2, 2);
}

// The root bone at x 10 must not affect the result. Vertex 0 is at the world origin, and less the
// renderer's (0, 3, 0) that is (0, -3, 0). Vertex 1 is at (1, 1, 0) and becomes (1, -2, 0).
// Relative to the root, both would be shifted by -10 in x.
TEST_F(SkinnedMeshRendererTest, BakingWithARootBoneIsRelativeToTheRenderersOwnTransform)
{
    SkinnedMeshRenderer* renderer = MakeRenderer(MakeMesh());
    Transform* root = MakeTransform(Vector3f(10, 0, 0));
    renderer->SetRootBone(PPtr<Transform>(root));
    renderer->GetRenderTransform()->SetPosition(Vector3f(0, 3, 0));
    m_Bones[1]->SetPosition(Vector3f(1, 0, 0));
    Mesh* target = Make<Mesh>(CLASS_Mesh);
    m_Meshes.push_back(target);
    renderer->BakeMesh(target);
    // Baking must leave the renderer's root bone assigned as it was.
    EXPECT_EQ(renderer->GetRootBone().GetInstanceID(), root->GetInstanceID());
    ASSERT_EQ(target->GetVertexCount(), 3u);
    std::vector<Vector3f> baked(3);
    target->ExtractVertices(baked.data());
    EXPECT_EQ(baked[0], Vector3f(0, -3, 0));
    EXPECT_EQ(baked[1], Vector3f(1, -2, 0));
    // The result is a plain mesh: the pose is in the vertices, so no bone weights remain, while
    // the triangle's three indices are carried over.
    EXPECT_TRUE(target->GetSkin().empty());
    EXPECT_EQ(target->GetSubMeshCount(), 1);
    EXPECT_EQ(target->GetSubMesh(0).indexCount, 3u);
}

TEST_F(SkinnedMeshRendererTest, BoundsComeFromTheBonesOnceAndFollowThemWhenOffscreenUpdatesAreOn)
{
    SkinnedMeshRenderer* renderer = MakeRenderer(MakeMesh());
    m_Bones[1]->SetPosition(Vector3f(0, 4, 0));
    // The first request works the box out from the bones and clears the dirty flag. Bone 1 at y 4
    // plus its vertex at y 1 gives a top of 5.
    AABB local = renderer->GetLocalAABB();
    EXPECT_FALSE(renderer->GetDirtyAABB());
    EXPECT_EQ(local.GetMax().y, 5.0f);
    m_Bones[1]->SetPosition(Vector3f(0, 9, 0));
    renderer->SetTransformDirty();
    EXPECT_EQ(renderer->GetLocalAABB().GetMax().y, 5.0f) << "m_AABB is kept";
    // With this on, the box is taken from the current pose again: bone 1 at y 9 plus the vertex at
    // y 1 gives 10, where the kept box still said 5.
    renderer->SetUpdateWhenOffscreen(true);
    EXPECT_EQ(renderer->GetLocalAABB().GetMax().y, 10.0f);
    // Assigning bones from a script marks nothing.
    renderer->SetBones(renderer->GetBones());
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
}

TEST_F(SkinnedMeshRendererTest, SkinnedMeshesKeepFullPrecisionChannelsWhereHalfFloatsAreOffered)
{
    // The caps are global and shared with other tests, so the old value is put back at the end.
    // The checks in between are EXPECTs, which continue after a failure and so still reach that
    // line.
    const bool before = gGraphicsCaps.hasVertexHalfFloat;
    gGraphicsCaps.hasVertexHalfFloat = true;
    Mesh* mesh = MakeMesh();
    mesh->SetStreamCompression(1);
    mesh->ApplyVertexFormat();
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).format, kChannelFormatFloat);
    EXPECT_EQ(data.GetChannel(kShaderChannelNormal).format, kChannelFormatFloat);
    gGraphicsCaps.hasVertexHalfFloat = before;
}

TEST_F(SkinnedMeshRendererTest, SkinStreamsSkinningCannotReadAreRefusedAndReportedOncePerMesh)
{
    Mesh* mesh = MakeMesh();
    // Normals as halves in stream 0, laid out by hand.
    VertexStreamsLayout streams = {0x23, 0x1C, 0, 0};
    VertexChannelsLayout formats;
    // The half-float change goes into a local copy, leaving the layout that
    // GetVertexChannelsLayout(0) returns as it is for others.
    std::memcpy(formats, GetVertexChannelsLayout(0), sizeof(formats));
    formats[kShaderChannelNormal].format = kChannelFormatFloat16;
    mesh->ResizeVertices(3, mesh->GetAvailableChannels(), streams, formats);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh);
    renderer->HandleBecameVisible();
    LogCapture log;
    // Two passes and a draw meet the same unreadable mesh, yet the message appears once, unlike
    // the bone mismatch, which is reported on each attempt. No skin buffer is made either.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    renderer->Render(0, Channels());
    EXPECT_EQ(log.CountMessages("in a layout skinning cannot read"), 1) << log.Console();
    EXPECT_EQ(renderer->GetSkinVBO(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, ColoursInTheSkinStreamAreReportedAndSkinnedWithinTheStream)
{
    Mesh* mesh = MakeMesh();
    const ColorRGBA32 colors[3] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12)};
    VertexStreamsLayout streams = {0x07, 0, 0, 0};
    // The resize makes room for colours beside positions and normals in stream 0, so it has to
    // come before SetColors32 fills them in. The mask 7 used here is the number the warning
    // prints.
    mesh->ResizeVertices(3, mesh->GetAvailableChannels() | 4u, streams, GetVertexChannelsLayout(0));
    mesh->SetColors32(colors, 3);
    SkinnedMeshRenderer* renderer = MakeRenderer(mesh);
    m_Bones[1]->SetPosition(Vector3f(0, 0, 1));
    renderer->HandleBecameVisible();
    LogCapture log;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    // This layout draws a warning but is still skinned, so a buffer with the moved vertex 1 is
    // expected after it.
    EXPECT_TRUE(log.HasMessage("Skinned mesh stream should contain only positions, normals and tangents. "
                               "channelMask was 7"))
        << log.Console();
    CopyVBO* vbo = static_cast<CopyVBO*>(renderer->GetSkinVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->Position(1), Vector3f(0, 1, 1));
    uint32_t stride = 0;
    const uint8_t* color = vbo->GetChannelDataAndStride(kShaderChannelColor, &stride);
    ASSERT_NE(color, nullptr);
    // The first byte of the third vertex's colour, which was set to 9. Skinning rewrites the
    // channels around it and must carry this one over.
    EXPECT_EQ(color[stride * 2], 9) << "colours between the skinned channels stay";
}
TEST_F(SkinnedMeshRendererTest, StoredFormFollowsTheRendererFieldsInOrderAndOldMeshNamesLoad)
{
    Mesh* mesh = MakeMesh();
    SkinnedMeshRenderer* source = MakeRenderer(mesh);
    source->SetQuality(4);
    source->SetUpdateWhenOffscreen(true);
    source->SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    source->SetRootBone(PPtr<Transform>(m_Bones[0]));

    // The class's own fields close the stored form, after the renderer's: quality, the flag padded to
    // four bytes, the mesh, two bones, the root, the box and the dirty flag without padding.
    SkinnedMeshRenderer* plain = Make<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
    dynamic_array<uint8_t> all(kMemDefault);
    ASSERT_TRUE(WriteObjectToVector(*source, all));
    // Adds up to 69 bytes. Counting back from the end keeps the test independent of how much the
    // renderer's own fields take. From there the quality is at 0, the flag at 4, the mesh at 8,
    // the bone count at 16, the bones at 20, the root at 36, the box at 44 and the dirty flag at
    // 68.
    const size_t own = 4 + 4 + 8 + 4 + 2 * 8 + 8 + 24 + 1;
    ASSERT_GT(all.size(), own);
    const uint8_t* at = all.data() + all.size() - own;
    int32_t quality;
    std::memcpy(&quality, at, 4);
    EXPECT_EQ(quality, 4);
    EXPECT_EQ(at[4], 1);
    EXPECT_EQ(at[5] | at[6] | at[7], 0);
    int32_t boneCount;
    std::memcpy(&boneCount, at + 16, 4);
    EXPECT_EQ(boneCount, 2);
    float box[6];
    // The box starts at byte 44 and holds the two vectors in the order the AABB was given them:
    // box[0] is the first x, 1, and box[5] the last z, 6.
    std::memcpy(box, at + 4 + 4 + 8 + 4 + 16 + 8, 24);
    EXPECT_EQ(box[0], 1.0f);
    EXPECT_EQ(box[5], 6.0f);
    EXPECT_EQ(all[all.size() - 1], 0) << "the box was set, so it is not dirty";

    ASSERT_TRUE(ReadObjectFromVector(*plain, all));
    EXPECT_EQ(plain->GetQuality(), 4);
    EXPECT_TRUE(plain->GetUpdateWhenOffscreen());
    EXPECT_EQ(plain->GetBones().size(), 2u);
    EXPECT_EQ(plain->GetRootBone().GetInstanceID(), m_Bones[0]->GetInstanceID());
    EXPECT_EQ(plain->GetMesh(), mesh);

    // The load below finds the mesh under the old field name, which depends on this conversion
    // being registered for the class.
    EXPECT_TRUE(IsAllowedNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"));
    SkinnedMeshRenderer* loaded = Make<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
    LogCapture log;
    oldfieldname::ReadFromFileWithOldFieldName(*source, *loaded, "m_Mesh", "m_LodMesh", {{mesh->GetInstanceID(), 2}});
    EXPECT_EQ(loaded->GetMesh(), mesh);
    // These two were never attached to a game object and are in none of the fixture's lists, so
    // TearDown would not destroy them.
    DestroySingleObject(plain);
    DestroySingleObject(loaded);
}
} // namespace
