// The forward loop's pixels on a live OpenGL ES 2.0 context: a quad facing the camera, lit by one
// directional light through fog, drawn by a "!!GLES" forward-base shader of the test's own and by a
// fixed-function vertex-lit shader that the loop takes as the fallback, matched pixel by pixel against the
// colours worked out here (ForwardLightingReference.h); and the device's draw-call and batch counts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertyNames.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "core-math/Quaternion.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/Camera/RenderLoops/ForwardLightingReference.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using namespace ForwardLightingReference;

// The forward-base pass lights per vertex with the main light and the SH (which carries the ambient colour
// here) and leaves fog to the device.
const char* const kForwardBaseShader = R"(Shader "Test/ForwardDiffuse" {
Properties { _Color ("Main Color", Color) = (1,1,1,1) }
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 halvo_SHAr;
uniform vec4 halvo_SHAg;
uniform vec4 halvo_SHAb;
uniform vec4 _Color;
varying lowp vec4 v_color;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    vec4 n = vec4(normalize(mat3(_Object2World) * _glesNormal), 1.0);
    vec3 sh = vec3(dot(halvo_SHAr, n), dot(halvo_SHAg, n), dot(halvo_SHAb, n));
    float nDotL = max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz));
    v_color = vec4(_Color.rgb * (sh + _LightColor0.rgb * (2.0 * nDotL)), _Color.a);
}
#endif
#ifdef FRAGMENT
varying lowp vec4 v_color;
void main()
{
    gl_FragColor = v_color;
}
#endif
" } }
    }
}
})";

// No forward subshader: the loop draws its vertex-lit pass with the light as a vertex light.
const char* const kVertexLitShader = R"(Shader "Test/VertexLitDiffuse" {
Properties { _Color ("Main Color", Color) = (1,1,1,1) }
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Tags { "LightMode" = "Vertex" }
        Material { Diffuse [_Color] Ambient [_Color] Specular (0,0,0,0) Emission (0,0,0,0) }
        Lighting On
        SetTexture [_Dummy] { combine primary DOUBLE }
    }
}
})";

const float kFieldOfView = 60.0f;
const float kNear = 0.3f;
const float kFar = 1000.0f;
// GL rounds a float colour either way; lowp varyings are floats on llvmpipe.
const int kChannelTolerance = 2;

struct Scene
{
    const char* name;
    ColorRGBAf albedo;
    ColorRGBAf ambient;
    ColorRGBAf lightColor;
    float lightIntensity;
    Vector3f lightEuler; // degrees
    int fogMode;
    ColorRGBAf fogColor;
    float fogDensity;
    float quadDepth;
    float quadHalfSize;
};

// Where the fog comes from: the programs' patch fogs by clip-space z, the generated fixed-function program
// by the distance from the eye.
enum FogCoordinate
{
    kClipZ,
    kEyeDistance,
};

Vector3f TowardLight(const Scene& scene)
{
    return Normalize(
        RotateVectorByQuat(EulerToQuaternion(scene.lightEuler * (3.14159265f / 180.0f)), Vector3f(0, 0, -1)));
}

// The colour the quad shows at the pixel centre (px, py) of the 64 x 64 surface, or false when the pixel is
// not well inside the quad. The camera sits at the origin looking down +z.
bool ExpectedQuadPixel(const Scene& scene, FogCoordinate coordinate, int px, int py, ColorRGBAf& color)
{
    const float size = static_cast<float>(GLTest::kSurfaceSize);
    Matrix4x4f projection;
    projection.SetPerspective(kFieldOfView, 1.0f, kNear, kFar);
    const float cotangent = projection.Get(1, 1);
    // The pixel centre on the quad's plane.
    const float ndcX = (px + 0.5f) / size * 2.0f - 1.0f;
    const float ndcY = (py + 0.5f) / size * 2.0f - 1.0f;
    const float x = ndcX * scene.quadDepth / cotangent;
    const float y = ndcY * scene.quadDepth / cotangent;
    const float h = scene.quadHalfSize;
    // A pixel from the edge, rasterisation rounding stays out of it.
    const float margin = 1.5f * 2.0f / size * scene.quadDepth / cotangent;
    if (std::fabs(x) > h - margin || std::fabs(y) > h - margin)
        return false;
    // The mesh's two triangles share the diagonal from (-h, -h) to (h, h); the fog factor of each vertex is
    // interpolated across its triangle (linearly: all four lie at one depth).
    const float corners[4][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}};
    const int triangle[3] = {0, y > x ? 1 : 3, 2};
    float b[3];
    {
        const float* a = corners[triangle[0]];
        const float* p = corners[triangle[1]];
        const float* c = corners[triangle[2]];
        const float area = (p[0] - a[0]) * (c[1] - a[1]) - (p[1] - a[1]) * (c[0] - a[0]);
        b[1] = ((x - a[0]) * (c[1] - a[1]) - (y - a[1]) * (c[0] - a[0])) / area;
        b[2] = ((p[0] - a[0]) * (y - a[1]) - (p[1] - a[1]) * (x - a[0])) / area;
        b[0] = 1.0f - b[1] - b[2];
    }
    float fog = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float* corner = corners[triangle[k]];
        float fogCoordinate = 0.0f;
        if (coordinate == kClipZ)
            fogCoordinate = projection.Get(2, 2) * -scene.quadDepth + projection.Get(2, 3);
        else
            fogCoordinate = std::sqrt(corner[0] * corner[0] + corner[1] * corner[1] + scene.quadDepth * scene.quadDepth);
        fog += b[k] * FogFactor(scene.fogMode, fogCoordinate, scene.fogDensity, 0.0f, 300.0f);
    }
    const ColorRGBAf lit = DiffuseLit(scene.albedo, Vector3f(0, 0, -1), TowardLight(scene),
                                      scene.lightColor * scene.lightIntensity, scene.ambient);
    color = ApplyFog(lit, scene.fogColor, fog);
    return true;
}

