/*
 * Checks which bytes a TextAsset keeps when text is set, and how it is written and read back.
 * SetScript filters text that the installed string check refuses, while SetScriptText with true
 * stores the bytes as they are. The check is global, so a test that replaces it calls
 * InstallManagedWrapperHooks afterwards.
 */
#include "Runtime/Misc/TextAsset.h"
#include "tests/Runtime/Mono/ScriptAssetTestFixture.h"

namespace
{
// The length is passed along because the data may contain zero bytes, at which a plain C string
// would end.
TextAsset::ScriptString Text(const std::string& bytes)
{
    return TextAsset::ScriptString(bytes.data(), bytes.size(), STLAllocator<char>(kMemTextAsset));
}

std::string Stored(const TextAsset& asset)
{
    return std::string(asset.GetScript().data(), asset.GetScript().size());
}

// Refuses every text, so even valid UTF-8 has to go through the filter.
bool EngineDecoderOnly(const char*)
{
    return false;
}

struct TextCase
{
    const char* label;
    std::string bytes;
    bool keepEverything;
    std::string stored;
};

// The runtime's string check decides; without a runtime the engine's decoder answers the same.
TEST_F(MonoScriptTest, TextAssetsKeepUTF8AndDropHighBytesOfOtherText)
{
    // Literals are split after some escapes because a following b or c would be read as another
    // hex digit. The explicit length 4 keeps the bytes behind an embedded zero.
    const TextCase cases[] = {
        {"UTF-8 beyond ASCII", "caf\xc3\xa9 \xe2\x82\xac", false, "caf\xc3\xa9 \xe2\x82\xac"},
        {"Latin-1", "caf\xe9", false, "caf"},
        {"Latin-1 kept whole", "caf\xe9", true, "caf\xe9"},
        {"bytes of 127 and above go, the rest keep their order", "a\x7f" "b\xff\x80" "c\xe9", false, "abc"},
        {"the check ends at the first zero byte", std::string("ok\0\xe9", 4), false, std::string("ok\0\xe9", 4)},
        {"binary kept whole", std::string("\x00\xff\x10\x80", 4), true, std::string("\x00\xff\x10\x80", 4)},
        {"empty", "", false, ""},
    };
    // The first pass uses the installed check, the second runs with none; both must store the same
    // bytes.
    for (int mode = 0; mode < 2; ++mode)
    {
        if (mode == 1)
            SetTextAssetStringCheck(nullptr);
        for (const TextCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.label) + (mode == 0 ? " (runtime)" : " (engine decoder)"));
            Object* object = Object::CreateByClassID(CLASS_TextAsset, 0, kMemTextAsset, CreateAndRegister);
            TextAsset& asset = *static_cast<TextAsset*>(object);
            if (c.keepEverything)
                EXPECT_TRUE(asset.SetScriptText(Text(c.bytes), true));
            else
                asset.SetScript(Text(c.bytes));
            EXPECT_EQ(Stored(asset), c.stored);
            DestroySingleObject(object);
        }
    }
    InstallManagedWrapperHooks();

    // A check that refuses everything filters every text; keeping everything still keeps it.
    SetTextAssetStringCheck(&EngineDecoderOnly);
    Object* object = Object::CreateByClassID(CLASS_TextAsset, 0, kMemTextAsset, CreateAndRegister);
    TextAsset& asset = *static_cast<TextAsset*>(object);
    asset.SetScript(Text("caf\xc3\xa9"));
    // The two bytes of the last letter, C3 and A9, are both above 127 and go.
    EXPECT_EQ(Stored(asset), "caf");
    asset.SetScriptText(Text("caf\xc3\xa9"), true);
    EXPECT_EQ(Stored(asset), "caf\xc3\xa9");
    DestroySingleObject(object);
    InstallManagedWrapperHooks();
}

TEST_F(MonoScriptTest, TextAssetStoresTextThenPathAndNamesNoClass)
{
    Object* object = Object::CreateByClassID(CLASS_TextAsset, 0, kMemTextAsset, CreateAndRegister);
    TextAsset& asset = *static_cast<TextAsset*>(object);
    asset.SetName("notes");
    asset.SetScript(Text("abcde"));
    EXPECT_EQ(asset.GetScriptClassName(), "");
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(asset, data));
    // Expected layout: the name, the length 5 as four little-endian bytes, five characters with
    // three zeros up to the next multiple of four, then the empty path.
    const Bytes expected =
        Concat({AlignedString("notes"), Le32(5), Bytes{'a', 'b', 'c', 'd', 'e', 0, 0, 0}, AlignedString("")});
    EXPECT_EQ(Bytes(data.begin(), data.end()), expected);

    // Reading does not filter: binary data survives loading.
    const Bytes binary = Concat({AlignedString("blob"), Le32(3), Bytes{0xe9, 0xff, 0x00, 0}, AlignedString("p")});
    // The third byte, 0x00, belongs to the data, while the zero after it is padding.
    dynamic_array<uint8_t> input;
    input.assign(binary.data(), binary.data() + binary.size());
    ASSERT_TRUE(ReadObjectFromVector(asset, input));
    EXPECT_EQ(Stored(asset), std::string("\xe9\xff\x00", 3));
    EXPECT_EQ(std::string(asset.GetPathName().c_str()), "p");
    DestroySingleObject(object);

    MonoScript& script = LoadScript("PlainStart");
    // Asked through the base type, the script still names its own class.
    const TextAsset& base = script;
    EXPECT_EQ(base.GetScriptClassName(), "PlainStart");
}
} // namespace
