// GUI style drawing and measuring: a repaint of 200 labelled buttons through GUIStyle::DrawControl against
// the same background quads and text draws issued directly, and CalcSize of a cached text against the cache
// look-up of the same key. Drawing runs on a headless device behind a counting quad backend, so both arms
// measure the engine's own work per control (state choice, rounding, clip, material and text set-up), not a
// driver's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/RatioReporter.h"

namespace
{
// Times the drawing and measuring of GUI styles, each against a hand-written arm that does the
// same work with fewer layers. The main function builds one font, one background texture and one
// device, which all the benchmarks share through globals. Buttons turns them into 200 rects,
// labels and a style, and Repaint wraps each drawing arm in the same event bracket, so the arms
// differ only in the body they pass. Quads end in gBackend, which adds up some of their arguments
// instead of drawing. The ratios are worked out at the end from the benchmarks' names.
const int kButtons = 200;

// Folding arguments into sum gives every quad an observable result at almost no cost. The sum is
// handed to DoNotOptimize after the timed loop.
class CountingBackend : public GUITextureDrawingBackend
{
public:
    void SaveMatrices() override {}
    void RestoreMatrices() override {}
    void LoadPixelMatrix() override {}
    void DrawTexture(const Rectf&, Texture&, ColorRGBA32 color, Halvo::Material*) override { sum += color.r; }
    void DrawTextureWithBorders(const Rectf& rect, Texture&, int left, int, int, int, ColorRGBA32 color,
                                Halvo::Material*) override
    {
        // A negative float converted to unsigned is undefined behaviour, so x has to stay at or
        // above zero here. The layout in Buttons keeps it between 10 and 490.
        sum += static_cast<unsigned>(rect.x) + static_cast<unsigned>(left) + color.a;
    }
    // Unsigned on purpose of the arithmetic: it is never reset between benchmarks, and an unsigned
    // sum wraps where a signed one would overflow.
    unsigned sum = 0;
};

Font* gFont = nullptr;
Texture2D* gBackground = nullptr;
CountingBackend gBackend;

// The workload of both drawing arms. It reads the instance ids of gFont and gBackground, so it can
// only be built after main has made them.
struct Buttons
{
    std::vector<Rectf> rects;
    std::vector<GUIContent> contents;
    GUIStyle style;

