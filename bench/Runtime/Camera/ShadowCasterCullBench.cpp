// Shadow-caster culling of a directional light over 10,000 renderers: the caster planes of the camera's
// shadow range (the faces that face the light and the silhouette planes, up to ten), the scene culled
// against them with the caster callback (cast-shadows, lightmap and layer tests, materials with a caster
// pass recorded, the caster bounds grown by what the camera sees), against a plain loop that tests the
// same packed boxes against the same planes and records the hits. Goal: within 2x.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Camera/CameraBenchClasses.h"

namespace
{
const int kCount = 10000;

// A renderer cut down to what culling reads: a fixed world box, one material and the cast-shadows
// flag. Render is empty because the benchmarks only cull and never draw.
class CasterRenderer : public IntermediateRenderer
{
public:
    CasterRenderer(const AABB& box, Halvo::Material* material) : m_Box(box), m_Material(material)
    {
        SetCastShadows(true);
    }
    void Render(int, const ChannelAssignments&) override {}
    // The box is given in world space, so the matrix carries only its centre and the local box
    // sits at the origin with the same extent. Moving the local box by the matrix gives the world
    // box back, and the three have to stay in step.
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(m_Box.GetCenter());
        m_TransformInfo.worldAABB = m_Box;
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), m_Box.GetExtent());
        m_TransformInfo.invScale = 1.0f;
    }
    // One material, so the index passed to GetMaterial is ignored.
    int GetMaterialCount() const override { return 1; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(m_Material); }
    // No messages: the benchmark measures the culling walk.
    void RendererBecameVisible() override { m_IsVisible = true; }
    void RendererBecameInvisible() override { m_IsVisible = false; }

private:
    AABB m_Box;
    // Not owned. Scene destroys the material, and only after the renderers are gone.
    Halvo::Material* m_Material;
};

// A fixed seed gives the same sequence, and so the same boxes, on every run. The state wraps
// modulo 2^32.
struct Lcg
{
    uint32_t state = 777u;
    float Unit()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to
        // 1; the largest is 16777215 / 16777216.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// The ShadowCaster pass is what lets the material count as a caster. With no caster recorded,
// BM_ShadowCasterCull ends in an error instead of a timing.
const char* const kCasterShader = R"(Shader "Bench Caster" {
SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } }
    Pass { Tags { "LightMode" = "ShadowCaster" } }
}
})";

// A camera at the origin looking along +z (60 degrees, 3:2, near 0.3, far 1000, shadows to 150), a sun
// falling forward and to the side, and boxes spread over the ground before, beside and behind it.
struct Scene
{
    Shader* shader = nullptr;
    Halvo::Material* material = nullptr;
    // Owned here through raw pointers and deleted in the destructor.
    std::vector<CasterRenderer*> renderers;
    HalvoScene scene;
    // World boxes in the order of renderers, for the plain loop to walk without touching a
    // renderer.
    std::vector<AABB> boxes;
    ShadowCullData cullData;
    Vector3f lightDirection;

    // The cast is unchecked, so classID has to name the class T.
    template <class T> static T* Make(int classID)
    {
        return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    }

    Scene()
    {
        shader = Make<Shader>(CLASS_Shader);
        shader->SetScript(TextAsset::ScriptString(kCasterShader, STLAllocator<char>(kMemTextAsset)));
        material = Make<Halvo::Material>(CLASS_Material);
        material->SetShader(shader);

        Matrix4x4f view;
        // Flipping z turns the +z view into the negative view z that the projection looks along: a
        // point at z = 10 in the world gets view z = -10.
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        // The camera planes reach to 1000; the shadow planes below use the same lens but stop at
        // 150.
        ExtractProjectionPlanes(projection * view, cullData.cameraCullPlanes);
        Matrix4x4f shadowProjection;
        shadowProjection.SetPerspective(60.0f, 1.5f, 0.3f, 150.0f);
        // Built from the shadow projection, not the camera's. The inverse and shadowCullPlanes
        // both derive from this matrix, so all three describe the same volume from 0.3 to 150,
        // which the caster planes are built from.
        cullData.worldToClip = shadowProjection * view;
        InvertMatrix4x4Full(cullData.worldToClip, cullData.clipToWorld);
        ExtractProjectionPlanes(cullData.worldToClip, cullData.shadowCullPlanes);
        cullData.shadowDistance = 150.0f;
        cullData.cameraNear = 0.3f;
        cullData.cameraFar = 1000.0f;
        lightDirection = Normalize(Vector3f(0.4f, -1.0f, 0.6f));

        Lcg random;
        renderers.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
        {
            // Centres run from -300 to 300 in x, 0 to 30 in y and -150 to 450 in z, so about a
            // quarter lie behind the camera.
            const Vector3f center(random.Unit() * 600.0f - 300.0f, random.Unit() * 30.0f,
                                  random.Unit() * 600.0f - 150.0f);
            const Vector3f extent(0.5f + random.Unit() * 2.0f, 0.5f + random.Unit() * 4.0f, 0.5f + random.Unit() * 2.0f);
            renderers.push_back(new CasterRenderer(AABB(center, extent), material));
            scene.AddRenderer(*renderers.back());
            AABB box;
            // Read back from the renderer, so the plain loop tests the box the renderer itself
            // reports.
            renderers.back()->GetWorldAABB(box);
            boxes.push_back(box);
        }
    }

