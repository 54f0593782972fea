#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "tests/Runtime/GfxDevice/SurfaceTokenDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
class TemporaryTexturesTest : public CameraFixture
{
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        InitRenderBufferManager();
        m_Buffers = GetRenderBufferManagerPtr();
        ASSERT_NE(m_Buffers, nullptr);
    }

    void TearDown() override
    {
        // The pool forgets its textures; they are destroyed here as the engine teardown would.
        RenderBufferManager::Cleanup();
        CleanupRenderBufferManager();
        for (const Made& made : m_Made)
        {
            if (Alive(made.texture, made.id))
                DestroySingleObject(made.texture);
        }
        CameraFixture::TearDown();
    }

    RenderTexture* Take(int width, int height, int depth = kTempBufferNoDepth, int color = 0, uint32_t options = 0,
                        int readWrite = kTempBufferReadWriteDefault)
    {
        RenderTexture* texture = m_Buffers->AcquireTemporaryBuffer(width, height, depth, color, options, readWrite);
        Note(texture);
        return texture;
    }

    static bool Alive(const RenderTexture* texture, InstanceID id)
    {
        return Object::FindLoadedObjectByID(id) == texture;
    }

    // Pooled textures the test saw, destroyed after it unless gone already.
    void Note(RenderTexture* texture)
    {
        if (texture != nullptr)
            m_Made.push_back({texture, texture->GetInstanceID()});
    }

    struct Made
    {
        RenderTexture* texture;
        InstanceID id;
    };
    RenderBufferManager* m_Buffers = nullptr;
    std::vector<Made> m_Made;
};

TEST_F(TemporaryTexturesTest, FreeTexturesExpireSixteenFramesAfterTheirRelease)
{
    // A second start-up keeps the instance there is.
    InitRenderBufferManager();
    EXPECT_EQ(GetRenderBufferManagerPtr(), m_Buffers);

    RenderTexture* kept = Take(64, 64);
    RenderTexture* released = Take(64, 64);
    ASSERT_TRUE(kept && released);
    EXPECT_NE(kept, released);
    EXPECT_EQ(kept->GetDataWidth(), 64);
    EXPECT_EQ(kept->GetDataHeight(), 64);
    EXPECT_EQ(kept->GetHideFlags() & 4, 4) << "a temporary is never saved";
    EXPECT_STREQ(kept->GetName(), "TempBuffer 1");
    EXPECT_STREQ(released->GetName(), "TempBuffer 2");
    // Surfaces are made on first use, not by the pool.
    EXPECT_FALSE(kept->IsCreated());

    // Released at frame 10: still there when the counter reaches 25, destroyed by the call that makes it 26.
    for (int frame = 0; frame < 10; ++frame)
        m_Buffers->ExpireUnusedBuffers();
    ASSERT_EQ(m_Buffers->GetCurrentFrame(), 10u);
    const InstanceID releasedID = released->GetInstanceID();
    m_Buffers->ReleaseTemporaryBuffer(released);
    EXPECT_EQ(m_Buffers->GetFreeCount(), 1);
    EXPECT_FALSE(m_Buffers->IsTaken(released));
    while (m_Buffers->GetCurrentFrame() < 25)
        m_Buffers->ExpireUnusedBuffers();
    EXPECT_TRUE(Alive(released, releasedID));
    m_Buffers->ExpireUnusedBuffers();
    EXPECT_FALSE(Alive(released, releasedID));
    EXPECT_EQ(m_Buffers->GetPooledCount(), 1);
    EXPECT_EQ(m_Buffers->GetFreeCount(), 0);

    // A taken texture stays however long it is held; a counter that wrapped expires what was free.
    for (int frame = 0; frame < 40; ++frame)
        m_Buffers->ExpireUnusedBuffers();
    EXPECT_TRUE(m_Buffers->IsTaken(kept));
    m_Buffers->SetCurrentFrame(0xFFFFFFFFu);
    const InstanceID keptID = kept->GetInstanceID();
    m_Buffers->ReleaseTemporaryBuffer(kept);
    m_Buffers->ExpireUnusedBuffers();
    EXPECT_EQ(m_Buffers->GetCurrentFrame(), 0u);
    EXPECT_FALSE(Alive(kept, keptID));

    // Releasing twice, a texture from elsewhere or null: the first two logged, nothing changes.
    RenderTexture* again = Take(8, 8);
    RenderTexture* stranger = MakeTarget(8, 8);
    m_Buffers->ReleaseTemporaryBuffer(again);
    {
        LogCapture capture;
        m_Buffers->ReleaseTemporaryBuffer(again);
        m_Buffers->ReleaseTemporaryBuffer(stranger);
        m_Buffers->ReleaseTemporaryBuffer(nullptr);
        EXPECT_EQ(capture.CountMessages("Attempting to release RenderTexture that were not gotten as a temp buffer"),
                  2u);
    }
    EXPECT_EQ(m_Buffers->GetFreeCount(), 1);
    // ReleaseAll destroys taken and free textures; the counters stay. The first 8 x 8 comes back here.
    RenderTexture* held = Take(8, 8);
    Take(4, 4);
    const InstanceID heldID = held->GetInstanceID();
    m_Buffers->ReleaseAll();
    EXPECT_EQ(m_Buffers->GetPooledCount(), 0);
    EXPECT_FALSE(Alive(held, heldID));
    EXPECT_EQ(held, again);
    EXPECT_EQ(m_Buffers->GetCreatedCount(), 4);
}

