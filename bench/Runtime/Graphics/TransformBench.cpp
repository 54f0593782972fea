// World matrices of a chain of eight transforms: from the cache, after a change at the leaf and after a
// change at the root, against building the same chain of local matrices in a plain loop; and the world
// position walk against the same loop. Then a 10,000-node hierarchy (a root, 99 children, 100 grandchildren
// each): every world matrix after a root change, and the change notification of the whole subtree alone,
// against the plain loop that builds every local matrix from position, rotation and scale and takes one
// 4x4 product with its parent's world matrix per node. The baselines build a local matrix as the engine
// does: TRS, or TR when the scale is one. The ratios are printed last, each against its goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "bench/RatioReporter.h"

namespace
{
enum
{
    kDepth = 8,
};
const double kGoal = 1.3;

// The local matrix the way the engine builds it from the local state.
struct LocalPose
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    bool scaled;
};

LocalPose PoseOf(const Transform& transform)
{
    return LocalPose{transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale(),
                     transform.GetLocalTransformType() != 0};
}

inline void BuildLocalMatrix(const LocalPose& pose, Matrix4x4f& output)
{
    if (pose.scaled)
        output.SetTRS(pose.position, pose.rotation, pose.scale);
    else
        output.SetTR(pose.position, pose.rotation);
}

std::vector<Transform*> gChain;

enum
{
    kHierarchyChildren = 99,
    kHierarchyGrandchildren = 100,
    kHierarchyNodes = 1 + kHierarchyChildren + kHierarchyChildren * kHierarchyGrandchildren,
};
// Parents before children.
std::vector<Transform*> gHierarchy;

Transform* NewTransform(Transform* parent, float x)
{
    Transform* transform = static_cast<Transform*>(
        Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister));
    transform->Reset();
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    transform->SetLocalPosition(Vector3f(x, 1.0f, 0.0f));
    transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.01f * x));
    gHierarchy.push_back(transform);
    return transform;
}

void CreateHierarchy()
{
    Transform* root = NewTransform(nullptr, 0.0f);
    for (int i = 0; i < kHierarchyChildren; ++i)
    {
        Transform* child = NewTransform(root, static_cast<float>(i));
        for (int j = 0; j < kHierarchyGrandchildren; ++j)
            NewTransform(child, static_cast<float>(j));
    }
}

void CreateChain()
{
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Transform, &RegisterClass_Transform, nullptr, nullptr, nullptr);
    Object::InitializeAllClasses();
    for (int i = 0; i < kDepth; ++i)
    {
        Transform* transform = static_cast<Transform*>(
            Object::CreateByClassID(CLASS_Transform, 0, kMemBaseObject, CreateAndRegister));
        transform->Reset();
        if (i > 0)
            transform->SetParent(gChain.back(), 0);
        transform->SetLocalPosition(Vector3f(0.5f * i, 1.0f, 0.0f));
        transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.1f * i));
        transform->SetLocalScale(i == 3 ? Vector3f(2, 2, 2) : Vector3f(1, 1, 1));
        gChain.push_back(transform);
    }
}

void BM_WorldMatrixCached(benchmark::State& state)
{
    Matrix4x4f world;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(gChain.back()->GetLocalToWorldMatrix(world));
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_WorldMatrixCached);

