/*
 * Pins down the numbering of shader keywords, the name lookup of the script mapper and what mapper
 * and shader assets write and read back. The mapper and shader cases share one fixture, so their
 * shaders come from MakeShader and go with it; no builder is installed, so these tests set no
 * shader text. The storage tests write an object to bytes, read them into a second object and then
 * check the type tree that describes the layout. Keyword numbers sit in a registry that outlives a
 * single test, which is why the keyword test empties it before and after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

namespace
{
TEST(ShaderKeywordTest, FixedKeywordsComeFirstAndTheSixtyFifthNameGetsNoBit)
{
    // Names registered by an earlier test would shift the index expected for MY_FIRST below.
    ShaderKeyword::Cleanup();
    // The order is what is tested: a name's position here is its index, so POINT must be 3 and
    // SOFTPARTICLES_ON 17. Inserting a name in the middle would renumber all that follow it.
    const char* const fixed[] = {"SPOT",           "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",
                                 "POINT_COOKIE",   "SHADOWS_OFF",    "SHADOWS_DEPTH",      "SHADOWS_SCREEN",
                                 "SHADOWS_CUBE",   "SHADOWS_SOFT",   "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE",
                                 "LIGHTMAP_OFF",   "LIGHTMAP_ON",    "DIRLIGHTMAP_OFF",    "DIRLIGHTMAP_ON",
                                 "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON"};
    // A new name first: the fixed names are there before any lookup.
    EXPECT_EQ(ShaderKeyword::Create("MY_FIRST"), kBuiltinShaderKeywordCount);
    for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
        EXPECT_EQ(ShaderKeyword::Create(fixed[i]), i) << fixed[i];
    EXPECT_EQ(ShaderKeyword::Create("POINT"), kPointKeyword);
    EXPECT_EQ(ShaderKeyword::Create("MY_FIRST"), 19);

    // The 19 fixed names and MY_FIRST make 20, so the loop adds KW_20 to KW_63 and fills the
    // indices 0 to 63.
    for (int i = ShaderKeyword::GetRegisteredCount(); i < 64; ++i)
        EXPECT_EQ(ShaderKeyword::Create(("KW_" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), 64);
    // A full registry answers 64, one past the last index. Asking twice shows that the refused
    // name is not stored: the answer and the count both stay the same.
    EXPECT_EQ(ShaderKeyword::Create("THE_65TH"), 64);
    EXPECT_EQ(ShaderKeyword::Create("THE_65TH"), 64);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), 64);

    // A fresh registry gives the fixed indices again.
    ShaderKeyword::Cleanup();
    EXPECT_EQ(ShaderKeyword::Create("POINT"), 3);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), kBuiltinShaderKeywordCount);
    ShaderKeyword::Cleanup();
}

class ScriptMapperTest : public ShaderAssetTest
{
};

TEST_F(ScriptMapperTest, RegisteredAsGlobalManagerInSlotFour)
{
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_ScriptMapper);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "ScriptMapper");
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, CLASS_GlobalGameManager);
    EXPECT_EQ(GetScriptMapper(), m_Mapper);
    EXPECT_EQ(m_Mapper->GetClassID(), 94);
    EXPECT_TRUE(m_Mapper->IsLeafForGarbageCollection());
}

TEST_F(ScriptMapperTest, FindsByNameThroughTheRenameTableAndSkipsHiddenDuplicates)
{
    Shader* specular = MakeShader("Specular");
    Shader* diffuse = MakeShader("Diffuse");
    // No shader is called " Glossy" or " Diffuse", so those two hits can only come from the rename
    // table.
    EXPECT_EQ(m_Mapper->FindShader("Specular"), specular);
    EXPECT_EQ(m_Mapper->FindShader(" Glossy"), specular);
    EXPECT_EQ(m_Mapper->FindShader(" Diffuse"), diffuse);
    EXPECT_EQ(m_Mapper->FindShader("Glossy"), nullptr); // the blank is part of the old name
    EXPECT_EQ(m_Mapper->FindShader("Nothing"), nullptr);
    EXPECT_EQ(m_Mapper->FindShader(nullptr), nullptr);

    // Two shaders of one name: the hidden, unsaved one never wins, whichever was made first.
    Shader* visibleFirst = MakeShader("Twice");
    // 13 is 1 + 4 + 8, so all three flags that make a shader count as hidden are set.
    MakeShader("Twice", 13);
    EXPECT_EQ(m_Mapper->FindShader("Twice"), visibleFirst);
    MakeShader("Again", 13);
    Shader* visibleLater = MakeShader("Again");
    EXPECT_EQ(m_Mapper->FindShader("Again"), visibleLater);
    // Hide flags that lack one of 1, 4 and 8 do not count as hidden: the later shader in the map's
    // order (by instance id) wins as for two visible ones.
    Shader* partlyA = MakeShader("Partly");
    // 5 is 1 + 4 and lacks 8, so this shader still competes as a visible one.
    Shader* partlyB = MakeShader("Partly", 5);
    // The winner is worked out from the ids, so the test does not depend on whether later objects
    // get higher ids.
    EXPECT_EQ(m_Mapper->FindShader("Partly"), partlyA->GetInstanceID() < partlyB->GetInstanceID() ? partlyB : partlyA);
    // A lone hidden shader is still found.
    Shader* lone = MakeShader("Lone", 13);
    EXPECT_EQ(m_Mapper->FindShader("Lone"), lone);

    EXPECT_STREQ(GetRenamedShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"), "Nature/Terrain/Diffuse");
    EXPECT_STREQ(GetRenamedShaderName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    // A name without an entry gives null and not the name itself, so a caller has to keep the name
    // it asked with.
    EXPECT_EQ(GetRenamedShaderName("Specular"), nullptr);
}

TEST_F(ScriptMapperTest, StoredPairsReadBackAndRebuildTheNameLookup)
{
    Shader* a = MakeShader("A");
    Shader* b = MakeShader("B");
    dynamic_array<uint8_t> data(kMemSerialization);
    ASSERT_TRUE(WriteObjectToVector(*m_Mapper, data));

    // This second mapper goes neither into the manager table nor into m_Made, so the test destroys
    // it itself at the end.
    ScriptMapper* loaded = static_cast<ScriptMapper*>(ProduceObject<ScriptMapper>(kMemRenderer, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(loaded);
    ASSERT_TRUE(ReadObjectFromVector(*loaded, data));
    ASSERT_EQ(loaded->GetShaders().size(), 2u);
    // AddShader is never called on this mapper, so a hit shows that reading rebuilt the lookup
    // from the stored pairs. The references lead back to the same shaders because both are still
    // alive.
    EXPECT_EQ(loaded->FindShader("A"), a);
    EXPECT_EQ(loaded->FindShader("B"), b);

    // A truncated stream is refused, not read past its end.
    data.resize_uninitialized(data.size() - 3);
    EXPECT_FALSE(ReadObjectFromVector(*loaded, data));

    TypeTree tree;
    GenerateTypeTree(*m_Mapper, tree);
    const TypeTree* shaders = tree.FindChildByPath("m_Shaders");
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(shaders->m_Type, "NameToObjectMap");
    const TypeTree* map = tree.FindChildByPath("m_Shaders.m_ObjectToName");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_Type, "map");
    // The shader reference is the key and the name the value, so two shaders can be stored under
    // one name, which the lookup of duplicates relies on.
    const TypeTree* first = tree.FindChildByPath("m_Shaders.m_ObjectToName.Array.data.first");
    const TypeTree* second = tree.FindChildByPath("m_Shaders.m_ObjectToName.Array.data.second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_Type, "PPtr<Shader>");
    EXPECT_EQ(second->m_Type, "string");
    DestroySingleObject(loaded);
}

TEST_F(ScriptMapperTest, ParserLookupSearchesTheListOrTheMapperAndRecordsWhatItFound)
{
    Shader* specular = MakeShader("Specular");
    Shader* unlisted = MakeShader("Unlisted");
    // With false as the last argument this list collects what was found; with true it is the only
    // place searched.
    ShaderDependencyIDs dependencies;

    // Through the mapper: found shaders are appended once.
    EXPECT_EQ(FindShaderForParser("Specular", dependencies, false), specular);
    // The old name leads to the shader already in the list, so the size stays 1.
    EXPECT_EQ(FindShaderForParser(" Glossy", dependencies, false), specular);
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0], specular->GetInstanceID());
    EXPECT_EQ(FindShaderForParser("Missing", dependencies, false), nullptr);
    EXPECT_EQ(dependencies.size(), 1u);

    // Within the list only, by name or by the renamed name.
    EXPECT_EQ(FindShaderForParser("Specular", dependencies, true), specular);
    EXPECT_EQ(FindShaderForParser(" Glossy", dependencies, true), specular);
    // The mapper knows this shader but the list does not; null shows that a search of the list
    // does not fall back to the mapper.
    EXPECT_EQ(FindShaderForParser("Unlisted", dependencies, true), nullptr);
    EXPECT_NE(unlisted, nullptr);
    EXPECT_EQ(dependencies.size(), 1u);
}

TEST_F(ScriptMapperTest, CamerasFindShadersThroughTheInstalledHook)
{
    const CameraStepHooks& hooks = GetCameraStepHooks();
    ASSERT_NE(hooks.findShader, nullptr);
    // Without a builder every shader is on the error shader: none counts as supported.
    MakeShader("Hidden/Camera-DepthTexture");
    // The shader exists and is in the mapper, yet the hook gives null, the same answer as for a
    // missing name.
    EXPECT_EQ(hooks.findShader("Hidden/Camera-DepthTexture"), nullptr);
    EXPECT_EQ(hooks.findShader("Missing"), nullptr);
}

class ShaderObjectTest : public ShaderAssetTest
{
};

TEST_F(ShaderObjectTest, DependenciesAndTheBakedFlagFollowTheTextAssetFields)
{
    Shader* used = MakeShader("Used");
    Shader* shader = MakeShader("Main");
    shader->GetDependencies().push_back(PPtr<Shader>(used));
    shader->SetShaderIsBaked(true);
    dynamic_array<uint8_t> data(kMemSerialization);
    ASSERT_TRUE(WriteObjectToVector(*shader, data));

    Shader* loaded = MakeShader("Loaded", 0, false);
    ASSERT_TRUE(ReadObjectFromVector(*loaded, data));
    ASSERT_EQ(loaded->GetDependencies().size(), 1u);
    EXPECT_EQ(loaded->GetDependencies()[0], PPtr<Shader>(used));
    EXPECT_TRUE(loaded->GetShaderIsBaked());
    // Strings and a bool need not fill whole words, so a length divisible by 4 shows that the
    // stream is padded.
    EXPECT_EQ(data.size() % 4, 0u);

    TypeTree tree;
    GenerateTypeTree(*shader, tree);
    ASSERT_EQ(tree.m_Type, "Shader");
    const TypeTree* dependencies = tree.FindChildByPath("m_Dependencies");
    ASSERT_NE(dependencies, nullptr);
    EXPECT_EQ(dependencies->m_Type, "vector");
    const TypeTree* element = tree.FindChildByPath("m_Dependencies.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "PPtr<Shader>");
    // A stored reference is split into a file id and a path id.
    ASSERT_NE(tree.FindChildByPath("m_Dependencies.Array.data.m_FileID"), nullptr);
    ASSERT_NE(tree.FindChildByPath("m_Dependencies.Array.data.m_PathID"), nullptr);
    const TypeTree* baked = tree.FindChildByPath("m_ShaderIsBaked");
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->m_Type, "bool");
    // These two belong to the TextAsset fields in the test's name. Only their presence is checked,
    // not their place in the order.
    ASSERT_NE(tree.FindChildByPath("m_Script"), nullptr);
    ASSERT_NE(tree.FindChildByPath("m_PathName"), nullptr);
}

TEST_F(ShaderObjectTest, TheDefaultShaderIsHiddenAndMadeOnce)
{
    Shader* shader = Shader::GetDefault();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(Shader::GetDefault(), shader);
    // 1 + 4 + 8 again, the combination that loses to a visible shader of the same name in the
    // mapper.
    EXPECT_EQ(shader->GetHideFlags(), 13);
    EXPECT_STREQ(shader->GetName(), "");
    EXPECT_FALSE(shader->IsSupported());
    // MakeShader did not create this one, so its id is added by hand for TearDown to destroy it.
    m_Made.push_back(shader->GetInstanceID());
}

TEST(ErrorShaderTextTest, HasItsOneHundredFiftyCharacters)
{
    // The count leaves out the closing zero. An edit of the text that changes its length, even by
    // one blank, fails here.
    EXPECT_EQ(std::strlen(kErrorShaderText), 150u);
}
} // namespace
