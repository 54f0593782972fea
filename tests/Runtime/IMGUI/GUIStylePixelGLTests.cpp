// GUI style backgrounds drawn on a live OpenGL ES 2.0 context into a 256 x 256 render texture, through
// the built-in GUI shaders and the GUI clip texture, pixels read back and worked out by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Misc/InputEvent.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"
#include "tests/Runtime/IMGUI/FontFaceFiles.h"

#if HALVO_SANITIZED
// Mesa's driver modules carry dynamic TLS whose records the leak checker's tracer can misread at exit once
// shaders were compiled; the leak check stays on, only the tracking of __tls_get_addr blocks is left out.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
using GLTest::Pixel;

const int kTarget = 256;
const Pixel kClear{0, 0, 0, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kFrame{0, 255, 0, 255};
const Pixel kInterior{0, 0, 255, 255};

std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}

bool Near(const Pixel& a, const Pixel& b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

class GUIStylePixelGLTest : public CameraFixture
{
protected:
    GUIStylePixelGLTest()
        : CameraFixture({{CLASS_TextAsset, &RegisterClass_TextAsset},
                         {CLASS_Shader, &RegisterClass_Shader},
                         {CLASS_Material, &RegisterClass_Material},
                         {CLASS_Texture2D, &RegisterClass_Texture2D},
                         {CLASS_Font, &RegisterClass_Font},
                         {CLASS_GUIElement, &RegisterClass_GUIElement},
                         {CLASS_GUITexture, &RegisterClass_GUITexture, &GUITexture::InitializeClass, nullptr,
                          &GUITexture::CleanupClass}})
    {
    }

    void SetUp() override
    {
        CameraFixture::SetUp();
        ASSERT_TRUE(GLTest::EnsureContext(kGlesApi20)) << "no OpenGL ES 2.0 context for the test";
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(GetMainFramebuffer()));
        SetGraphicsDevice(&GLTest::GetDevice());
        GLTest::GetDevice().InvalidateState();
        InstallShaderBuilder();
        GUITexture::InitializeClass();
        InitializeBuiltinTextures();
        static bool fontEngine = false;
        if (!fontEngine)
        {
            fontEngine = true;
            InitializeFontEngine();
        }
        ResetGUIState();

        // The GUI shaders found by their resource names, as the player finds them (rows sorted by name).
        BuiltinResourceTable& table = GetResourceManager();
        table.resources.clear();
        for (const char* name : {"Internal-GUITexture.shader", "Internal-GUITextureClip.shader",
                                 "Internal-GUITextureClipText.shader"})
        {
            const BuiltinShaderText* text = FindBuiltinShaderText(name);
            ASSERT_NE(text, nullptr) << name;
            Shader* shader = static_cast<Shader*>(ProduceObject<Shader>(kMemRenderer, CreateAndRegister));
            Object::AllocateAndAssignInstanceID(shader);
            m_Assets.push_back(shader);
            shader->SetScript(TextAsset::ScriptString(text->text, STLAllocator<char>(kMemTextAsset)));
            ASSERT_TRUE(shader->IsSupported()) << name;
            table.resources.push_back(BuiltinResource{text->resourceName, CLASS_Shader, text->localIdentifier,
                                                      shader->GetInstanceID()});
        }
        table.initialised = true;

        m_Target = Make<RenderTexture>(CLASS_RenderTexture);
        m_Target->SetWidth(kTarget);
        m_Target->SetHeight(kTarget);
        ASSERT_TRUE(m_Target->Create());
        RenderTexture::SetActive(m_Target);
        GLCallLayer::Enable(true);
        GLCallLayer::Reset();
    }

    void TearDown() override
    {
        for (const GLErrorReport& report : GLCallLayer::GetErrors())
            ADD_FAILURE() << "GL error 0x" << std::hex << report.error << std::dec << " after "
                          << report.name;
        GLCallLayer::Disable();
        GLTest::GetDevice().SetShaders(nullptr, nullptr);
        RenderTexture::SetActive(nullptr);
        ResetGUIState();
        // The GUI's materials hold this test's shaders: they go with them.
        m_Assets.push_back(GetGUIBlendMaterial());
        m_Assets.push_back(GetGUITextMaterial());
        m_Assets.push_back(GetGUIClipTexture());
        CameraFixture::TearDown();
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        m_Assets.clear();
        CleanupBuiltinTextures();
        CleanupBuiltinResources();
        GUITexture::CleanupClass();
        UninstallShaderBuilder();
        SetGraphicsDevice(nullptr);
    }

    void ClearTarget()
    {
        gGL.glViewport(0, 0, kTarget, kTarget);
        gGL.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gGL.glClear(GL_COLOR_BUFFER_BIT);
    }

    // A square texture: the frame `border` texels wide in one colour, the rest in another, unfiltered.
    Texture2D* MakeFramedTexture(int size, int border, const Pixel& frame, const Pixel& interior)
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        m_Assets.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32));
        uint8_t* data = texture->GetRawImageData();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const bool edge = x < border || y < border || x >= size - border || y >= size - border;
                const Pixel& p = edge ? frame : interior;
                uint8_t* texel = data + (y * size + x) * 4;
                texel[0] = p.r;
                texel[1] = p.g;
                texel[2] = p.b;
                texel[3] = p.a;
            }
        texture->SetFilterMode(kTexFilterNearest);
        texture->UpdateImageData();
        return texture;
    }

    // One repaint pass over the target, with a clip pushed (absolute GUI coordinates) when given.
    template <class Body> void Repaint(const Rectf* clip, Body body)
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetEvent();
        event.type = kGUIRepaint;
        event.mousePosition = Vector2f(-100, -100);
        state.m_Clip.BeginOnGUI(event);
        state.BeginOnGUI(m_List);
        if (clip != nullptr)
            state.m_Clip.Push(event, *clip, Vector2f(0, 0), Vector2f(0, 0), false);
        body(state);
        if (clip != nullptr)
            state.m_Clip.Pop(event);
        state.EndOnGUI();
        state.m_Clip.EndOnGUI(event);
    }

    // The pixel at GUI position (x, y) of the target (GUI rows run down, read-back rows up).
    static Pixel At(int x, int y) { return GLTest::ReadPixel(x, kTarget - 1 - y); }

    RenderTexture* m_Target = nullptr;
    ScriptGUIState m_List;
    std::vector<Object*> m_Assets;
};

