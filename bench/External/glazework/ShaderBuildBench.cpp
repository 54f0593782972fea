// Every built-in shader text parsed and built into its runtime shader, as shader assets do it on load
// (use passes and fallbacks resolved through the script mapper), against a fake ES 2.0 device that makes
// programs without GL: what is measured is the parse and the build, not the driver's compiler.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/RatioReporter.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"

namespace
{
std::vector<Shader*> gShaders;
size_t gSupported = 0;
size_t gTextBytes = 0;

void Discard(const char*, void*) {}

// The baseline: one pass over the same texts that counts their lines.
void BM_CountLinesOfBuiltinShaders(benchmark::State& state)
{
    size_t count = 0;
    const BuiltinShaderText* texts = GetBuiltinShaderTexts(&count);
    for (auto _ : state)
    {
        size_t lines = 0;
        for (size_t i = 0; i < count; ++i)
            for (const char* p = texts[i].text; *p != '\0'; ++p)
                lines += *p == '\n';
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_CountLinesOfBuiltinShaders)->Unit(benchmark::kMillisecond);

void BM_ParseAndBuildBuiltinShaders(benchmark::State& state)
{
    size_t count = 0;
    const BuiltinShaderText* texts = GetBuiltinShaderTexts(&count);
    for (auto _ : state)
    {
        gSupported = 0;
        for (size_t i = 0; i < count; ++i)
            gSupported += gShaders[i]->SetShaderText(
                TextAsset::ScriptString(texts[i].text, STLAllocator<char>(kMemTextAsset)));
    }
}
BENCHMARK(BM_ParseAndBuildBuiltinShaders)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RegisterAllEngineClasses();
    Object::InitializeAllClasses();
    InitializeManagerTable();
    Object::CallClassInitializers();
    FakeShaderDevice device;
    InstallShaderBuilder();
    SetConsoleSink(&Discard, nullptr);

    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::CreateByClassID(CLASS_ScriptMapper, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kScriptMapper, mapper);
    size_t count = 0;
    const BuiltinShaderText* texts = GetBuiltinShaderTexts(&count);
    for (size_t i = 0; i < count; ++i)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(CLASS_Shader, 0, kMemBaseObject, CreateAndRegister));
        mapper->AddShader(shader, texts[i].scriptName);
        gShaders.push_back(shader);
        gTextBytes += std::char_traits<char>::length(texts[i].text);
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsoleSink(nullptr, nullptr);
    // The median of the repetitions, in the unit the benchmark reports (milliseconds).
    const double time = reporter.Time("BM_ParseAndBuildBuiltinShaders");
    std::printf("\n%zu built-in shaders, %zu bytes of text, %zu supported\n", count, gTextBytes, gSupported);
    if (time >= 0)
        std::printf("%-48s %8.3f ms (goal: under 20 ms) %s\n", "All built-in shaders parsed and built", time,
                    time < 20.0 ? "met" : "MISSED");
    reporter.PrintRatio("Parse and build against a line count", "BM_ParseAndBuildBuiltinShaders",
                        "BM_CountLinesOfBuiltinShaders");
    benchmark::Shutdown();

    for (Shader* shader : gShaders)
        DestroySingleObject(shader);
    DestroySingleObject(mapper);
    UninstallShaderBuilder();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
