// Shadows and the sky on a live OpenGL ES 2.0 context, through the whole camera render: a spot light's
// map drawn by the built-in diffuse shader's caster pass and sampled by a receiver shader of the test's
// own, matched against shadow and light worked out here by casting rays; the six faces of a point light's
// cube map; and a camera's sky where no object is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/ShaderState.h"
#include "External/glazework/Library/SubShader.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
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
#include "tests/Runtime/Camera/BuiltinSceneGLFixture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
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
// The base pass lays down a quarter of _Color; each additional light adds half of it, times the shadow
// term and, for a spot light, zero outside the light's projection. The map is sampled with the matrix,
// shadow data and light position the loop sets for the light.
const char* const kReceiverShader = R"(Shader "Test/ShadowReceiver" {
Properties { _Color ("Main Color", Color) = (1,1,1,1) }
SubShader {
    Tags { "RenderType" = "Opaque" }
    Cull Off
    Pass {
        Tags { "LightMode" = "ForwardBase" }
        Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main()
{
    gl_FragColor = vec4(_Color.rgb * 0.25, 1.0);
}
#endif
" } }
    }
    Pass {
        Tags { "LightMode" = "ForwardAdd" }
        Blend One One
        ZWrite Off
        Program "vp" {
            SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main()
{
    gl_FragColor = vec4(_Color.rgb * 0.5, 0.0);
}
#endif
" }
            SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
varying highp vec4 v_shadow;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_shadow = _World2Shadow * (_Object2World * _glesVertex);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform lowp vec4 _Color;
varying highp vec4 v_shadow;
void main()
{
    highp vec3 coord = v_shadow.xyz / v_shadow.w;
    highp float inside = v_shadow.w > 0.0 && all(greaterThan(coord.xy, vec2(0.0))) &&
                         all(lessThan(coord.xy, vec2(1.0))) ? 1.0 : 0.0;
    highp float stored = texture2D(_ShadowMapTexture, coord.xy).r;
    highp float shadow = stored < coord.z ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(_Color.rgb * (0.5 * shadow * inside), 0.0);
}
#endif
" }
            SubProgram "gles " { Keywords { "SHADOWS_CUBE" } "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying highp vec3 v_toLight;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    v_toLight = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
uniform samplerCube _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
uniform highp vec4 _LightPositionRange;
uniform lowp vec4 _Color;
varying highp vec3 v_toLight;
void main()
{
    highp float stored = dot(textureCube(_ShadowMapTexture, v_toLight),
                             vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    highp float distance = length(v_toLight) * _LightPositionRange.w;
    highp float shadow = stored < distance * 0.97 ? _LightShadowData.x : 1.0;
    gl_FragColor = vec4(_Color.rgb * (0.5 * shadow), 0.0);
}
#endif
" }
        }
        Program "fp" {
            SubProgram "gles " { Keywords { "SHADOWS_OFF" } "!!GLES" }
            SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } SetTexture 0 [_ShadowMapTexture] 2D "!!GLES" }
            SubProgram "gles " { Keywords { "SHADOWS_CUBE" } SetTexture 0 [_ShadowMapTexture] CUBE "!!GLES" }
        }
    }
}
})";

const int kSize = GLTest::kSurfaceSize;
const int kChannelTolerance = 2;
const float kFieldOfView = 60.0f;

int ToByte(float v)
{
    return static_cast<int>(std::floor(std::min(1.0f, std::max(0.0f, v)) * 255.0f + 0.5f));
}

struct Box
{
    Vector3f center;
    float halfSize;
};

// Whether the segment from a to b passes through the box (slab test).
bool SegmentHitsBox(const Vector3f& a, const Vector3f& b, const Box& box)
{
    float t0 = 0.0f;
    float t1 = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    const float c[3] = {box.center.x, box.center.y, box.center.z};
    for (int k = 0; k < 3; ++k)
    {
        const float d = to[k] - from[k];
        const float lo = c[k] - box.halfSize;
        const float hi = c[k] + box.halfSize;
        if (std::fabs(d) < 1e-6f)
        {
            if (from[k] < lo || from[k] > hi)
                return false;
            continue;
        }
        float ta = (lo - from[k]) / d;
        float tb = (hi - from[k]) / d;
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return false;
    }
    return true;
}

class ShadowPixelGLTest : public BuiltinSceneGLFixture
{
protected:
    ShadowPixelGLTest() : BuiltinSceneGLFixture({{CLASS_Skybox, &RegisterClass_Skybox}}) {}

