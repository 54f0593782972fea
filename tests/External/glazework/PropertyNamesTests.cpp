/*
 * Checks how shader property names turn into ids and back through a registry shared by the whole
 * process. User names are numbered from 0 in the order they are first looked up, while built-in
 * names have fixed ids whose two top bits give their kind. The fixture clears the library before
 * and after each test, which lets the tests expect exact ids.
 */
#include <gtest/gtest.h>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Graphics/Shader.h"

namespace
{
// Every case starts from an empty registry, so user ids start at 0.
class PropertyNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { Glazework::CleanupShaderLibrary(); }
    void TearDown() override { Glazework::CleanupShaderLibrary(); }
};

TEST_F(PropertyNamesTest, OneNameOneIdAndNewNamesCountUpFromZero)
{
    const ShaderPropertyID mainTex = Glazework::PropertyNameToID("_MainTex");
    const ShaderPropertyID color = Glazework::PropertyNameToID("_Color");
    EXPECT_EQ(0, mainTex);
    EXPECT_EQ(1, color);
    EXPECT_EQ(mainTex, Glazework::PropertyNameToID("_MainTex"));
    // A value that no lookup here yields, so the check fails if the call leaves the variable
    // alone.
    ShaderPropertyID out = -7;
    Glazework::PropertyNameToID(out, "_Color");
    EXPECT_EQ(color, out);
    // A built-in name in between takes no user id.
    Glazework::PropertyNameToID("white");
    // Would be 3 if "white" had used up a number.
    EXPECT_EQ(2, Glazework::PropertyNameToID("_BumpMap"));

    EXPECT_STREQ("_MainTex", Glazework::PropertyIDToName(mainTex));
    EXPECT_STREQ("_Color", Glazework::PropertyIDToName(color));
}

// The top bits are 01 for vectors, 10 for matrices and 11 for textures, and the rest is the index
// in that table. For example, 0x40000000 | 10 is vector 10, reached here by its alias
// "glstate_light2_position" and read back as "halvo_LightPosition2".
TEST_F(PropertyNamesTest, BuiltinNamesCarryTheirKindBits)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"_glesFogParams", 0x40000000u | 117u},
        {"halvo_LightColor0", 0x40000000u},
        {"glstate_light2_position", 0x40000000u | 10u},
        {"halvo_MatrixV", 0x80000000u},
        {"halvo_World2Shadow0", 0x80000000u | 5u},
        {"white", 0xC0000000u},
        {"grey", 0xC0000000u | 4u},
        {"gray", 0xC0000000u | 3u},
    };
    // The ids are compared as unsigned because those of matrices and textures have the highest bit
    // set.
    for (const Case& c : cases)
        EXPECT_EQ(c.id, static_cast<uint32_t>(Glazework::PropertyNameToID(c.name))) << c.name;

    // Per-object matrices are no property ids: the name is an ordinary property.
    const ShaderPropertyID mvp = Glazework::PropertyNameToID("glstate_matrix_mvp");
    EXPECT_FALSE(IsBuiltinPropertyID(mvp));
    // Still the first user id, although eight built-in names were looked up before it.
    EXPECT_EQ(0, mvp);
    // Only lights 0-3 have the glstate aliases.
    EXPECT_FALSE(IsBuiltinPropertyID(Glazework::PropertyNameToID("glstate_light4_position")));

    // Reading back answers the table's own name, never an alias.
    EXPECT_STREQ("halvo_LightPosition2", Glazework::PropertyIDToName(MakeBuiltinVectorPropertyID(10)));
    EXPECT_STREQ("_World2Shadow", Glazework::PropertyIDToName(MakeBuiltinMatrixPropertyID(5)));
    EXPECT_STREQ("grey", Glazework::PropertyIDToName(MakeBuiltinTexturePropertyID(4)));
}

TEST_F(PropertyNamesTest, UnknownIdsAnswerNoninit)
{
    EXPECT_STREQ("<noninit>", Glazework::PropertyIDToName(-1));
    EXPECT_STREQ("<noninit>", Glazework::PropertyIDToName(5));
    Glazework::PropertyNameToID("_A");
    // "_A" took id 0, so 1 is the first id not yet given out.
    EXPECT_STREQ("<noninit>", Glazework::PropertyIDToName(1));
    // The count is one past the last valid index; the kind bits alone do not make an id known.
    EXPECT_STREQ("<noninit>", Glazework::PropertyIDToName(MakeBuiltinVectorPropertyID(kShaderVecCount)));
    EXPECT_STREQ("<noninit>", Glazework::PropertyIDToName(MakeBuiltinTexturePropertyID(kShaderTexCount)));
}

TEST_F(PropertyNamesTest, CleanupForgetsNamesAndTheBuiltinTables)
{
    Glazework::PropertyNameToID("_A");
    Glazework::PropertyNameToID("_B");
    // Looking up ordinary names is enough to build the built-in tables.
    ASSERT_TRUE(AreBuiltinParamTablesBuilt());
    Glazework::CleanupShaderLibrary();
    EXPECT_FALSE(AreBuiltinParamTablesBuilt());
    EXPECT_STREQ("<noninit>", Glazework::PropertyIDToName(0));
    // "_B" had id 1 before the clean-up and gets 0 now, so an id must not be kept across it.
    EXPECT_EQ(0, Glazework::PropertyNameToID("_B"));
    EXPECT_TRUE(AreBuiltinParamTablesBuilt());

    // At shutdown the shader class's clean-up takes the library down.
    Glazework::GetGlobalProperties()->SetFloat(0, 1.0f);
    Shader::CleanupClass();
    EXPECT_FALSE(AreBuiltinParamTablesBuilt());
    // The global properties can still be asked for after the clean-up, but the float set under id
    // 0 is gone.
    EXPECT_EQ(nullptr, Glazework::GetGlobalProperties()->FindFloat(0));
}
} // namespace
