// The Animation component's sampling and binding against their baselines in the same run: Sample of 8
// states over 60 transform targets by the fast path against the general path on the same component (goal:
// fast at most 0.7x) and against a plain loop that evaluates the same curves and writes the same floats
// (goal 2x); RebuildBindings of a 500-curve clip against inserting the same keys into std::unordered_set
// (goal 2x). Global new calls per sample and per update are printed (goal 0).

#include <atomic>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "bench/RatioReporter.h"

namespace
{
// BuildScenes fills gScene with two separate hierarchies, one whose component is sampled and one
// whose component rebinds a large clip. The benchmarks only read that shared state or call into
// its components, and the times of the states are not moved between samples, so repeated passes do
// the same work. The raw loop takes its curves and times from those same states. Allocation
// counting comes after the timed runs, because it moves the animation forward and installs an
// observer on global new. Class registration has to precede the scenes, and the scenes the
// benchmarks.
const int kStates = 8;
const int kTargets = 60;
const int kBindingCurves = 500;
const int kBindingGroups = 25;

// Only the total matters and no other data is published through it, so relaxed increments are
// enough. It counts only while PrintAllocations has the observer installed.
std::atomic<long long> gNewCalls{0};
void CountNew(size_t)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
}

// The cast is unchecked: classID must be the ID of T, and the class must already be registered and
// initialized.
template <class T> T* Make(int classID)
{
    return static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
}

// The transform is attached before it gets a parent. The name matters, as the curve paths are made
// of these names joined by slashes.
Halvo::GameObject* MakeNode(const std::string& name, Transform* parent)
{
    Halvo::GameObject* gameObject = Make<Halvo::GameObject>(CLASS_GameObject);
    gameObject->SetName(name.c_str());
    Transform* transform = Make<Transform>(CLASS_Transform);
    transform->Reset();
    gameObject->AttachComponent(*transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    return gameObject;
}

// Position keys at 0, 0.5 and 1 s: x holds offset, y goes 0, 1, 0 and z goes 0, 0, 1. Called
// before the clip's PostLoad in both scenes.
void AddCurve(AnimationClip& clip, const std::string& path, float offset)
{
    Vector3Curve record;
    record.path = path;
    Keyframe<Vector3f> keys[3] = {Keyframe<Vector3f>(0.0f, Vector3f(offset, 0, 0)),
                                  Keyframe<Vector3f>(0.5f, Vector3f(offset, 1, 0)),
                                  Keyframe<Vector3f>(1.0f, Vector3f(offset, 0, 1))};
    record.curve.Assign(keys, keys + 3);
    clip.GetPositionCurves().push_back(record);
}

// Plain pointers to objects made in BuildScenes. states follows the clip numbers, raw has one slot
// per target, and bindingKeys has one string per curve of the large clip.
struct Scene
{
    Animation* animation = nullptr;
    std::vector<AnimationState*> states;
    std::vector<Vector3f> raw;
    Animation* binding = nullptr;
    std::vector<std::string> bindingKeys;
} gScene;

void BuildScenes()
{
    Halvo::GameObject* root = MakeNode("root", nullptr);
    Transform* rootTransform = root->GetTransformPtr();
    for (int i = 0; i < kTargets; ++i)
        MakeNode("bone" + std::to_string(i), rootTransform);
    Animation::Animations clips;
    for (int s = 0; s < kStates; ++s)
    {
        AnimationClip* clip = Make<AnimationClip>(CLASS_AnimationClip);
        clip->SetName(("clip" + std::to_string(s)).c_str());
        clip->SetWrapMode(kWrapModeLoop);
        // Each clip drives all 60 bones, so one sample blends 8 * 60 = 480 position curves. The
        // state number serves as the offset, which gives the clips different values.
        for (int i = 0; i < kTargets; ++i)
            AddCurve(*clip, "bone" + std::to_string(i), static_cast<float>(s));
        clip->PostLoad(0);
        clips.push_back(PPtr<AnimationClip>(clip));
    }
    gScene.animation = Make<Animation>(CLASS_Animation);
    gScene.animation->SetClips(clips);
    root->AttachComponent(*gScene.animation);
    root->Activate();
    for (int s = 0; s < kStates; ++s)
    {
        // States are looked up by clip name, so the clips have to be named and handed to the
        // component first.
        AnimationState* state = gScene.animation->GetState("clip" + std::to_string(s));
        state->SetEnabled(true);
        state->SetWeightImmediate(1.0f / kStates, false);
        // Integer division splits the states over two layers: 0 to 3 go to layer 0 and 4 to 7 to
        // layer 1. The weights are 0.125 each, and the start times run from 0 to 0.7 s so that the
        // states sit at different points of their curves.
        state->SetLayer(s / 4);
        state->SetTime(0.1 * s);
        gScene.states.push_back(state);
    }
    // One sample before any timing, so work done only on the first call stays out of the results.
    gScene.animation->Sample();
    gScene.raw.resize(kTargets);

    // The binding scene: 25 groups of 20 bones, one clip with a curve per bone.
    Halvo::GameObject* bindingRoot = MakeNode("bindingRoot", nullptr);
    AnimationClip* big = Make<AnimationClip>(CLASS_AnimationClip);
    big->SetName("big");
    for (int g = 0; g < kBindingGroups; ++g)
    {
        Halvo::GameObject* group = MakeNode("group" + std::to_string(g), bindingRoot->GetTransformPtr());
        // 500 / 25 gives 20 bones per group. Bone names repeat between groups, and only the group
        // prefix makes the 500 paths distinct.
        for (int b = 0; b < kBindingCurves / kBindingGroups; ++b)
        {
            const std::string name = "bone" + std::to_string(b);
            MakeNode(name, group->GetTransformPtr());
            const std::string path = "group" + std::to_string(g) + "/" + name;
            AddCurve(*big, path, 0.0f);
            // One key per curve, such as group3/bone7 followed by the two other fields, with line
            // breaks between them. Since they all differ, the set baseline really inserts 500
            // elements.
            gScene.bindingKeys.push_back(path + "\n4\nm_LocalPosition");
        }
    }
    big->PostLoad(0);
    gScene.binding = Make<Animation>(CLASS_Animation);
    gScene.binding->SetClips(Animation::Animations{PPtr<AnimationClip>(big)});
    bindingRoot->AttachComponent(*gScene.binding);
    bindingRoot->Activate();
    // The states are built here, ahead of the timed loop, which then measures RebuildBindings
    // alone.
    gScene.binding->BuildAnimationStates();
}

void BM_SampleFast(benchmark::State& state)
{
    for (auto _ : state)
        gScene.animation->Sample();
}
BENCHMARK(BM_SampleFast);

// Runs on the same component and state times as BM_SampleFast, so the two differ only in the path
// taken.
void BM_SampleGeneral(benchmark::State& state)
{
    for (auto _ : state)
        gScene.animation->SampleGeneralPath();
}
BENCHMARK(BM_SampleGeneral);

// The same curves evaluated at the same times and blended with fixed weights into plain floats.
void BM_RawCurveLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int k = 0; k < kTargets; ++k)
        {
            Vector3f sum(0, 0, 0);
            // Needs a curve at each index from 0 to 59 in each state. The cast to a Vector3f curve
            // holds because the clips were given position curves only. Layers are ignored: the
            // fixed weights, 8 * 0.125, add up to 1.
            for (AnimationState* s : gScene.states)
                sum += static_cast<AnimationCurve<Vector3f>*>(s->GetCurve(k))->EvaluateClamp(s->GetWrappedTime()) *
                       (1.0f / kStates);
            gScene.raw[static_cast<size_t>(k)] = sum;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RawCurveLoop);