    void TearDown() override
    {
        // The blur's materials name this test's shaders.
        CleanupShadowBlurMaterials();
        BuiltinSceneGLFixture::TearDown();
    }

    Shader* MakeShader(const char* name, const char* text)
    {
        Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
        Object::AllocateAndAssignInstanceID(shader);
        m_Assets.push_back(shader);
        m_Mapper->AddShader(shader, name);
        shader->SetScript(TextAsset::ScriptString(text, STLAllocator<char>(kMemTextAsset)));
        EXPECT_TRUE(shader->IsSupported()) << name;
        return shader;
    }

    // The diffuse shader (with the fixture's vertex-lit fallback) for casters, the receiver shader for the
    // ground.
    void MakeMaterials(const ColorRGBAf& groundColor)
    {
        m_CasterMaterial = MakeMaterial(MakeBuiltinShader("Normal-Diffuse.shader"), ColorRGBAf(1, 1, 1, 1));
        m_GroundMaterial = MakeMaterial(MakeShader("Test/ShadowReceiver", kReceiverShader), groundColor);
    }

    // A square of side 2h in the xz plane, normal +y.
    MeshRenderer* MakeGround(const Vector3f& center, float h)
    {
        const Vector3f vertices[] = {Vector3f(-h, 0, -h), Vector3f(-h, 0, h), Vector3f(h, 0, h), Vector3f(h, 0, -h)};
        const Vector3f normals[] = {Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0), Vector3f(0, 1, 0)};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        Mesh* mesh = Make<Mesh>(CLASS_Mesh);
        m_Loose.push_back(mesh);
        mesh->SetVertices(vertices, 4);
        mesh->SetNormals(normals, 4);
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, kMeshIndices16Bit);
        return MakeRenderer("ground", center, mesh, m_GroundMaterial);
    }

    MeshRenderer* MakeBox(const Box& box)
    {
        return BuiltinSceneGLFixture::MakeBox(box.center, box.halfSize, m_CasterMaterial);
    }

    // A white important light casting hard shadows.
    Light* MakeLight(int type, const Vector3f& position, const Vector3f& euler, float range, float spotAngle)
    {
        return BuiltinSceneGLFixture::MakeLight(type, position, euler, ColorRGBAf(1, 1, 1, 1), range, spotAngle,
                                                Light::kRenderImportant, kShadowHard);
    }

    Halvo::Material* m_CasterMaterial = nullptr;
    Halvo::Material* m_GroundMaterial = nullptr;
};

// The ground point a pixel centre of a camera looking down from `eye` shows (ground at y = 0).
Vector3f GroundPointOfPixel(const Vector3f& eye, int px, int py)
{
    const float t = std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.0f);
    const float ndcX = (px + 0.5f) / kSize * 2.0f - 1.0f;
    const float ndcY = (py + 0.5f) / kSize * 2.0f - 1.0f;
    return Vector3f(eye.x + ndcX * t * eye.y, 0.0f, eye.z + ndcY * t * eye.y);
}

enum PixelKind
{
    kUnsure,
    kLit,
    kShadowed,
};

// A screen-space shadow texture with a hard edge down the middle: shadow (red) 0 on the left, 1 on the
// right, one depth everywhere (blue, alpha) and green 0.5, which the blur passes through.
RenderTexture* MakeShadowEdgeTexture()
{
    RenderTexture* texture = GetRenderBufferManagerPtr()->AcquireTemporaryBuffer(kSize, kSize, kTempBufferNoDepth, 0,
                                                                        0, kTempBufferReadWriteDefault);
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    gGL.glViewport(0, 0, kSize, kSize);
    gGL.glEnable(GL_SCISSOR_TEST);
    for (int side = 0; side < 2; ++side)
    {
        gGL.glScissor(side * kSize / 2, 0, kSize / 2, kSize);
        gGL.glClearColor(static_cast<float>(side), 0.5f, 0.5f, 0.5f);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
    }
    gGL.glDisable(GL_SCISSOR_TEST);
    GLTest::GetDevice().InvalidateState();
    return texture;
}