    Buttons()
    {
        style.m_Font = gFont->GetInstanceID();
        style.m_Normal.m_Background = gBackground->GetInstanceID();
        style.m_Normal.m_TextColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
        // BM_DirectButtonDraws repeats the border, padding, alignment and text colour as literals.
        // A change here has to be made there too, or the two arms no longer draw the same thing.
        style.m_Border = RectOffset{6, 6, 6, 6};
        style.m_Padding = RectOffset{4, 4, 3, 3};
        style.m_Alignment = 4;
        for (int i = 0; i < kButtons; ++i)
        {
            // Four columns 160 apart and rows 24 apart, so buttons of 150 by 22 never overlap.
            // Button 5 is in column 1 of row 1, at (170, 34); the last one, 199, is at (490,
            // 1186).
            rects.push_back(Rectf(static_cast<float>(10 + (i % 4) * 160),
                                  static_cast<float>(10 + (i / 4) * 24), 150.0f, 22.0f));
            GUIContent content;
            // Each label is different, so each button asks the generator cache for a key of its
            // own.
            content.m_Text = UTF16String(("Button " + std::to_string(i)).c_str());
            contents.push_back(content);
        }
    }
};

// One repaint's OnGUI bracket around body, the mouse away from every button.
template <class Body> void Repaint(GUIState& gui, ScriptGUIState& list, Body body)
{
    // This is a reference to the state's own event, so the writes below are what the controls see,
    // and the same event closes the clip bracket.
    InputEvent& event = gui.GetEvent();
    event.type = 7;
    event.mousePosition = Vector2f(-100.0f, -100.0f);
    // The brackets nest: the clip opens first and closes last, around the GUI state's own.
    gui.m_Clip.BeginOnGUI(event);
    gui.BeginOnGUI(list);
    body();
    gui.EndOnGUI();
    gui.m_Clip.EndOnGUI(event);
}

void BM_DrawControlButtons(benchmark::State& state)
{
    Buttons buttons;
    GUIState& gui = GetGUIState();
    ScriptGUIState list;
    for (auto _ : state)
        Repaint(gui, list,
                [&]
                {
                    // The ids 100 to 299 give each button its own control id.
                    for (int i = 0; i < kButtons; ++i)
                        buttons.style.DrawControl(gui, buttons.rects[i], buttons.contents[i], 100 + i, false);
                });
    benchmark::DoNotOptimize(gBackend.sum);
}
BENCHMARK(BM_DrawControlButtons);

// The quads and the text draws a button makes, issued directly: the background over the rect, the
// cached generator of the label drawn at its anchor with the text material.
void BM_DirectButtonDraws(benchmark::State& state)
{
    Buttons buttons;
    GUIState& gui = GetGUIState();
    ScriptGUIState list;
    // Materials and property ids are fetched once, outside the timed loop, so their look-ups are
    // not charged to the direct arm.
    Halvo::Material* blend = GetGUIBlendMaterial();
    Halvo::Material* text = GetGUITextMaterial();
    const ShaderPropertyID color = Glazework::PropertyNameToID("_Color");
    const ShaderPropertyID mainTex = Glazework::PropertyNameToID("_MainTex");
    GfxDevice* device = GetGraphicsDevice();
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
        Repaint(gui, list,
                [&]
                {
                    for (int i = 0; i < kButtons; ++i)
                    {
                        const Rectf& r = buttons.rects[i];
                        DrawGUITextureWithBorders(r, gBackground, 6, 6, 6, 6, white, blend);
                        // The text, font, anchor and sizes form the cache key. The first iteration
                        // may have to build the 200 generators; later ones are meant to find them.
                        TextMeshGenerator2& generator = TextMeshGenerator2::Get(
                            buttons.contents[i].m_Text, gFont, 4, 3, 0.0f, 16.0f, 1.0f, true, true, 0, 0);
                        text->SetPropertiesChanged();
                        // Without a writable sheet the colour and texture are left as they were,
                        // and the text is still drawn.
                        if (Glazework::PropertySheet* sheet = text->GetWritableProperties())
                        {
                            sheet->SetVector(color, Vector4f(0.2f, 0.2f, 0.2f, 1.0f));
                            sheet->SetTexture(mainTex, gFont->GetTexture());
                        }
                        // The view is replaced, not multiplied, by the label's translation. Saving
                        // it here and putting it back after the passes keeps one label's offset
                        // from reaching the next button.
                        const Matrix4x4f view = device->GetViewMatrix();
                        // The rect less the style's padding: 4 on the left and right, 3 above and
                        // below. Button 0, at (10, 10) and 150 by 22, gives (14, 13) and 142 by
                        // 16.
                        const Vector2f offset = generator.GetTextOffset(
                            Rectf(r.x + 4.0f, r.y + 3.0f, r.width - 8.0f, r.height - 6.0f));
                        Matrix4x4f translate;
                        translate.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
                        device->SetViewMatrix(translate);
                        // A pass for which SetPass returns null draws nothing.
                        for (int pass = 0; pass < text->GetPassCount(); ++pass)
                            if (const ChannelAssignments* channels = text->SetPass(pass, 0))
                                generator.Render(*channels);
                        device->SetViewMatrix(view);
                    }
                });
    benchmark::DoNotOptimize(gBackend.sum);
}
BENCHMARK(BM_DirectButtonDraws);

void BM_CalcSizeCached(benchmark::State& state)
{
    GUIStyle style;
    style.m_Font = gFont->GetInstanceID();
    style.m_Padding = RectOffset{4, 4, 3, 3};
    GUIContent content;
    content.m_Text = UTF16String("A cached label");
    // This untimed call fills the cache, so that the loop measures look-ups and not the first
    // layout.
    style.CalcSize(content);
    for (auto _ : state)
        benchmark::DoNotOptimize(style.CalcSize(content));
}
BENCHMARK(BM_CalcSizeCached);

// The look-up CalcSize makes: the same key as its generator for the rect (0, 0, 0, 0).
void BM_GeneratorGetSameKey(benchmark::State& state)
{
    const UTF16String text("A cached label");
    // Warms the cache here as well, so this benchmark does not depend on another having run first,
    // as when a filter selects it alone.
    TextMeshGenerator2::Get(text, gFont, 0, 3, 0.0f, 16.0f, 1.0f, true, true, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            &TextMeshGenerator2::Get(text, gFont, 0, 3, 0.0f, 16.0f, 1.0f, true, true, 0, 0));
}
BENCHMARK(BM_GeneratorGetSameKey);
} // namespace

// Classes are registered and initialized before the first object is created, and the device,
// backend, font and background exist before any benchmark runs. Teardown goes the other way:
// cached generators are flushed while their font is alive, the global pointers to the backend and
// the local device are cleared, and objects are destroyed before their classes are cleaned up.
int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Mesh();
    RegisterClass_Font();
    RegisterClass_Texture2D();
    RegisterClass_TextAsset();
    RegisterClass_Shader();
    RegisterClass_Material();
    Object::InitializeAllClasses();
    HeadlessGfxDevice device(64, 64);
    SetGraphicsDevice(&device);
    SetGUITextureDrawingBackend(&gBackend);

    gFont = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    gFont->Reset();
    gFont->SetFontSize(16);
    gFont->SetLineSpacing(20.0f);
    gFont->PostLoad(1);
    // Covers printable ASCII, 32 to 126, which includes every character of the labels. Advances
    // run from 6 to 10 so that widths vary: 'B' is 66, and 66 % 5 is 1, so it gets 7.
    for (uint16_t c = 32; c < 127; ++c)
        gFont->AddCharacterInfo(Rectf(0.0f, 0.0f, 0.05f, 0.05f), Rectf(0.0f, 2.0f, 8.0f, 10.0f),
                                static_cast<float>(6 + c % 5), c, false, 0, 0);
    gBackground = NewTexture2DFromCode(4);
    gBackground->InitTexture(32, 32, kTexFormatRGBA32);

    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n");
    // The names must match the registered functions exactly, since the compiler cannot check the
    // strings. The last argument is the goal for the ratio.
    reporter.PrintRatio("200 labelled buttons, DrawControl", "BM_DrawControlButtons", "BM_DirectButtonDraws",
                        1.5);
    reporter.PrintRatio("CalcSize of a cached text", "BM_CalcSizeCached", "BM_GeneratorGetSameKey", 1.3);
    benchmark::Shutdown();
    TextMeshGenerator2::Flush();
    DestroyGUIState();
    SetGUITextureDrawingBackend(nullptr);
    SetGraphicsDevice(nullptr);
    DestroySingleObject(gBackground);
    DestroySingleObject(gFont);
    Object::CleanupAllClasses();
    GetMemoryManager().ThreadCleanup();
    return 0;
}
