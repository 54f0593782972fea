// A script filter's OnAudioFilterRead round trip as the kit runs it (the block already in the filter's own
// managed array, which the kit fills in place, the script's empty method, the result read from the array)
// against invoking an empty managed method of the same shape on the same array (goal: within 1.5x), for one
// 1024-frame stereo block; also the call handed separate buffers, which copies the block into the array and
// back, against that call with the two copies.
//
//   bench_audio_filter [benchmark options]

#include <benchmark/benchmark.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "bench/Runtime/Mono/BenchScriptAsset.h"
#include "bench/Runtime/Mono/EngineScriptingBench.h"

namespace
{
// Times the native audio filter callbacks that call a managed method against invoking an empty
// managed method directly through Mono. main starts the runtime, loads the script image, brings up
// the managers and creates one behaviour with the filter script; the benchmarks then share that
// behaviour. The filter benchmarks wrap its DSP in a state made by FilterDSP and call the static
// callbacks themselves, with no mixer running around them. The baselines take their array from the
// audio manager's script buffers, so they need the same startup.
const unsigned kFrames = 1024;
const int kStereo = 2;

// Set by main before the first call of FilterClass, which looks the class up in it.
MonoImage* gScripts = nullptr;
MonoBehaviour* gBehaviour = nullptr;

using EngineScriptingBench::BenchScript;
// Installed by address in main, so it has to live until main sets the script reader back to null.
EngineScriptingBench::BenchScriptReader gReader;

// Looks the class up by name on each call and yields null if the image doesn't have it; main
// checks this once before anything depends on it.
MonoClass* FilterClass()
{
    return mono_class_from_name(gScripts, "HalvoBench", "EmptyFilter");
}

// Builds the script object by hand: all engine message slots start out null and just the audio
// filter slot gets a method, so the behaviour answers to nothing else. Returns null if the class
// has no matching method or the component produced isn't a MonoBehaviour.
MonoBehaviour* MakeFilterBehaviour()
{
    BenchScript* script =
        static_cast<BenchScript*>(Object::CreateByClassID(CLASS_MonoScript, 0, kMemBaseObject, CreateAndRegister));
    script->scriptClass = FilterClass();
    script->methods.assign(kEngineMessageBase, nullptr);
    // The 2 is the parameter count Mono matches on: the sample array and the channel count.
    MonoMethod* read = mono_class_get_method_from_name(script->scriptClass, "OnAudioFilterRead", 2);
    if (read == nullptr)
        return nullptr;
    script->methods[kScriptAudioFilterRead] = GetMonoManagerPtr()->GetScriptingMethodRegistry().GetMethod(read);
    Halvo::GameObject* gameObject = CreateGameObject("Filter", "Transform", nullptr);
    std::string error;
    return dynamic_cast<MonoBehaviour*>(ProduceComponent(*gameObject, CLASS_MonoBehaviour, script, &error));
}

// A repeating ramp from 0 to 0.096 instead of silence, so that the comparisons after the loops can
// notice altered samples. The period of 97 doesn't divide the 2048 samples, so the block ends
// mid-ramp, at 0.010.
std::vector<float> Block()
{
    std::vector<float> block(kFrames * kStereo);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.001f * static_cast<float>(i % 97);
    return block;
}

// Makes the state the callbacks expect without going through the kit. The instance is null when
// the behaviour has no filter, so callers have to test it before they use the state.
AudioKit::DSPState FilterDSP()
{
    AudioCustomFilter* filter = gBehaviour->GetAudioCustomFilter();
    AudioKit::DSPState dsp = {filter != nullptr ? filter->GetDSP() : nullptr};
    return dsp;
}

void BM_FilterReadRoundTrip(benchmark::State& state)
{
    AudioKit::DSPState dsp = FilterDSP();
    // BufferCallback is given a length in samples, 1024 * 2 = 2048, whereas ReadCallback below
    // takes frames and channels separately.
    float* own = dsp.instance != nullptr ? AudioCustomFilter::BufferCallback(&dsp, kFrames * kStereo) : nullptr;
    if (own == nullptr)
    {
        state.SkipWithError("the behaviour has no filter or the filter no array");
        return;
    }
    const std::vector<float> in = Block();
    // One fill before the loop is enough: the script method is empty, so each iteration finds the
    // same block in the array.
    std::copy(in.begin(), in.end(), own);
    for (auto _ : state)
    {
        // Input and output are both the filter's own array, which is the case that needs no
        // copying.
        AudioCustomFilter::ReadCallback(&dsp, own, own, kFrames, kStereo, kStereo);
        benchmark::DoNotOptimize(own);
    }
    // The comparison is exact and outside the timed loop. A difference means the round trip did
    // more than call an empty method, so the timing would not be comparable.
    if (!std::equal(in.begin(), in.end(), own))
        state.SkipWithError("the empty filter changed the block");
}
BENCHMARK(BM_FilterReadRoundTrip);

void BM_FilterReadSeparateBuffers(benchmark::State& state)
{
    AudioKit::DSPState dsp = FilterDSP();
    if (dsp.instance == nullptr)
    {
        state.SkipWithError("the behaviour has no filter");
        return;
    }
    const std::vector<float> in = Block();
    std::vector<float> out(in);
    for (auto _ : state)
    {
        // Neither buffer is the filter's own array, so the block has to be moved in and out around
        // the managed call. The cast is there because ReadCallback takes a non-const input
        // pointer.
        AudioCustomFilter::ReadCallback(&dsp, const_cast<float*>(in.data()), out.data(), kFrames, kStereo, kStereo);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != in)
        state.SkipWithError("the empty filter changed the block");
}
BENCHMARK(BM_FilterReadSeparateBuffers);

// The bare cost of entering managed code: the method takes the same two arguments as the filter
// method, and all lookups are done before the loop so that only the invocation is timed.
void BM_EmptyManagedCall(benchmark::State& state)
{
    ScriptAudioBuffers* buffers = GetAudioManagerPtr()->GetScriptBuffers();
    void* array = buffers != nullptr ? buffers->GetFilterBuffer(kFrames * kStereo) : nullptr;
    MonoMethod* empty = mono_class_get_method_from_name(FilterClass(), "Empty", 2);
    MonoObject* instance = gBehaviour->GetInstance();
    if (array == nullptr || empty == nullptr || instance == nullptr)
    {
        state.SkipWithError("no array, method or instance");
        return;
    }
    int channels = kStereo;
    // Mono takes a reference argument as the object pointer itself and a value type by address, so
    // the array goes in directly and channels through a pointer.
    void* arguments[] = {array, &channels};
    for (auto _ : state)
    {
        // With a slot for the exception, mono_runtime_invoke stores a thrown exception there and
        // returns to the caller.
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(empty, instance, arguments, &exception));
    }
}
BENCHMARK(BM_EmptyManagedCall);

