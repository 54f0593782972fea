// A skinned mesh drawn over the ES 2.0 device across frames: its position stream is dynamic, so each skin
// pass maps the next of three GL buffers. Every frame's pixels must show that frame's pose in the
// mesh's colours (kept in the other stream), also when a frame draws without skinning again.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLES2VBO.h"
#include "Runtime/GfxDevice/opengles20/GLESChannels.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Transform.h"
#include "core-math/Color.h"
#include "tests/ClassRegistration.h"
#include "tests/GameObjectTeardown.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/GfxDevice/VBOTestSupport.h"

namespace
{
// The ways a skinned stream can be stored. The values index kSkinStorageNames, and the test loops
// from the first to the last, so a new entry needs a name at the same position and has to lie
// within that range.
enum SkinStorage
{
    kSkinMappedBuffers,
    kSkinCopiedBuffers,
    kSkinClientMemory,
};
const char* const kSkinStorageNames[] = {"mapped GL buffers", "GL buffers filled by copy", "client memory"};

// Compiled on the first call and then reused, so that call needs the GL context to be current. The
// program is kept for later tests and is not deleted by the fixture.
GLuint SkinColorProgram()
{
    static GLuint s_Program = VBOTest::CompileVertexColorProgram();
    return s_Program;
}

// Creates an object by its class number. The cast is not checked, so T must be the class that
// classID stands for, and the class must have been registered by SetUpTestSuite first.
template <class T> T* MakeSkinObject(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

class SkinnedVBORotationTest : public GLES20Test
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
        // The message tables are built once per process, also when the suite is set up again, as
        // with a repeated gtest run. The static flag survives the fixture, unlike its members.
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
        GLES20Test::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here before any GL call is made.
        if (HasFatalFailure())
            return;
        SetGraphicsDevice(&GLTest::GetDevice());
        GLTest::GetDevice().InvalidateState();
        // Taken before the first change below. The capabilities are global, and TearDown puts this
        // copy back so that later tests do not inherit the storage chosen here.
        m_SavedCaps = gGraphicsCaps;
        const char* extensions = reinterpret_cast<const char*>(gGL.glGetString(GL_EXTENSIONS));
        // Mapping a buffer is an extension in ES 2.0, so the test asks the driver for it. A null
        // string counts as no support.
        m_CanMap = extensions != nullptr && std::strstr(extensions, "GL_OES_mapbuffer") != nullptr;
        gGraphicsCaps.maxTexImageUnits = 8;
        gGraphicsCaps.useMappedDynamicBuffers = false;
        // The viewport covers the whole surface, so the clip coordinates of the square can be
        // turned into pixel positions by VBOTest::ToPixel.
        gGL.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
        gGL.glClearColor(0, 0, 0, 1);
        ResetVertexAttribStateGLES20();
    }

    void TearDown() override
    {
        // The game objects go first, because their renderers still refer to the meshes. The base
        // TearDown comes last, after the objects are gone and the device and capabilities have
        // been reset.
        DestroyTestGameObjects(m_GameObjects);
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        GLTest::GetDevice().SetBuiltinParamIndices(1, nullptr);
        gGraphicsCaps = m_SavedCaps;
        GLES20Test::TearDown();
    }

    // Returns a transform on a new, activated game object. The game object is recorded for
    // TearDown, so the caller must not destroy the transform itself.
    Transform* MakeTransform()
    {
        Halvo::GameObject* gameObject = MakeSkinObject<Halvo::GameObject>(CLASS_GameObject);
        m_GameObjects.push_back(gameObject);
        Transform* transform = MakeSkinObject<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        gameObject->Activate();
        return transform;
    }

    // A clip-space square around (-0.5, 0), green, every vertex on the second of two bones.
    Mesh* MakeSquare()
    {
        Mesh* mesh = MakeSkinObject<Mesh>(CLASS_Mesh);
        m_Meshes.push_back(mesh);
        const Vector3f positions[4] = {Vector3f(-0.75f, -0.25f, 0), Vector3f(-0.25f, -0.25f, 0),
                                       Vector3f(-0.25f, 0.25f, 0), Vector3f(-0.75f, 0.25f, 0)};
        const ColorRGBA32 colors[4] = {ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                       ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255)};
        mesh->SetVertices(positions, 4);
        mesh->SetColors32(colors, 4);
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(triangles, 6, 0, 0, kMeshIndices16Bit);
        std::vector<BoneInfluence> skin(4);
        for (BoneInfluence& influence : skin)
        {
            // The first slot holds the full weight and bone index 1, and the other three weigh
            // nothing. Moving bone 0 therefore leaves the square where it is.
            influence = BoneInfluence{{1, 0, 0, 0}, {1, 0, 0, 0}};
        }
        mesh->SetBoneWeights(skin.data(), skin.size());
        const Matrix4x4f poses[2];
        mesh->SetBindPoses(poses, 2);
        return mesh;
    }

    // Puts a renderer with two new bones on its own game object. The bones are appended to
    // m_Bones, so right after this call the last entry is the second bone, the one the square
    // follows.
    SkinnedMeshRenderer* MakeRenderer(Mesh* mesh)
    {
        Transform* transform = MakeTransform();
        SkinnedMeshRenderer* renderer = MakeSkinObject<SkinnedMeshRenderer>(CLASS_SkinnedMeshRenderer);
        transform->GetGameObjectPtr()->AttachComponent(*renderer);
        renderer->Reset();
        std::vector<PPtr<Transform>> bones;
        for (int i = 0; i < 2; ++i)
        {
            m_Bones.push_back(MakeTransform());
            bones.push_back(PPtr<Transform>(m_Bones.back()));
        }
        renderer->SetBones(bones);
        renderer->SetMesh(mesh);
        renderer->SetQuality(1);
        return renderer;
    }

    // Clears, draws the renderer's subset 0 with the flat colour program and reads where the square's
    // centre is at a bone offset of dx (clip units).
    GLTest::Pixel DrawAndReadAt(SkinnedMeshRenderer* renderer, float dx)
    {
        gGL.glClear(GL_COLOR_BUFFER_BIT);
        gGL.glUseProgram(SkinColorProgram());
        // The program is ours and declares no built-ins: the device uploads none into it.
        static const BuiltinShaderParamIndices s_NoBuiltins;
        // The device is given the address of the indices, so they are static and outlive this
        // call; TearDown replaces the pointer with null.
        GLTest::GetDevice().SetBuiltinParamIndices(1, &s_NoBuiltins);
        renderer->Render(0, VBOTest::PositionAndColor());
        // The square's centre starts at x = -0.5, so a bone offset of 0.5 moves the pixel read
        // here to x = 0, the middle of the surface.
        return GLTest::ReadPixel(VBOTest::ToPixel(-0.5f + dx), VBOTest::ToPixel(0.0f));
    }

    GraphicsCaps m_SavedCaps;
    bool m_CanMap = false;
    std::vector<Halvo::GameObject*> m_GameObjects;
    std::vector<Mesh*> m_Meshes;
    std::vector<Transform*> m_Bones;
};

