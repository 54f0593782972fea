// The text mesh generator cache and text layout: cached look-ups of 50 and 500 texts a frame against
// std::unordered_map look-ups of the same keys, and the pixel-correct layout of 1,000 glyphs against a plain
// loop that asks the font for the same glyphs, rounds them alike and writes the same quads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "bench/RatioReporter.h"

namespace
{
// Times the text generator cache when it hits and when it misses. Request fixes every part of the
// cache key but the text, so the benchmarks choose between a hit and a miss by what they asked for
// before and by when they flush. BM_CachedGet fills the cache and then only looks up, while
// BM_Generate empties it after each request so that the next one lays the text out again. The
// baselines do the matching work with a standard hash map and a plain loop. All generator requests
// use gFont, which main creates first and destroys after the last flush.
Font* gFont = nullptr;
// The quad indices are 16 bits wide and glyph i uses vertices 4 * i to 4 * i + 3, so this can grow
// to 16,384 at most. At 1,000 the highest index is 3,999.
const int kGlyphs = 1000;

std::vector<UTF16String> Labels(int count)
{
    std::vector<UTF16String> labels;
    for (int i = 0; i < count; ++i)
        labels.emplace_back(("Label number " + std::to_string(i)).c_str());
    return labels;
}

// The cache owns the result, so the reference must not be used after a Flush.
TextMeshGenerator2& Request(const UTF16String& text)
{
    return TextMeshGenerator2::Get(text, gFont, 0, 3, 0.0f, 16.0f, 1.0f, true, true, 0, 0);
}

void BM_CachedGet(benchmark::State& state)
{
    // Starts from an empty cache, so that it holds just this run's labels. The library calls the
    // function again for each argument and while it settles the iteration count.
    TextMeshGenerator2::Flush();
    const std::vector<UTF16String> labels = Labels(static_cast<int>(state.range(0)));
    for (const UTF16String& label : labels)
        Request(label);
    for (auto _ : state)
        for (const UTF16String& label : labels)
            benchmark::DoNotOptimize(&Request(label));
    TextMeshGenerator2::Flush();
}
// The arguments become part of the benchmark names, as in BM_CachedGet/50, which main uses to pair
// the ratios.
BENCHMARK(BM_CachedGet)->Arg(50)->Arg(500);

void BM_UnorderedMapGet(benchmark::State& state)
{
    const std::vector<UTF16String> labels = Labels(static_cast<int>(state.range(0)));
    std::vector<std::u16string> keys;
    std::unordered_map<std::u16string, int> map;
    for (const UTF16String& label : labels)
    {
        // Conversion to std::u16string happens here, untimed, so the loop below pays only for
        // hashing, comparing and finding.
        keys.push_back(label.ToU16String());
        map[keys.back()] = static_cast<int>(keys.size());
    }
    for (auto _ : state)
        for (const std::u16string& key : keys)
            benchmark::DoNotOptimize(map.find(key));
}
BENCHMARK(BM_UnorderedMapGet)->Arg(50)->Arg(500);

UTF16String GlyphText()
{
    std::string text;
    // Cycles through A to Z and then a to z, all of which main gives metrics. For i = 27, 27 % 52
    // % 26 is 1 and 32 is added for lower case, giving 'b'; i = 52 starts again at 'A'.
    for (int i = 0; i < kGlyphs; ++i)
        text.push_back(static_cast<char>('A' + i % 52 % 26 + (i % 52 >= 26 ? 'a' - 'A' : 0)));
    return UTF16String(text.c_str());
}

void BM_Generate(benchmark::State& state)
{
    const UTF16String text = GlyphText();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&Request(text));
        state.PauseTiming();
        // Without this the next request would be a hit and skip the layout. The timer is paused
        // because freeing the generator is not part of what is measured.
        TextMeshGenerator2::Flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Generate);

// The same glyph look-ups and quads, written into arrays that are already there.
void BM_PlainQuadLoop(benchmark::State& state)
{
    const UTF16String text = GlyphText();
    std::vector<ColorTexVertex> vertices(4 * kGlyphs + 4);
    std::vector<uint16_t> indices(6 * kGlyphs);
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        // The pen position starts again at zero in each iteration and moves on by the rounded
        // advance a.
        float x = 0.0f;
        for (int i = 0; i < kGlyphs; ++i)
        {
            Rectf vr, tr;
            bool flipped = false;
            gFont->GetCharacterRenderInfo(text.text[i], 0, 0, vr, tr, flipped);
            // Pixel-correct, as the generator is asked: the same quads need the same rounding.
            const float a = std::floor(gFont->GetCharacterWidth(text.text[i], 0, 0) + 0.5f);
            // Adding a half and taking the floor rounds halves upwards: 2.5 becomes 3 and -2.5
            // becomes -2.
            vr = Rectf(std::floor(vr.x + 0.5f), std::floor(vr.y + 0.5f), std::floor(vr.width + 0.5f),
                       std::floor(vr.height + 0.5f));
            ColorTexVertex* v = &vertices[4 * i];
            // Glyph y is negated for the vertices. With vr (0, 2, 8, 10) and x at 6, the corners
            // are (6, -2), (14, -2), (14, -12) and (6, -12).
            v[0] = {x + vr.x, -vr.y, 0.0f, white, tr.x, tr.y + tr.height};
            v[1] = {x + vr.x + vr.width, -vr.y, 0.0f, white, tr.x + tr.width, tr.y + tr.height};
            v[2] = {x + vr.x + vr.width, -(vr.y + vr.height), 0.0f, white, tr.x + tr.width, tr.y};
            v[3] = {x + vr.x, -(vr.y + vr.height), 0.0f, white, tr.x, tr.y};
            uint16_t* q = &indices[6 * i];
            const uint16_t b = static_cast<uint16_t>(4 * i);
            // Two triangles that share the diagonal from b to b + 2. Glyph 1 has b = 4 and writes
            // 5, 6, 4 and 6, 7, 4.
            q[0] = static_cast<uint16_t>(b + 1), q[1] = static_cast<uint16_t>(b + 2), q[2] = b;
            q[3] = static_cast<uint16_t>(b + 2), q[4] = static_cast<uint16_t>(b + 3), q[5] = b;
            x += a;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_PlainQuadLoop);
} // namespace

// The font needs its classes initialized first, and its size, spacing and characters are in place
// before any benchmark asks for a glyph. The flush comes before the font is destroyed because
// cached generators were made with it.
int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Mesh();
    RegisterClass_Font();
    Object::InitializeAllClasses();
    gFont = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    gFont->Reset();
    gFont->SetFontSize(16);
    gFont->SetLineSpacing(20.0f);
    gFont->PostLoad(1);
    for (uint16_t c = 32; c < 127; ++c)
        gFont->AddCharacterInfo(Rectf(0.0f, 0.0f, 0.05f, 0.05f), Rectf(0.0f, 2.0f, 8.0f, 10.0f),
                                static_cast<float>(6 + c % 5), c, false, 0, 0);

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("Cached look-up of 50 texts a frame", "BM_CachedGet/50", "BM_UnorderedMapGet/50", 3.0);
    // No goal is passed for this ratio, unlike the other two.
    reporter.PrintRatio("Cached look-up of 500 texts a frame", "BM_CachedGet/500", "BM_UnorderedMapGet/500");
    reporter.PrintRatio("Layout of 1,000 glyphs", "BM_Generate", "BM_PlainQuadLoop", 2.0);
    benchmark::Shutdown();
    TextMeshGenerator2::Flush();
    DestroySingleObject(gFont);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