TEST_F(TemporaryTexturesTest, ManyTakenTexturesAreEachGivenBackOnceInAnyOrder)
{
    // Taken in one order and given back in a scrambled one: each is taken until its own release, a second
    // release of any of them is refused, and the rest stay taken.
    std::vector<RenderTexture*> taken;
    for (int i = 0; i < 9; ++i)
        taken.push_back(Take(16 + i, 16));
    const int order[] = {4, 0, 8, 2, 6, 1, 7, 3, 5};
    for (size_t n = 0; n < 9; ++n)
    {
        RenderTexture* texture = taken[static_cast<size_t>(order[n])];
        ASSERT_TRUE(m_Buffers->IsTaken(texture)) << order[n];
        m_Buffers->ReleaseTemporaryBuffer(texture);
        EXPECT_FALSE(m_Buffers->IsTaken(texture)) << order[n];
        {
            LogCapture capture;
            m_Buffers->ReleaseTemporaryBuffer(texture);
            EXPECT_EQ(capture.CountMessages("Attempting to release RenderTexture that were not gotten as a temp buffer"),
                      1u)
                << order[n];
        }
        for (size_t later = n + 1; later < 9; ++later)
            EXPECT_TRUE(m_Buffers->IsTaken(taken[static_cast<size_t>(order[later])])) << order[n];
        EXPECT_EQ(m_Buffers->GetFreeCount(), static_cast<int>(n + 1));
        EXPECT_EQ(m_Buffers->GetPooledCount(), 9);
    }
    // Taken back, newest request first; all of them go at the end.
    for (int i = 8; i >= 0; --i)
        EXPECT_EQ(Take(16 + i, 16), taken[static_cast<size_t>(i)]) << i;
    std::vector<InstanceID> ids;
    for (RenderTexture* texture : taken)
        ids.push_back(texture->GetInstanceID());
    m_Buffers->ReleaseAll();
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_FALSE(Alive(taken[i], ids[i])) << i;
}