void BM_WorldMatrixAfterLeafChange(benchmark::State& state)
{
    Matrix4x4f world;
    float x = 0;
    for (auto _ : state)
    {
        gChain.back()->SetLocalPosition(Vector3f(x, 0, 0));
        x += 0.001f;
        benchmark::DoNotOptimize(gChain.back()->GetLocalToWorldMatrix(world));
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_WorldMatrixAfterLeafChange);

void BM_WorldMatrixAfterRootChange(benchmark::State& state)
{
    Matrix4x4f world;
    float x = 0;
    for (auto _ : state)
    {
        gChain.front()->SetLocalPosition(Vector3f(x, 0, 0));
        x += 0.001f;
        benchmark::DoNotOptimize(gChain.back()->GetLocalToWorldMatrix(world));
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_WorldMatrixAfterRootChange);

void BM_WorldPositionWalk(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(gChain.back()->GetPosition());
}
BENCHMARK(BM_WorldPositionWalk);

// The baseline: the same eight local matrices built and multiplied in a plain loop.
void BM_PlainMatrixChain(benchmark::State& state)
{
    std::vector<LocalPose> poses;
    for (Transform* transform : gChain)
        poses.push_back(PoseOf(*transform));
    for (auto _ : state)
    {
        Matrix4x4f world;
        BuildLocalMatrix(poses[0], world);
        for (int i = 1; i < kDepth; ++i)
        {
            Matrix4x4f local, product;
            BuildLocalMatrix(poses[i], local);
            MultiplyMatrices4x4(&world, &local, &product);
            world = product;
        }
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_PlainMatrixChain);

void BM_HierarchyWorldMatricesAfterRootChange(benchmark::State& state)
{
    Matrix4x4f world;
    float x = 0;
    for (auto _ : state)
    {
        gHierarchy.front()->SetLocalPosition(Vector3f(x, 0, 0));
        x += 0.001f;
        for (Transform* transform : gHierarchy)
            benchmark::DoNotOptimize(transform->GetLocalToWorldMatrix(world));
        benchmark::DoNotOptimize(world);
    }
}
BENCHMARK(BM_HierarchyWorldMatricesAfterRootChange);

void BM_HierarchyChangeNotification(benchmark::State& state)
{
    float x = 0;
    for (auto _ : state)
    {
        gHierarchy.front()->NotifyTransformChanged(kPositionChanged);
        x += 0.001f;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_HierarchyChangeNotification);

// The parent index of every node of the hierarchy (0 for the root, whose entry is not used).
std::vector<size_t> HierarchyParents()
{
    std::vector<size_t> parents(gHierarchy.size(), 0);
    for (size_t i = 0; i < gHierarchy.size(); ++i)
    {
        Transform* parent = gHierarchy[i]->GetParent();
        for (size_t j = 0; j < i && parent != nullptr; ++j)
        {
            if (gHierarchy[j] == parent)
            {
                parents[i] = j;
                break;
            }
        }
    }
    return parents;
}

// The like-for-like baseline: every local matrix built from the local state, then one 4x4 product with
// the parent's world matrix per node, parents first, in a plain loop over the same hierarchy.
void BM_PlainHierarchyFromLocalState(benchmark::State& state)
{
    std::vector<LocalPose> poses;
    for (Transform* transform : gHierarchy)
        poses.push_back(PoseOf(*transform));
    const std::vector<size_t> parents = HierarchyParents();
    std::vector<Matrix4x4f> worlds(gHierarchy.size());
    for (auto _ : state)
    {
        BuildLocalMatrix(poses[0], worlds[0]);
        for (size_t i = 1; i < poses.size(); ++i)
        {
            Matrix4x4f local;
            BuildLocalMatrix(poses[i], local);
            MultiplyMatrices4x4(&worlds[parents[i]], &local, &worlds[i]);
        }
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainHierarchyFromLocalState);

// For comparison only: the products alone, with the local matrices built once beforehand.
void BM_PlainProductsOfHierarchy(benchmark::State& state)
{
    std::vector<Matrix4x4f> locals(gHierarchy.size()), worlds(gHierarchy.size());
    for (size_t i = 0; i < gHierarchy.size(); ++i)
        BuildLocalMatrix(PoseOf(*gHierarchy[i]), locals[i]);
    const std::vector<size_t> parents = HierarchyParents();
    for (auto _ : state)
    {
        worlds[0] = locals[0];
        for (size_t i = 1; i < locals.size(); ++i)
            MultiplyMatrices4x4(&worlds[parents[i]], &locals[i], &worlds[i]);
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainProductsOfHierarchy);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    CreateChain();
    CreateHierarchy();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Cached world matrix", "BM_WorldMatrixCached", "BM_PlainMatrixChain", kGoal);
    reporter.PrintRatio("World matrix after a leaf change", "BM_WorldMatrixAfterLeafChange",
                        "BM_PlainMatrixChain", kGoal);
    reporter.PrintRatio("World matrix after a root change", "BM_WorldMatrixAfterRootChange",
                        "BM_PlainMatrixChain", kGoal);
    reporter.PrintRatio("World position walk", "BM_WorldPositionWalk", "BM_PlainMatrixChain", kGoal);
    reporter.PrintRatio("10000 world matrices after a root change",
                        "BM_HierarchyWorldMatricesAfterRootChange", "BM_PlainHierarchyFromLocalState", kGoal);
    reporter.PrintRatio("Change notification, 10000 nodes, no listeners", "BM_HierarchyChangeNotification",
                        "BM_PlainHierarchyFromLocalState", kGoal);
    // For comparison only, without a goal: how far the engine is from the bare products.
    reporter.PrintRatio("10000 world matrices, products alone (no goal)",
                        "BM_HierarchyWorldMatricesAfterRootChange", "BM_PlainProductsOfHierarchy");
    benchmark::Shutdown();
    for (Transform* transform : gChain)
        DestroySingleObject(transform);
    for (Transform* transform : gHierarchy)
        DestroySingleObject(transform);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
