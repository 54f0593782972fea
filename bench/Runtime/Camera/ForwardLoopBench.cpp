// The forward and vertex-lit loops' pass sorts of 10,000 records against std::sort of the same 8-byte
// records with the record comparison, and the forward loop's per-camera preparation (records, light
// selection, usable passes and their sort) for 10,000 renderers lit by 1, 4 and 8 point lights.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardPassSort.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Camera/RenderLoops/IntroSort.h"
#include "Runtime/Camera/RenderLoops/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/VertexLitRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Camera/CameraBenchClasses.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"

namespace
{
// Sets the number of sort objects, sort passes and boxes in the scene alike. The report titles in
// main spell out 10,000, so they have to change with it.
const int kCount = 10000;

// The fixed seed gives the same sequence on every run, so timings from different runs compare the
// same input. Unsigned overflow does the modulo of 2^32.
struct Lcg
{
    uint32_t state = 20u;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in a generator of this kind. 24
        // bits are left.
        return state >> 8;
    }
    // A 24-bit value fits a float exactly, so dividing by 2^24 gives a result from 0 up to but
    // never reaching 1.
    float Unit() { return static_cast<float>(Next()) / static_cast<float>(1u << 24); }
};

// Records shaped like a scene's: a few queues, lightmaps, static batches and slots, spread distances, and
// one or two passes per object.
struct SortInput
{
    std::vector<RenderObjectRecord> objects;
    std::vector<ForwardPassRecord> passes;

    SortInput()
    {
        Lcg random;
        for (int i = 0; i < kCount; ++i)
        {
            RenderObjectRecord record = {};
            // Gives queue 2000, 2225 or 2450, so many records tie on the queue and the later keys
            // have to decide.
            record.queueIndex = static_cast<int16_t>(2000 + (random.Next() % 3) * 225);
            // The test and the value are separate draws: about a quarter of the records get 255,
            // the rest 0 to 3.
            record.lightmapIndex = static_cast<uint16_t>(random.Next() % 4 == 0 ? 255 : random.Next() % 4);
            // About two thirds get 0 outright. The others draw 0 to 7, so 0 turns up among them
            // too.
            record.staticBatchIndex = static_cast<int32_t>(random.Next() % 3 == 0 ? random.Next() % 8 : 0);
            record.sourceMaterialIndex = static_cast<uint16_t>(random.Next() % 2);
            record.sortDistance = -random.Unit() * 10000.0f;
            objects.push_back(record);
        }
        // Counts passes, not objects. With a second pass on about one object in four, some 8,000
        // objects fill the 10,000 passes and the last objects have none.
        for (int i = 0; static_cast<int>(passes.size()) < kCount; ++i)
        {
            const int object = i % kCount;
            passes.push_back({object, (4u << kForwardPassLightModeShift) | kForwardPassFirst});
            // The second pass has index 1 and lacks the first-pass flag. The size test is repeated
            // here because the push above may just have reached kCount, and one more would
            // overshoot it.
            if (random.Next() % 4 == 0 && static_cast<int>(passes.size()) < kCount)
                passes.push_back({object, 1u | (5u << kForwardPassLightModeShift)});
        }
    }
};

// Built on the first call and then shared, so the compared sorts start from identical records.
// Callers sort a copy and leave this one unsorted.
SortInput& GetSortInput()
{
    static SortInput input;
    return input;
}

void BM_ForwardPassSort(benchmark::State& state)
{
    SortInput& input = GetSortInput();
    std::vector<ForwardPassRecord> passes;
    for (auto _ : state)
    {
        // Restores the unsorted order, as otherwise every iteration after the first would sort
        // sorted data. The copy is timed, but the std::sort benchmark pays for the same one.
        passes = input.passes;
        SortForwardPassesOpaque(passes.data(), passes.size(), input.objects.data());
        benchmark::DoNotOptimize(passes.data());
    }
}
BENCHMARK(BM_ForwardPassSort);

void BM_StdSortSameRecords(benchmark::State& state)
{
    SortInput& input = GetSortInput();
    std::vector<ForwardPassRecord> passes;
    for (auto _ : state)
    {
        passes = input.passes;
        std::sort(passes.begin(), passes.end(), forwardsort::OpaquePassLess{input.objects.data()});
        benchmark::DoNotOptimize(passes.data());
    }
}
BENCHMARK(BM_StdSortSameRecords);

// The same objects and passes as the vertex-lit loop words them.
const std::vector<VertexLitPassRecord>& GetVertexLitPasses()
{
    static std::vector<VertexLitPassRecord> passes;
    // Filled once, on the first call. The passes keep their order, so both loops' sorts start from
    // the same arrangement.
    if (passes.empty())
        for (const ForwardPassRecord& pass : GetSortInput().passes)
        {
            // The two loops have their own first-pass flags, so the bit is translated, not copied.
            // The pass index is kept and the light mode dropped.
            const uint32_t first = (pass.passWord & kForwardPassFirst) != 0 ? kVertexLitPassFirst : 0;
            passes.push_back({pass.objectIndex, static_cast<uint32_t>(pass.GetPassIndex()) | first});
        }
    return passes;
}