// The blur draws through the blit over the whole new texture, whatever world matrix the last object left:
// far from the edge the shadow stays what it was, next to it the taps mix both sides, and every texel
// keeps the source's green, blue and alpha. With only the plain shader it blurs with that one; with the
// rotated one as well, with the rotated one.
TEST_F(ShadowPixelGLTest, TheScreenShadowBlurSoftensTheEdgeOverTheWholeTexture)
{
    for (int withRotated = 0; withRotated < 2; ++withRotated)
    {
        SCOPED_TRACE(withRotated != 0 ? "plain and rotated shaders" : "plain shader only");
        MakeBuiltinShader("Shadow-ScreenBlur.shader");
        if (withRotated != 0)
            MakeBuiltinShader("Shadow-ScreenBlurRotated.shader");
        RenderTexture* source = MakeShadowEdgeTexture();
        ASSERT_NE(source, nullptr);
        Matrix4x4f moved;
        moved.SetTranslate(Vector3f(0.6f, 0.6f, 0.0f));
        GLTest::GetDevice().SetWorldMatrix(moved);

        // The blur's texture takes the size of the camera being drawn: one over the whole window.
        Camera* camera = MakeCamera(withRotated != 0 ? "blur camera 2" : "blur camera");
        m_Manager->SetCurrentCamera(camera);
        RenderTexture* blurred = BlurScreenShadowMap(source, kShadowSoft, 100.0f, 4.0f, 1.0f);
        m_Manager->SetCurrentCamera(nullptr);
        ASSERT_NE(blurred, nullptr);
        ASSERT_NE(blurred, source);
        EXPECT_FALSE(GetRenderBufferManagerPtr()->IsTaken(source)) << "the source goes back to the pool";
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        gGL.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GLTest::GetDevice().InvalidateState();

        int kept = 0;
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                const unsigned char* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
                if (std::abs(p[1] - 128) > 2 || std::abs(p[2] - 128) > 2 || std::abs(p[3] - 128) > 2)
                    ++wrong;
                else if (x < kSize / 2 - 8 || x >= kSize / 2 + 8)
                {
                    const int expected = x < kSize / 2 ? 0 : 255;
                    if (std::abs(p[0] - expected) > 2)
                        ++wrong;
                    else
                        ++kept;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "texels not written or not kept";
        EXPECT_GT(kept, 0);
        int mixed = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = kSize / 2 - 2; x < kSize / 2 + 2; ++x)
            {
                const int red = pixels[static_cast<size_t>((y * kSize + x) * 4)];
                if (red > 10 && red < 245)
                    ++mixed;
            }
        EXPECT_GT(mixed, kSize) << "the edge is not softened";
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManagerPtr()->ReleaseTemporaryBuffer(blurred);
        CleanupShadowBlurMaterials();
    }
}

// The driver compiles every variant of every built-in program: a text that fails on the device would drop
// the variant (a caster pass, say) without a word from the shader.
TEST_F(ShadowPixelGLTest, EveryBuiltinProgramVariantCompilesOnTheLiveDevice)
{
    size_t count = 0;
    const BuiltinShaderText* shaders = GetBuiltinShaderTexts(&count);
    for (size_t i = 0; i < count; ++i)
    {
        Shader* shader = MakeShader(shaders[i].scriptName, shaders[i].text);
        const IntShader* parsed = shader->GetParsedShader();
        ASSERT_NE(parsed, nullptr) << shaders[i].resourceName;
        for (int s = 0; s < parsed->GetSubShaderCount(); ++s)
        {
            const SubShader& subShader = parsed->GetSubShader(s);
            for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
            {
                Pass* pass = subShader.GetPass(p);
                EXPECT_TRUE(pass->IsSupported(nullptr)) << shaders[i].resourceName << " subshader " << s << " pass " << p;
                for (int slot = 0; slot < ShaderState::kProgramSlotCount; ++slot)
                {
                    const Glazework::Program* program = pass->GetState().GetProgram(slot);
                    if (program != nullptr)
                    {
                        EXPECT_TRUE(program->IsSupported())
                            << shaders[i].resourceName << " subshader " << s << " pass " << p << " slot " << slot;
                    }
                }
            }
        }
    }
}