void BM_RebuildBindings(benchmark::State& state)
{
    for (auto _ : state)
        gScene.binding->RebuildBindings();
}
BENCHMARK(BM_RebuildBindings);

void BM_UnorderedSetInsert(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unordered_set<std::string> keys;
        // Room for 1024 keys up front means the 500 inserts never rehash. The set is new in each
        // pass, so its construction and destruction are timed too.
        keys.reserve(1024);
        for (const std::string& key : gScene.bindingKeys)
            keys.insert(key);
        benchmark::DoNotOptimize(keys.size());
    }
}
BENCHMARK(BM_UnorderedSetInsert);

void PrintAllocations()
{
    SetGlobalNewObserver(&CountNew);
    const int rounds = 1000;
    long long before = gNewCalls.load();
    for (int i = 0; i < rounds; ++i)
        gScene.animation->Sample();
    const long long sampleCalls = gNewCalls.load() - before;
    double now = 1.0;
    // One update before the counter is read, so allocations of the first update are not charged to
    // the steady state.
    gScene.animation->UpdateAnimation(now);
    before = gNewCalls.load();
    for (int i = 0; i < rounds; ++i)
        gScene.animation->UpdateAnimation(now += 0.016);
    const long long updateCalls = gNewCalls.load() - before;
    // Removed before printing, so counting ends with the measured calls. Dividing by the rounds
    // makes rare allocations visible: 5 calls in 1000 samples print as 0.005.
    SetGlobalNewObserver(nullptr);
    printf("global new calls per Sample: %.3f, per update: %.3f (goal 0)\n", static_cast<double>(sampleCalls) / rounds,
           static_cast<double>(updateCalls) / rounds);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_GameObject();
    RegisterClass_Transform();
    RegisterClass_Behaviour();
    RegisterClass_AnimationClip();
    RegisterClass_Animation();
    Object::InitializeAllClasses();
    // Both scenes are built whatever the benchmark filter selects, since PrintAllocations samples
    // the first one in any case.
    BuildScenes();

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Sample, fast path against general", "BM_SampleFast", "BM_SampleGeneral", 0.7);
    reporter.PrintRatio("Sample, fast path against a raw curve loop", "BM_SampleFast", "BM_RawCurveLoop", 2.0);
    reporter.PrintRatio("RebuildBindings of 500 curves", "BM_RebuildBindings", "BM_UnorderedSetInsert", 2.0);
    PrintAllocations();
    benchmark::Shutdown();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
