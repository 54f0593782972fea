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
        BindingTest::SetUp();
        SetGraphicsDevice(&m_Device);
    }
    void TearDown() override
    {
        dynamic_array<Object*> textures(kMemTextureTemp);
        Object::FindObjectsOfType(CLASS_Texture2D, &textures, false);
        for (Object* texture : textures)
            DestroySingleObject(texture);
        SetGraphicsDevice(nullptr);
        BindingTest::TearDown();
    }
    static size_t CountTextures()
    {
        dynamic_array<Object*> textures(kMemTextureTemp);
        Object::FindObjectsOfType(CLASS_Texture2D, &textures, false);
        return textures.size();
    }
    MonoObject* Call(const char* method, std::vector<void*> args)
    {
        return CallStatic("TextureCalls", method, args.data(), static_cast<int>(args.size()));
    }
    Texture2D* NativeOf(MonoObject* managed)
    {
        return static_cast<Texture2D*>(WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(managed)));
    }
    std::string String(MonoObject* value) { return ScriptingStringToUTF8(reinterpret_cast<MonoString*>(value)); }

    HeadlessGfxDevice m_Device{64, 64};
};

TEST_F(TextureBindingsTest, ConstructorsMakeReadableTexturesOrRaise)
{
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

    const size_t before = CountTextures();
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
    EXPECT_EQ(128, NativeOf(npot)->GetGLWidth());
}

TEST_F(TextureBindingsTest, PixelsGoInAndOutByBlockAndByLevel)
{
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

    int level = 3; // 4 >> 3 is 0, raised to 1
    EXPECT_EQ(1, UnboxInt(Call("LevelBlock", {made, &level})));
}

TEST_F(TextureBindingsTest, UnreadableTexturesRaiseOnEveryPixelCall)
{
    int w = 4, h = 4;
    MonoObject* made = Call("Make", {&w, &h});
    NativeOf(made)->SetName("sprite");
    EXPECT_EQ("none|none|none|none|none|none|", String(Call("EveryPixelCall", {made})));
    Call("MakeUnreadable", {made});
    EXPECT_FALSE(NativeOf(made)->HasCPUCopy());
    const std::string message = "Texture 'sprite' is not readable, the texture memory can not be accessed from "
                                "scripts. You can make the texture readable in the Texture Import Settings.";
    std::string expected;
    for (int i = 0; i < 6; ++i)
        expected += message + "|";
    EXPECT_EQ(expected, String(Call("EveryPixelCall", {made})));
}

TEST_F(TextureBindingsTest, LoadImageTakesPNGBytesAndGivesTheErrorPictureOtherwise)
{
    Image image(kTexFormatRGBA32, 3, 2);
    const uint8_t pink[4] = {255, 0, 128, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixelRGBA(x, y, pink);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    MonoArray* bytes = CreateScriptingArray(m_Manager->GetCommonClasses().byte, png.size());
    std::memcpy(GetScriptingArrayStart<uint8_t>(bytes), png.data(), png.size());
    int w = 2, h = 2;
    MonoObject* made = Call("Make", {&w, &h});
    EXPECT_TRUE(*static_cast<uint8_t*>(mono_object_unbox(Call("Load", {made, bytes}))));
    Texture2D* texture = NativeOf(made);
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    EXPECT_EQ(ColorRGBAf(1, 0, 128 / 255.0f, 1), texture->GetPixel(0, 2, 1));
    EXPECT_TRUE(texture->IsReadable());

    MonoArray* junk = CreateScriptingArray(m_Manager->GetCommonClasses().byte, 7);
    EXPECT_TRUE(*static_cast<uint8_t*>(mono_object_unbox(Call("Load", {made, junk}))));
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
}
} // namespace