TEST_F(TemporaryTexturesTest, AFreeTextureIsReusedForTheSameDescriptionWithItsSettingsReset)
{
    struct Request
    {
        const char* what;
        int width, height, depth, color;
        uint32_t options;
        bool reused;
    };
    // Read mode 1 and 2 both give a linear texture in the gamma colour space, so they match; the discard
    // option is not part of the match, the depth-surface option is.
    const Request requests[] = {
        {"the same", 32, 16, kTempBufferDepth24, 0, 0, true},
        {"discarding the contents", 32, 16, kTempBufferDepth24, 0, kTempBufferDiscardContents, true},
        {"another width", 16, 16, kTempBufferDepth24, 0, 0, false},
        {"another height", 32, 32, kTempBufferDepth24, 0, 0, false},
        {"another depth format", 32, 16, kTempBufferNoDepth, 0, 0, false},
        {"another colour format", 32, 16, kTempBufferDepth24, 2, 0, false},
        {"the depth-surface option", 32, 16, kTempBufferDepth24, 0, kTempBufferDepthSurfaceOption, false},
    };
    for (const Request& r : requests)
    {
        RenderTexture* pooled = Take(32, 16, kTempBufferDepth24, 0, 0, kTempBufferReadWriteLinear);
        ASSERT_NE(pooled, nullptr);
        pooled->GetSettings().m_WrapMode = TextureSettings::kWrapRepeat;
        pooled->GetSettings().m_FilterMode = 2;
        m_Buffers->ReleaseTemporaryBuffer(pooled);
        RenderTexture* taken = Take(r.width, r.height, r.depth, r.color, r.options, kTempBufferReadWriteSRGB);
        ASSERT_NE(taken, nullptr) << r.what;
        EXPECT_EQ(taken == pooled, r.reused) << r.what;
        if (taken == pooled)
        {
            TextureSettings defaults;
            defaults.Reset();
            EXPECT_EQ(taken->GetSettings().m_WrapMode, TextureSettings::kWrapClamp) << r.what;
            EXPECT_EQ(taken->GetSettings().m_FilterMode, defaults.m_FilterMode) << r.what;
            EXPECT_EQ(taken->GetContentsDiscardable(), (r.options & kTempBufferDiscardContents) != 0) << r.what;
        }
        m_Buffers->ReleaseTemporaryBuffer(taken);
        if (taken != pooled)
            m_Buffers->ReleaseAll();
    }
    // Two free textures of one description: the one released first comes back first.
    RenderTexture* first = Take(4, 4);
    RenderTexture* second = Take(4, 4);
    m_Buffers->ReleaseTemporaryBuffer(first);
    m_Buffers->ReleaseTemporaryBuffer(second);
    EXPECT_EQ(Take(4, 4), first);
    // A pooled texture destroyed elsewhere is never handed out again.
    m_Buffers->ReleaseTemporaryBuffer(first);
    DestroySingleObject(first);
    DestroySingleObject(second);
    RenderTexture* fresh = Take(4, 4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Alive(fresh, fresh->GetInstanceID()));
    m_Buffers->ReleaseTemporaryBuffer(fresh);
}

TEST_F(TemporaryTexturesTest, MinusOneTakesTheCurrentCameraSize)
{
    // Without a current camera there is no size to take.
    EXPECT_EQ(Take(kTempBufferCameraSize, kTempBufferCameraSize), nullptr);
    EXPECT_EQ(Take(0, 64), nullptr);

    Camera* camera = MakeCamera("quarter");
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.25f));
    m_Manager->SetCurrentCamera(camera);
    RenderTexture* sized = Take(kTempBufferCameraSize, 10);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetDataWidth(), 400);
    EXPECT_EQ(sized->GetDataHeight(), 10);
    sized = Take(20, kTempBufferCameraSize);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->GetDataHeight(), 150);
    // A width of 0 stays in the match; the new texture is raised to 1, so the same request never reuses it.
    RenderTexture* thin = Take(0, 64);
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(thin->GetDataWidth(), 1);
    m_Buffers->ReleaseTemporaryBuffer(thin);
    EXPECT_NE(Take(0, 64), thin);

    // Cube maps need a square of a power of two, and no camera size.
    EXPECT_EQ(Take(kTempBufferCameraSize, kTempBufferCameraSize, 0, 0, kTempBufferCube), nullptr);
    EXPECT_EQ(Take(64, 32, 0, 0, kTempBufferCube), nullptr);
    EXPECT_EQ(Take(48, 48, 0, 0, kTempBufferCube), nullptr);
    RenderTexture* cube = Take(64, 64, 0, 0, kTempBufferCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCUBE);
    m_Manager->SetCurrentCamera(nullptr);
}