TEST_F(ShadowPixelGLTest, ASpotLightsBoxShadowDarkensTheGroundWhereRaysToTheLightHitTheBox)
{
    const ColorRGBAf ground(0.8f, 0.6f, 0.4f, 1.0f);
    MakeMaterials(ground);
    const float groundHalf = 5.0f;
    MakeGround(Vector3f(0, 0, 0), groundHalf);
    const Box box = {Vector3f(1.5f, 3.0f, 0.0f), 0.5f};
    MakeBox(box);
    const Vector3f lightPosition(0, 6, 0);
    // Looking down, 90 degrees wide: the projection covers |x|, |z| < 6 on the ground.
    MakeLight(Light::kLightSpot, lightPosition, Vector3f(90, 0, 0), 20.0f, 90.0f);
    // Off to the side, so the box's own image stays clear of its shadow.
    const Vector3f eye(4, 10, 0);
    MakeDownCamera(eye);
    DrawFrame();
    const std::vector<unsigned char> pixels = ReadScreen();

    // Each pixel by rays: a ground point the camera sees past the box, in shadow when the way to the light
    // crosses the box. Points within 0.15 of a shadow edge, of the ground's edge or of the light's
    // projection edge are left out, so rasterisation and map texels never decide a case.
    const int lit[3] = {ToByte(ground.r * 0.75f), ToByte(ground.g * 0.75f), ToByte(ground.b * 0.75f)};
    const int dark[3] = {ToByte(ground.r * 0.25f), ToByte(ground.g * 0.25f), ToByte(ground.b * 0.25f)};
    int counts[3] = {0, 0, 0};
    int reported[3] = {0, 0, 0};
    for (int py = 0; py < kSize; ++py)
    {
        for (int px = 0; px < kSize; ++px)
        {
            const Vector3f point = GroundPointOfPixel(eye, px, py);
            PixelKind kind = kUnsure;
            bool agree = true;
            const float d = 0.15f;
            const Vector3f probes[5] = {point, point + Vector3f(d, 0, 0), point - Vector3f(d, 0, 0),
                                        point + Vector3f(0, 0, d), point - Vector3f(0, 0, d)};
            for (int i = 0; i < 5 && agree; ++i)
            {
                const Vector3f& p = probes[i];
                const bool onGround = std::fabs(p.x) < groundHalf && std::fabs(p.z) < groundHalf;
                const bool inLight = std::fabs(p.x - lightPosition.x) < 6.0f && std::fabs(p.z - lightPosition.z) < 6.0f;
                const bool hidden = SegmentHitsBox(eye, p, box);
                const PixelKind k = !onGround || !inLight || hidden ? kUnsure
                                    : SegmentHitsBox(p, lightPosition, box) ? kShadowed
                                                                           : kLit;
                if (i == 0)
                    kind = k;
                else if (k != kind)
                    agree = false;
            }
            if (!agree || kind == kUnsure)
                continue;
            ++counts[kind];
            const int* want = kind == kLit ? lit : dark;
            const unsigned char* got = &pixels[static_cast<size_t>((py * kSize + px) * 4)];
            if (std::abs(got[0] - want[0]) > kChannelTolerance || std::abs(got[1] - want[1]) > kChannelTolerance ||
                std::abs(got[2] - want[2]) > kChannelTolerance)
            {
                if (++reported[kind] <= 4)
                    ADD_FAILURE() << (kind == kLit ? "lit" : "shadowed") << " pixel (" << px << ", " << py << ") at ("
                                  << point.x << ", " << point.z << ") is " << int(got[0]) << " " << int(got[1]) << " "
                                  << int(got[2]) << ", expected " << want[0] << " " << want[1] << " " << want[2];
            }
        }
    }
    EXPECT_GT(counts[kLit], 200) << "too few lit ground pixels to compare";
    EXPECT_GT(counts[kShadowed], 30) << "too few shadowed ground pixels to compare";
}