// Runs the same five poses for each storage. A frame moves the bone, skins, and draws twice; the
// pixels show whether the draw used the data of that very pass and not an older buffer.
TEST_F(SkinnedVBORotationTest, EveryFrameDrawsItsOwnPoseFromTheRotatedBuffers)
{
    const GLTest::Pixel green = {0, 255, 0, 255};
    const GLTest::Pixel black = {0, 0, 0, 255};
    for (int storage = kSkinMappedBuffers; storage <= kSkinClientMemory; ++storage)
    {
        SCOPED_TRACE(kSkinStorageNames[storage]);
        // Without the extension only this storage is left out; the copied and client memory rounds
        // still run.
        if (storage == kSkinMappedBuffers && !m_CanMap)
            continue;
        // Set before the mesh and renderer are created, so that their buffers are made and filled
        // under the storage of this round.
        gGraphicsCaps.hasMapBuffer = storage == kSkinMappedBuffers;
        gGraphicsCaps.useClientMemoryDynamicData = storage == kSkinClientMemory;
        Mesh* mesh = MakeSquare();
        // Colours live outside the skinned stream, so the buffers carry both streams.
        ASSERT_EQ(mesh->GetVertexData().GetStream(0).channelMask, 1u << kShaderChannelVertex);
        SkinnedMeshRenderer* renderer = MakeRenderer(mesh);
        renderer->HandleBecameVisible();
        Transform* bone = m_Bones.back();

        // Five frames, each moving the bone; more than the ring's three buffers.
        const float offsets[5] = {0.0f, 0.5f, 1.0f, 0.25f, 0.75f};
        // No buffer has this index, so the first frame passes the comparison below.
        int lastBuffer = -1;
        for (int frame = 0; frame < 5; ++frame)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            bone->SetPosition(Vector3f(offsets[frame], 0, 0));
            // Has to follow the bone's move, since the skin pass reads the bones, and comes before
            // the buffer is inspected, since the pass is what advances it.
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
            GLES2VBO* vbo = static_cast<GLES2VBO*>(renderer->GetSkinVBO());
            ASSERT_NE(vbo, nullptr);
            // Client memory has no GL buffers to rotate, so that round is judged by its pixels
            // alone.
            if (storage != kSkinClientMemory)
            {
                ASSERT_FALSE(vbo->IsUsingSourceVertices());
                EXPECT_NE(vbo->GetCurrentVertexBuffer(), lastBuffer) << "each pass writes the next buffer";
                lastBuffer = vbo->GetCurrentVertexBuffer();
            }
            EXPECT_EQ(DrawAndReadAt(renderer, offsets[frame]), green);
            if (frame > 0)
            {
                // The frame was cleared to black before the draw, so green at the last centre
                // would mean that stale vertices were drawn. Frame 0 has no earlier pose to look
                // for.
                EXPECT_EQ(GLTest::ReadPixel(VBOTest::ToPixel(-0.5f + offsets[frame - 1]), VBOTest::ToPixel(0.0f)),
                          black)
                    << "the last pose is gone";
            }
            // Drawn again without a skin pass (another camera this frame): the same buffer, the same pose.
            EXPECT_EQ(DrawAndReadAt(renderer, offsets[frame]), green);
            if (storage != kSkinClientMemory)
            {
                // Drawing must not advance the ring: only a skin pass writes new vertices, and the
                // next buffer would still hold an older pose.
                EXPECT_EQ(vbo->GetCurrentVertexBuffer(), lastBuffer);
            }
        }
        // GL keeps an error until it is read, so one check at the end covers the calls of the
        // whole round.
        EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The renderer itself lives until TearDown, so its visibility is ended here before the
        // next storage starts with a renderer of its own.
        renderer->HandleBecameInvisible();
    }
}
} // namespace
