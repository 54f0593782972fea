/*
 * Checks how built-in shader parameter names turn into numeric ids and back, across five tables
 * reached through one pair of helper functions. The fixture builds the tables before each of its
 * tests and frees them afterwards, because looking up a name needs them, while getting a name from
 * an id does not. The other tests cover property ids, which pack the kind of parameter and its
 * table index into one number, and the record of GPU indices for per-object parameters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "tests/LogCapture.h"

namespace
{
// Freeing the tables after each test also matters to LookupsNeedBuiltTables, which uses no fixture
// and requires that none are built when it starts.
class BuiltinShaderParamsTest : public testing::Test
{
protected:
    void SetUp() override { BuildBuiltinParamTables(); }
    void TearDown() override { FreeBuiltinParamTables(); }
};

// The values index kTableSizes, so a new table has to be added at the same place in both, ahead of
// kTableCount.
enum Table
{
    kInstanceMatrix,
    kInstanceVector,
    kVector,
    kMatrix,
    kTexture,
    kTableCount
};

// Passes index on unchanged, null included. The texture table is reached through the default case,
// so every path returns a value.
bool Find(Table table, const char* name, int* index)
{
    switch (table)
    {
    case kInstanceMatrix:
        return FindBuiltinInstanceMatrix(name, index);
    case kInstanceVector:
        return FindBuiltinInstanceVector(name, index);
    case kVector:
        return FindBuiltinVector(name, index);
    case kMatrix:
        return FindBuiltinMatrix(name, index);
    default:
        return FindBuiltinTexture(name, index);
    }
}

const char* Name(Table table, int index)
{
    switch (table)
    {
    case kInstanceMatrix:
        return GetBuiltinInstanceMatrixName(index);
    case kInstanceVector:
        return GetBuiltinInstanceVectorName(index);
    case kVector:
        return GetBuiltinVectorName(index);
    case kMatrix:
        return GetBuiltinMatrixName(index);
    default:
        return GetBuiltinTextureName(index);
    }
}

// Listed in the order of Table. Ids run from 0 to one less than the size, which is how the
// round-trip test walks them.
const int kTableSizes[kTableCount] = {kShaderInstanceMatCount, kShaderInstanceVecCount, kShaderVecCount,
                                      kShaderMatCount, kShaderTexCount};
} // namespace

// Several names may lead to one id: halvo_World2Shadow0, halvo_World2Shadow and _World2Shadow all
// give matrix 5. How many lights have a name depends on the property, so light 7 has a spot
// direction while light 4 has no position. The spellings gray and grey are two different textures.
TEST_F(BuiltinShaderParamsTest, NamesAndAliasesResolveToTheirIds)
{
    struct Case
    {
        const char* name;
        Table table;
        int id; // -1: not in that table
    };
    const Case cases[] = {
        {"glstate_light2_position", kVector, 10},
        {"halvo_LightPosition2", kVector, 10},
        {"glstate_light0_diffuse", kVector, 0},
        {"glstate_light3_attenuation", kVector, 27},
        {"glstate_light4_position", kVector, -1},
        {"glstate_light4_diffuse", kVector, -1},
        {"glstate_light7_spotDirection", kVector, 23},
        {"halvo_ColorSpaceGrey", kVector, 77},
        {"halvo_RandomRotation16_TexelSize", kVector, 100},
        {"_glesFrontMaterial.shininess", kVector, 114},
        {"_glesFogParams", kVector, 117},
        {"halvo_World2Shadow0", kMatrix, 5},
        {"halvo_World2Shadow", kMatrix, 5},
        {"_World2Shadow", kMatrix, 5},
        {"halvo_World2Shadow3", kMatrix, 8},
        {"_LightMatrix0", kMatrix, 14},
        {"gray", kTexture, 3},
        {"grey", kTexture, 4},
        {"halvo_RandomRotation16", kTexture, 13},
        {"glstate_matrix_mvp", kInstanceMatrix, 0},
        {"glstate_matrix_texture7", kInstanceMatrix, 13},
        {"_glesNormalMatrix", kInstanceMatrix, 14},
        {"halvo_Scale", kInstanceVector, 0},
        // Near misses: case and prefixes count.
        {"Gray", kTexture, -1},
        {"halvo_Scale", kVector, -1},
        {"glstate_matrix_mvp", kMatrix, -1},
        {"_World2Shadow0", kMatrix, -1},
        {"", kVector, -1},
    };
    for (const Case& c : cases)
    {
        // No table uses -7, so finding it unchanged afterwards shows that a failed lookup does not
        // write to the out pointer.
        int id = -7;
        EXPECT_EQ(Find(c.table, c.name, &id), c.id >= 0) << c.name;
        EXPECT_EQ(id, c.id >= 0 ? c.id : -7) << c.name;
        // The out pointer is optional.
        EXPECT_EQ(Find(c.table, c.name, nullptr), c.id >= 0) << c.name;
    }
}

TEST_F(BuiltinShaderParamsTest, EveryIdsNameIsUniqueAndLeadsBackToIt)
{
    // Shared by all the tables, so a name must be unique across them and not just within its own.
    std::set<std::string> allNames;
    for (int table = 0; table < kTableCount; ++table)
    {
        for (int id = 0; id < kTableSizes[table]; ++id)
        {
            const char* name = Name(static_cast<Table>(table), id);
            ASSERT_NE(name, nullptr);
            EXPECT_TRUE(allNames.insert(name).second) << "duplicate " << name;
            // Starts at -1, which is no valid id, so a lookup that succeeds without writing its
            // result fails the comparison below.
            int found = -1;
            EXPECT_TRUE(Find(static_cast<Table>(table), name, &found)) << name;
            EXPECT_EQ(found, id) << name;
        }
    }
    // Ids answer the table's own names, never an alias.
    EXPECT_STREQ(GetBuiltinVectorName(10), "halvo_LightPosition2");
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
    EXPECT_STREQ(GetBuiltinVectorName(85), "white_TexelSize");
    EXPECT_STREQ(GetBuiltinVectorName(101), "_glesFFColor");
}

// The top two bits are 01 for a vector, 10 for a matrix and 11 for a texture, and the remaining
// bits hold the table index. An alias gets the same id as the table's own name, as
// glstate_light2_position does with 10. Names without a property id give 0xFFFFFFFF.
TEST_F(BuiltinShaderParamsTest, PropertyIdsCarryTheKindInTheTopBits)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"halvo_LightColor0", 0x40000000u},
        {"_glesFogParams", 0x40000000u | 117},
        {"glstate_light2_position", 0x40000000u | 10},
        {"halvo_MatrixV", 0x80000000u},
        {"halvo_World2Shadow0", 0x80000000u | 5},
        {"white", 0xC0000000u},
        {"grey", 0xC0000000u | 4},
        // Per-object built-ins and other names are no built-in property ids.
        {"glstate_matrix_mvp", 0xFFFFFFFFu},
        {"halvo_Scale", 0xFFFFFFFFu},
        {"glstate_light4_position", 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(GetBuiltinPropertyID(c.name)), c.id) << c.name;

    const ShaderPropertyID vector = GetBuiltinPropertyID("_glesFogParams");
    EXPECT_TRUE(IsBuiltinVectorPropertyID(vector));
    EXPECT_FALSE(IsBuiltinMatrixPropertyID(vector));
    EXPECT_FALSE(IsBuiltinTexturePropertyID(vector));
    // Removing the kind bits from 0x40000075 leaves 0x75, which is 117.
    EXPECT_EQ(GetBuiltinPropertyIndex(vector), 117);
    const ShaderPropertyID texture = GetBuiltinPropertyID("grey");
    EXPECT_TRUE(IsBuiltinTexturePropertyID(texture));
    EXPECT_FALSE(IsBuiltinVectorPropertyID(texture));
    EXPECT_FALSE(IsBuiltinMatrixPropertyID(texture));
    EXPECT_EQ(GetBuiltinPropertyIndex(texture), 4);
    EXPECT_TRUE(IsBuiltinMatrixPropertyID(MakeBuiltinMatrixPropertyID(14)));
    // An ordinary counter id has neither top bit.
    EXPECT_FALSE(IsBuiltinPropertyID(12345));
}

TEST_F(BuiltinShaderParamsTest, ProgramIndicesRecordOnlyPerObjectBuiltins)
{
    BuiltinShaderParamIndices indices;
    EXPECT_TRUE(SetBuiltinInstanceMatrixIndex(indices, "glstate_matrix_mvp", 3, 4, 4));
    EXPECT_TRUE(SetBuiltinInstanceMatrixIndex(indices, "_glesNormalMatrix", 7, 3, 3));
    // This is a built-in matrix too, but not one set for each object, so it gets no slot. The next
    // call fails because the name belongs to a per-object vector.
    EXPECT_FALSE(SetBuiltinInstanceMatrixIndex(indices, "halvo_MatrixV", 9, 4, 4));
    EXPECT_FALSE(SetBuiltinInstanceMatrixIndex(indices, "halvo_Scale", 9, 4, 4));
    EXPECT_TRUE(SetBuiltinInstanceVectorIndex(indices, "halvo_Scale", 5, 4));
    EXPECT_FALSE(SetBuiltinInstanceVectorIndex(indices, "glstate_matrix_mvp", 6, 4));

    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].gpuIndex, 3);
    EXPECT_EQ(indices.mat[kShaderInstanceMatMVP].rows, 4);
    EXPECT_EQ(indices.mat[kShaderInstanceMatNormalMatrix].gpuIndex, 7);
    EXPECT_EQ(indices.mat[kShaderInstanceMatNormalMatrix].cols, 3);
    EXPECT_TRUE(indices.HasMatrix(kShaderInstanceMatMVP));
    // Walks the slots between the two matrices that were recorded; the refused calls with index 9
    // must not have marked one of them.
    for (int i = 1; i < kShaderInstanceMatNormalMatrix; ++i)
        EXPECT_FALSE(indices.HasMatrix(i)) << i;
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].gpuIndex, 5);
    EXPECT_EQ(indices.vec[kShaderInstanceVecScale].dim, 4);
}

TEST(BuiltinShaderParamTablesTest, LookupsNeedBuiltTables)
{
    LogCapture capture;
    // Everything below rests on starting without tables, so the test stops here if an earlier one
    // left them built.
    ASSERT_FALSE(AreBuiltinParamTablesBuilt());
    int id = -1;
    EXPECT_FALSE(FindBuiltinVector("halvo_LightColor0", &id));
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(capture.HasMessage("Built-in shader parameter tables are looked up before they are built."));

    BuildBuiltinParamTables();
    // Building again while the tables exist must be harmless, and builds are not counted: the
    // single free below is enough to undo both.
    BuildBuiltinParamTables();
    EXPECT_TRUE(FindBuiltinVector("halvo_LightColor0", &id));
    EXPECT_EQ(id, 0);
    FreeBuiltinParamTables();
    EXPECT_FALSE(AreBuiltinParamTablesBuilt());
    EXPECT_FALSE(FindBuiltinTexture("white", nullptr));
    // Names do not need the tables.
    EXPECT_STREQ(GetBuiltinTextureName(0), "white");
}
