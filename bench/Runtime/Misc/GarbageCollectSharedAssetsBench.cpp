// Unloading unused assets over 100,000 live objects: a collection that keeps everything, and one that
// deletes half of them, against a plain walk over the same objects (the two snapshots and a flag write
// per object, the least any collection over the id map does). The ratios are printed last.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"

namespace
{
// Times the unused-asset collection on object graphs built from small classes that are registered
// under the engine's texture, material and mesh renderer ids. CreateScene makes the graphs that
// should survive, from game object through renderer and material to texture, and CreateUnused
// makes pairs that nothing refers to. Each benchmark builds its own population and ends with
// DeleteAll, because the object map is global and leftovers would be counted by the next run. Main
// registers the classes and silences the console before any of this starts.
enum
{
    // Keep this a multiple of 20: it is divided by 5, 10 and 4 below, and a remainder would make
    // the populations differ in size.
    kObjectCount = 100000,
};

// The end of each reference chain. It holds no references, which is what reporting itself as a
// leaf states.
class BenchTexture : public Object
{
public:
    explicit BenchTexture(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return CLASS_Texture2D; }
    bool IsLeafForGarbageCollection() const override { return true; }
};

class BenchMaterial : public Object
{
public:
    explicit BenchMaterial(MemoryLabel label) : Object(label) {}
    int GetClassID() const override { return CLASS_Material; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        // The texture is held only by this pointer, so it has to be reported here for a walk over
        // references to reach it from the material.
        transfer.Transfer(m_Texture, "m_Texture");
    }
    PPtr<Object> m_Texture;
};

class BenchRenderer : public Component
{
public:
    explicit BenchRenderer(MemoryLabel label) : Component(label) {}
    int GetClassID() const override { return CLASS_MeshRenderer; }
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override
    {
        // The base class goes first, so that whatever Component itself transfers is not lost by
        // overriding the method.
        Component::Transfer(transfer);
        transfer.Transfer(m_Material, "m_Material");
    }
    PPtr<Object> m_Material;
};

// The order matters: the highest class id comes first, each base class is registered before the
// classes derived from it, and the message table is built once all classes are initialized. Each
// size and factory must belong to the same bench class, since CreateByClassID makes objects from
// them.
void RegisterClasses()
{
    RegisterMaximumClassID(221);
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    Object::RegisterClass(CLASS_Texture2D, CLASS_Object, "Texture2D", sizeof(BenchTexture),
                          &ProduceObject<BenchTexture>, false);
    Object::RegisterClass(CLASS_Material, CLASS_Object, "Material", sizeof(BenchMaterial),
                          &ProduceObject<BenchMaterial>, false);
    Object::RegisterClass(CLASS_MeshRenderer, CLASS_Component, "MeshRenderer", sizeof(BenchRenderer),
                          &ProduceObject<BenchRenderer>, false);
    Object::InitializeAllClasses();
    GetMessageHandler().BuildMessageTable();
    BuildMessageHandlers();
}

// The cast is unchecked, so T must be the class registered under classID.
template <class T> T* New(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

BenchMaterial* NewMaterialWithTexture()
{
    BenchMaterial* material = New<BenchMaterial>(CLASS_Material);
    material->m_Texture = PPtr<Object>(New<BenchTexture>(CLASS_Texture2D));
    return material;
}

// Scene objects of five objects each: game object, transform, renderer, material, texture.
void CreateScene(int count)
{
    // A count of 20,000 gives 100,000 objects, and 10,000 gives 50,000.
    for (int i = 0; i < count; ++i)
    {
        GameObject* gameObject = New<GameObject>(CLASS_GameObject);
        gameObject->AttachComponent(*New<Transform>(CLASS_Transform));
        BenchRenderer* renderer = New<BenchRenderer>(CLASS_MeshRenderer);
        renderer->m_Material = PPtr<Object>(NewMaterialWithTexture());
        gameObject->AttachComponent(*renderer);
    }
}

// Unused pairs of material and texture.
void CreateUnused(int pairs)
{
    for (int i = 0; i < pairs; ++i)
        NewMaterialWithTexture();
}

void DeleteAll()
{
    // The objects are copied into an array first, so that deleting does not disturb the map while
    // it is being walked. Each entry must still be alive when its turn comes, so one deletion must
    // not free another object in the list.
    dynamic_array<Object*> objects;
    Object::FindObjectsOfType(CLASS_Object, &objects, false);
    for (Object* object : objects)
        DeleteObjectNow(object);
}

void SilentConsole(const char*, void*) {}

void BM_CollectKeepingAll(benchmark::State& state)
{
    // Built once, outside the loop: a collection that keeps everything leaves the same 100,000
    // objects for the next iteration. The counter after the loop shows whether it did.
    CreateScene(kObjectCount / 5);
    for (auto _ : state)
        GarbageCollectSharedAssets(false);
    state.counters["objects"] = static_cast<double>(Object::GetLoadedObjectCount());
    DeleteAll();
}
BENCHMARK(BM_CollectKeepingAll)->Unit(benchmark::kMillisecond);

// The scene of 10,000 game objects is the 50,000 objects that stay. Each iteration adds 25,000
// pairs, another 50,000, with the timer paused, because the collection before it has used them up.
// The counter should therefore read 50,000 at the end.
void BM_CollectDeletingHalf(benchmark::State& state)
{
    CreateScene(kObjectCount / 10);
    for (auto _ : state)
    {
        state.PauseTiming();
        CreateUnused(kObjectCount / 4);
        state.ResumeTiming();
        GarbageCollectSharedAssets(false);
    }
    state.counters["objects left"] = static_cast<double>(Object::GetLoadedObjectCount());
    DeleteAll();
}
BENCHMARK(BM_CollectDeletingHalf)->Unit(benchmark::kMillisecond);

// Two snapshots of the id map and one flag write per object.
void BM_PlainWalk(benchmark::State& state)
{
    CreateScene(kObjectCount / 5);
    dynamic_array<Object*> objects;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            objects.clear();
            Object::FindObjectsOfType(CLASS_Object, &objects, false);
            for (Object* object : objects)
                object->SetTemporaryFlags(object->GetTemporaryFlags() | 3u);
        }
        benchmark::DoNotOptimize(objects.data());
    }
    DeleteAll();
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);
} // namespace

// The silent console stays in place for all the benchmarks and is removed before the ratios are
// printed. Neither ratio is given a goal. The benchmarks delete their own objects, so the classes
// can be cleaned up straight after them.
int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClasses();
    // One summary line per collection would drown the figures.
    SetConsoleSink(&SilentConsole, nullptr);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    printf("\n");
    reporter.PrintRatio("Collection keeping 100,000 objects", "BM_CollectKeepingAll", "BM_PlainWalk");
    reporter.PrintRatio("Collection deleting 50,000 of 100,000", "BM_CollectDeletingHalf", "BM_PlainWalk");
    benchmark::Shutdown();
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