template <bool Opaque> void BM_VertexLitPassSort(benchmark::State& state)
{
    const std::vector<VertexLitPassRecord>& input = GetVertexLitPasses();
    const RenderObjectRecord* objects = GetSortInput().objects.data();
    std::vector<VertexLitPassRecord> passes;
    for (auto _ : state)
    {
        passes = input;
        if (Opaque)
            SortVertexLitPassesOpaque(passes.data(), passes.size(), objects);
        else
            SortVertexLitPassesTransparent(passes.data(), passes.size(), objects);
        benchmark::DoNotOptimize(passes.data());
    }
}
// The explicit names are the keys main passes to the reporter, so a rename here has to be made
// there too.
BENCHMARK_TEMPLATE(BM_VertexLitPassSort, true)->Name("BM_VertexLitPassSort/opaque");
BENCHMARK_TEMPLATE(BM_VertexLitPassSort, false)->Name("BM_VertexLitPassSort/transparent");

// Less is the record comparison, built over the same object array that the vertex-lit sort reads
// its keys from.
template <class Less> void BM_StdSortVertexLitRecords(benchmark::State& state)
{
    const std::vector<VertexLitPassRecord>& input = GetVertexLitPasses();
    const Less less{GetSortInput().objects.data()};
    std::vector<VertexLitPassRecord> passes;
    for (auto _ : state)
    {
        passes = input;
        std::sort(passes.begin(), passes.end(), less);
        benchmark::DoNotOptimize(passes.data());
    }
}
BENCHMARK_TEMPLATE(BM_StdSortVertexLitRecords, forwardsort::OpaqueLess<VertexLitPassKeys>)
    ->Name("BM_StdSortVertexLitRecords/opaque");
BENCHMARK_TEMPLATE(BM_StdSortVertexLitRecords, forwardsort::TransparentLess<VertexLitPassKeys>)
    ->Name("BM_StdSortVertexLitRecords/transparent");

// A box whose transform info is filled once, in the constructor. UpdateTransformInfo is empty so
// that those values stay, and Render draws nothing. The material is borrowed: Scene destroys it.
class BoxRenderer : public IntermediateRenderer
{
public:
    BoxRenderer(const Vector3f& center, Halvo::Material* material) : m_Material(material)
    {
        m_TransformInfo.worldMatrix.SetTranslate(center);
        m_TransformInfo.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = 0;
    }
    void Render(int, const ChannelAssignments&) override {}
    void UpdateTransformInfo() override {}
    int GetMaterialCount() const override { return 1; }
    PPtr<Halvo::Material> GetMaterial(int) const override { return PPtr<Halvo::Material>(m_Material); }

private:
    Halvo::Material* m_Material;
};

const char* const kForwardShader = R"(Shader "Bench Forward" {
SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } }
    Pass { Tags { "LightMode" = "ForwardAdd" } }
}
})";

// A camera looking along +z over 10,000 boxes ahead of it, and point lights among them.
struct Scene
{
    Halvo::GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    Shader* shader = nullptr;
    Halvo::Material* material = nullptr;
    // Held by pointer so that a box keeps its address while the vector grows, since the records in
    // visible point to the boxes.
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    // Filled by hand with every box, so no culling takes part in the measured time.
    VisibleRendererList visible;
    std::vector<Halvo::GameObject*> lightObjects;

    // The cast is unchecked, so classID has to be the ID of T.
    template <class T> static T* Make(int classID)
    {
        return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    }

    // Returns the object not yet activated: callers attach their own component first and then
    // activate it.
    static Halvo::GameObject* MakeObject(const Vector3f& position)
    {
        Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
        Transform* transform = Make<Transform>(CLASS_Transform);
        transform->Reset();
        gameObject->AttachComponent(*transform);
        transform->SetLocalPosition(position);
        return gameObject;
    }

    Scene()
    {
        cameraObject = MakeObject(Vector3f(0, 0, 0));
        camera = Make<Camera>(CLASS_Camera);
        camera->Reset();
        cameraObject->AttachComponent(*camera);
        cameraObject->Activate();
        shader = Make<Shader>(CLASS_Shader);
        // Needs the shader builder and the device from StartShaderBench to be in place already.
        shader->SetScript(TextAsset::ScriptString(kForwardShader, STLAllocator<char>(kMemTextAsset)));
        material = Make<Halvo::Material>(CLASS_Material);
        material->SetShader(shader);
        Lcg random;
        for (int i = 0; i < kCount; ++i)
        {
            // x and y lie within 100 units of the axis and z runs from 10 to 410, so every box is
            // ahead of the camera at the origin.
            const Vector3f center((random.Unit() - 0.5f) * 200.0f, (random.Unit() - 0.5f) * 200.0f,
                                  10.0f + random.Unit() * 400.0f);
            renderers.emplace_back(new BoxRenderer(center, material));
            VisibleRendererRecord record;
            record.transformInfo = renderers.back()->GetTransformInfo();
            record.renderer = renderers.back().get();
            record.lodFade = 0.0f;
            visible.push_back(record);
        }
    }

