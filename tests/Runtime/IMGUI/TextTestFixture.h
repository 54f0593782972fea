#pragma once
// The text suites' fixture: fonts, textures, meshes and the time manager registered, a fake bitmap font
// with fixed advances, the DejaVu face as a dynamic font, and frames stepped by hand. Every generator is
// destroyed after each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/ManagerTest.h"
#include "tests/Runtime/IMGUI/FontFaceFiles.h"

class TextTest : public ManagerTest
{
protected:
    // Advances of the fake font: "a" 7, "b" 9, " " 5, "\u0141" 11, everything else printable 10. Glyphs
    // reach from 2 above the pen to 8 below it; lines are 20 apart; its own size is 16.
    static constexpr float kLineHeight = 20.0f;
    static float Advance(uint16_t c) { return c == 'a' ? 7.0f : c == 'b' ? 9.0f : c == ' ' ? 5.0f : c == 0x141 ? 11.0f : 10.0f; }

    TextTest()
        : ManagerTest({{CLASS_TimeManager, &RegisterClass_TimeManager}, &RegisterClass_Texture2D, &RegisterClass_Font,
                       &RegisterClass_Mesh},
                      ClassStage::kInitialized)
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        static bool started = false;
        if (!started)
        {
            started = true;
            InitializeFontEngine();
        }
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
    }

    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        for (InstanceID id : m_Made)
            DestroySingleObject(Object::FindLoadedObjectByID(id));
        m_Made.clear();
        ManagerTest::TearDown();
    }

    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(object, nullptr);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    Font* MakeFakeFont()
    {
        Font* font = Make<Font>(CLASS_Font);
        font->SetFontSize(16);
        font->SetLineSpacing(kLineHeight);
        font->SetAscent(12.0f);
        font->PostLoad(1);
        std::vector<uint16_t> characters;
        for (uint16_t c = 32; c < 127; ++c)
            characters.push_back(c);
        characters.push_back(0x141);
        for (uint16_t c : characters)
            font->AddCharacterInfo(Rectf(0.0f, 0.0f, 0.5f, 0.5f), Rectf(0.0f, 2.0f, Advance(c), 10.0f), Advance(c), c,
                                   false, 0, 0);
        return font;
    }

    // DejaVu Sans as a dynamic font on its own texture, as the player loads it.
    Font* MakeDejaVuFont(int size = 16)
    {
        Font* font = Make<Font>(CLASS_Font);
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(size);
        font->SetFontNamesNoRebuild({"DejaVu Sans"});
        font->SetFontData(ReadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        // The stored metrics of the face at 16 pixels, as the data writer keeps them.
        font->SetLineSpacing(19.0f * static_cast<float>(size) / 16.0f);
        font->SetAscent(15.0f * static_cast<float>(size) / 16.0f);
        font->SetTexture(Make<Texture2D>(CLASS_Texture2D));
        font->PostLoad(1);
        EXPECT_TRUE(font->RebuildTexture());
        return font;
    }

    static TextMeshGenerator2& Generate(const char* text, Font* font, int alignment = 0, float wrap = 0.0f,
                                        bool richText = false, bool pixelCorrect = true, int anchor = 0,
                                        float tabSize = 16.0f, int fontSize = 0)
    {
        return TextMeshGenerator2::Get(UTF16String(text), font, anchor, alignment, wrap, tabSize, 1.0f, richText,
                                       pixelCorrect, fontSize, 0);
    }

    void NextFrame() { m_Time->Update(); }

    TimeManager* m_Time = nullptr;
    std::vector<InstanceID> m_Made;
};