TEST_F(ShadowPixelGLTest, APointLightsCubeMapDrawsEveryFaceWithTheCasterOnThatSide)
{
    MakeMaterials(ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
    // Six boxes around the light, one on each axis: every face of the cube sees exactly one of them.
    const Vector3f lightPosition(0, 3, 0);
    const Vector3f axes[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                              Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    for (const Vector3f& axis : axes)
        MakeBox(Box{lightPosition + axis * 2.0f, 0.4f});
    MakeGround(Vector3f(0, 0, 0), 6.0f);
    MakeLight(Light::kLightPoint, lightPosition, Vector3f(0, 0, 0), 10.0f, 30.0f);
    // High enough that the whole arrangement is in view, so no caster is culled.
    MakeDownCamera(Vector3f(0, 20, 0));
    GLCallLayer::SetRecording(true);
    DrawFrame();
    GLCallLayer::SetRecording(false);

    // Walk the calls: each cube face bound as the colour target, then the draws until the next target.
    std::vector<int> drawsPerFace(6, 0);
    std::vector<int> bindsPerFace(6, 0);
    int face = -1;
    for (const GLCall& call : GLCallLayer::GetRecordedCalls())
    {
        const std::string name = call.name;
        if (name == "glFramebufferTexture2D" && call.args.size() >= 3 && call.args[1].i == GL_COLOR_ATTACHMENT0)
        {
            const int64_t target = call.args[2].i;
            face = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target < GL_TEXTURE_CUBE_MAP_POSITIVE_X + 6
                       ? static_cast<int>(target - GL_TEXTURE_CUBE_MAP_POSITIVE_X)
                       : -1;
            if (face >= 0)
                ++bindsPerFace[static_cast<size_t>(face)];
        }
        else if (name == "glBindFramebuffer" && call.args.size() >= 2 &&
                 call.args[1].i == static_cast<int64_t>(GetMainFramebuffer()))
            face = -1;
        else if (face >= 0 && (name == "glDrawElements" || name == "glDrawArrays"))
            ++drawsPerFace[static_cast<size_t>(face)];
    }
    for (int f = 0; f < 6; ++f)
    {
        EXPECT_EQ(bindsPerFace[static_cast<size_t>(f)], 1) << "face " << f;
        EXPECT_EQ(drawsPerFace[static_cast<size_t>(f)], 1) << "face " << f;
    }
    EXPECT_EQ(GLTest::GetDevice().GetFrameStats().shadowCasters, 6);
}

TEST_F(ShadowPixelGLTest, ACameraWithASkyboxDrawsTheSkyWhereNoObjectIs)
{
    struct Case
    {
        const char* resourceName;
        ColorRGBAf tint;
    };
    // Textures default to white; the sky doubles the tint.
    const Case cases[] = {
        {"skybox.shader", ColorRGBAf(0.25f, 0.4f, 0.1f, 0.5f)},
        {"skybox cubed.shader", ColorRGBAf(0.1f, 0.3f, 0.45f, 0.5f)},
    };
    MakeMaterials(ColorRGBAf(0.8f, 0.6f, 0.4f, 1.0f));
    // A small ground square right below the camera: the middle of the screen is the object.
    MakeGround(Vector3f(0, 0, 0), 1.0f);
    Camera* camera = MakeDownCamera(Vector3f(0, 10, 0));
    camera->SetClearFlags(kCameraClearSkybox);
    Skybox* skybox = Make<Skybox>(CLASS_Skybox);
    skybox->Reset();
    camera->GetGameObject()->AttachComponent(*skybox);
    skybox->SetEnabled(true);
    for (const Case& c : cases)
    {
        Halvo::Material* sky = MakeMaterial(MakeBuiltinShader(c.resourceName), c.tint, "_Tint");
        skybox->SetMaterial(sky);
        DrawFrame();
        const std::vector<unsigned char> pixels = ReadScreen();
        const int want[3] = {ToByte(c.tint.r * 2.0f), ToByte(c.tint.g * 2.0f), ToByte(c.tint.b * 2.0f)};
        // The four corners and edge middles are sky; the centre is the ground's ambient quarter.
        const int samples[8][2] = {{1, 1}, {kSize - 2, 1}, {1, kSize - 2}, {kSize - 2, kSize - 2},
                                   {kSize / 2, 1}, {1, kSize / 2}, {kSize - 2, kSize / 2}, {kSize / 2, kSize - 2}};
        for (const int* s : samples)
        {
            const unsigned char* got = &pixels[static_cast<size_t>((s[1] * kSize + s[0]) * 4)];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k], want[k], kChannelTolerance)
                    << c.resourceName << " pixel (" << s[0] << ", " << s[1] << ") channel " << k;
        }
        const unsigned char* centre = &pixels[static_cast<size_t>((kSize / 2 * kSize + kSize / 2) * 4)];
        EXPECT_NEAR(centre[0], ToByte(0.8f * 0.25f), kChannelTolerance) << c.resourceName;
        EXPECT_NEAR(centre[1], ToByte(0.6f * 0.25f), kChannelTolerance) << c.resourceName;
        EXPECT_NEAR(centre[2], ToByte(0.4f * 0.25f), kChannelTolerance) << c.resourceName;
    }
}
} // namespace
