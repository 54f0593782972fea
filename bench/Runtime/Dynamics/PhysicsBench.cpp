// The physics world against Bullet used bare on the same world, in the same run:
// - the manager's closest-hit ray into 1,000 boxes against rayTest with a plain closest callback;
// - a raycast-service batch of 1,000 segments against direct per-candidate rayTestSingle calls, and the
//   service from 1, 2 and 4 threads at once;
// - the kit's fixed step of 200 resting bodies (with the report scan) against a bare stepSimulation.

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitBaselines.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "bench/RatioReporter.h"
#include "core-math/Ray.h"

namespace
{
PhysicsManager* gManager = nullptr;
std::vector<physkit::Shape*> gBoxes;
dynamic_array<RaycastSegment> gSegments;

physkit::Actor* Box(physkit::Scene& scene, const Vector3f& position, bool dynamic)
{
    physkit::ShapeDesc shape;
    shape.type = physkit::kShapeBox;
    shape.halfExtents = Vector3f(0.4f, 0.4f, 0.4f);
    physkit::ActorDesc desc;
    desc.dynamic = dynamic;
    desc.globalPose.position = position;
    desc.shapes = &shape;
    desc.shapeCount = 1;
    return scene.createActor(desc);
}

// 1,000 static boxes on a 10 x 10 x 10 grid two units apart.
void MakeWorld()
{
    RegisterClass_Object();
    RegisterClass_PhysicsManager();
    Object::InitializeAllClasses();
    InitializePhysics();
    gManager = static_cast<PhysicsManager*>(
        Object::CreateByClassID(CLASS_PhysicsManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kPhysicsManager, gManager);
    physkit::Scene& scene = *GetPhysicsScene();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            for (int z = 0; z < 10; ++z)
                gBoxes.push_back(
                    Box(scene, Vector3f(x * 2.0f, y * 2.0f, z * 2.0f), false)->getShapes()[0]);
    // Short segments through a corner of the grid: the batch box holds fewer than 256 boxes.
    for (int i = 0; i < 1000; ++i)
    {
        const float x = static_cast<float>(i % 10) * 0.5f;
        const float y = static_cast<float>((i / 10) % 10) * 0.5f;
        gSegments.push_back({i, Vector3f(x, y, -1.0f), Vector3f(x, y, 5.0f)});
    }
}

Ray RayOf(int i)
{
    const float x = static_cast<float>(i % 19);
    const float y = static_cast<float>((i / 19) % 19);
    return Ray(Vector3f(x, y, -10.0f), Vector3f(0, 0, 1));
}

void BM_ManagerRaycastClosest(benchmark::State& state)
{
    int i = 0;
    RaycastHitRecord hit = {};
    for (auto _ : state)
        benchmark::DoNotOptimize(gManager->RaycastClosest(RayOf(i++), 100.0f, -1, hit));
}
BENCHMARK(BM_ManagerRaycastClosest);

void BM_BulletRayTestClosest(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
    {
        const Ray ray = RayOf(i++);
        benchmark::DoNotOptimize(
            physkit::BaselineRayTestClosest(*GetPhysicsScene(), ray.origin, ray.origin + ray.direction * 100.0f));
    }
}
BENCHMARK(BM_BulletRayTestClosest);

void BM_ServiceBatch(benchmark::State& state)
{
    dynamic_array<RaycastSegmentHit> hits;
    hits.resize_uninitialized(gSegments.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(GetRaycastInterface()->Raycast(gSegments, hits, -1, true));
}
BENCHMARK(BM_ServiceBatch);

// What the service's candidates cost tested one by one with Bullet's own single-object ray test.
void BM_BulletPerCandidateRayTestSingle(benchmark::State& state)
{
    Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const RaycastSegment& s : gSegments)
    {
        lo = min(lo, min(s.start, s.end));
        hi = max(hi, max(s.start, s.end));
    }
    std::vector<physkit::Shape*> candidates(256);
    const int count = GetPhysicsScene()->overlapAABBShapes(lo, hi, physkit::kStaticShapes, 256, candidates.data(),
                                                           0xFFFFFFFFu);
    for (auto _ : state)
    {
        int found = 0;
        for (const RaycastSegment& s : gSegments)
            for (int c = 0; c < count; ++c)
                found += physkit::BaselineRayTestSingle(*candidates[c], s.start, s.end) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BulletPerCandidateRayTestSingle);

// The same batch from several threads at once; the time is one thread's share of the work.
void BM_ServiceThreads(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([]() {
                GetMemoryManager().ThreadInitialize(64 * 1024);
                dynamic_array<RaycastSegmentHit> hits;
                hits.resize_uninitialized(gSegments.size());
                benchmark::DoNotOptimize(GetRaycastInterface()->Raycast(gSegments, hits, -1, true));
                GetMemoryManager().ThreadCleanup();
            });
        for (std::thread& worker : workers)
            worker.join();
    }
    state.SetItemsProcessed(state.iterations() * threads * static_cast<int64_t>(gSegments.size()));
}
BENCHMARK(BM_ServiceThreads)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// Counts the pairs and points the scan hands over, as the manager's recording report copies them.
struct CountingReport : public physkit::ContactReport
{
    void onContactNotify(const physkit::ContactPair& pair, uint32_t) override { points += pair.pointCount; }
    int points = 0;
};

// 200 boxes resting on a floor in a scene of their own, settled before timing; every pair is reported.
struct RestingScene
{
    RestingScene()
    {
        sdk = physkit::CreateSdk();
        scene = sdk->createScene(1.0f / 60.0f, 8);
        scene->setUserContactReport(&report);
        scene->setActorGroupPairFlags(2, 0, 14);
        physkit::ShapeDesc floor;
        floor.type = physkit::kShapeBox;
        floor.halfExtents = Vector3f(40, 0.5f, 40);
        physkit::ActorDesc ground;
        ground.shapes = &floor;
        ground.shapeCount = 1;
        scene->createActor(ground);
        for (int i = 0; i < 200; ++i)
        {
            physkit::Actor* body = Box(*scene, Vector3f((i % 20) * 2.0f - 20.0f, 0.9f, (i / 20) * 2.0f - 10.0f), true);
            body->setGroup(2);
        }
        for (int i = 0; i < 60; ++i)
        {
            scene->simulate(0.02f);
            scene->fetchResults();
        }
    }
    ~RestingScene() { physkit::ReleaseSdk(sdk); }
    CountingReport report;
    physkit::Sdk* sdk;
    physkit::Scene* scene;
};

void BM_KitFixedStep(benchmark::State& state)
{
    RestingScene world;
    for (auto _ : state)
    {
        world.scene->simulate(0.02f);
        world.scene->fetchResults();
    }
}
BENCHMARK(BM_KitFixedStep);

void BM_BulletStepSimulation(benchmark::State& state)
{
    RestingScene world;
    for (auto _ : state)
        physkit::BaselineStepSimulation(*world.scene, 0.02f);
}
BENCHMARK(BM_BulletStepSimulation);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    MakeWorld();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Closest ray into 1,000 boxes", "BM_ManagerRaycastClosest", "BM_BulletRayTestClosest", 1.3);
    reporter.PrintRatio("Service batch of 1,000 segments", "BM_ServiceBatch", "BM_BulletPerCandidateRayTestSingle",
                        1.5);
    reporter.PrintRatio("Service from 2 threads at once", "BM_ServiceThreads/2/real_time",
                        "BM_ServiceThreads/1/real_time");
    reporter.PrintRatio("Service from 4 threads at once", "BM_ServiceThreads/4/real_time",
                        "BM_ServiceThreads/1/real_time");
    reporter.PrintRatio("Fixed step of 200 resting bodies", "BM_KitFixedStep", "BM_BulletStepSimulation", 1.3);
    benchmark::Shutdown();
    return 0;
}