class ForwardPixelGLTest : public CameraFixture
{
protected:
    ForwardPixelGLTest()
    {
        RegisterTestClasses({{CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader},
                             {CLASS_Material, &RegisterClass_Material},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_LevelGameManager, &RegisterClass_LevelGameManager},
                             {CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager},
                             {CLASS_QualitySettings, &RegisterClass_QualitySettings},
                             {CLASS_LightmapSettings, &RegisterClass_LightmapSettings},
                             {CLASS_Light, &RegisterClass_Light, &Light::InitializeClass},
                             {CLASS_RenderSettings, &RegisterClass_RenderSettings, &RenderSettings::InitializeClass,
                              &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass}},
                            ClassStage::kPostInitialized);
    }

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
        InstallShaderBuilder();
        MakeManager<QualitySettings>(CLASS_QualitySettings, ManagerTable::kQualitySettings);
        MakeManager<LightmapSettings>(CLASS_LightmapSettings, ManagerTable::kLightmapSettings);
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after " << report.name;
        GLCallLayer::Disable();
        GLTest::GetDevice().SetShaders(nullptr, nullptr);
        // Lights leave the light manager (and renderers the scene) as they do when destroyed in a game.
        for (Halvo::GameObject* gameObject : m_GameObjects)
            gameObject->SetActive(false);
        CameraFixture::TearDown();
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        m_Assets.clear();
        UninstallShaderBuilder();
        SetGraphicsDevice(nullptr);
        SetSceneRendererList(m_Previous);
    }

    // The scene's render settings, light, camera and quads; `quads` quads side by side at the scene's depth
    // (one in the middle when 1), all with one material of the shader.
    Camera* Build(const Scene& scene, const char* shaderText, int quads = 1)
    {
        RenderSettings* settings = MakeManager<RenderSettings>(CLASS_RenderSettings, ManagerTable::kRenderSettings);
        settings->Reset();
        settings->SetAmbientLight(scene.ambient);
        settings->SetUseFog(scene.fogMode != kFogDisabled);
        settings->SetFogMode(scene.fogMode);
        settings->SetFogColor(scene.fogColor);
        settings->SetFogDensity(scene.fogDensity);
        settings->PostLoad(0);

        Halvo::GameObject* lightObject = MakeObject("light", Vector3f(0, 0, 0));
        lightObject->QueryComponentExactType<Transform>()->SetLocalEulerAngles(scene.lightEuler);
        Light* light = Make<Light>(CLASS_Light);
        light->Reset();
        light->SetType(Light::kLightDirectional);
        light->SetColor(scene.lightColor);
        light->SetIntensity(scene.lightIntensity);
        lightObject->AttachComponent(*light);
        lightObject->Activate();

        Shader* shader = MakeShader(shaderText);
        Halvo::Material* material = Halvo::Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material);
        material->SetColor(Glazework::PropertyNameToID("_Color"), scene.albedo);
        for (int i = 0; i < quads; ++i)
        {
            const float x = quads == 1 ? 0.0f : (i - (quads - 1) * 0.5f) * scene.quadHalfSize * 2.5f;
            MakeQuad(Vector3f(x, 0, scene.quadDepth), scene.quadHalfSize, material);
        }

        Camera* camera = MakePlacedCamera(Vector3f(0, 0, 0));
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetFieldOfView(kFieldOfView);
        camera->SetNear(kNear);
        camera->SetFar(kFar);
        return camera;
    }

    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        m_Assets.push_back(shader);
        shader->SetScript(TextAsset::ScriptString(text, STLAllocator<char>(kMemTextAsset)));
        EXPECT_TRUE(shader->IsSupported()) << text;
        return shader;
    }

    // A square of side 2h facing the camera (normal -z), centred on the position.
    MeshRenderer* MakeQuad(const Vector3f& center, float h, Halvo::Material* material)
    {
        const Vector3f vertices[] = {Vector3f(-h, -h, 0), Vector3f(-h, h, 0), Vector3f(h, h, 0), Vector3f(h, -h, 0)};
        const Vector3f normals[] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
        const Vector2f uv[] = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
        // Clockwise seen from the camera: the front face.
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(vertices, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetUV(0, uv, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        Halvo::GameObject* gameObject = MakeObject("quad", center);
        MeshFilter* filter = Make<MeshFilter>(CLASS_MeshFilter);
        gameObject->AttachComponent(*filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        gameObject->AttachComponent(*renderer);
        if (renderer->GetMaterialCount() < 1)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Halvo::Material>(material), 0);
        gameObject->Activate();
        return renderer;
    }

    void DrawFrame()
    {
        RenderManager::UpdateAllRenderers();
        GLTest::GetDevice().ResetFrameStats();
        m_Manager->DrawCameras();
    }

    // Every pixel well inside the quad against the worked-out colour; answers how many were compared.
    int ExpectQuadPixels(const Scene& scene, FogCoordinate coordinate)
    {
        std::vector<unsigned char> pixels(GLTest::kSurfaceSize * GLTest::kSurfaceSize * 4);
        gGL.glReadPixels(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int compared = 0;
        int reported = 0;
        for (int y = 0; y < GLTest::kSurfaceSize; ++y)
        {
            for (int x = 0; x < GLTest::kSurfaceSize; ++x)
            {
                ColorRGBAf expected;
                if (!ExpectedQuadPixel(scene, coordinate, x, y, expected))
                    continue;
                ++compared;
                const unsigned char* p = &pixels[(y * GLTest::kSurfaceSize + x) * 4];
                const int want[3] = {ToByte(expected.r), ToByte(expected.g), ToByte(expected.b)};
                if (std::abs(p[0] - want[0]) > kChannelTolerance || std::abs(p[1] - want[1]) > kChannelTolerance ||
                    std::abs(p[2] - want[2]) > kChannelTolerance)
                {
                    if (++reported <= 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << " " << int(p[1])
                                      << " " << int(p[2]) << ", expected " << want[0] << " " << want[1] << " "
                                      << want[2];
                }
            }
        }
        return compared;
    }

    HalvoScene m_Scene;
    HalvoScene* m_Previous = nullptr;
    std::vector<Object*> m_Assets;
};

// Depth and fog vary between the cases, so the fog factor is far from 0 and 1 and differs with depth.
const Scene kScenes[] = {
    {"NearExp2Fog", ColorRGBAf(0.8f, 0.4f, 0.25f, 1), ColorRGBAf(0.2f, 0.25f, 0.3f, 1), ColorRGBAf(1.0f, 0.9f, 0.8f, 1), 0.5f,
     Vector3f(30, 20, 0), kFogExp2, ColorRGBAf(0.6f, 0.65f, 0.7f, 1), 0.08f, 6.0f, 1.5f},
    {"FarExpFog", ColorRGBAf(0.3f, 0.7f, 0.5f, 1), ColorRGBAf(0.1f, 0.1f, 0.1f, 1), ColorRGBAf(0.9f, 0.9f, 1.0f, 1), 0.6f,
     Vector3f(-40, 10, 0), kFogExp, ColorRGBAf(0.2f, 0.2f, 0.3f, 1), 0.05f, 10.0f, 3.0f},
};

class ForwardPixelSceneGLTest : public ForwardPixelGLTest, public testing::WithParamInterface<Scene>
{
};

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

TEST_P(ForwardPixelSceneGLTest, AForwardBaseProgramLightsTheQuadWithTheMainLightAmbientAndFog)
{
    const Scene& scene = GetParam();
    Build(scene, kForwardBaseShader);
    DrawFrame();
    EXPECT_GT(ExpectQuadPixels(scene, kClipZ), 100) << "the quad covers too few pixels to compare";
    const GfxDeviceStats& stats = GLTest::GetDevice().GetFrameStats();
    // One forward-base pass of one object: one draw of two triangles, nothing batched.
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.triangles, 2);
    EXPECT_EQ(stats.batches, 0);
}

TEST_P(ForwardPixelSceneGLTest, TheVertexLitFallbackLightsTheQuadWithTheLightAsAVertexLight)
{
    const Scene& scene = GetParam();
    Build(scene, kVertexLitShader);
    DrawFrame();
    EXPECT_GT(ExpectQuadPixels(scene, kEyeDistance), 100) << "the quad covers too few pixels to compare";
    const GfxDeviceStats& stats = GLTest::GetDevice().GetFrameStats();
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.triangles, 2);
    EXPECT_EQ(stats.batches, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ForwardPixelSceneGLTest, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

TEST_F(ForwardPixelGLTest, EqualObjectsShareOnePassSetupAndDrawOneByOne)
{
    // Three quads with one material and one light: their passes sort next to each other, the program is
    // made current once for the run and each quad is one draw (mesh renderers draw their runs one by one).
    Build(kScenes[0], kForwardBaseShader, 3);
    DrawFrame();
    GLCallLayer::Reset();
    DrawFrame();
    const GfxDeviceStats& stats = GLTest::GetDevice().GetFrameStats();
    EXPECT_EQ(stats.drawCalls, 3);
    EXPECT_EQ(stats.triangles, 6);
    EXPECT_EQ(stats.batches, 0);
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glDrawElements), 3u) << GLCallLayer::DescribeCounts();
    EXPECT_LE(GLCallLayer::CountES2(GLES2Entry::glUseProgram), 1u) << GLCallLayer::DescribeCounts();
}
} // namespace