// What the camera hands to the shader globals, and the device's clears.
struct GlobalCalls
{
    std::vector<std::string> keywords;
    std::vector<std::string> textures;
    std::vector<RenderTexture*> textureValues;
    std::vector<std::string> shaders;
    std::vector<Matrix4x4f> reflections;
    bool haveShaders = true;
};
GlobalCalls gCalls;
// Never dereferenced: the replacement loop draws nothing yet.
int gShaderStandIn = 0;

void RecordKeyword(const char* keyword, bool enabled)
{
    gCalls.keywords.push_back(std::string(enabled ? "+" : "-") + keyword);
}
void RecordTexture(const char* name, RenderTexture* texture)
{
    gCalls.textures.push_back(name);
    gCalls.textureValues.push_back(texture);
}
void RecordMatrix(const char* name, const Matrix4x4f& value)
{
    if (std::string(name) == "_Reflection")
        gCalls.reflections.push_back(value);
}
Shader* FindShader(const char* name)
{
    gCalls.shaders.push_back(name);
    return gCalls.haveShaders ? reinterpret_cast<Shader*>(&gShaderStandIn) : nullptr;
}

class ClearLog : public SurfaceTokenDevice
{
public:
    ClearLog() : SurfaceTokenDevice(8, 8) {}
    void Clear(uint32_t bits, const float color[4], float depth, int stencil) override
    {
        clears.push_back({bits, {color[0], color[1], color[2], color[3]}, RenderTexture::GetActive()});
        HeadlessGfxDevice::Clear(bits, color, depth, stencil);
    }
    struct Call
    {
        uint32_t bits;
        float color[4];
        RenderTexture* target;
    };
    std::vector<Call> clears;
};

class DepthTexturesTest : public TemporaryTexturesTest
{
protected:
    void SetUp() override
    {
        TemporaryTexturesTest::SetUp();
        m_Manager->SetWindowRect(Rectf(0, 0, 8, 8));
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.shaderCaps = 20;
        gGraphicsCaps.supportsRenderTextureFormat[0] = true;
        gGraphicsCaps.supportsRenderTextureFormat[1] = true;
        SetGraphicsDevice(&m_Device);
        gCalls = GlobalCalls();
        CameraStepHooks hooks = {};
        hooks.setShaderKeyword = &RecordKeyword;
        hooks.setGlobalTexture = &RecordTexture;
        hooks.setGlobalMatrix = &RecordMatrix;
        hooks.findShader = &FindShader;
        SetCameraStepHooks(hooks);
    }

    void TearDown() override
    {
        SetCameraStepHooks(CameraStepHooks());
        SetGraphicsDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        TemporaryTexturesTest::TearDown();
    }

    // The render manager's on-screen pass; the textures taken during it count as made by the test.
    void Draw()
    {
        m_Manager->DrawCameras();
        for (RenderTexture* texture : gCalls.textureValues)
            Note(texture);
    }

    ClearLog m_Device;
    GraphicsCaps m_SavedCaps;
};

