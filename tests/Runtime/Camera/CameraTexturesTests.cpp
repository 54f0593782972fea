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
        RenderTexture* texture = m_Buffers->GetTempBuffer(width, height, depth, color, options, readWrite);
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

TEST_F(TemporaryTexturesTest, FreeTexturesAreDestroyedAfterMoreThanTheDelay)
{
    // Nothing happens without an instance; a second start-up keeps the one there is.
    CleanupRenderBufferManager();
    EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);
    RenderBufferManager::GarbageCollect(15);
    RenderBufferManager::Cleanup();
    InitRenderBufferManager();
    m_Buffers = GetRenderBufferManagerPtr();
    InitRenderBufferManager();
    EXPECT_EQ(GetRenderBufferManagerPtr(), m_Buffers);

    RenderTexture* kept = Take(64, 64);
    RenderTexture* released = Take(64, 64);
    ASSERT_TRUE(kept && released);
    EXPECT_NE(kept, released);
    EXPECT_EQ(kept->GetDataWidth(), 64);
    EXPECT_EQ(kept->GetDataHeight(), 64);
    EXPECT_EQ(kept->GetHideFlags() & 4, 4) << "a temporary is never saved";
    const InstanceID releasedID = released->GetInstanceID();
    m_Buffers->ReleaseTempBuffer(released);
    EXPECT_EQ(m_Buffers->GetFreeCount(), 1);
    EXPECT_FALSE(m_Buffers->IsTaken(released));

    // Unused for 15 frames it stays; one more frame and it is destroyed. A taken texture always stays.
    for (int frame = 0; frame < 15; ++frame)
        RenderBufferManager::GarbageCollect(15);
    EXPECT_EQ(m_Buffers->GetPooledCount(), 2);
    EXPECT_TRUE(Alive(released, releasedID));
    RenderBufferManager::GarbageCollect(15);
    EXPECT_EQ(m_Buffers->GetPooledCount(), 1);
    EXPECT_EQ(m_Buffers->GetFreeCount(), 0);
    EXPECT_FALSE(Alive(released, releasedID));

    // Reuse of a free texture of the same size restarts its age.
    m_Buffers->ReleaseTempBuffer(kept);
    for (int frame = 0; frame < 10; ++frame)
        RenderBufferManager::GarbageCollect(15);
    EXPECT_EQ(Take(64, 64), kept);
    m_Buffers->ReleaseTempBuffer(kept);
    for (int frame = 0; frame < 15; ++frame)
        RenderBufferManager::GarbageCollect(15);
    EXPECT_EQ(m_Buffers->GetPooledCount(), 1);

    RenderTexture* stranger = MakeTarget(8, 8);
    {
        LogCapture capture;
        EXPECT_EQ(Take(0, 8), nullptr);
        m_Buffers->ReleaseTempBuffer(kept);
        m_Buffers->ReleaseTempBuffer(stranger);
        m_Buffers->ReleaseTempBuffer(nullptr);
        EXPECT_EQ(capture.CountMessages("Temporary render buffer size must be at least 1 x 1."), 1u);
        EXPECT_EQ(capture.CountMessages("Releasing a temporary render buffer that is not taken."), 3u);
    }
    RenderBufferManager::Cleanup();
    EXPECT_EQ(m_Buffers->GetPooledCount(), 0);
}

TEST_F(TemporaryTexturesTest, OnlyARequestOfTheSameSizeAndFormatReusesAFreeTexture)
{
    struct Request
    {
        const char* what;
        int width, height, depth, color;
        uint32_t options;
        int readWrite;
        bool reused;
    };
    const Request requests[] = {
        {"the same", 32, 16, kTempBufferDepth24, 0, 0, kTempBufferReadWriteLinear, true},
        {"another width", 16, 16, kTempBufferDepth24, 0, 0, kTempBufferReadWriteLinear, false},
        {"another height", 32, 32, kTempBufferDepth24, 0, 0, kTempBufferReadWriteLinear, false},
        {"no depth", 32, 16, kTempBufferNoDepth, 0, 0, kTempBufferReadWriteLinear, false},
        {"another colour format", 32, 16, kTempBufferDepth24, 2, 0, kTempBufferReadWriteLinear, false},
        {"a cube", 32, 16, kTempBufferDepth24, 0, 1, kTempBufferReadWriteLinear, false},
        {"sRGB", 32, 16, kTempBufferDepth24, 0, 0, kTempBufferReadWriteSRGB, false},
    };
    for (const Request& r : requests)
    {
        RenderTexture* pooled = Take(32, 16, kTempBufferDepth24, 0, 0, kTempBufferReadWriteLinear);
        ASSERT_NE(pooled, nullptr);
        m_Buffers->ReleaseTempBuffer(pooled);
        RenderTexture* taken = Take(r.width, r.height, r.depth, r.color, r.options, r.readWrite);
        EXPECT_EQ(taken == pooled, r.reused) << r.what;
        m_Buffers->ReleaseTempBuffer(taken);
    }
    // A pooled texture destroyed elsewhere is never handed out again.
    RenderTexture* pooled = Take(4, 4);
    m_Buffers->ReleaseTempBuffer(pooled);
    DestroySingleObject(pooled);
    RenderTexture* fresh = Take(4, 4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Alive(fresh, fresh->GetInstanceID()));
    m_Buffers->ReleaseTempBuffer(fresh);
    RenderBufferManager::GarbageCollect(15);
}

TEST_F(TemporaryTexturesTest, MinusOneTakesTheCurrentCameraOrTheWindowSize)
{
    RenderTexture* window = Take(kTempBufferCameraSize, kTempBufferCameraSize);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDataWidth(), 800);
    EXPECT_EQ(window->GetDataHeight(), 600);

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
