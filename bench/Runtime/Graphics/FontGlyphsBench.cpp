// A dynamic font (DejaVu Sans, 16 pixels) asked for 200 and 1000 distinct glyphs in a fresh texture,
// against rendering the same glyphs with FreeType alone. Packing must not grow with the square of the
// glyph count, so both ratios stay within the same goal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "bench/RatioReporter.h"

namespace
{
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kSize = 16;
const double kGoal = 2.0;

// The whole font file in memory, which becomes the font's data through SetFontData. The FreeType
// arm doesn't use it: gFace opens the same file by its path.
std::vector<char> gFaceData;
// Filled once in main before the benchmarks run. Both arms read the first 200 or 1000 entries, so
// they work on the same glyphs in the same order.
std::vector<uint16_t> gCharacters;
Font* gFont = nullptr;
FT_Library gLibrary = nullptr;
FT_Face gFace = nullptr;

// The first count characters from U+0021 on that the face has a glyph for.
void CollectCharacters(size_t count)
{
    // The scan starts just after the space and ends at 0xFFFE, so each code fits in uint16_t and
    // the cast loses nothing.
    for (unsigned c = 0x21; c < 0xFFFF && gCharacters.size() < count; ++c)
        if (FT_Get_Char_Index(gFace, c) != 0)
            gCharacters.push_back(static_cast<uint16_t>(c));
}

void BM_RequestCharacters(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        // The rebuild happens with the timer stopped, so the time covers only the request.
        state.PauseTiming();
        gFont->RebuildTexture();
        state.ResumeTiming();
        const bool done = gFont->RequestCharacters(gCharacters.data(), count, 0, 0);
        benchmark::DoNotOptimize(done);
    }
}
// Each Arg becomes part of the benchmark's name, such as BM_RequestCharacters/200, and main looks
// the results up by those names.
BENCHMARK(BM_RequestCharacters)->Arg(200)->Arg(1000);

void BM_FreeTypeRender(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // FreeType takes sizes in 1/64 point: 16 * 64 = 1024 is 16 points, and at 72 dpi a
            // point is one pixel, so this gives 16 pixels. The zero width means the same as the
            // height.
            FT_Set_Char_Size(gFace, 0, kSize * 64, 72, 72);
            // The bitmap lives in the face's single glyph slot and the next load replaces it, so
            // this arm measures rendering without keeping or packing anything.
            FT_Load_Char(gFace, gCharacters[i], FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
            benchmark::DoNotOptimize(gFace->glyph->bitmap.buffer);
        }
    }
}
BENCHMARK(BM_FreeTypeRender)->Arg(200)->Arg(1000);
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Font();
    Object::InitializeAllClasses();
    InitializeFontEngine();
    // No graphics device is created in this program, so the texture size limit is set by hand.
    gGraphicsCaps.maxTextureSize = 4096;

    gFaceData.resize(static_cast<size_t>(GetFileLength(kFace)));
    // The order of the tests matters: an empty file stops before the read, and the face is opened
    // only once the library is initialised.
    if (gFaceData.empty() || !ReadFromFile(kFace, gFaceData.data(), gFaceData.size()) ||
        FT_Init_FreeType(&gLibrary) != 0 || FT_New_Face(gLibrary, kFace, 0, &gFace) != 0)
    {
        fprintf(stderr, "%s does not open\n", kFace);
        return 1;
    }
    // Needs the open face, and 1000 is the largest count that either benchmark asks for.
    CollectCharacters(1000);
    gFont = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    gFont->Reset();
    gFont->SetConvertCase(Font::kDynamicFont);
    gFont->SetFontSize(kSize);
    gFont->SetFontNamesNoRebuild({"Arial"});
    gFont->SetFontData(gFaceData);
    gFont->PostLoad(1);
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    texture->Reset();
    gFont->SetTexture(texture);

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    reporter.PrintRatio("200 glyphs packed against rendered alone", "BM_RequestCharacters/200",
                        "BM_FreeTypeRender/200", kGoal);
    reporter.PrintRatio("1000 glyphs packed against rendered alone", "BM_RequestCharacters/1000",
                        "BM_FreeTypeRender/1000", kGoal);
    benchmark::Shutdown();
    DestroySingleObject(gFont);
    DestroySingleObject(texture);
    // The face goes before its library, because FT_Done_FreeType also destroys the faces still
    // open in it.
    FT_Done_Face(gFace);
    FT_Done_FreeType(gLibrary);
    CleanupFontEngine();
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
