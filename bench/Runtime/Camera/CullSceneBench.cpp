// Culling the renderer scene with layer and LOD filtering against a plain loop that tests the same packed
// boxes against the same six planes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/HalvoScene.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "bench/RatioReporter.h"
#include "core-math/Plane.h"

namespace
{
class BoxRenderer : public IntermediateRenderer
{
public:
    explicit BoxRenderer(const AABB& box) : m_Box(box) {}
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetIdentity();
        m_TransformInfo.worldAABB = m_Box;
        m_TransformInfo.localAABB = m_Box;
        m_TransformInfo.invScale = 1.0f;
    }
    int GetMaterialCount() const override { return 1; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(); }
    // No messages: the benchmark measures the culling walk.
    void RendererBecameVisible() override { m_IsVisible = true; }
    void RendererBecameInvisible() override { m_IsVisible = false; }

private:
    AABB m_Box;
};

// A fixed pseudo-random sequence so every run culls the same scene.
struct Lcg
{
    uint32_t state = 12345u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// A 90-degree view down -z: about a quarter of the boxes spread over the cube around the camera are in it.
CullingParameters MakeParameters()
{
    CullingParameters p;
    const float s = std::sqrt(0.5f);
    p.cullPlanes[0] = Plane(s, 0, -s, 0);
    p.cullPlanes[1] = Plane(-s, 0, -s, 0);
    p.cullPlanes[2] = Plane(0, s, -s, 0);
    p.cullPlanes[3] = Plane(0, -s, -s, 0);
    p.cullPlanes[4] = Plane(0, 0, -1, -0.3f);
    p.cullPlanes[5] = Plane(0, 0, 1, 1000.0f);
    p.cullPlaneCount = 6;
    // Layers 0 to 6 drawn, 7 not.
    p.cullingMask = 0x7Fu;
    p.layerCull = kLayerCullSpherical;
    p.layerFarCullDistances[3] = 400.0f;
    return p;
}

const uint8_t kLODTable[4] = {0, 1, 2, 1};

struct Scene
{
    explicit Scene(int count)
    {
        Lcg random;
        renderers.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            const Vector3f center(random.Next() * 1000.0f - 500.0f, random.Next() * 1000.0f - 500.0f,
                                  random.Next() * 1000.0f - 500.0f);
            renderers.push_back(new BoxRenderer(AABB(center, Vector3f(1, 1, 1))));
            const SceneHandle handle = scene.AddRenderer(*renderers.back());
            SceneNode& node = scene.GetNode(handle);
            node.layer = i & 7;
            // A third of the renderers belong to LOD groups 1 to 3, at level 0 or 1.
            if (i % 3 == 0)
            {
                node.lodGroup = 1 + (i / 3) % 3;
                node.lodIndexMask = 1u << ((i / 9) & 1);
            }
            AABB box;
            renderers.back()->GetWorldAABB(box);
            boxes.push_back(box);
            layers.push_back(node.layer);
        }
    }
    ~Scene()
    {
        for (BoxRenderer* renderer : renderers)
            delete renderer;
    }

    HalvoScene scene;
    std::vector<BoxRenderer*> renderers;
    std::vector<AABB> boxes;
    std::vector<int> layers;
};

bool CountNode(void* userData, const SceneNode&, const AABB&)
{
    ++*static_cast<size_t*>(userData);
    return true;
}

void BM_CullScene(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    GetLODGroupManager().SetLODMaskTable(kLODTable, 4);
    size_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        CullingParameters p = MakeParameters();
        scene.scene.CullScene(p, &CountNode, &visible, nullptr);
        benchmark::DoNotOptimize(visible);
    }
    GetLODGroupManager().SetLODMaskTable(nullptr, 0);
    state.counters["visible"] = static_cast<double>(visible);
}

// The same boxes in a packed array, six planes each, nothing else.
void BM_PlainPlaneLoop(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    const CullingParameters p = MakeParameters();
    const AABB* boxes = scene.boxes.data();
    const size_t count = scene.boxes.size();
    size_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& c = boxes[i].m_Center;
            const Vector3f& e = boxes[i].m_Extent;
            bool inside = true;
            for (int k = 0; k < 6; ++k)
            {
                const Plane& plane = p.cullPlanes[k];
                const Vector3f& n = plane.normal;
                const float d = n.x * c.x + n.y * c.y + n.z * c.z + plane.distance;
                const float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
                if (d + r < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            visible += inside ? 1 : 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = static_cast<double>(visible);
}

BENCHMARK(BM_CullScene)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PlainPlaneLoop)->Arg(1000)->Arg(10000)->Arg(100000);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double kGoal = 2.0;
    reporter.PrintRatio("CullScene, 1000 renderers", "BM_CullScene/1000", "BM_PlainPlaneLoop/1000", kGoal);
    reporter.PrintRatio("CullScene, 10000 renderers", "BM_CullScene/10000", "BM_PlainPlaneLoop/10000", kGoal);
    reporter.PrintRatio("CullScene, 100000 renderers", "BM_CullScene/100000", "BM_PlainPlaneLoop/100000", kGoal);
    // Linear in the count: ten times the renderers, at most about ten times the time.
    reporter.PrintRatio("CullScene 10000 over 1000 (linear: about 10)", "BM_CullScene/10000", "BM_CullScene/1000");
    reporter.PrintRatio("CullScene 100000 over 10000 (linear: about 10)", "BM_CullScene/100000",
                        "BM_CullScene/10000");
    // The plain loop's own growth: what the memory of the larger scenes costs either way.
    reporter.PrintRatio("Plain loop 10000 over 1000", "BM_PlainPlaneLoop/10000", "BM_PlainPlaneLoop/1000");
    reporter.PrintRatio("Plain loop 100000 over 10000", "BM_PlainPlaneLoop/100000", "BM_PlainPlaneLoop/10000");
    const double t = reporter.Time("BM_CullScene/10000");
    if (t > 0)
        printf("%-48s %8.1f us (goal: under 1000 us) %s\n", "CullScene, 10000 renderers", t / 1000.0,
               t < 1e6 ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
