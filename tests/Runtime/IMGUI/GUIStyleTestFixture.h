#pragma once
// The style suites' fixture: the text fixture's fake font (fixed advances, lines 20 apart), a headless
// device with the built-in textures, and recorders of every texture quad and every text a style draws.
// Each test runs inside one OnGUI bracket of the global GUI state for the event type it asks for.

#include <vector>

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/ScriptGUIState.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/IMGUI/TextTestFixture.h"

struct DrawnQuad
{
    Rectf rect;
    Texture* texture;
    int borders[4];
    ColorRGBA32 color;
    Rectf clip; // the active GUI clip rect when drawn
};

struct DrawnText
{
    Rectf rect;
    ColorRGBAf color;
    Rectf clip;
};

class RecordingGUIBackend : public GUITextureDrawingBackend, public GUIStyleTextObserver
{
public:
    void SaveMatrices() override {}
    void RestoreMatrices() override {}
    void LoadPixelMatrix() override {}
    void DrawTexture(const Rectf& rect, Texture& texture, ColorRGBA32 color, Halvo::Material*) override
    {
        quads.push_back({rect, &texture, {0, 0, 0, 0}, color, GetGUIClipRect()});
    }
    void DrawTextureWithBorders(const Rectf& rect, Texture& texture, int l, int r, int t, int b,
                                ColorRGBA32 color, Halvo::Material*) override
    {
        quads.push_back({rect, &texture, {l, r, t, b}, color, GetGUIClipRect()});
    }
    void OnDrawText(const Rectf& rect, const TextMeshGenerator2&, const ColorRGBAf& color) override
    {
        texts.push_back({rect, color, GetGUIClipRect()});
    }
    // The quads of one texture, in order.
    std::vector<DrawnQuad> Of(const Texture* texture) const
    {
        std::vector<DrawnQuad> found;
        for (const DrawnQuad& quad : quads)
            if (quad.texture == texture)
                found.push_back(quad);
        return found;
    }
    void Clear()
    {
        quads.clear();
        texts.clear();
    }

    std::vector<DrawnQuad> quads;
    std::vector<DrawnText> texts;
};

class GUIStyleTest : public TextTest
{
protected:
    GUIStyleTest()
    {
        RegisterTestClasses({&RegisterClass_TextAsset, &RegisterClass_Shader, &RegisterClass_Material},
                            ClassStage::kInitialized);
    }

    void SetUp() override
    {
        TextTest::SetUp();
        ResetGUIState();
        SetGraphicsDevice(&m_Device);
        InitializeBuiltinTextures();
        SetGUITextureDrawingBackend(&m_Backend);
        SetGUIStyleTextObserver(&m_Backend);
        m_Font = MakeFakeFont();
        m_Style.m_Font = m_Font->GetInstanceID();
    }

    void TearDown() override
    {
        SetGUIStyleTextObserver(nullptr);
        SetGUITextureDrawingBackend(nullptr);
        CleanupBuiltinTextures();
        SetGraphicsDevice(nullptr);
        ResetGUIState();
        GetGUIRunState().m_HotControl = 0;
        TextTest::TearDown();
    }

    // A 64 x 64 texture to stand for a background or an image.
    Texture2D* MakeTexture(int width = 64, int height = 64)
    {
        Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
        texture->InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }

    // Runs body inside OnGUI for an event of the type with the mouse at (x, y); a clip rect other than
    // none is pushed around it.
    template <class Body>
    void OnGUI(int type, Body body, const Vector2f& mouse = Vector2f(-1000.0f, -1000.0f),
               const Rectf* clip = nullptr)
    {
        GUIState& state = GetGUIState();
        InputEvent& event = state.GetEvent();
        event.type = type;
        event.mousePosition = mouse;
        event.delta = Vector2f(0.0f, 0.0f);
        state.m_Clip.BeginOnGUI(event);
        state.BeginOnGUI(m_List);
        if (clip != nullptr)
            state.m_Clip.Push(event, *clip, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
        body(state);
        if (clip != nullptr)
            state.m_Clip.Pop(event);
        state.EndOnGUI();
        state.m_Clip.EndOnGUI(event);
    }

    static GUIContent Content(const UTF16String& text, int image = 0)
    {
        GUIContent content;
        content.m_Text = text;
        content.m_Image = image;
        return content;
    }

    HeadlessGfxDevice m_Device{256, 256};
    RecordingGUIBackend m_Backend;
    ScriptGUIState m_List;
    GUIStyle m_Style;
    Font* m_Font = nullptr;
};