TEST_F(DepthTexturesTest, EachRequestedTextureIsDrawnBoundAndGivenBackAfterTheRender)
{
    Camera* camera = MakeCamera("camera");
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetDepthTextureMode(3);

    Draw();

    EXPECT_EQ(gCalls.keywords, std::vector<std::string>{"-SOFTPARTICLES_ON"});
    EXPECT_EQ(gCalls.shaders, (std::vector<std::string>{"Hidden/Camera-DepthTexture", "Hidden/Camera-DepthNormalTexture"}));
    ASSERT_EQ(gCalls.textures, (std::vector<std::string>{"_CameraDepthTexture", "_CameraDepthNormalsTexture"}));
    RenderTexture* depth = gCalls.textureValues[0];
    RenderTexture* normals = gCalls.textureValues[1];
    ASSERT_TRUE(depth && normals);
    EXPECT_NE(depth, normals);
    EXPECT_EQ(depth->GetDataWidth(), 8);
    EXPECT_EQ(depth->GetDataHeight(), 8);

    // Each pass clears its own texture to its colour before the camera's own clear of the screen.
    ASSERT_EQ(m_Device.clears.size(), 3u);
    EXPECT_EQ(m_Device.clears[0].target, depth);
    EXPECT_EQ(m_Device.clears[0].bits, static_cast<uint32_t>(kGfxClearAll));
    EXPECT_EQ(m_Device.clears[0].color[0], 1.0f);
    EXPECT_EQ(m_Device.clears[1].target, normals);
    EXPECT_EQ(m_Device.clears[1].color[0], 0.5f);
    EXPECT_EQ(m_Device.clears[1].color[2], 1.0f);
    EXPECT_EQ(m_Device.clears[2].target, nullptr);

    // Back in the pool, free, and the camera holds none.
    EXPECT_EQ(camera->GetDepthTexture(), nullptr);
    EXPECT_EQ(camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_EQ(m_Buffers->GetPooledCount(), 2);
    EXPECT_EQ(m_Buffers->GetFreeCount(), 2);

    // The next frame takes the same two again.
    gCalls.textureValues.clear();
    gCalls.textures.clear();
    Draw();
    ASSERT_EQ(gCalls.textureValues.size(), 2u);
    EXPECT_EQ(gCalls.textureValues[0], depth);
    EXPECT_EQ(gCalls.textureValues[1], normals);
    EXPECT_EQ(m_Buffers->GetPooledCount(), 2);
}

TEST_F(DepthTexturesTest, NothingIsDrawnWithoutTheDeviceSupportOrAShader)
{
    struct Case
    {
        const char* what;
        bool renderToTexture;
        int shaderCaps;
        bool depthFormat;
        bool shaders;
        uint32_t mode;
    };
    const Case cases[] = {
        {"no render textures", false, 20, true, true, 1},
        {"fixed function", true, 10, true, true, 1},
        {"no depth format", true, 20, false, true, 1},
        {"no shaders", true, 20, true, false, 3},
        {"not asked for", true, 20, true, true, 0},
    };
    Camera* camera = MakeCamera("camera");
    camera->SetClearFlags(kCameraClearNothing);
    for (const Case& c : cases)
    {
        gCalls = GlobalCalls();
        gCalls.haveShaders = c.shaders;
        gGraphicsCaps.hasRenderToTexture = c.renderToTexture;
        gGraphicsCaps.shaderCaps = c.shaderCaps;
        gGraphicsCaps.supportsRenderTextureFormat[1] = c.depthFormat;
        camera->SetDepthTextureMode(c.mode);
        m_Device.clears.clear();
        Draw();
        EXPECT_EQ(gCalls.keywords, std::vector<std::string>{"-SOFTPARTICLES_ON"}) << c.what;
        EXPECT_TRUE(gCalls.textures.empty()) << c.what;
        EXPECT_TRUE(m_Device.clears.empty()) << c.what;
        EXPECT_EQ(m_Buffers->GetPooledCount(), 0) << c.what;
    }
}

TEST_F(DepthTexturesTest, ReflectionIsTheCameraRotationWithYFlipped)
{
    Camera* camera = MakePlacedCamera(Vector3f(3.0f, 4.0f, 5.0f));
    Transform* transform = camera->GetGameObjectPtr()->QueryComponentExactType<Transform>();
    Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f * 3.14159265f);
    transform->SetRotation(rotation);
    camera->SetTransformDirty();
    camera->SetClearFlags(kCameraClearNothing);

    Draw();

    ASSERT_EQ(gCalls.reflections.size(), 1u);
    const Matrix4x4f& m = gCalls.reflections[0];
    // A quarter turn about y: x goes to -z, z to x; the y column is negated; no translation.
    const float expected[16] = {0, 0, -1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-5f) << "element " << i;
}
} // namespace
