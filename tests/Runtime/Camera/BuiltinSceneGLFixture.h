/*
 * Sets up the engine's managers, device and scene list so that a test can draw a whole frame
 * through the camera and read the pixels back. SetUp builds that global state and TearDown takes
 * it apart in a set order. In between, a test makes shaders and materials, places meshes, lights
 * and a camera, calls DrawFrame and then ReadScreen. Shaders and materials go into m_Assets and
 * meshes into m_Loose, so a test frees none of them itself. Geometry helpers, camera and pixel
 * arithmetic share kSize and kFieldOfView, which lets a test name a ground point and find its
 * pixel.
 */
#pragma once
// A scene drawn through the camera on a live OpenGL ES context (2.0, or 1.1 in suites that ask for it) with
// the engine's built-in shaders: the settings, textures and render buffers a frame needs, shaders made from
// the built-in texts, and helpers for meshes, lights and a camera looking straight down.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertyNames.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

class BuiltinSceneGLFixture : public CameraFixture
{
protected:
    // The window rectangle, the readback and the pixel arithmetic all use this one size, so the
    // view is square and one tangent serves both axes in PixelOfGroundPoint.
    static constexpr int kSize = GLTest::kSurfaceSize;
    // In degrees. MakeDownCamera sets it and PixelOfGroundPoint inverts it; a camera with another
    // angle would make the computed pixels wrong.
    static constexpr float kFieldOfView = 60.0f;

