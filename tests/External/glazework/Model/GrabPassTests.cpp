// Grab passes: the screen of the current camera copied into pooled render textures, bound as global
// textures with the clip-to-texture matrix.

#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/SurfaceTokenDevice.h"

namespace
{
// The device is 8 by 8 while the window is set to 64 by 32, so a grab of the right size must have
// taken it from the camera's window and not from the device.
class GrabPassTest : public CameraFixture
{
protected:
    GrabPassTest() : m_Device(8, 8) {}

    void SetUp() override
    {
        CameraFixture::SetUp();
        // Saved before the first change, since the tests alter these global capabilities freely
        // and TearDown puts this copy back.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.npotSupport = 2;
        // With all formats allowed, no format the grab might ask for can be the reason for a
        // failure.
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        SetGraphicsDevice(&m_Device);
        InitRenderBufferManager();
        Glazework::CleanupShaderLibrary();
        Glazework::InitShaderLibrary();
        m_Manager->SetWindowRect(Rectf(0, 0, 64, 32));
    }

    void TearDown() override
    {
        // Grab textures must go back to the pool first, because only free textures expire in the
        // loop below. The device is removed last, after the pool that holds surfaces on it.
        Glazework::ReleaseGrabTextures();
        Glazework::CleanupShaderLibrary();
        // Free pooled textures expire.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            for (int frame = 0; frame <= RenderBufferManager::kFramesBeforeExpiry; ++frame)
                pool->ExpireUnusedBuffers();
        RenderBufferManager::Cleanup();
        CleanupRenderBufferManager();
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        CameraFixture::TearDown();
    }

    // Pooled textures given out and not yet back.
    static int Taken()
    {
        // Free textures are still counted as pooled, so the difference is what is in use.
        return GetRenderBufferManagerPtr()->GetPooledCount() - GetRenderBufferManagerPtr()->GetFreeCount();
    }

    SurfaceTokenDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(GrabPassTest, GrabsFillPooledTexturesAndBindThemAsGlobals)
{
    Camera* camera = MakeCamera("main");
    m_Manager->SetCurrentCamera(camera);

    Pass* shared = new Pass(Pass::kGrab);
    EXPECT_TRUE(shared->IsSupported(nullptr));
    // A grab draws nothing itself, so there are no channels to return and the result is null.
    EXPECT_EQ(nullptr, shared->ApplyPass(nullptr));
    RenderTexture* first = Glazework::GetSharedGrabTexture();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64, first->GetDataWidth());
    EXPECT_EQ(32, first->GetDataHeight());
    EXPECT_TRUE(GetRenderBufferManagerPtr()->IsTaken(first));

    const Glazework::TexEnv* env =
        Glazework::GetGlobalProperties()->GetTexEnv(Glazework::PropertyNameToID("_GrabTexture"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(kTexGenEyeLinear, env->GetTexGen());
    // Clip space to texture space after the camera's projection.
    Matrix4x4f clipToTexture;
    // Maps -1..1 to 0..1: x = -1 gives 0.5 * -1 + 0.5 = 0 and x = 1 gives 1. With upright render
    // textures the y scale is negative, so y = 1 gives 0 instead.
    clipToTexture.SetIdentity();
    clipToTexture.Get(0, 0) = clipToTexture.Get(0, 3) = 0.5f;
    clipToTexture.Get(1, 1) = m_Device.UsesUprightRenderTextures() ? -0.5f : 0.5f;
    clipToTexture.Get(1, 3) = 0.5f;
    clipToTexture.Get(2, 2) = clipToTexture.Get(2, 3) = 0.5f;
    Matrix4x4f expected;
    // The projection is the right-hand factor and so acts first, since eye-linear generation
    // starts from eye-space positions.
    MultiplyMatrices4x4(&clipToTexture, &camera->GetProjectionMatrix(), &expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected[i], env->GetTextureMatrix()[i]) << i;

    // A second shared grab gives the first texture back to the pool.
    shared->ApplyPass(nullptr);
    EXPECT_NE(nullptr, Glazework::GetSharedGrabTexture());
    // Still 1 after two grabs; 2 would mean the first texture was never given back.
    EXPECT_EQ(1, Taken());

    // Named grabs of one name share one copy per frame.
    Pass* named = new Pass(Pass::kGrab);
    named->SetGrabTextureName(Glazework::PropertyNameToID("_Behind"));
    Pass* again = new Pass(Pass::kGrab);
    again->SetGrabTextureName(Glazework::PropertyNameToID("_Behind"));
    named->ApplyPass(nullptr);
    again->ApplyPass(nullptr);
    EXPECT_EQ(1, Glazework::GetNamedGrabTextureCount());
    // One shared texture and one for _Behind, although three different passes have been applied.
    EXPECT_EQ(2, Taken());
    EXPECT_NE(nullptr, Glazework::GetGlobalProperties()->GetTexEnv(Glazework::PropertyNameToID("_Behind")));

    Glazework::ReleaseGrabTextures();
    EXPECT_EQ(nullptr, Glazework::GetSharedGrabTexture());
    EXPECT_EQ(0, Glazework::GetNamedGrabTextureCount());
    EXPECT_EQ(0, Taken());

    // The window's 64 by 32 are powers of two, yet the pass is refused: the capability alone
    // decides, not the actual size. TearDown restores the value.
    gGraphicsCaps.npotSupport = 0;
    EXPECT_FALSE(shared->IsSupported(nullptr));
    shared->Release();
    named->Release();
    again->Release();
}
} // namespace
