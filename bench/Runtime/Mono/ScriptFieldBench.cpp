// Script-field transfer: the write, read, remap and type-tree passes over a script instance of 50 mixed
// fields and over one 10,000-element float array field, each against memcpy of the bytes the instance
// writes (goals: the 50 fields within 20x, the array within 3x). Two rows show what the passes pay
// outside the field code: the memory writer's own share of a write (growing and trimming its array
// for the same bytes in one call), and the new managed array a read of the array field makes when the
// stored length differs from the field's (alone, with the collector's share excluded, and with it; the
// read of the same length measured here takes the values in place). The write ratios are printed with
// and without the writer's share.
//
//   bench_script_fields [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "bench/CopyBaseline.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// The system's memcpy, called through a pointer the compiler cannot see through.
void* (*volatile gMemcpy)(void*, const void*, size_t) = &memcpy;

struct Subject
{
    MonoClass* klass = nullptr;
    uint32_t handle = 0;
    // The handle pins the instance, so its address holds for the whole run.
    MonoObject* instance = nullptr;
    MonoObject* Instance() const { return instance; }
};

Subject gMixed;
Subject gArray;
// Elements of FloatArrayField.values, checked against the instance at start.
constexpr uintptr_t kArrayLength = 10000;

class KeepIDs : public GenerateIDFunctor
{
public:
    InstanceID MapInstanceID(InstanceID id, uint32_t) override { return id; }
};

void Write(const Subject& subject, dynamic_array<uint8_t>& data)
{
    data.clear();
    MemoryCacheWriter writer(data);
    BinaryWriteTransfer transfer;
    transfer.GetCache().Begin(writer);
    TransferScriptInstance(transfer, subject.Instance(), subject.klass);
    transfer.GetCache().Complete();
}