    // Classes are registered in the constructor because gtest runs it before SetUp, where the
    // first managers and shaders are produced. A suite passes the further classes it needs in
    // extraClasses, and its api choice holds for the life of the fixture.
    explicit BuiltinSceneGLFixture(std::initializer_list<TestClass> extraClasses = {}, int api = kGlesApi20)
        : m_Api(api)
    {
        RegisterTestClasses({{CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                             {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                             {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
                             {CLASS_QualitySettings, &RegisterClass_QualitySettings},
                             {CLASS_LightmapSettings, &RegisterClass_LightmapSettings},
                             {CLASS_Light, &RegisterClass_Light, &Light::InitializeClass},
                             {CLASS_RenderSettings, &RegisterClass_RenderSettings, &RenderSettings::InitializeClass,
                              &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass}},
                            ClassStage::kPostInitialized);
        if (extraClasses.size() > 0)
            RegisterTestClasses(extraClasses, ClassStage::kPostInitialized);
    }

    // A suite that overrides SetUp calls this one first: MakeBuiltinShader works through m_Mapper,
    // which is null until here.
    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(GLTest::EnsureContext(m_Api)) << "no OpenGL ES context of api " << m_Api << " for the test";
        BindMainFramebuffer();
        SetGraphicsDevice(&Dev());
        // The framebuffer was bound by a raw GL call and the device is shared between tests, so
        // state it remembers may no longer match the context.
        Dev().InvalidateState();
        m_Manager->SetWindowRect(Rectf(0, 0, kSize, kSize));
        // The previous list is kept so that TearDown can put it back; m_Scene is a member and dies
        // with the fixture.
        m_Previous = GetSceneRendererList();
        SetSceneRendererList(&m_Scene);
        InstallShaderBuilder();
        InitRenderBufferManager();
        InitializeBuiltinTextures();
        m_Mapper = MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
        m_Quality = MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
        m_Quality->Reset();
        // GetCurrent hands out a const reference, so the cast edits the current level in place.
        // Reset comes before it, or it would overwrite these values.
        QualitySetting& level = const_cast<QualitySetting&>(m_Quality->GetCurrent());
        // The lighting tests have up to three important lights on at once, which stays below this
        // count.
        level.pixelLightCount = 4;
        level.shadows = 1; // hard only
        level.shadowResolution = 3;
        level.shadowProjection = 0;
        level.shadowCascades = 1;
        level.shadowDistance = 50.0f;
        MakeManager<LightmapSettings>(CLASS_LightmapSettings, ManagerTable::kLightmapSettings);
        m_Settings = MakeManager<RenderSettings>(CLASS_RenderSettings, ManagerTable::kRenderSettings);
        m_Settings->Reset();
        // A dim grey ambient keeps unlit ground above black, so tests compare against an unlit
        // frame or a mirrored point instead of against zero.
        m_Settings->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
        m_Settings->SetUseFog(false);
        m_Settings->PostLoad(0);
        // The returned shader is not needed here; the call is made to enter it in m_Mapper under
        // its script name, so it must follow the creation of the mapper.
        MakeBuiltinShader("Normal-VertexLit.shader");
        // Switched on last, so that the counts and errors a test sees come from its own calls and
        // not from the set-up above.
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        // The reports are read before the layer is disabled; each one fails the test even if all
        // its pixels were right.
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after " << report.name;
        GLCallLayer::SetRecording(false);
        GLCallLayer::Disable();
        // The device lets go of shaders and render texture while they still exist; both kinds of
        // object are destroyed further down.
        Dev().SetShaders(nullptr, nullptr);
        Dev().SetActiveRenderTexture(nullptr);
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->SetActive(false);
        // The manager may be absent if SetUp stopped early. The loop bound is inclusive, so expiry
        // runs one pass more than kFramesBeforeExpiry and buffers used in the last frame get past
        // the limit too.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            for (int frame = 0; frame <= RenderBufferManager::kFramesBeforeExpiry; ++frame)
                pool->ExpireUnusedBuffers();
        CameraFixture::TearDown();
        // Assets go after the base tear-down, so that renderers still around during it do not
        // refer to destroyed materials.
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        m_Assets.clear();
        RenderBufferManager::Cleanup();
        CleanupRenderBufferManager();
        CleanupBuiltinTextures();
        Halvo::Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        // The device is unset only after the cleanups above, which may still have GL resources to
        // release.
        SetGraphicsDevice(nullptr);
        SetSceneRendererList(m_Previous);
    }

    // Returns null, with a failure recorded, when the name has no built-in text. Otherwise the
    // shader belongs to m_Assets and lives until TearDown, so callers must not destroy it.
    Shader* MakeBuiltinShader(const char* resourceName)
    {
        const BuiltinShaderText* builtin = FindBuiltinShaderText(resourceName);
        EXPECT_NE(builtin, nullptr) << resourceName;
        if (builtin == nullptr)
            return nullptr;
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        m_Assets.push_back(shader);
        // The mapper knows the shader by the script name of its text, while the object itself is
        // named after the resource.
        m_Mapper->AddShader(shader, builtin->scriptName);
        shader->SetName(resourceName);
        shader->SetScript(TextAsset::ScriptString(builtin->text, STLAllocator<char>(kMemTextAsset)));
        EXPECT_TRUE(shader->IsSupported()) << resourceName;
        return shader;
    }

    // The material is owned by m_Assets. colorName is for shaders whose tint is a property other
    // than _Color.
    Halvo::Material* MakeMaterial(Shader* shader, const ColorRGBAf& color, const char* colorName = "_Color")
    {
        Halvo::Material* material = Halvo::Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        material->SetColor(Glazework::PropertyNameToID(colorName), color);
        return material;
    }

    // Mesh and components are in place before the object is activated. The caller keeps track of
    // the mesh; MakeMesh does so through m_Loose.
    MeshRenderer* MakeRenderer(const char* name, const Vector3f& position, Mesh* mesh, Halvo::Material* material)
    {
        Halvo::GameObject* gameObject = MakeObject(name, position);
        MeshFilter* filter = cameratest::Make<MeshFilter>(CLASS_MeshFilter);
        gameObject->AttachComponent(*filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = cameratest::Make<MeshRenderer>(CLASS_MeshRenderer);
        gameObject->AttachComponent(*renderer);
        // A renderer may start without material slots, and slot 0 must exist before it is
        // assigned.
        if (renderer->GetMaterialCount() < 1)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
        gameObject->Activate();
        return renderer;
    }

    // A square of side 2h in the xz plane, normal +y, split into n x n cells so per-vertex terms follow
    // the surface closely.
    MeshRenderer* MakeGround(const Vector3f& center, float h, Halvo::Material* material, int n = 8)
    {
        // There are (n + 1) * (n + 1) vertices, 81 for the default n of 8. Indices are 16 bits
        // wide, so n must stay at or below 255, and at least 1 because u and v divide by it.
        std::vector<Vector3f> vertices;
        std::vector<Vector3f> normals;
        std::vector<Vector2f> uv;
        std::vector<uint16_t> indices;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
            {
                const float u = static_cast<float>(i) / n;
                const float v = static_cast<float>(j) / n;
                vertices.push_back(Vector3f(-h + 2 * h * u, 0, -h + 2 * h * v));
                normals.push_back(Vector3f(0, 1, 0));
                uv.push_back(Vector2f(u, v));
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                // a and b lie on row j, c and d one row further along +z. With n = 8, j = 1 and i
                // = 2 they are 11, 12, 20 and 21.
                const uint16_t a = static_cast<uint16_t>(j * (n + 1) + i);
                const uint16_t b = static_cast<uint16_t>(a + 1);
                const uint16_t c = static_cast<uint16_t>(a + n + 1);
                const uint16_t d = static_cast<uint16_t>(c + 1);
                const uint16_t quad[6] = {a, c, d, a, d, b};
                indices.insert(indices.end(), quad, quad + 6);
            }
        return MakeMesh("ground", center, vertices, normals, uv, indices, material);
    }

    // A cube of half-size h: four vertices and two triangles per face, normals outward.
    MeshRenderer* MakeBox(const Vector3f& center, float h, Halvo::Material* material)
    {
        // Corners are not shared between faces, since each face needs its own normal: 24 vertices
        // and 36 indices in all.
        std::vector<Vector3f> vertices;
        std::vector<Vector3f> normals;
        std::vector<Vector2f> uv;
        std::vector<uint16_t> indices;
        for (int axis = 0; axis < 3; ++axis)
        {
            for (int sign = -1; sign <= 1; sign += 2)
            {
                // n is the face normal, u and v span the face. Indexing from &n.x relies on x, y
                // and z lying one after another in Vector3f. v takes the sign too, so that u, v
                // and n keep the same handedness on opposite faces and one index pattern serves
                // both.
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                (&n.x)[axis] = static_cast<float>(sign);
                (&u.x)[(axis + 1) % 3] = 1.0f;
                (&v.x)[(axis + 2) % 3] = static_cast<float>(sign);
                const uint16_t base = static_cast<uint16_t>(vertices.size());
                const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const float* corner : corners)
                {
                    // For axis 1, sign 1 and h = 0.5, n is (0, 1, 0), u is (0, 0, 1) and v is (1,
                    // 0, 0), so the first corner is (-0.5, 0.5, -0.5).
                    vertices.push_back((n + u * corner[0] + v * corner[1]) * h);
                    normals.push_back(n);
                    uv.push_back(Vector2f(corner[0] * 0.5f + 0.5f, corner[1] * 0.5f + 0.5f));
                }
                const uint16_t face[6] = {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                          base, static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2)};
                indices.insert(indices.end(), face, face + 6);
            }
        }
        return MakeMesh("box", center, vertices, normals, uv, indices, material);
    }

    // Vertices are relative to the center, which becomes the object's position. Normals and uv
    // need one entry per vertex, and indices come in threes.
    MeshRenderer* MakeMesh(const char* name, const Vector3f& center, const std::vector<Vector3f>& vertices,
                           const std::vector<Vector3f>& normals, const std::vector<Vector2f>& uv,
                           const std::vector<uint16_t>& indices, Halvo::Material* material)
    {
        Mesh* mesh = cameratest::Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(vertices.data(), static_cast<int>(vertices.size()));
        mesh->SetNormals(normals.data(), static_cast<int>(normals.size()));
        mesh->SetUV(0, uv.data(), static_cast<int>(uv.size()));
        mesh->SetIndices(indices.data(), static_cast<int>(indices.size()), 0, kPrimitiveTriangles,
                         kMeshIndices16Bit);
        return MakeRenderer(name, center, mesh, material);
    }

    // Angles are in degrees; euler (90, 0, 0) aims a light straight down. spotAngle is the full
    // cone, so 40 reaches 20 degrees to each side. The light stays on until its game object is
    // deactivated, which a test does between cases.
    Light* MakeLight(int type, const Vector3f& position, const Vector3f& euler, const ColorRGBAf& color, float range,
                     float spotAngle, int renderMode, int shadowType = kShadowNone)
    {
        Halvo::GameObject* lightObject = MakeObject("light", position);
        lightObject->QueryComponentExactType<Transform>()->SetLocalEulerAngles(euler);
        Light* light = cameratest::Make<Light>(CLASS_Light);
        // Reset comes before the setters, as it would otherwise undo them.
        light->Reset();
        light->SetType(type);
        light->SetColor(color);
        light->SetRange(range);
        light->SetSpotAngle(spotAngle);
        light->SetRenderMode(renderMode);
        light->GetWritableShadows().m_Type = shadowType;
        light->GetWritableShadows().m_Strength = 1.0f;
        light->GetWritableShadows().m_Bias = 0.05f;
        lightObject->AttachComponent(*light);
        lightObject->Activate();
        return light;
    }

    // A camera at the position looking straight down (screen right +x, screen up +z).
    Camera* MakeDownCamera(const Vector3f& position)
    {
        Camera* camera = MakePlacedCamera(position);
        camera->GetGameObject()->QueryComponentExactType<Transform>()->SetLocalEulerAngles(Vector3f(90, 0, 0));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetFieldOfView(kFieldOfView);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        return camera;
    }

    // The pixel a ground point (y = 0) falls on for a down camera at `eye`.
    static void PixelOfGroundPoint(const Vector3f& eye, const Vector3f& point, int& px, int& py)
    {
        // With the eye at height 10 the view reaches 10 * tan(30 degrees), about 5.77 units, to
        // each side. On a 64 pixel target the point (3, 0, 0) has ndcX 0.52 and falls on pixel
        // (48, 32). eye.y must be above zero, and points out of view give pixels outside the
        // target, so callers check the range.
        const float t = std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
        const float ndcX = (point.x - eye.x) / (t * eye.y);
        const float ndcY = (point.z - eye.z) / (t * eye.y);
        px = static_cast<int>(std::floor((ndcX + 1.0f) * 0.5f * kSize));
        py = static_cast<int>(std::floor((ndcY + 1.0f) * 0.5f * kSize));
    }

    // The statistics are reset right before drawing, so drawCalls afterwards counts this frame
    // alone. Renderers are updated first, so that objects made or moved since the last frame are
    // drawn where they are now.
    void DrawFrame()
    {
        RenderManager::UpdateAllRenderers();
        Dev().ResetFrameStats();
        m_Manager->DrawCameras();
    }

    // Four bytes per pixel, with the bottom row first as glReadPixels delivers it; this agrees
    // with PixelOfGroundPoint, where +z is up.
    std::vector<unsigned char> ReadScreen()
    {
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        // The frame may have ended with another framebuffer bound, so the main one is bound again.
        // That bypasses the device, hence the InvalidateState after the read.
        BindMainFramebuffer();
        if (m_Api == kGlesApi20)
            gGL.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        else
            gGLES.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Dev().InvalidateState();
        return pixels;
    }

    // The process's device of the fixture's api; the ES 1.1 one is made on first use.
    GfxDevice& Dev()
    {
        if (m_Api == kGlesApi20)
            return GLTest::GetDevice();
        // The static keeps one ES 1.1 device for all later tests of the process, so its remembered
        // state outlives the fixture.
        static GfxDevice* s_Device = nullptr;
        if (s_Device == nullptr)
            s_Device = CreateGfxDeviceGLES();
        return *s_Device;
    }

    // The main framebuffer is asked for instead of assumed to be 0. In ES 1.1 framebuffer objects
    // are an extension; without its entry point nothing else can be bound and the call does
    // nothing.
    void BindMainFramebuffer()
    {
        const GLuint main = static_cast<GLuint>(GetMainFramebuffer());
        if (m_Api == kGlesApi20)
            gGL.glBindFramebuffer(GL_FRAMEBUFFER, main);
        else if (gGLES.glBindFramebufferOES != nullptr)
            gGLES.glBindFramebufferOES(GL_FRAMEBUFFER_OES, main);
    }

    // The pointer is valid only as long as the vector lives unchanged. Nothing is range-checked
    // here; on a 64 pixel target (48, 32) starts at byte 8384.
    static const unsigned char* Pixel(const std::vector<unsigned char>& pixels, int x, int y)
    {
        return &pixels[static_cast<size_t>((y * kSize + x) * 4)];
    }

    // The largest channel difference of two pixels.
    static int Difference(const unsigned char* a, const unsigned char* b)
    {
        // Alpha is left out. Pixels (10, 20, 30) and (12, 90, 30) differ by 70, the green step, so
        // a change in a single channel is enough to count.
        int most = 0;
        for (int k = 0; k < 3; ++k)
            most = std::max(most, std::abs(static_cast<int>(a[k]) - static_cast<int>(b[k])));
        return most;
    }

    int m_Api;
    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    // Shaders and materials in order of creation, destroyed by TearDown after the scene's objects.
    std::vector<Object*> m_Assets;
    ScriptMapper* m_Mapper = nullptr;
    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_Settings = nullptr;
};