TEST_F(GUIStylePixelGLTest, ABackgroundHalfOutsideItsClipShowsOnlyInside)
{
    GUIStyle style;
    style.m_Normal.m_Background = MakeFramedTexture(4, 0, kRed, kRed)->GetInstanceID();
    ClearTarget();
    // The clip covers x 50..150, y 50..150; the background (0, 70)..(100, 110) in absolute pixels.
    const Rectf clip(50, 50, 100, 100);
    Repaint(&clip, [&](GUIState& gui)
            { style.Draw(gui, Rectf(-50, 20, 100, 40), GUIContent(), false, false, false, false); });
    const struct
    {
        int x, y;
        Pixel expected;
    } probes[] = {
        {52, 72, kRed},   {98, 108, kRed},  {75, 90, kRed},    {48, 90, kClear},
        {25, 90, kClear}, {75, 68, kClear}, {75, 112, kClear}, {2, 72, kClear},
    };
    for (const auto& p : probes)
    {
        const Pixel pixel = At(p.x, p.y);
        EXPECT_TRUE(Near(pixel, p.expected))
            << p.x << "," << p.y << ": " << Describe(pixel) << " expected " << Describe(p.expected);
    }
}

TEST_F(GUIStylePixelGLTest, ABorderedBackgroundKeepsItsFrameWhenStretched)
{
    GUIStyle style;
    style.m_Normal.m_Background = MakeFramedTexture(64, 8, kFrame, kInterior)->GetInstanceID();
    style.m_Border = RectOffset{8, 8, 8, 8};
    ClearTarget();
    const Rectf whole(0, 0, kTarget, kTarget);
    Repaint(&whole, [&](GUIState& gui)
            { style.Draw(gui, Rectf(20, 30, 200, 120), GUIContent(), false, false, false, false); });
    // The frame stays 8 pixels at every side: x 20..27 and 212..219, y 30..37 and 142..149.
    const struct
    {
        int x, y;
        Pixel expected;
    } probes[] = {
        {20, 90, kFrame},   {27, 90, kFrame},   {28, 90, kInterior},  {211, 90, kInterior},
        {212, 90, kFrame},  {219, 90, kFrame},  {220, 90, kClear},    {19, 90, kClear},
        {120, 30, kFrame},  {120, 37, kFrame},  {120, 38, kInterior}, {120, 141, kInterior},
        {120, 142, kFrame}, {120, 149, kFrame}, {120, 150, kClear},
    };
    for (const auto& p : probes)
    {
        const Pixel pixel = At(p.x, p.y);
        EXPECT_TRUE(Near(pixel, p.expected))
            << p.x << "," << p.y << ": " << Describe(pixel) << " expected " << Describe(p.expected);
    }
}
// Text through the text material in the style's text colour: it shows inside its rect and the clip, and
// the clip texture takes away the part of the text beyond the clip's right edge.
TEST_F(GUIStylePixelGLTest, LabelTextShowsInItsColourOnlyInsideTheClip)
{
    Font* font = Make<Font>(CLASS_Font);
    m_Assets.push_back(font);
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(32);
    font->SetFontNamesNoRebuild({"DejaVu Sans"});
    font->SetFontData(ReadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    font->SetLineSpacing(38.0f);
    font->SetAscent(30.0f);
    Texture2D* fontTexture = Make<Texture2D>(CLASS_Texture2D);
    m_Assets.push_back(fontTexture);
    font->SetTexture(fontTexture);
    font->PostLoad(1);
    ASSERT_TRUE(font->RebuildTexture());

    GUIStyle style;
    style.m_Font = font->GetInstanceID();
    style.m_Normal.m_TextColor = ColorRGBAf(1, 0, 1, 1);
    GUIContent content;
    content.m_Text = UTF16String("HHHHHHHH");
    ClearTarget();
    // The clip's right edge (x 100) cuts the text, which starts at x 20.
    const Rectf clip(0, 0, 100, kTarget);
    const Rectf label(20, 40, 230, 50);
    Repaint(&clip, [&](GUIState& gui) { style.Draw(gui, label, content, false, false, false, false); });
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
        {
            const Pixel p = At(x, y);
            // Glyph pixels blend magenta over black: red and blue alike, no green.
            if (p.r < 64 || p.g > 8 || std::abs(p.r - p.b) > 2)
                continue;
            const bool inRect = x >= 20 && x < 250 && y >= 40 && y < 90;
            if (inRect && x < 100)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(0, outside);
    TextMeshGenerator2::Flush();
}
} // namespace
