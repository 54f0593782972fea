/*
 * Checks the state of the software cursor and what drawing it asks of the graphics side. The
 * fixture writes a one-texture file, enters an input manager in the manager table and installs a
 * backend that records calls instead of drawing. A test then sets a cursor and a mouse position,
 * calls DrawCursor and reads the recording. Cursor state, shown query, backend and manager table
 * are process-wide, so TearDown has to undo what a test sets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/DefaultCursor.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Utilities/TempFolder.h"
#include "tools/SerializedFileWriter/JsonDescription.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Records what the cursor asks of the graphics side, in order.
class RecordingBackend : public GUITextureDrawingBackend
{
public:
    // The pointers are only kept for comparison; they do not keep the texture or material alive.
    struct Draw
    {
        Rectf rect;
        Texture* texture;
        ColorRGBA32 color;
        Halvo::Material* material;
    };

    void SaveMatrices() override { calls.push_back("save"); }
    void RestoreMatrices() override { calls.push_back("restore"); }
    void LoadPixelMatrix() override { calls.push_back("pixel"); }
    void DrawTexture(const Rectf& rect, Texture& texture, ColorRGBA32 color,
                     Halvo::Material* material) override
    {
        calls.push_back("draw");
        draws.push_back({rect, &texture, color, material});
    }

    // Holds the names of the calls in order, so a test can check that the draw falls between save
    // and restore, or that nothing was called at all.
    std::vector<std::string> calls;
    std::vector<Draw> draws;
};

// A global, because the shown query is installed as a plain function and cannot carry a test's
// state. TearDown sets it back to true for the next test.
bool gCursorShown = true;
bool CursorShown()
{
    return gCursorShown;
}

// One 32 x 48 cursor texture at path id 1.
const char* const kCursorFileJson = R"({
    "objects": [
        {"pathID": 1, "classID": 28, "fields": [{"string": "Cursor"}, {"align": true}, {"int": 32}, {"int": 48}]}
    ]
})";

class DefaultCursorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The classes must be registered before CreateByClassID can make the input manager, which
        // then goes into the table where DrawCursor looks for it.
        RegisterTestClasses({&RegisterClass_Object, &RegisterClass_Texture2D, &RegisterClass_InputManager});
        InitializeManagerTable();
        m_Input = static_cast<InputManager*>(
            Object::CreateByClassID(CLASS_InputManager, 0, kMemBaseObject, CreateAndRegister));
        ASSERT_NE(m_Input, nullptr);
        SetManagerInTable(ManagerTable::kInputManager, m_Input);
        SetGUITextureDrawingBackend(&m_Backend);

        // The JSON text is parsed into a description, written out as serialized bytes and saved in
        // the temporary folder. The persistent manager then gives path id 1 of that file an
        // instance id, through which the texture can be read later.
        m_Manager.reset(new PathNamePersistentManager(2));
        SerializedFileDescription description;
        ASSERT_TRUE(ParseSerializedFileDescription(kCursorFileJson, description));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(WriteSerializedFile(description, bytes));
        m_Path = m_Folder / "cursor.assets";
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), m_Path));
        m_TextureID = m_Manager->GetInstanceIDFromPathAndFileID(m_Path, 1);
    }

    // The cursor state is cleared first, so no id of this test's texture is left for the next one;
    // the first test below counts on a zero state. The backend is a member of the fixture and must
    // be taken out before the fixture goes. The texture is looked up among loaded objects only, so
    // cleaning up does not read it from the file again.
    void TearDown() override
    {
        CleanupCursorState();
        SetCursorShownQuery(nullptr);
        gCursorShown = true;
        SetGUITextureDrawingBackend(nullptr);
        DestroySingleObject(m_Input);
        DeleteObjectNow(Object::FindLoadedObjectByID(m_TextureID));
        m_Manager.reset();
    }

    Texture2D* LoadCursorTexture()
    {
        return DynamicObjectCast<Texture2D>(Object::FindObjectByID(m_TextureID));
    }

    RecordingBackend m_Backend;
    InputManager* m_Input = nullptr;
    TempFolder m_Folder;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    std::string m_Path;
    InstanceID m_TextureID = 0;
};

// A null texture is ignored together with its hotspot, both before a cursor is set and after: the
// hotspot stays 0 at first and 3 later, not 9. A real texture fills the default and the current
// cursor alike.
TEST_F(DefaultCursorTest, StateStartsZeroAndSettingANullTextureChangesNothing)
{
    const CursorState& state = GetCursorState();
    EXPECT_EQ(state.currentCursor.texture, 0);
    EXPECT_EQ(state.defaultCursor.texture, 0);
    EXPECT_EQ(state.currentCursor.hotspotX, 0.0f);
    EXPECT_FALSE(state.cursorSet);

    SetDefaultCursor(nullptr, 3.0f, 4.0f);
    EXPECT_EQ(GetCursorState().currentCursor.hotspotX, 0.0f);
    EXPECT_FALSE(GetCursorState().cursorSet);
    EXPECT_EQ(GetCursorTexture(), nullptr);

    Texture2D* texture = LoadCursorTexture();
    ASSERT_NE(texture, nullptr);
    SetDefaultCursor(texture, 3.0f, 4.0f);
    for (const CursorInfo* info : {&GetCursorState().defaultCursor, &GetCursorState().currentCursor})
    {
        EXPECT_EQ(info->kind, 0);
        EXPECT_EQ(info->texture, m_TextureID);
        EXPECT_EQ(info->hotspotX, 3.0f);
        EXPECT_EQ(info->hotspotY, 4.0f);
    }
    EXPECT_TRUE(GetCursorState().cursorSet);
    EXPECT_EQ(GetCursorTexture(), texture);

    // A later null keeps the cursor; cleanup starts over from zero.
    SetDefaultCursor(nullptr, 9.0f, 9.0f);
    EXPECT_EQ(GetCursorState().currentCursor.hotspotX, 3.0f);
    CleanupCursorState();
    EXPECT_FALSE(GetCursorState().cursorSet);
    EXPECT_EQ(GetCursorState().currentCursor.texture, 0);
}

// Expects no call at all, not even save and restore: the check for a cursor has to come before the
// matrices are touched.
TEST_F(DefaultCursorTest, WithoutACursorNothingIsDrawnAndTheDeviceIsUntouched)
{
    m_Input->SetMousePosition(Vector2f(10.0f, 10.0f));
    LogCapture log;
    DrawCursor();
    EXPECT_TRUE(m_Backend.calls.empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DefaultCursorTest, DrawsAtTheMouseLessTheHotspotInsideSavedMatrices)
{
    Texture2D* texture = LoadCursorTexture();
    ASSERT_NE(texture, nullptr);
    SetDefaultCursor(texture, 16.0f, 16.0f);
    struct Case
    {
        float mouseX, mouseY;
        float left, top;
    };
    const Case cases[] = {
        {100.7f, 50.2f, 84.0f, 66.0f},
        {0.0f, 0.0f, -16.0f, 16.0f},
        // Truncation is toward zero on both sides of it.
        {10.5f, -30.5f, -5.0f, -14.0f},
    };
    for (const Case& c : cases)
    {
        m_Backend.calls.clear();
        m_Backend.draws.clear();
        m_Input->SetMousePosition(Vector2f(c.mouseX, c.mouseY));
        DrawCursor();
        EXPECT_EQ(m_Backend.calls, (std::vector<std::string>{"save", "pixel", "draw", "restore"}));
        ASSERT_EQ(m_Backend.draws.size(), 1u);
        const RecordingBackend::Draw& draw = m_Backend.draws[0];
        EXPECT_EQ(draw.rect.x, c.left) << c.mouseX;
        EXPECT_EQ(draw.rect.y, c.top) << c.mouseY;
        EXPECT_EQ(draw.rect.width, 32.0f);
        // The height is negative because the rectangle starts at its top and runs toward smaller
        // y: in the first case from 66 down to 18.
        EXPECT_EQ(draw.rect.height, -48.0f);
        EXPECT_EQ(draw.texture, texture);
        EXPECT_EQ(draw.color, ColorRGBA32(128, 128, 128, 128));
        EXPECT_EQ(draw.material, nullptr);
    }
}

// The cursor remembers the texture by instance id, not by pointer. That lets a texture unloaded
// from memory be read from its file again, while a destroyed one without a file resolves to null.
TEST_F(DefaultCursorTest, AnUnloadedTextureIsReadAgainAndADestroyedOneIsNotDrawn)
{
    SetDefaultCursor(LoadCursorTexture(), 0.0f, 0.0f);
    // Unloaded from memory; the file still holds it.
    DeleteObjectNow(Object::FindLoadedObjectByID(m_TextureID));
    ASSERT_EQ(Object::FindLoadedObjectByID(m_TextureID), nullptr);
    Texture* again = GetCursorTexture();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), m_TextureID);
    EXPECT_EQ(again->GetDataWidth(), 32);

    // A run-time texture that is destroyed leaves nothing to draw.
    Texture2D* runtime = static_cast<Texture2D*>(
        Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    SetDefaultCursor(runtime, 0.0f, 0.0f);
    EXPECT_EQ(GetCursorTexture(), runtime);
    DestroySingleObject(runtime);
    EXPECT_EQ(GetCursorTexture(), nullptr);
    // With the id leading nowhere, drawing must stop before the backend is reached, as it does
    // when no cursor was set.
    DrawCursor();
    EXPECT_TRUE(m_Backend.calls.empty());
}

// Both conditions are lifted one after the other, and the last DrawCursor must draw exactly once.
// Without that, the empty recordings could come from a cursor that was not drawable in the first
// place.
TEST_F(DefaultCursorTest, AHiddenCursorOrAMissingInputManagerDrawsNothing)
{
    SetDefaultCursor(LoadCursorTexture(), 0.0f, 0.0f);
    SetCursorShownQuery(&CursorShown);
    gCursorShown = false;
    DrawCursor();
    EXPECT_TRUE(m_Backend.calls.empty());

    gCursorShown = true;
    SetManagerInTable(ManagerTable::kInputManager, nullptr);
    DrawCursor();
    EXPECT_TRUE(m_Backend.calls.empty());
    SetManagerInTable(ManagerTable::kInputManager, m_Input);
    DrawCursor();
    EXPECT_EQ(m_Backend.draws.size(), 1u);
}

TEST(GUITextureDrawing, ANullTextureLogsAndNothingDrawsWithoutABackend)
{
    RecordingBackend backend;
    // The backend is a local of this test, so the global pointer to it is cleared again before the
    // test ends.
    SetGUITextureDrawingBackend(&backend);
    {
        LogCapture log;
        // The null texture must be reported once and before any backend call; the empty call list
        // after this block checks that no matrices were saved for it.
        DrawGUITextureFullRect(Rectf(0, 0, 1, 1), nullptr, ColorRGBA32(), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "DrawGUITexture: texture is null");
        EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    }
    EXPECT_TRUE(backend.calls.empty());
    SetGUITextureDrawingBackend(nullptr);
    // With no backend the scope and the calls are harmless.
    {
        DeviceMatrixState state;
        LoadPixelMatrix();
    }
    EXPECT_TRUE(backend.calls.empty());
}
} // namespace
