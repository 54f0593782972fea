// World matrices of a chain of eight transforms: from the cache, after a change at the leaf and after a
// change at the root, against building the same chain of TRS matrices in a plain loop; and the world
// position walk against the same loop. Then a 10,000-node hierarchy (a root, 99 children, 100 grandchildren
// each): every world matrix after a root change, and the change notification of the whole subtree alone,
// against 10,000 plain 4x4 products. The ratios are printed last.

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

// The baseline: the same eight TRS matrices built and multiplied in a plain loop.
void BM_PlainMatrixChain(benchmark::State& state)
{
    std::vector<Vector3f> positions, scales;
    std::vector<Quaternionf> rotations;
    for (Transform* transform : gChain)
    {
        positions.push_back(transform->GetLocalPosition());
        rotations.push_back(transform->GetLocalRotation());
        scales.push_back(transform->GetLocalScale());
    }
    for (auto _ : state)
    {
        Matrix4x4f world;
        world.SetTRS(positions[0], rotations[0], scales[0]);
        for (int i = 1; i < kDepth; ++i)
        {
            Matrix4x4f local, product;
            local.SetTRS(positions[i], rotations[i], scales[i]);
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

// The baseline: one 4x4 product per node of the hierarchy (parent world x local), in a plain loop.
void BM_PlainProductsOfHierarchy(benchmark::State& state)
{
    std::vector<Matrix4x4f> locals(gHierarchy.size()), worlds(gHierarchy.size());
    std::vector<size_t> parents(gHierarchy.size(), 0);
    for (size_t i = 0; i < gHierarchy.size(); ++i)
    {
        locals[i].SetTR(gHierarchy[i]->GetLocalPosition(), gHierarchy[i]->GetLocalRotation());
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
    reporter.PrintRatio("Cached world matrix", "BM_WorldMatrixCached", "BM_PlainMatrixChain");
    reporter.PrintRatio("World matrix after a leaf change", "BM_WorldMatrixAfterLeafChange",
                        "BM_PlainMatrixChain");
    reporter.PrintRatio("World matrix after a root change", "BM_WorldMatrixAfterRootChange",
                        "BM_PlainMatrixChain");
    reporter.PrintRatio("World position walk", "BM_WorldPositionWalk", "BM_PlainMatrixChain");
    reporter.PrintRatio("10000 world matrices after a root change",
                        "BM_HierarchyWorldMatricesAfterRootChange", "BM_PlainProductsOfHierarchy");
    reporter.PrintRatio("Change notification of 10000 nodes", "BM_HierarchyChangeNotification",
                        "BM_PlainProductsOfHierarchy");
    benchmark::Shutdown();
    for (Transform* transform : gChain)
        DestroySingleObject(transform);
    for (Transform* transform : gHierarchy)
        DestroySingleObject(transform);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
