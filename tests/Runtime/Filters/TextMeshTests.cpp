// The text mesh over a bitmap font whose glyphs are 10 x 10 pixels: its defaults, when it regenerates,
// where lines and glyphs land in local space, the renderer hand-over and the stored form.

#include <algorithm>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Camera/CameraTestFixture.h"

namespace
{
class TextMeshTest : public CameraFixture
{
protected:
    TextMeshTest()
        : CameraFixture({{CLASS_Font, &RegisterClass_Font},
                         {CLASS_TextMesh, &RegisterClass_TextMesh, &InitializeClass_TextMesh, nullptr,
                          &CleanupClass_TextMesh}})
    {
        static bool handlersBuilt = false;
        if (!handlersBuilt)
        {
            handlersBuilt = true;
            GetMessageHandler().BuildMessageTable();
            InitializeClass_TextMesh();
            BuildMessageHandlers();
        }
    }

    void TearDown() override
    {
        TextMeshGenerator2::Flush();
        CameraFixture::TearDown();
    }

    // 'A' and 'B': 10 pixels wide and tall from the line's top, advancing 10; lines 12 pixels apart.
    Font* MakeFont()
    {
        Font* font = Make<Font>(CLASS_Font);
        m_Loose.push_back(font);
        font->SetLineSpacing(12.0f);
        std::vector<CharacterInfo> infos;
        for (char c : {'A', 'B'})
        {
            CharacterInfo info;
            info.index = static_cast<uint32_t>(c);
            info.vert = Rectf(0.0f, 0.0f, 10.0f, -10.0f);
            info.uv = Rectf(0.0f, 0.0f, 0.5f, 0.5f);
            info.width = 10.0f;
            infos.push_back(info);
        }
        font->SetCharacterInfos(infos);
        return font;
    }

    TextMesh* MakeTextMesh(Font* font, bool active = true, bool withRenderer = true)
    {
        Halvo::GameObject* gameObject = MakeObject("text", Vector3f(0.0f, 0.0f, 0.0f));
        TextMesh* text = Make<TextMesh>(CLASS_TextMesh);
        text->Reset();
        text->SetFont(font);
        if (withRenderer)
        {
            MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
            renderer->Reset();
            gameObject->AttachComponent(*renderer);
        }
        gameObject->AttachComponent(*text);
        if (active)
            gameObject->Activate();
        return text;
    }

    static std::vector<Vector3f> Positions(Mesh& mesh)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertices(positions.data());
        return positions;
    }
};

TEST_F(TextMeshTest, ResetGivesTheDefaults)
{
    TextMesh* text = Make<TextMesh>(CLASS_TextMesh);
    m_Loose.push_back(text);
    text->SetCharacterSize(3.0f);
    text->SetAnchor(4);
    text->SetRichText(false);
    text->Reset();
    EXPECT_EQ(text->GetOffsetZ(), 0.0f);
    EXPECT_EQ(text->GetCharacterSize(), 1.0f);
    EXPECT_EQ(text->GetLineSpacing(), 1.0f);
    EXPECT_EQ(text->GetTabSize(), 4.0f);
    EXPECT_EQ(text->GetAnchor(), 0);
    EXPECT_EQ(text->GetAlignment(), 0);
    EXPECT_TRUE(text->GetRichText());
}

TEST_F(TextMeshTest, TheSameTextTwiceRegeneratesOnce)
{
    TextMesh* text = MakeTextMesh(MakeFont());
    text->SetText("AB");
    const int generated = TextMeshGenerator2::GetGeneratedCount();
    // With the cache emptied, a second layout of the same text would show in the count.
    TextMeshGenerator2::Flush();
    text->SetText("AB");
    EXPECT_EQ(TextMeshGenerator2::GetGeneratedCount(), generated);
    text->SetText("BA");
    EXPECT_EQ(TextMeshGenerator2::GetGeneratedCount(), generated + 1);
}