void BM_Write(benchmark::State& state, const Subject* subject)
{
    dynamic_array<uint8_t> data;
    for (auto _ : state)
    {
        Write(*subject, data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Read(benchmark::State& state, const Subject* subject)
{
    dynamic_array<uint8_t> data;
    Write(*subject, data);
    size_t end = 0;
    for (auto _ : state)
    {
        MemoryCacheReader reader(data);
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, data.size());
        TransferScriptInstance(transfer, subject->Instance(), subject->klass);
        // Kept through a read-only use: the read-write form of DoNotOptimize can lose the store.
        const size_t position = transfer.GetCache().End();
        benchmark::DoNotOptimize(position);
        end = position;
    }
    // The same bytes as the copy's: all of them read, and the instance writes them back unchanged.
    dynamic_array<uint8_t> again;
    Write(*subject, again);
    if (end != data.size() || again.size() != data.size() || std::memcmp(again.data(), data.data(), data.size()) != 0)
        state.SkipWithError("the read did not take the instance's bytes back whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Remap(benchmark::State& state, const Subject* subject)
{
    KeepIDs functor;
    for (auto _ : state)
    {
        PPtrRemapTransfer transfer(functor, 0, true);
        TransferScriptInstance(transfer, subject->Instance(), subject->klass);
    }
}

void BM_TypeTree(benchmark::State& state, const Subject* subject)
{
    for (auto _ : state)
    {
        TypeTree tree;
        TypeTreeTransfer transfer(tree, 0, nullptr, 0);
        transfer.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptInstance(transfer, subject->Instance(), subject->klass);
        transfer.EndTransfer();
        benchmark::DoNotOptimize(tree.m_Children.size());
    }
}

void BM_Memcpy(benchmark::State& state, const Subject* subject)
{
    dynamic_array<uint8_t> data;
    Write(*subject, data);
    CopyBaseline baseline(data.data(), data.size());
    const size_t size = baseline.Size();
    for (auto _ : state)
    {
        gMemcpy(baseline.Destination(), baseline.Source(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The memory writer alone: the write's cursor and array growth for the same bytes in one call.
void BM_WriterOnly(benchmark::State& state, const Subject* subject)
{
    dynamic_array<uint8_t> bytes;
    Write(*subject, bytes);
    dynamic_array<uint8_t> data;
    for (auto _ : state)
    {
        data.clear();
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer;
        transfer.GetCache().Begin(writer);
        transfer.GetCache().WriteBytes(bytes.data(), bytes.size());
        transfer.GetCache().Complete();
        benchmark::DoNotOptimize(data.data());
    }
}

// The array a read of the float array field makes when the length changes: mono_array_new, which zeroes it.
// With collect set, the collections the allocations cause run inside the timing; otherwise a full
// collection runs outside it every few arrays, so the row is the allocation alone.
void BM_NewArray(benchmark::State& state, bool collect)
{
    MonoDomain* domain = mono_domain_get();
    MonoClass* single = mono_get_single_class();
    int made = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(mono_array_new(domain, single, kArrayLength));
        if (!collect && ++made == 32)
        {
            state.PauseTiming();
            mono_gc_collect(mono_gc_max_generation());
            made = 0;
            state.ResumeTiming();
        }
    }
}

bool MakeSubject(Subject& subject, MonoImage* image, const char* name)
{
    subject.klass = mono_class_from_name(image, "HalvoBench", name);
    if (subject.klass == nullptr)
        return false;
    MonoObject* instance = CreateScriptingObject(subject.klass);
    RunDefaultConstructorLogException(instance);
    subject.handle = mono_gchandle_new(instance, true);
    subject.instance = mono_gchandle_get_target(subject.handle);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project =
        EngineScriptingBench::MakeScriptsProject("field-bench", managed, HALVO_BENCH_SCRIPTS, "FieldBenchScripts.dll");
    MonoImage* scripts = EngineScriptingBench::LoadScriptsImage(project, "FieldBenchScripts.dll");
    if (scripts == nullptr)
        return 1;
    if (!MakeSubject(gMixed, scripts, "MixedFields") || !MakeSubject(gArray, scripts, "FloatArrayField"))
    {
        std::fprintf(stderr, "the bench scripts have no MixedFields or FloatArrayField\n");
        return 1;
    }
    MonoArray* values = nullptr;
    mono_field_get_value(gArray.instance, mono_class_get_field_from_name(gArray.klass, "values"), &values);
    if (values == nullptr || mono_array_length(values) != kArrayLength)
    {
        std::fprintf(stderr, "the float array field does not hold %zu floats\n", static_cast<size_t>(kArrayLength));
        return 1;
    }

    const struct
    {
        const char* name;
        void (*run)(benchmark::State&, const Subject*);
    } passes[] = {{"Write", &BM_Write}, {"Read", &BM_Read}, {"Remap", &BM_Remap},
                  {"TypeTree", &BM_TypeTree}, {"Memcpy", &BM_Memcpy}};
    for (const auto& pass : passes)
    {
        benchmark::RegisterBenchmark((std::string("BM_") + pass.name + "/MixedFields50").c_str(), pass.run, &gMixed);
        benchmark::RegisterBenchmark((std::string("BM_") + pass.name + "/FloatArray10000").c_str(), pass.run, &gArray);
    }
    benchmark::RegisterBenchmark("BM_WriterOnly/MixedFields50", &BM_WriterOnly, &gMixed);
    benchmark::RegisterBenchmark("BM_WriterOnly/FloatArray10000", &BM_WriterOnly, &gArray);
    benchmark::RegisterBenchmark("BM_NewArray/Float10000", &BM_NewArray, false);
    benchmark::RegisterBenchmark("BM_NewArray/Float10000WithCollections", &BM_NewArray, true);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& pass : passes)
    {
        if (std::strcmp(pass.name, "Memcpy") == 0)
            continue;
        const std::string mixed = std::string("BM_") + pass.name + "/MixedFields50";
        const std::string array = std::string("BM_") + pass.name + "/FloatArray10000";
        reporter.PrintRatio((std::string(pass.name) + " pass, 50 mixed fields").c_str(), mixed.c_str(),
                            "BM_Memcpy/MixedFields50", 20.0);
        reporter.PrintRatio((std::string(pass.name) + " pass, 10000-float array").c_str(), array.c_str(),
                            "BM_Memcpy/FloatArray10000", 3.0);
    }
    reporter.PrintRatio("New 10000-float array alone", "BM_NewArray/Float10000", "BM_Memcpy/FloatArray10000");
    reporter.PrintRatio("New 10000-float array with collections", "BM_NewArray/Float10000WithCollections",
                        "BM_Memcpy/FloatArray10000");
    reporter.PrintRatio("Memory writer alone, 50 mixed fields' bytes", "BM_WriterOnly/MixedFields50",
                        "BM_Memcpy/MixedFields50");
    reporter.PrintRatioLess("Write pass, 50 mixed fields, less the writer", "BM_Write/MixedFields50",
                            "BM_WriterOnly/MixedFields50", "BM_Memcpy/MixedFields50", 20.0);
    reporter.PrintRatioLess("Write pass, 10000-float array, less the writer", "BM_Write/FloatArray10000",
                            "BM_WriterOnly/FloatArray10000", "BM_Memcpy/FloatArray10000", 3.0);
    benchmark::Shutdown();
    mono_gchandle_free(gMixed.handle);
    mono_gchandle_free(gArray.handle);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
