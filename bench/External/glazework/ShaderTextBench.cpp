// Reading shader text: the scanner alone, the whole parse and parse plus build of a large compiled
// shader (many sub-programs whose texts are whole programs), against a loop that only splits the same
// bytes into words and quoted strings.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "External/glazework/Builder/ShaderBuilder.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Parser/ParserShader.h"
#include "External/glazework/Parser/ShaderLexer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "bench/RatioReporter.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tools/shader-seeds/ShaderSampleTexts.h"

namespace
{
// Built on the first call and shared from then on. The benchmarks fetch it before their timed
// loops, so making the text is not measured and they all read the same bytes.
const std::string& LargeShader()
{
    static const std::string text = shadersamples::MakeLargeShaderText(100 * 1024);
    return text;
}

// The baseline: words (runs of non-blank bytes) and quoted strings, as views kept in a reused array.
void BM_SplitWordsAndStrings(benchmark::State& state)
{
    const std::string& text = LargeShader();
    std::vector<std::string_view> pieces;
    // Room for one piece per four bytes of text; clear() keeps the capacity, so once the array is
    // large enough the loop no longer allocates.
    pieces.reserve(text.size() / 4);
    for (auto _ : state)
    {
        pieces.clear();
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end)
        {
            const char c = *p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            {
                ++p;
                continue;
            }
            const char* start = p;
            if (c == '"')
            {
                // Both quotes belong to the piece. A backslash has no special meaning, and a
                // string without a closing quote runs to the end of the text.
                ++p;
                while (p < end && *p != '"')
                    ++p;
                if (p < end)
                    ++p;
            }
            else
            {
                // A quote also ends a word, so a"b" gives two pieces. Punctuation does not, so {x}
                // stays one.
                while (p < end && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != '"')
                    ++p;
            }
            pieces.emplace_back(start, p - start);
        }
        benchmark::DoNotOptimize(pieces.data());
        // Together with the line above, this makes the compiler treat the stored views as used, so
        // the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitWordsAndStrings);

void BM_LexLargeShader(benchmark::State& state)
{
    const std::string& text = LargeShader();
    ShaderErrors errors;
    for (auto _ : state)
    {
        // The scanner takes its error sink and its input through separate calls rather than
        // arguments, so both are set before the first token and undone in every round.
        Glazework::SetCurrentShaderErrors(&errors);
        Glazework::BeginScan(text.data(), text.size());
        int count = 0;
        while (Glazework::NextToken() != Glazework::TokEndOfInput)
            ++count;
        Glazework::EndScan();
        Glazework::SetCurrentShaderErrors(nullptr);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LexLargeShader);

// The whole parse into records; renderer type 7 keeps every sub-program, 8 only the ES 2.0 ones.
void BM_ParseLargeShader(benchmark::State& state)
{
    const std::string& text = LargeShader();
    // The value comes from Arg() at the registration below.
    const int rendererType = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        // A fresh object each round, so HasErrors speaks for this parse only. It and the parsed
        // shader are destroyed inside the loop, so their teardown is part of the measured time.
        ShaderErrors errors;
        std::unique_ptr<ParserShader> shader =
            ParseShaderText(text.data(), text.size(), rendererType, errors);
        if (shader == nullptr || errors.HasErrors())
        {
            state.SkipWithError("the large shader did not parse");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Each argument is appended to the benchmark's name, which gives the /7 and /8 that main looks up.
BENCHMARK(BM_ParseLargeShader)->Arg(kParserRendererGLES11)->Arg(kParserRendererGLES20);

// Parse and build into a runtime shader against a headless device with ES 2.0 capabilities whose
// programs are made without GL.
void BM_ParseAndBuildLargeShader(benchmark::State& state)
{
    const std::string& text = LargeShader();
    // One device serves all rounds, so its construction is not timed, and it outlives every shader
    // built in the loop.
    FakeShaderDevice device;
    for (auto _ : state)
    {
        ShaderErrors errors;
        ShaderDependencyList dependencies;
        std::unique_ptr<ParserShader> parsed;
        // Declared last and therefore destroyed first, while the parsed records and the dependency
        // list still exist.
        std::unique_ptr<IntShader> shader(ParseShader(text.data(), text.size(), dependencies, false, parsed,
                                                      errors, kParserRendererGLES20));
        if (shader == nullptr || errors.HasErrors())
        {
            state.SkipWithError("the large shader did not build");
            break;
        }
        benchmark::DoNotOptimize(shader.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndBuildLargeShader);
} // namespace

int main(int argc, char** argv)
{
    // The memory manager is set up for this thread before any benchmark runs and is cleaned up
    // last, after the shader library.
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // If a filter kept every benchmark from running, this call is the one that builds the text.
    printf("Shader text of %zu bytes\n", LargeShader().size());
    reporter.PrintRatio("Scan of a large shader", "BM_LexLargeShader", "BM_SplitWordsAndStrings");
    // Results are found by name, so these strings must change together with the benchmark
    // functions and their arguments.
    reporter.PrintRatio("Parse of a large shader (all sub-programs)", "BM_ParseLargeShader/7",
                        "BM_SplitWordsAndStrings", 4.0);
    reporter.PrintRatio("Parse of a large shader (ES 2.0 sub-programs)", "BM_ParseLargeShader/8",
                        "BM_SplitWordsAndStrings", 4.0);
    reporter.PrintRatio("Parse and build of a large shader (ES 2.0)", "BM_ParseAndBuildLargeShader",
                        "BM_SplitWordsAndStrings", 4.0);
    benchmark::Shutdown();
    Glazework::CleanupShaderLibrary();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