TEST_F(TextMeshTest, AGlyphOfTenPixelsIsOneUnitTallAndMirrored)
{
    TextMesh* text = MakeTextMesh(MakeFont());
    text->SetText("A");
    Mesh* mesh = text->GetMesh();
    // Four vertices for the glyph and four for the end of the text.
    ASSERT_EQ(mesh->GetVertexCount(), 8u);
    // Pixel scale 0.1 and character size 1: the glyph hangs below the origin, from y 0 down to -1; the
    // bounds hold the whole line (12 pixels).
    const AABB& box = mesh->GetLocalAABB();
    EXPECT_NEAR(box.GetCenter().y, -0.6f, 1e-5f);
    EXPECT_NEAR(box.GetExtent().y, 0.6f, 1e-5f);
    EXPECT_NEAR(box.GetCenter().x, 0.5f, 1e-5f);
    const std::vector<Vector3f> positions = Positions(*mesh);
    EXPECT_NEAR(positions[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(positions[3].y, -1.0f, 1e-5f);
}

TEST_F(TextMeshTest, AlignedLinesMoveByTheirWidthBeforeScaling)
{
    struct Case
    {
        int alignment;
        float secondLineLeft;
    };
    // "AA" is 20 pixels wide, "A" 10: the short line starts at 0, 5 or 10 pixels.
    const Case cases[] = {{0, 0.0f}, {1, 0.5f}, {2, 1.0f}};
    Font* font = MakeFont();
    for (const Case& c : cases)
    {
        TextMesh* text = MakeTextMesh(font);
        text->SetAlignment(c.alignment);
        text->SetText("AA\nA");
        const std::vector<Vector3f> positions = Positions(*text->GetMesh());
        // Four vertices a character (the newline's too) and four for the end.
        ASSERT_EQ(positions.size(), 20u) << c.alignment;
        EXPECT_NEAR(positions[0].x, 0.0f, 1e-5f) << c.alignment;
        EXPECT_NEAR(positions[12].x, c.secondLineLeft, 1e-5f) << c.alignment;
        // The second line's top is one line spacing (12 pixels) down.
        EXPECT_NEAR(positions[12].y, -1.2f, 1e-5f) << c.alignment;
    }
}

TEST_F(TextMeshTest, TheAnchorPutsTheBlockOnTheOrigin)
{
    TextMesh* text = MakeTextMesh(MakeFont());
    // Lower right: the text block of 20 x 12 pixels ends at the origin.
    text->SetAnchor(8);
    text->SetText("AB");
    const std::vector<Vector3f> positions = Positions(*text->GetMesh());
    ASSERT_EQ(positions.size(), 12u);
    EXPECT_NEAR(positions[0].x, -2.0f, 1e-5f);
    EXPECT_NEAR(positions[0].y, 1.2f, 1e-5f);
}

TEST_F(TextMeshTest, ARendererAddedLaterGetsTheMeshOnlyOnAnActiveObject)
{
    Font* font = MakeFont();
    for (bool active : {true, false})
    {
        TextMesh* text = MakeTextMesh(font, active, false);
        text->SetText("A");
        MeshRenderer* renderer = Make<MeshRenderer>(CLASS_MeshRenderer);
        renderer->Reset();
        text->GetGameObjectPtr()->AttachComponent(*renderer);
        EXPECT_EQ(renderer->GetSharedMesh().GetInstanceID(), active ? text->GetMesh()->GetInstanceID() : 0)
            << active;
    }
}

TEST_F(TextMeshTest, GeneratedMeshIsHiddenAndOwned)
{
    TextMesh* text = MakeTextMesh(MakeFont());
    Mesh* mesh = text->GetMesh();
    EXPECT_EQ(mesh->GetHideFlags(), 13);
    const InstanceID id = mesh->GetInstanceID();
    Halvo::GameObject* gameObject = text->GetGameObjectPtr();
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentIndex(text));
    DestroySingleObject(text);
    EXPECT_EQ(Object::FindLoadedObjectByID(id), nullptr);
}

TEST_F(TextMeshTest, StoredFormKeepsTheFieldsInOrder)
{
    Font* font = MakeFont();
    TextMesh* source = MakeTextMesh(font);
    source->SetText("AB");
    source->SetOffsetZ(2.0f);
    source->SetAnchor(7);
    source->SetAlignment(2);
    source->SetFontSize(12);
    source->SetRichText(false);
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    TextMesh* copy = Make<TextMesh>(CLASS_TextMesh);
    m_Loose.push_back(copy);
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetText(), "AB");
    EXPECT_EQ(copy->GetOffsetZ(), 2.0f);
    EXPECT_EQ(copy->GetAnchor(), 7);
    EXPECT_EQ(copy->GetAlignment(), 2);
    EXPECT_EQ(copy->GetFontSize(), 12);
    EXPECT_FALSE(copy->GetRichText());
    EXPECT_EQ(copy->GetFont(), font);
    // The text padded to four bytes, offset z 2, character size 1, line spacing 1, anchor 7, alignment 2.
    std::vector<uint8_t> bytes(data.begin(), data.end());
    const uint8_t expected[] = {2, 0, 0, 0, 'A', 'B', 0, 0, 0, 0, 0, 0x40, 0, 0, 0x80, 0x3f, 0, 0, 0x80, 0x3f, 7, 0, 2, 0};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected)), bytes.end());
}
} // namespace
