/*
 * Checks that frustum culling decides what reaches GL, by comparing the camera's visible list, the
 * number of draw calls and the pixels on screen. The fixture swaps in its own renderer list and a
 * plain drawing callback, so a frame needs no shaders or materials. The test draws once, turns the
 * camera round and draws again, resetting the call counts in between.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/opengles20/SolidColorProgramGLES20.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
// A camera over the 64 x 64 screen of the GL fixture, drawing mesh renderers of a scene of the test's own
// with the ES 2.0 stand-in program; GL calls are counted and checked for errors.
class CameraCullGLTest : public CameraFixture
{
protected:
    // The context must exist before anything touches GL, and the device's remembered state is
    // dropped after the raw framebuffer bind. Call counting starts last, so the set-up's own calls
    // are not counted.
    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(GLTest::EnsureContext(kGlesApi20)) << "no OpenGL ES 2.0 context for the test";
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetMainFramebuffer()));
        SetGraphicsDevice(&GLTest::GetDevice());
        GLTest::GetDevice().InvalidateState();
        m_Manager->SetWindowRect(Rectf(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize));
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        ASSERT_TRUE(InstallSolidColorProgramGLES20());
        // Drawing goes through this callback, which is why MakeTriangle gives its renderers no
        // material.
        SetCameraRenderCallback(&DrawVisibleWithSolidColor);
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        // Errors are collected while the layer is still on.
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after " << report.name;
        GLCallLayer::Disable();
        UninstallSolidColorProgramGLES20();
        CameraFixture::TearDown();
        SetGraphicsDevice(nullptr);
        // m_Scene dies with the fixture, so the global list must not go on pointing at it.
        SetSceneRendererList(m_Previous);
    }

    // A renderer of a triangle 6 units wide around the position, in the plane z = position.z.
    MeshRenderer* MakeTriangle(const char* name, const Vector3f& position)
    {
        // The triangle contains its own origin, so one placed on the view axis covers the centre
        // of the screen.
        static const Vector3f vertices[] = {Vector3f(-3, -3, 0), Vector3f(3, -3, 0), Vector3f(0, 3, 0)};
        static const uint16_t indices[] = {0, 1, 2};
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(vertices, 3);
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        Halvo::GameObject* gameObject = MakeObject(name, position);
        MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
        gameObject->AttachComponent(*filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        gameObject->AttachComponent(*renderer);
        gameObject->Activate();
        return renderer;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
};

TEST_F(CameraCullGLTest, ARendererOutsideTheFrustumIsNotDrawnOneInsideIs)
{
    Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    MakeTriangle("in front", Vector3f(0, 0, 5));
    MakeTriangle("behind", Vector3f(0, 0, -5));
    // At depth 5 an offset of 400 is 80 times the distance, well outside the side planes although
    // it is in front of the camera.
    MakeTriangle("far aside", Vector3f(400, 0, 5));

    RenderManager::UpdateAllRenderers();
    m_Manager->DrawCameras();

    ASSERT_EQ(camera->GetVisibleRenderers().size(), 1u);
    // One triangle reached GL: the culled ones were never submitted.
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glDrawElements), 1u) << GLCallLayer::DescribeCounts();
    const GLTest::Pixel white = {255, 255, 255, 255};
    const GLTest::Pixel black = {0, 0, 0, 255};
    EXPECT_EQ(GLTest::ReadPixel(32, 32), white);
    // The triangle narrows towards its top, so the upper left corner keeps the background.
    EXPECT_EQ(GLTest::ReadPixel(1, 62), black);

    // The camera turned round sees only the one behind it.
    Transform* transform = camera->GetGameObjectPtr()->QueryComponentExactType<Transform>();
    // Half a turn about y makes the camera look along -z. The rotation is written to the
    // transform, so the camera is told separately that it changed.
    transform->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f));
    camera->SetTransformDirty();
    // Without this the first frame's draw would be counted again and the total would be 2.
    GLCallLayer::Reset();
    m_Manager->DrawCameras();
    ASSERT_EQ(camera->GetVisibleRenderers().size(), 1u);
    // The position tells which renderer was kept; the size check above must be fatal, because this
    // line indexes the first entry.
    EXPECT_EQ(camera->GetVisibleRenderers()[0].transformInfo.worldMatrix.GetPosition(), Vector3f(0, 0, -5));
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glDrawElements), 1u);
    // The clear to black comes first, so white here is from the second frame. This triangle is
    // seen from the opposite side to the first one, so both faces have to be drawn.
    EXPECT_EQ(GLTest::ReadPixel(32, 32), white);
}
} // namespace