// The same call with the two copies any round trip needs (the block into the array, the array back out):
// the floor the round trip is held against besides the bare call.
void BM_EmptyManagedCallWithCopies(benchmark::State& state)
{
    ScriptAudioBuffers* buffers = GetAudioManagerPtr()->GetScriptBuffers();
    void* array = buffers != nullptr ? buffers->GetFilterBuffer(kFrames * kStereo) : nullptr;
    MonoMethod* empty = mono_class_get_method_from_name(FilterClass(), "Empty", 2);
    MonoObject* instance = gBehaviour->GetInstance();
    if (array == nullptr || empty == nullptr || instance == nullptr)
    {
        state.SkipWithError("no array, method or instance");
        return;
    }
    const std::vector<float> in = Block();
    std::vector<float> out(in);
    // The element pointer is fetched once and reused in every iteration, so the loop depends on
    // the array staying at the same address.
    float* elements = buffers->GetElements(array);
    int channels = kStereo;
    void* arguments[] = {array, &channels};
    for (auto _ : state)
    {
        // 2048 floats are 8192 bytes, copied once in each direction per iteration.
        std::memcpy(elements, in.data(), in.size() * sizeof(float));
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(empty, instance, arguments, &exception));
        std::memcpy(out.data(), elements, out.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EmptyManagedCallWithCopies);
} // namespace

// Startup goes from the runtime to the script image, the managers, the script reader and host, and
// finally the behaviour, as each step uses what the earlier ones set up. A failure before the
// benchmarks ends the program with exit code 1.
int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    const std::string managed = HALVO_BENCH_MANAGED_FOLDER;
    if (!EngineScriptingBench::StartRuntime(managed))
        return 1;
    const std::string project = EngineScriptingBench::MakeScriptsProject("audio-filter-bench", managed,
                                                                         HALVO_BENCH_SCRIPTS, "AudioBenchScripts.dll");
    gScripts = EngineScriptingBench::LoadScriptsImage(project, "AudioBenchScripts.dll", [] {
        // Registers the bench's own script class under CLASS_MonoScript. MakeFilterBehaviour
        // depends on this when it casts the object created for that id to BenchScript.
        Object::RegisterClassCallbacks(CLASS_MonoScript, &EngineScriptingBench::RegisterBenchScriptClass, nullptr,
                                       nullptr, nullptr);
    });
    if (gScripts == nullptr || FilterClass() == nullptr)
        return 1;
    // Log output is discarded while the managers and the behaviour start; the sink is taken out
    // again before the benchmarks run.
    SetConsoleSink(&EngineScriptingBench::DiscardLog, nullptr);
    Object* time = Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister);
    SetManagerInTable(ManagerTable::kTimeManager, static_cast<GameManager*>(time));
    // The output option is static and is set before PostLoad, so that the manager can start with
    // it.
    AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
    AudioManager* audio =
        static_cast<AudioManager*>(Object::CreateByClassID(CLASS_AudioManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kAudioManager, audio);
    SetMonoBehaviourScriptReader(&gReader);
    InstallMonoBehaviourHost();
    audio->PostLoad(0);
    gBehaviour = MakeFilterBehaviour();
    SetConsoleSink(nullptr, nullptr);
    // Without a running audio system or a behaviour the benchmarks would have nothing to call.
    if (audio->GetFMODSystem() == nullptr || gBehaviour == nullptr)
    {
        std::fprintf(stderr, "the audio manager or the filter behaviour did not start\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The strings have to match the benchmark function names, because the reporter finds the times
    // by them. Only this ratio is given a goal; the two below are printed for comparison.
    reporter.PrintRatio("OnAudioFilterRead round trip, 1024 x 2", "BM_FilterReadRoundTrip", "BM_EmptyManagedCall",
                        1.5);
    reporter.PrintRatio("... handed separate buffers, against the call", "BM_FilterReadSeparateBuffers",
                        "BM_EmptyManagedCall");
    reporter.PrintRatio("... handed separate buffers, against the call and two copies",
                        "BM_FilterReadSeparateBuffers", "BM_EmptyManagedCallWithCopies");
    benchmark::Shutdown();
    // The host and the reader are taken out while Mono is still up, and CleanupMono follows.
    UninstallMonoBehaviourHost();
    SetMonoBehaviourScriptReader(nullptr);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
