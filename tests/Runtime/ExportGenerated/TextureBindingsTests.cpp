/*
 * Tests the script bindings of Texture2D: constructors, pixel access by block and level,
 * unreadable textures and image loading. Calls go to the managed class TextureCalls, mostly on a
 * small texture made by the call itself, and the results are checked against the native texture
 * behind the wrapper. Where a script call is expected to raise, the managed side hands the
 * exception back as text, with "none" for no exception in the pixel tests. Textures come from
 * managed constructors and not from a list in the fixture, so TearDown searches for them and
 * destroys them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"

namespace
{
class TextureBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_Texture, &RegisterClass_Texture},
                             {CLASS_Texture2D, &RegisterClass_Texture2D}},
                            ClassStage::kInitialized);
        // The classes are in place before the base SetUp, and the device follows it.
        BindingTest::SetUp();
        SetGraphicsDevice(&m_Device);
    }
    // The textures are destroyed first, while the device and the scripting side that the base
    // fixture set up are both still there.
    void TearDown() override
    {
        dynamic_array<Object*> textures(kMemTextureTemp);
        // The search fills an array of its own, so the loop does not walk the engine's object list
        // while destroying objects from it.
        Object::FindObjectsOfType(CLASS_Texture2D, &textures, false);
        for (Object* texture : textures)
            DestroySingleObject(texture);
        SetGraphicsDevice(nullptr);
        BindingTest::TearDown();
    }
    // Used before and after a refused constructor to show that no half-made texture is left
    // behind.
    static size_t CountTextures()
    {
        dynamic_array<Object*> textures(kMemTextureTemp);
        Object::FindObjectsOfType(CLASS_Texture2D, &textures, false);
        return textures.size();
    }
    // Each value argument goes in as the address of a variable and each object as its reference.
    // The variables have to live until the call returns, which is why the tests keep them as
    // locals.
    MonoObject* Call(const char* method, std::vector<void*> args)
    {
        return CallStatic("TextureCalls", method, args.data(), static_cast<int>(args.size()));
    }
    // The static cast is unchecked, so the managed object has to be a texture.
    Texture2D* NativeOf(MonoObject* managed)
    {
        return static_cast<Texture2D*>(WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(managed)));
    }
    std::string String(MonoObject* value) { return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(value)); }

    HeadlessGfxDevice m_Device{64, 64};
};

TEST_F(TextureBindingsTest, ConstructorsMakeReadableTexturesOrRaise)
{
    // The short constructor gives ARGB32 with mip levels and a readable copy.
    int w = 4, h = 4;
    MonoObject* made = Call("Make", {&w, &h});
    Texture2D* texture = NativeOf(made);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_TRUE(texture->IsReadable());
    EXPECT_EQ(1, texture->GetStoredColorSpace());
    EXPECT_EQ(4, UnboxInt(Call("Width", {made})));
    EXPECT_EQ(4, UnboxInt(Call("Height", {made})));

    // Counted after the first texture was made, so the number must not move when the next
    // constructor is refused.
    const size_t before = CountTextures();
    // Only the width changes; the height is still 4, so one side out of range is enough to be
    // refused.
    w = 10001;
    MonoObject* refused = Call("Make", {&w, &h});
    EXPECT_EQ("HalvoException: Failed to create texture because of invalid parameters.", String(refused));
    EXPECT_EQ(before, CountTextures());

    // Sides that are not powers of two answer the data size, not the device copy's.
    w = 100;
    h = 50;
    MonoObject* npot = Call("Make", {&w, &h});
    EXPECT_EQ(100, UnboxInt(Call("Width", {npot})));
    EXPECT_EQ(50, UnboxInt(Call("Height", {npot})));
    // The device copy is wider: 128 is the next power of two above 100. Scripts must not see this
    // number as the width.
    EXPECT_EQ(128, NativeOf(npot)->GetGLWidth());
}

TEST_F(TextureBindingsTest, PixelsGoInAndOutByBlockAndByLevel)
{
    // Four of the seven colours are compared, each with its pixel noted beside it, so a swap of x
    // and y or a wrong row order shows up.
    int w = 4, h = 4;
    bool mip = true;
    MonoObject* made = Call("MakeRGBA", {&w, &h, &mip});
    MonoArray* colors = reinterpret_cast<MonoArray*>(Call("Paint", {made}));
    ASSERT_EQ(7u, GetScriptingArraySize(colors));
    const ColorRGBAf* c = GetScriptingArrayStart<ColorRGBAf>(colors);
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), c[0]); // (0, 0)
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), c[3]); // (1, 1)
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), c[5]); // (1, 2)
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), c[6]); // (0, 3)
    // Apply uploaded the rebuilt chain.
    EXPECT_TRUE(NativeOf(made)->IsUploaded());

    // A side of 4 gives levels of 4, 2 and 1, so level 3 lies one past the chain.
    int level = 3; // 4 >> 3 is 0, raised to 1
    EXPECT_EQ(1, UnboxInt(Call("LevelBlock", {made, &level})));
}

// The block read into a kept array fills what GetPixels answers, row by row from the array's start, and leaves
// the rest of the array alone.
TEST_F(TextureBindingsTest, BlockReadIntoAnArrayFillsWhatGetPixelsAnswers)
{
    int w = 4, h = 4;
    bool mip = true;
    MonoObject* made = Call("MakeRGBA", {&w, &h, &mip});
    // Different colours in the pixels make a block read from the wrong place show up.
    Call("PaintDistinct", {made});
    struct Row
    {
        int x, y, w, h, mip;
    };
    // The third row reads the right-hand column. Level 1 is 2 by 2, so the fourth row reads its
    // right column, and the last has no width and must write nothing.
    const Row rows[] = {{1, 1, 2, 3, 0}, {0, 0, 4, 4, 0}, {3, 0, 1, 4, -1}, {1, 0, 1, 2, 1}, {0, 0, 0, 3, 0}};
    const ColorRGBAf mark(0.25f, 0.5f, 0.75f, 0.125f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y << ", " << row.w << " x " << row.h << ", level "
                                        << row.mip);
        // A level of -1 goes to the array call as it is, while the comparing call gets 0, so both
        // have to read the top level.
        int x = row.x, y = row.y, bw = row.w, bh = row.h, level = row.mip < 0 ? 0 : row.mip, into = row.mip;
        MonoArray* expected = reinterpret_cast<MonoArray*>(Call("Block", {made, &x, &y, &bw, &bh, &level}));
        const size_t count = static_cast<size_t>(row.w * row.h);
        ASSERT_EQ(count, GetScriptingArraySize(expected));
        // Three elements more than the block needs; a block of 2 by 3 gets an array of 9. The
        // extra ones show a write past the end of the block.
        MonoArray* colors = CreateScriptingArray(m_Manager->GetCommonClasses().color, count + 3);
        ColorRGBAf* c = GetScriptingArrayStart<ColorRGBAf>(colors);
        // The mark's parts are exact in float, so an untouched element compares equal without a
        // tolerance.
        for (size_t i = 0; i < count + 3; ++i)
            c[i] = mark;
        ClearLogged();
        EXPECT_EQ("none", String(Call("BlockInto", {made, &x, &y, &bw, &bh, colors, &into})));
        // An empty block has no first element to point at, and the loop below then does not run.
        const ColorRGBAf* e = count != 0 ? GetScriptingArrayStart<ColorRGBAf>(expected) : nullptr;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(e[i], c[i]) << "element " << i;
        for (size_t i = count; i < count + 3; ++i)
            EXPECT_EQ(mark, c[i]) << "past the block, element " << i;
        EXPECT_TRUE(Logged().empty());
    }
}

// A bad block or level is logged as GetPixels logs it; a bad size, a null or a short array raises; none of them
// writes into the array.
TEST_F(TextureBindingsTest, BlockReadIntoAnArrayRefusesBadBlocksLevelsAndArrays)
{
    int w = 4, h = 4;
    bool mip = true;
    MonoObject* made = Call("MakeRGBA", {&w, &h, &mip});
    Call("PaintDistinct", {made});
    // A row expects either an exception or a log entry, with "none" or null for the one that must
    // not come.
    struct Row
    {
        const char* name;
        int x, y, w, h, mip, length;
        bool null;
        const char* raised;
        const char* logged;
    };
    // The product 65536 x 65536 is 2 to the 32nd and becomes 0 in 32 bits, which would pass a
    // check against 8 colours. The short array misses its 9 pixels by one. A level of -2 is
    // refused, although -1 reads the top level.
    const Row rows[] = {
        {"past the right edge", 3, 0, 2, 1, 0, 8, false, "none", "Texture rectangle is out of bounds (3 + 2 > 4)"},
        {"below the bottom", 0, -1, 1, 1, 0, 8, false, "none", "Texture rectangle is out of bounds (-1 < 0)"},
        {"past level 1's top", 0, 1, 1, 2, 1, 8, false, "none", "Texture rectangle is out of bounds (1 + 2 > 2)"},
        {"a level past the chain", 0, 0, 1, 1, 3, 8, false, "none", "Invalid mip level"},
        {"a negative level", 0, 0, 1, 1, -2, 8, false, "none", "Invalid mip level"},
        {"a negative width", 0, 0, -1, 2, 0, 8, false,
         "IndexOutOfRangeException: GetPixels block of -1 x 2 pixels is out of range", nullptr},
        {"sides whose product wraps", 0, 0, 65536, 65536, 0, 8, false,
         "IndexOutOfRangeException: GetPixels block of 65536 x 65536 pixels is out of range", nullptr},
        {"a short array", 0, 0, 3, 3, 0, 8, false,
         "IndexOutOfRangeException: GetPixels array of 8 colors is shorter than its block of 3 x 3 pixels", nullptr},
        {"an empty array", 0, 0, 1, 1, 0, 0, false,
         "IndexOutOfRangeException: GetPixels array of 0 colors is shorter than its block of 1 x 1 pixels", nullptr},
        {"a null array", 0, 0, 1, 1, 0, 0, true, "NullReferenceException: (null)", nullptr},
    };
    const ColorRGBAf mark(0.25f, 0.5f, 0.75f, 0.125f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        int x = row.x, y = row.y, bw = row.w, bh = row.h, level = row.mip;
        MonoArray* colors = nullptr;
        // The null row has a length of 0, so the check after the call does not touch the missing
        // array.
        if (!row.null)
        {
            colors = CreateScriptingArray(m_Manager->GetCommonClasses().color, static_cast<uintptr_t>(row.length));
            for (int i = 0; i < row.length; ++i)
                GetScriptingArrayStart<ColorRGBAf>(colors)[i] = mark;
        }
        ClearLogged();
        // A bad block or level is no exception, so the call answers "none" and the complaint is in
        // the log.
        EXPECT_EQ(row.raised, String(Call("BlockInto", {made, &x, &y, &bw, &bh, colors, &level})));
        if (row.logged != nullptr)
        {
            // Stops here unless there is exactly one entry, because the next line reads the first.
            ASSERT_EQ(1u, Logged().size());
            EXPECT_EQ(row.logged, Logged()[0].message);
        }
        else
        {
            EXPECT_TRUE(Logged().empty());
        }
        // Goes over the whole array, so a block that is partly inside the texture must not be
        // copied in part.
        for (int i = 0; i < row.length; ++i)
            EXPECT_EQ(mark, GetScriptingArrayStart<ColorRGBAf>(colors)[i]) << "element " << i;
    }
}

// Runs the same seven calls before and after the texture is made unreadable, so the failures
// cannot come from the arguments.
TEST_F(TextureBindingsTest, UnreadableTexturesRaiseOnEveryPixelCall)
{
    int w = 4, h = 4;
    MonoObject* made = Call("Make", {&w, &h});
    // The name appears in the message, which lets a script author find the texture.
    NativeOf(made)->SetName("sprite");
    EXPECT_EQ("none|none|none|none|none|none|none|", String(Call("EveryPixelCall", {made})));
    Call("MakeUnreadable", {made});
    EXPECT_FALSE(NativeOf(made)->HasCPUCopy());
    const std::string message = "Texture 'sprite' is not readable, the texture memory can not be accessed from "
                                "scripts. You can make the texture readable in the Texture Import Settings.";
    std::string expected;
    // Each call must raise by itself; if the first one ended the run, there would be fewer than
    // seven messages.
    for (int i = 0; i < 7; ++i)
        expected += message + "|";
    EXPECT_EQ(expected, String(Call("EveryPixelCall", {made})));
}

TEST_F(TextureBindingsTest, LoadImageTakesPNGBytesAndGivesTheErrorPictureOtherwise)
{
    // The picture is 3 by 2 and the texture starts as 2 by 2, so loading has to change its size.
    Image image(kTexFormatRGBA32, 3, 2);
    const uint8_t pink[4] = {255, 0, 128, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixelRGBA(x, y, pink);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    MonoArray* bytes = CreateScriptingArray(m_Manager->GetCommonClasses().byte, png.size());
    // The array was created with the size of the encoded data, so the copy fits exactly.
    std::memcpy(GetScriptingArrayStart<uint8_t>(bytes), png.data(), png.size());
    int w = 2, h = 2;
    MonoObject* made = Call("Make", {&w, &h});
    EXPECT_TRUE(*static_cast<uint8_t*>(mono_object_unbox(Call("Load", {made, bytes}))));
    Texture2D* texture = NativeOf(made);
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    // Reads the last column and row. The green byte of 0 and the blue byte of 128 differ, so
    // exchanged channels would be noticed.
    EXPECT_EQ(ColorRGBAf(1, 0, 128 / 255.0f, 1), texture->GetPixel(0, 2, 1));
    EXPECT_TRUE(texture->IsReadable());

    // Seven bytes are fewer than a PNG signature, which has eight.
    MonoArray* junk = CreateScriptingArray(m_Manager->GetCommonClasses().byte, 7);
    // The call still answers true, so a script cannot learn from it that the data was bad. The
    // sign is the texture itself, which is now 8 pixels wide, in RGB24 and without mip levels.
    EXPECT_TRUE(*static_cast<uint8_t*>(mono_object_unbox(Call("Load", {made, junk}))));
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
}
} // namespace
