// Animated collection sprites from scripts: the Update of 1,000 sprites playing a looping clip against a
// plain managed loop doing the same clock-to-frame mapping over arrays (goal: within 2x), on updates that
// keep the shown frame; and, for the record, with a new frame every other update, where the sprites switch
// sprite through the base's cheap path and the loop writes the same positions, normals, tangents, texture
// coordinates and bounds to a mesh.
//
//   bench_animated_sprites [benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/Game/FirstPassBench.h"
#include "bench/RatioReporter.h"

namespace
{
const int kSprites = 1000;

using namespace FirstPassBench;

// range(0) is the clip: 0 a new frame every other update, 1 one frame held.
void RunLoop(benchmark::State& state, const char* loop)
{
    const int clip = static_cast<int>(state.range(0));
    if (CallInt("SetUp", {kSprites, clip}) != kSprites)
    {
        state.SkipWithError("the sprites did not play");
        return;
    }
    MonoMethod* method = mono_class_get_method_from_name(gLoops, loop, 0);
    EngineScriptingBench::RunManagedLoop(state, method, nullptr, kSprites);
}

void BM_AnimatedUpdate(benchmark::State& state)
{
    RunLoop(state, "UpdateSprites");
}
BENCHMARK(BM_AnimatedUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainMapping(benchmark::State& state)
{
    RunLoop(state, state.range(0) == 0 ? "MapAndShowFrames" : "MapFrames");
}
BENCHMARK(BM_PlainMapping)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    if (!Start(&argc, argv, "animated-sprite-bench", "AnimatedSpriteBenchScripts.dll", "AnimatedSpriteLoops"))
        return 1;
    if (MakeScript("SpriteSheet2D") == nullptr || MakeScript("SpriteClipLibrary2D") == nullptr ||
        MakeScript("AnimatedSprite2D") == nullptr)
    {
        std::fprintf(stderr, "the animated sprite bench scripts did not load\n");
        return 1;
    }
    InstallHost();
    // Every update is a 1/60 s frame.
    TimeManager* time =
        static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kTimeManager, time);
    time->SetTime(1.0);
    time->SetTime(1.0 + 1.0 / 60.0);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    reporter.PrintRatio("Update of 1,000 animated sprites keeping their frame", "BM_AnimatedUpdate/1",
                        "BM_PlainMapping/1", 2.0);
    reporter.PrintRatio("Update of 1,000 animated sprites, a new frame every other update", "BM_AnimatedUpdate/0",
                        "BM_PlainMapping/0");
    benchmark::Shutdown();
    Stop();
    return 0;
}
