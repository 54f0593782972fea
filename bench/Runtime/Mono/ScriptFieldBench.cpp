// Script-field transfer: the write, read, remap and type-tree passes over a script instance of 50 mixed
// fields and over one 10,000-element float array field, each against memcpy of the bytes the instance
// writes (goals: the 50 fields within 20x, the array within 3x).
//
//   bench_script_fields [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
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
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
void Discard(const char*, void*) {}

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
    for (auto _ : state)
    {
        MemoryCacheReader reader(data);
        BinaryReadTransfer transfer;
        transfer.GetCache().Begin(reader, 0, data.size());
        TransferScriptInstance(transfer, subject->Instance(), subject->klass);
        benchmark::DoNotOptimize(transfer.GetCache().End());
    }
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
    dynamic_array<uint8_t> copy;
    copy.resize_uninitialized(data.size());
    for (auto _ : state)
    {
        gMemcpy(copy.data(), data.data(), data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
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
    if (!InitializeMono({managed}, managed))
    {
        std::fprintf(stderr, "the runtime did not start over %s\n", managed.c_str());
        return 1;
    }
    const std::string project =
        EngineScriptingBench::MakeScriptsProject("field-bench", managed, HALVO_BENCH_SCRIPTS, "FieldBenchScripts.dll");

    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
    SetProjectFolder(project);
    SetConsoleSink(&Discard, nullptr);
    MonoManager* mono =
        static_cast<MonoManager*>(Object::CreateByClassID(CLASS_MonoManager, 0, kMemBaseObject, CreateAndRegister));
    mono->SetAssemblyNames({"HalvoEngine.dll", "Unused.dll", "FieldBenchScripts.dll"});
    const int loaded = mono->ReloadAssembly(mono->BuildAssemblyLoadMask());
    SetConsoleSink(nullptr, nullptr);
    MonoImage* scripts = mono->GetAssemblyImage(2);
    if (loaded != MonoManager::kReloadSucceeded || scripts == nullptr || !MakeSubject(gMixed, scripts, "MixedFields") ||
        !MakeSubject(gArray, scripts, "FloatArrayField"))
    {
        std::fprintf(stderr, "the bench scripts did not load (%d)\n", loaded);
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
    benchmark::Shutdown();
    mono_gchandle_free(gMixed.handle);
    mono_gchandle_free(gArray.handle);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