    ~Scene()
    {
        // Users go before what they use: renderers point to the material, and the material to the
        // shader.
        for (CasterRenderer* renderer : renderers)
            delete renderer;
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
};

// Set by main before the benchmarks run; both dereference it without a check.
Scene* gScene = nullptr;

void BM_ShadowCasterCull(benchmark::State& state)
{
    Scene& scene = *gScene;
    ShadowCasterList casters(kMemDynamicArray);
    ShadowCasterPartList parts(kMemDynamicArray);
    MinMaxAABB casterBounds;
    int planeCount = 0;
    for (auto _ : state)
    {
        // The lists and bounds outlive the iteration, so they are emptied here; otherwise hits
        // would pile up and the final count would cover every pass.
        casters.resize_uninitialized(0);
        parts.resize_uninitialized(0);
        casterBounds.Reset();
        // Plane setup is inside the timed loop here, while the plain loop does it once beforehand.
        ShadowCasterCullPlanes planes;
        SetupShadowCasterCullPlanes(scene.cullData.shadowCullPlanes, scene.cullData.clipToWorld,
                                    Light::kLightDirectional, scene.lightDirection, planes);
        CullingParameters parameters;
        for (int i = 0; i < planes.count; ++i)
            parameters.cullPlanes[i] = planes.planes[i];
        parameters.cullPlaneCount = planes.count;
        // All bits set, here and in the context, so no layer is filtered out.
        parameters.cullingMask = 0xFFFFFFFFu;
        ShadowCasterCullContext context;
        context.cullData = &scene.cullData;
        context.casters = &casters;
        context.parts = &parts;
        context.casterBounds = &casterBounds;
        context.excludeLightmapped = false;
        context.cullingMask = 0xFFFFFFFFu;
        scene.scene.CullScene(parameters, &CullDirectionalShadowCaster, &context, nullptr);
        planeCount = planes.count;
        benchmark::DoNotOptimize(casters.data());
    }
    if (casters.empty())
        state.SkipWithError("no casters: the caster pass did not build");
    state.counters["casters"] = static_cast<double>(casters.size());
    state.counters["planes"] = planeCount;
}
BENCHMARK(BM_ShadowCasterCull)->Unit(benchmark::kMicrosecond);

// The same boxes packed, the same planes, the hits recorded by index.
void BM_PlainCasterPlaneLoop(benchmark::State& state)
{
    Scene& scene = *gScene;
    // Built from the same inputs as in the culling benchmark, so both test against equal planes.
    ShadowCasterCullPlanes planes;
    SetupShadowCasterCullPlanes(scene.cullData.shadowCullPlanes, scene.cullData.clipToWorld, Light::kLightDirectional,
                                scene.lightDirection, planes);
    const AABB* boxes = scene.boxes.data();
    const size_t count = scene.boxes.size();
    std::vector<uint32_t> hits;
    // At most one hit per box, so push_back never reallocates while timed.
    hits.reserve(count);
    for (auto _ : state)
    {
        hits.clear();
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& c = boxes[i].m_Center;
            const Vector3f& e = boxes[i].m_Extent;
            bool inside = true;
            for (int k = 0; k < planes.count; ++k)
            {
                const Plane& plane = planes.planes[k];
                const Vector3f& n = plane.normal;
                const float d = n.x * c.x + n.y * c.y + n.z * c.z + plane.distance;
                // The box's half-size measured along the normal. The box is rejected only when
                // even its farthest corner is behind the plane. With normal (0, 0, 1), distance
                // -0.3 and extent z 1, a centre at z = -2 gives -2.3 + 1 = -1.3 and is out; at z =
                // 0 it gives 0.7 and stays.
                const float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
                if (d + r < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside)
                hits.push_back(static_cast<uint32_t>(i));
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["casters"] = static_cast<double>(hits.size());
    state.counters["planes"] = planes.count;
}
BENCHMARK(BM_PlainCasterPlaneLoop)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    FakeShaderDevice* device = StartShaderBench(&argc, argv);
    if (device == nullptr)
        return 1;
    // Made after the device has started and deleted before it stops, so the shader and material
    // live within the device's lifetime.
    gScene = new Scene();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names have to match the registered benchmark functions.
    reporter.PrintRatio("shadow-caster culling of 10,000 renderers", "BM_ShadowCasterCull", "BM_PlainCasterPlaneLoop",
                        2.0);

    delete gScene;
    StopShaderBench(device);
    return 0;
}