    // Only adds lights, so the counts have to be run in ascending order: asking for 1 after 8
    // would leave 8. Repeated calls with the same count change nothing.
    void SetLightCount(int count)
    {
        while (static_cast<int>(lightObjects.size()) < count)
        {
            const float k = static_cast<float>(lightObjects.size());
            // Light 0 stands at (-60, 0, 30) and light 7 at (59, 0, 345). Neighbours are about 48
            // units apart with a range of 60, so their volumes overlap.
            Halvo::GameObject* gameObject = MakeObject(Vector3f(-60.0f + k * 17.0f, 0.0f, 30.0f + k * 45.0f));
            Light* light = Make<Light>(CLASS_Light);
            light->Reset();
            light->SetType(Light::kLightPoint);
            light->SetRange(60.0f);
            gameObject->AttachComponent(*light);
            gameObject->Activate();
            lightObjects.push_back(gameObject);
        }
    }

    // Users go before what they use: lights and camera, then the material, then the shader it
    // refers to.
    ~Scene()
    {
        for (Halvo::GameObject* gameObject : lightObjects)
            DestroyWithComponents(gameObject);
        DestroyWithComponents(cameraObject);
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }

    static void DestroyWithComponents(Halvo::GameObject* gameObject)
    {
        gameObject->Deactivate(0);
        // Always takes index 0 because the list shrinks with each removal. A component is detached
        // before it is destroyed, so the object never lists a dead one.
        while (gameObject->GetComponentCount() > 0)
        {
            Halvo::Component* component = gameObject->GetComponentAtIndex(0);
            gameObject->RemoveComponentAtIndex(0);
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }
};

// A pointer, not a static object, because the constructor needs the classes and managers that main
// sets up first.
Scene* gScene = nullptr;

void BM_RecordsLightsAndSort(benchmark::State& state)
{
    Scene& scene = *gScene;
    // Outside the timed loop, so creating lights is not measured.
    scene.SetLightCount(static_cast<int>(state.range(0)));
    RenderLoopContext& context = scene.camera->GetRenderLoopContext();
    LightManager& lights = GetLightManager();
    size_t passes = 0;
    for (auto _ : state)
    {
        // Each iteration repeats the whole per-camera sequence: lights are found before the passes
        // that depend on them are prepared, and EndCameraLights closes what FindActiveLights
        // opened so the next iteration starts afresh.
        context.Prepare(false);
        lights.FindActiveLights(context.m_ShadowCullData, false);
        context.BuildRecords(scene.visible);
        context.GetForwardLoop().PreparePasses(context, context.m_OpaqueObjects, true);
        passes = context.GetForwardLoop().GetPasses().size();
        lights.EndCameraLights();
    }
    // Without passes the loop would have timed almost no work, so the run is reported as an error
    // instead of a fast result.
    if (passes == 0)
        state.SkipWithError("no pass records: the shader did not build");
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["activeLights"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RecordsLightsAndSort)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    FakeShaderDevice* device = StartShaderBench(&argc, argv);
    if (device == nullptr)
        return 1;
    // Created before the scene with its lights and destroyed after it.
    CreateLightManager();
    gScene = new Scene();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("pass sort of 10,000 records", "BM_ForwardPassSort", "BM_StdSortSameRecords", 2.0);
    // A goal of 1.0 asks the vertex-lit sorts to be no slower than std::sort, where the forward
    // sort above is allowed twice the time.
    reporter.PrintRatio("vertex-lit opaque sort of 10,000 records", "BM_VertexLitPassSort/opaque",
                        "BM_StdSortVertexLitRecords/opaque", 1.0);
    reporter.PrintRatio("vertex-lit transparent sort of 10,000 records", "BM_VertexLitPassSort/transparent",
                        "BM_StdSortVertexLitRecords/transparent", 1.0);
    // Microseconds, the benchmark's unit.
    const double one = reporter.Time("BM_RecordsLightsAndSort/1");
    // Skips the line when there is no time for this benchmark, for example because a filter left
    // it out.
    if (one > 0)
        std::printf("%-48s %8.3f ms (goal: under 1 ms) %s\n", "records, lights and sort, 1 light", one / 1e3,
                    one < 1e3 ? "met" : "MISSED");
    // Linear in the lights: n lights cost at most n times one.
    reporter.PrintRatio("records, lights and sort, 4 lights vs 1", "BM_RecordsLightsAndSort/4",
                        "BM_RecordsLightsAndSort/1", 4.0);
    reporter.PrintRatio("records, lights and sort, 8 lights vs 1", "BM_RecordsLightsAndSort/8",
                        "BM_RecordsLightsAndSort/1", 8.0);

    // The scene's objects have to go while the light manager, classes and device still exist, so
    // the teardown runs in reverse order of the start.
    delete gScene;
    DestroyLightManager();
    StopShaderBench(device);
    return 0;
}
