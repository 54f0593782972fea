// Material.SetColor by a short name through its native (the name a managed string, as a script passes it)
// against the engine's Material::SetColor with the property id cached. Goal: within 2x, and no heap
// allocation per call on either path: the run counts every global new and the memory manager's live
// allocations over many calls after a first call added the property.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Shaders/Material.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
typedef void (*SetColorNative)(ScriptingObjectWrapper* self, MonoString* name, const ColorRGBAf* color);

const char* const kShader = R"(Shader "Bench/Color" {
Properties { _Color ("Main Color", Color) = (1,1,1,1) }
SubShader { Pass { } }
})";

Halvo::Material* gMaterial = nullptr;
ScriptingObjectWrapper* gWrapper = nullptr;
MonoString* gName = nullptr;
SetColorNative gSetColor = nullptr;
std::atomic<long long> gNewCalls{0};

void CountGlobalNew(size_t)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
}

void BM_SetColorThroughBinding(benchmark::State& state)
{
    ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    for (auto _ : state)
    {
        color.r += 1e-7f;
        gSetColor(gWrapper, gName, &color);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetColorThroughBinding);

void BM_EngineSetColorCachedID(benchmark::State& state)
{
    const ShaderPropertyID id = Glazework::PropertyNameToID("_Color");
    ColorRGBAf color(0.25f, 0.5f, 0.75f, 1.0f);
    for (auto _ : state)
    {
        color.r += 1e-7f;
        gMaterial->SetColor(id, color);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EngineSetColorCachedID);

long long LiveAllocations()
{
    MemoryManager& memory = GetMemoryManager();
    std::set<BaseAllocator*> allocators;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        allocators.insert(memory.GetAllocatorAt(i));
    long long live = 0;
    for (BaseAllocator* allocator : allocators)
        live += allocator != nullptr ? allocator->GetNumberOfAllocations() : 0;
    return live;
}

// Global news and the change in live allocations over many calls of each path.
void CountAllocations(long long& news, long long& live)
{
    const int kCalls = 100000;
    const ShaderPropertyID id = Glazework::PropertyNameToID("_Color");
    ColorRGBAf color(0.1f, 0.2f, 0.3f, 1.0f);
    SetGlobalNewObserver(&CountGlobalNew);
    const long long liveBefore = LiveAllocations();
    const long long newsBefore = gNewCalls.load();
    for (int i = 0; i < kCalls; ++i)
    {
        gSetColor(gWrapper, gName, &color);
        gMaterial->SetColor(id, color);
    }
    news = gNewCalls.load() - newsBefore;
    live = LiveAllocations() - liveBefore;
    SetGlobalNewObserver(nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    MonoManager* manager = EngineScriptingBench::Start(HALVO_SAMPLE_DATA_FOLDER);
    if (manager == nullptr)
        return 1;
    InstallShaderBuilder();
    gMaterial = Halvo::Material::CreateMaterialWithShaderText(kShader, 0);
    SetConsoleSink(nullptr, nullptr);
    gSetColor = EngineScriptingBench::FindInternalCall<SetColorNative>("HalvoEngine.Material::INTERNAL_CALL_SetColor");
    gWrapper = gMaterial != nullptr ? WrapObjectForScripts(gMaterial) : nullptr;
    gName = mono_string_new(mono_domain_get(), "_Color");
    mono_gchandle_new(reinterpret_cast<MonoObject*>(gName), true);
    if (gMaterial == nullptr || gSetColor == nullptr || gWrapper == nullptr)
    {
        std::fprintf(stderr, "the material, its wrapper or the native is missing\n");
        return 1;
    }
    // The first call adds the property; the ones measured only change it.
    const ColorRGBAf first(1.0f, 0.0f, 0.0f, 1.0f);
    gSetColor(gWrapper, gName, &first);
    const bool reached = gMaterial->GetColor(Glazework::PropertyNameToID("_Color")).r == 1.0f;
    long long news = 0;
    long long live = 0;
    CountAllocations(news, live);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%-48s %s\n", "The native set the engine's colour", reached ? "yes" : "NO");
    std::printf("%-48s %lld global new, %lld live allocations more\n", "Over 100000 calls of each path", news, live);
    reporter.PrintRatio("Material.SetColor by name, native / cached id", "BM_SetColorThroughBinding",
                        "BM_EngineSetColorCachedID", 2.0);
    CleanupMono();
    return 0;
}
