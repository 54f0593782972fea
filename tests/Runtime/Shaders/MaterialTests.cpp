/*
 * Checks materials from colour conversion to serialization and pass selection, on shaders built
 * from short source texts. The tests mostly compare the two stores of a material: the saved
 * values, which are serialized and outlive PostLoad, and the built property sheet, which the
 * getters read. A setter writes to both when the shader declares the name. PostLoad drops the
 * sheet, and the next query builds a new one from the saved values and the shader's declarations.
 * The fixture resets global state around a test and destroys the materials that were handed to
 * Keep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/BuiltinResourceTable.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/ColorSpace.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"
#include "tools/SerializedFileWriter/ObjectDataWriter.h"

namespace
{
using Halvo::Material;

// Declares a colour, a plain vector, a range float and a texture, so the different storage rules
// can be told apart. The two passes make index 2 the first invalid one, and the absent Queue tag
// gives the queue 2000.
const char* const kPropsShader = R"(Shader "Test/Props" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _Tint ("Tint", Vector) = (0.5,0.5,0.5,0.5)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.7
    _MainTex ("Base", 2D) = "white" {}
}
SubShader { Pass { } Pass { } }
})";

// The Queue tag puts this shader at 3000, so a queue read from the shader differs from the 2000 of
// a shader without the tag. It also serves as the second shader where a test needs two.
const char* const kTransparentShader = R"(Shader "Test/Transparent" {
Properties { _Color ("Main Color", Color) = (1,1,1,1) }
SubShader { Tags { "Queue" = "Transparent" } Pass { } }
})";

// The result is the key of the saved maps as well as of the sheet. Ids are given at run time and
// their order need not be that of the names, so expectations about map order have to compare ids.
ShaderPropertyID ID(const char* name)
{
    return Glazework::PropertyNameToID(name);
}

// Adds the material class, a fixed colour space and the clean-up of materials to the shader
// fixture. Tests may change the active colour space and the playing flag freely, because TearDown
// puts both back.
class MaterialTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        ShaderAssetTest::SetUp();
        RegisterTestClasses({{CLASS_Material, &RegisterClass_Material}}, ClassStage::kInitialized);
        // The active colour space is global, so the old one is kept for TearDown. Starting in
        // gamma space means colours enter the sheet unconverted; tests of the conversion switch to
        // linear themselves.
        m_SavedColorSpace = GetActiveColorSpace();
        SetActiveColorSpace(kGammaColorSpace);
    }
    void TearDown() override
    {
        // Materials go before the base fixture's TearDown, since a built material counts as a user
        // of its shader. This list holds raw pointers, so a material that is destroyed elsewhere
        // or listed twice would be destroyed twice.
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        m_Materials.clear();
        Material::CleanupClass();
        SetActiveColorSpace(m_SavedColorSpace);
        // The flag is not saved in SetUp but simply set to playing, because the instantiation test
        // leaves it in edit mode and a later test would otherwise inherit that.
        SetIsWorldPlaying(true);
        ShaderAssetTest::TearDown();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    // The name labels the shader object only; a material made from it is called after the name in
    // the text, as in "Test/Props" for a shader made here as "Shader". An unsupported text is
    // reported without stopping the test, and the shader is still returned.
    Shader* ShaderWithText(const char* name, const char* text)
    {
        Shader* shader = MakeShader(name);
        shader->SetScript(TextAsset::ScriptString(text, STLAllocator<char>(kMemTextAsset)));
        EXPECT_TRUE(shader->IsSupported()) << name;
        return shader;
    }

    // Hands the material to TearDown and returns it, so that a creation can be wrapped in place.
    // Registering right at creation also covers a test that a failed ASSERT ends early.
    Material* Keep(Material* material)
    {
        m_Materials.push_back(material);
        return material;
    }

    Material* MaterialOn(const char* text)
    {
        return Keep(Material::CreateMaterial(ShaderWithText("Shader", text), 0));
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so a device object
    // exists during both.
    FakeShaderDevice m_Device;
    std::vector<Material*> m_Materials;
    int m_SavedColorSpace = kUninitializedColorSpace;
};

TEST(MaterialColorConversionTest, ChannelsFollowTheSRGBCurveAndHDRValuesThePlainPower)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // The pairs cover both parts of the curve. 0.04045 is the end of the straight segment, which
    // divides by 12.92 and gives about 0.00313. Above it the curve is ((c + 0.055) / 1.055) to the
    // power 2.4, so 0.5 gives about 0.214. At 1 both the curve and the plain power give 1, so they
    // meet without a jump.
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.04045f, 0.04045f / 12.92f},
        {0.5f, 0.21404114f},
        {0.99f, 0.97740191f},
        {1.0f, 1.0f},
        // 2 to the power 2.4, not the 1.055 segment (which would give about 5.7).
        {2.0f, 5.27803164f},
    };
    for (const Case& c : cases)
    {
        // The same pairs are used in both directions. The way back has the wider tolerance: near
        // zero its slope is 12.92, so a small difference in the linear value grows by that factor.
        EXPECT_NEAR(Material::GammaToLinear(c.gamma), c.linear, 1e-5f) << c.gamma;
        EXPECT_NEAR(Material::LinearToGamma(c.linear), c.gamma, 1e-4f) << c.linear;
    }
    // Negative input is clamped to exactly zero. The next value, 0.003, lies below the linear end
    // of the straight segment (about 0.00313), so it is only multiplied and gives about 0.0388.
    EXPECT_EQ(Material::LinearToGamma(-0.5f), 0.0f);
    EXPECT_NEAR(Material::LinearToGamma(0.003f), 0.003f * 12.92f, 1e-7f);
    // The free functions are the same curve for the lights and render settings.
    EXPECT_EQ(Halvo::GammaToLinearSpace(0.7f), Material::GammaToLinear(0.7f));
    EXPECT_EQ(Halvo::LinearToGammaSpace(0.7f), Material::LinearToGamma(0.7f));
}

TEST_F(MaterialTest, RegisteredAsClass21WithItsQueueWordAndSize)
{
    const ClassRecord* record = Object::ClassIDToRecord(CLASS_Material);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->className, "Material");
    EXPECT_EQ(record->base->classID, CLASS_NamedObject);

    Material* material = MaterialOn(kPropsShader);
    EXPECT_EQ(material->GetClassID(), 21);
    EXPECT_STREQ(material->GetName(), "Test/Props");
    EXPECT_EQ(material->GetOwner(), 0);
    EXPECT_EQ(material->GetPassCount(), 2);
    ASSERT_TRUE(material->HasBuiltProperties());
    // The size is a fixed 172 bytes plus whatever the sheet reports, so it falls back to 172 once
    // PostLoad has dropped the sheet.
    EXPECT_EQ(material->GetRuntimeMemorySize(), 172u + material->GetProperties()->GetRuntimeMemorySize());
    // The user count follows the built sheet, not the shader reference: after PostLoad it is 0
    // although GetShader still answers the shader. Neither the size query nor GetShader builds the
    // sheet again, otherwise the checks after PostLoad could not hold.
    EXPECT_EQ(material->GetShader()->GetUserCount(), 1u);
    material->PostLoad(0);
    EXPECT_FALSE(material->HasBuiltProperties());
    EXPECT_EQ(material->GetRuntimeMemorySize(), 172u);
    EXPECT_EQ(material->GetShader()->GetUserCount(), 0u);
}

TEST_F(MaterialTest, ColoursAreSavedAsGivenAndConvertedInTheSheetInLinearSpace)
{
    Material* material = MaterialOn(kPropsShader);
    const ShaderPropertyID color = ID("_Color");
    const ShaderPropertyID tint = ID("_Tint");

    // The conversion happens when a value is written, with the space active at that moment, so the
    // switch has to come before SetColor. The saved value stays as given, and GetColor converts
    // the sheet's value back.
    SetActiveColorSpace(kLinearColorSpace);
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const ColorRGBAf saved = material->GetSavedProperties().colors.at(color);
    EXPECT_EQ(saved, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const Vector4f* inSheet = material->GetProperties()->FindVector(color);
    ASSERT_NE(inSheet, nullptr);
    EXPECT_NEAR(inSheet->x, 0.214f, 1e-3f);
    EXPECT_NEAR(inSheet->z, 0.214f, 1e-3f);
    EXPECT_EQ(inSheet->w, 0.5f); // alpha is never converted
    const ColorRGBAf back = material->GetColor(color);
    EXPECT_NEAR(back.r, 0.5f, 1e-5f);
    EXPECT_NEAR(back.b, 0.5f, 1e-5f);
    EXPECT_EQ(back.a, 0.5f);

    // Red lies above 1 and takes the plain power, 2 to the power 2.4 or about 5.278. Green at 1
    // and blue at 0 are fixed points of the curve, and alpha passes through as 2.
    material->SetColor(color, ColorRGBAf(2.0f, 1.0f, 0.0f, 2.0f));
    inSheet = material->GetProperties()->FindVector(color);
    EXPECT_NEAR(inSheet->x, 5.278f, 1e-3f);
    EXPECT_EQ(inSheet->y, 1.0f);
    EXPECT_EQ(inSheet->w, 2.0f);

    // One component, alpha unconverted.
    material->SetColorComponent(color, 1, 0.5f);
    // Component 3 is alpha and keeps 0.5 in the sheet, while component 1 above is green and
    // becomes about 0.214. The saved colour takes both as plain 0.5 and keeps red and blue from
    // the previous SetColor.
    material->SetColorComponent(color, 3, 0.5f);
    EXPECT_NEAR(material->GetProperties()->FindVector(color)->y, 0.214f, 1e-3f);
    EXPECT_EQ(material->GetProperties()->FindVector(color)->w, 0.5f);
    EXPECT_EQ(material->GetSavedProperties().colors.at(color), ColorRGBAf(2.0f, 0.5f, 0.0f, 0.5f));

    // A vector that is no colour keeps its value in linear space; so does everything in gamma space.
    material->SetColor(tint, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(material->GetProperties()->FindVector(tint)->x, 0.5f);
    EXPECT_EQ(material->GetColor(tint).r, 0.5f);
    SetActiveColorSpace(kGammaColorSpace);
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(material->GetProperties()->FindVector(color)->x, 0.5f);

    // A rebuild in linear space converts the saved colour again; an absent vector reads as zero.
    SetActiveColorSpace(kLinearColorSpace);
    // The sheet still held 0.5 from the write in gamma space. Reading 0.214 afterwards shows that
    // the build starts from the saved colour and not from the old sheet.
    material->BuildProperties();
    EXPECT_NEAR(material->GetProperties()->FindVector(color)->x, 0.214f, 1e-3f);
    EXPECT_EQ(material->GetColor(ID("_Missing")), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(MaterialTest, ValuesForUndeclaredNamesLiveOnlyInTheSheet)
{
    Material* material = MaterialOn(kPropsShader);
    const ShaderPropertyID shininess = ID("_Shininess");
    const ShaderPropertyID extra = ID("_NotDeclared");
    // Creating the material fills the saved values with the shader's defaults, so the 0.7 of the
    // Properties block is there before anything is set.
    EXPECT_NEAR(material->GetSavedProperties().floats.at(shininess), 0.7f, 1e-6f);

    material->SetFloat(shininess, 0.25f);
    material->SetFloat(extra, 3.0f);
    EXPECT_TRUE(material->GetPropertiesChanged());
    EXPECT_EQ(material->GetFloat(extra), 3.0f);
    EXPECT_TRUE(material->HasProperty(extra));
    EXPECT_EQ(material->GetSavedProperties().floats.count(extra), 0u);

    // Dropping the sheet loses the undeclared value, which had no saved copy. The declared one
    // comes back as 0.25 from the saved floats when HasProperty and GetFloat cause a new build.
    material->PostLoad(0);
    EXPECT_FALSE(material->HasProperty(extra));
    EXPECT_EQ(material->GetFloat(extra), 0.0f);
    EXPECT_EQ(material->GetFloat(shininess), 0.25f);

    // A saved value for a name the shader no longer declares is ignored by the build.
    material->GetSavedProperties().floats[extra] = 9.0f;
    // Writing into the saved map directly does not touch the sheet, so the build has to be asked
    // for. It walks into the sheet only what the shader declares, which leaves the 9 behind.
    material->BuildProperties();
    EXPECT_FALSE(material->HasProperty(extra));
}

TEST_F(MaterialTest, TexturePlacementIsSavedAndAnsweredWithDefaultsWhenAbsent)
{
    Material* material = MaterialOn(kPropsShader);
    const ShaderPropertyID mainTex = ID("_MainTex");
    const ShaderPropertyID absent = ID("_NoSuchTex");
    // An absent texture answers scale one and offset zero, the placement that leaves coordinates
    // unchanged, and a null texture. Callers therefore need no HasProperty check first.
    EXPECT_EQ(material->GetTextureScale(absent), Vector2f(1.0f, 1.0f));
    EXPECT_EQ(material->GetTextureOffset(absent), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(material->GetTexture(absent), nullptr);
    EXPECT_EQ(material->GetTextureScale(mainTex), Vector2f(1.0f, 1.0f));

    material->SetTextureScale(mainTex, Vector2f(2.0f, 3.0f));
    material->SetTextureOffset(mainTex, Vector2f(0.25f, 0.5f));
    // The components run scale x, scale y, offset x, offset y, so index 3 replaces the offset's y:
    // (0.25, 0.5) becomes (0.25, 0.75) and the scale stays as it was.
    material->SetTextureScaleOffsetComponent(mainTex, 3, 0.75f);
    material->SetTextureRotation(mainTex, 45.0f);
    EXPECT_EQ(material->GetTextureScale(mainTex), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(material->GetTextureOffset(mainTex), Vector2f(0.25f, 0.75f));
    const Halvo::SavedTexEnv& saved = material->GetSavedProperties().texEnvs.at(mainTex);
    EXPECT_EQ(saved.scale, Vector2f(2.0f, 3.0f));
    EXPECT_EQ(saved.offset, Vector2f(0.25f, 0.75f));
    EXPECT_EQ(saved.rotation, 45.0f);

    // Survives a rebuild from the saved values.
    material->PostLoad(0);
    EXPECT_EQ(material->GetTextureScale(mainTex), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(material->GetTextureOffset(mainTex), Vector2f(0.25f, 0.75f));

    // A change the environment itself reports (as a bound texture's does) reaches the material.
    material->ClearCaches();
    // The flag must be down first, or the check after the change would pass because of the setters
    // above. This has to be an ASSERT, since the rest means nothing without it.
    ASSERT_FALSE(material->GetPropertiesChanged());
    // The change goes to the texture environment itself and bypasses the material's setters, so
    // the flag can only rise if the environment passes the change on to the material that owns the
    // sheet.
    material->GetWritableProperties()->GetTexEnv(mainTex)->SetMipBias(0.5f);
    EXPECT_TRUE(material->GetPropertiesChanged());
}

TEST_F(MaterialTest, NewPropertiesComeFromTheSheetWithoutTextureVectors)
{
    Glazework::PropertySheet* sheet = new Glazework::PropertySheet();
    const ShaderPropertyID mainTex = ID("_MainTex");
    sheet->SetFloat(ID("_Gloss"), 0.5f);
    sheet->SetVector(ID("_Color"), 0.1f, 0.2f, 0.3f, 0.4f);
    // Only _Color is marked as a colour, yet _Wind ends up in the saved colours as well: that map
    // holds vectors and colours alike. The mark matters for conversion, which does not happen here
    // because gamma space is active.
    sheet->AddColorProperty(ID("_Color"));
    sheet->SetVector(ID("_Wind"), 1.0f, 2.0f, 3.0f, 4.0f);
    sheet->GetOrCreateTexEnvProperty(mainTex);
    sheet->SetTextureScale(mainTex, 2.0f, 3.0f);
    sheet->SetTextureOffset(mainTex, 0.25f, 0.5f);
    // The texture's own vectors exist in the sheet, but are no colours of the material.
    sheet->SetVector(ID("_MainTex_ST"), 2.0f, 3.0f, 0.25f, 0.5f);
    sheet->SetVector(ID("_MainTex_TexelSize"), 1.0f, 1.0f, 1.0f, 1.0f);

    Material* material = Keep(Material::CreateMaterialObject(0));
    Halvo::SavedProperties& saved = material->GetSavedProperties();
    // Starts from empty maps, so that the counts below include nothing but the entry set next and
    // what AddNewPropertiesFrom adds.
    saved.Clear();
    saved.floats[ID("_Gloss")] = 7.0f; // present values stay
    material->AddNewPropertiesFrom(*sheet);
    EXPECT_EQ(saved.floats.at(ID("_Gloss")), 7.0f);
    // Four vectors are in the sheet and two arrive. _MainTex_ST and _MainTex_TexelSize are left
    // out, as they belong to the texture _MainTex; its scale and offset are saved with the texture
    // entry instead.
    ASSERT_EQ(saved.colors.size(), 2u);
    EXPECT_EQ(saved.colors.at(ID("_Color")), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(saved.colors.at(ID("_Wind")), ColorRGBAf(1.0f, 2.0f, 3.0f, 4.0f));
    ASSERT_EQ(saved.texEnvs.size(), 1u);
    const Halvo::SavedTexEnv& env = saved.texEnvs.at(mainTex);
    EXPECT_EQ(env.scale, Vector2f(2.0f, 3.0f));
    EXPECT_EQ(env.offset, Vector2f(0.25f, 0.5f));
    EXPECT_EQ(env.rotation, 0.0f);
    EXPECT_TRUE(env.texture.IsNull());
    sheet->Release();
}

TEST_F(MaterialTest, TheQueueComesFromTheShaderUnlessMarkedCustom)
{
    Material* transparent = MaterialOn(kTransparentShader);
    EXPECT_EQ(transparent->GetActualRenderQueue(), 3000);

    Material* custom = MaterialOn(kTransparentShader);
    // Bit 31 marks the queue as custom and the rest is the queue itself: 0x80000000 | 2100 is
    // 0x80000834, and the build answers 2100 with the bit removed. The cast is needed because the
    // marked value exceeds the positive range of int32_t.
    custom->SetCustomRenderQueue(static_cast<int32_t>(0x80000000u | 2100u));
    custom->BuildProperties();
    EXPECT_EQ(custom->GetActualRenderQueue(), 2100);
    // Without bit 31 the next build takes the shader's queue back.
    custom->SetCustomRenderQueue(2100);
    // Dropping the sheet makes GetActualRenderQueue build again, and that build replaces the
    // unmarked 2100 with the shader's 3000.
    custom->PostLoad(0);
    EXPECT_EQ(custom->GetActualRenderQueue(), 3000);

    EXPECT_EQ(MaterialOn(kPropsShader)->GetActualRenderQueue(), 2000);
}

TEST_F(MaterialTest, AMissingShaderDrawsWithTheDefaultShader)
{
    Material* material = Keep(Material::CreateMaterial(nullptr, 0));
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
    // The stored reference stays 0 although GetShader answers the default. The default is a
    // substitute at lookup and is not written into the material, so it would not be saved as its
    // shader either.
    EXPECT_EQ(material->GetShaderInstanceID(), 0);
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);

    Material* fallback = Material::GetDefault();
    // The second call has to return the same object: the default material is made once and shared.
    EXPECT_EQ(Material::GetDefault(), fallback);
    EXPECT_EQ(fallback->GetHideFlags(), 13);
    EXPECT_EQ(fallback->GetShader(), Shader::GetDefault());

    // A reference to a shader that is gone answers the default as well.
    Shader* gone = ShaderWithText("Gone", kPropsShader);
    Material* orphan = Keep(Material::CreateMaterial(gone, 0));
    DestroySingleObject(gone);
    // The material was built while the shader still existed. PostLoad drops that state, so the
    // pass count below comes from the default shader, with 1 pass, and not from the destroyed one,
    // which had 2.
    orphan->PostLoad(0);
    EXPECT_EQ(orphan->GetShader(), Shader::GetDefault());
    EXPECT_EQ(orphan->GetPassCount(), 1);

    // A material made from shader text owns a new shader object of that text.
    Material* fromText = Keep(Material::CreateMaterialWithShaderText(kTransparentShader, 4));
    EXPECT_STREQ(fromText->GetName(), "Test/Transparent");
    EXPECT_EQ(fromText->GetHideFlags(), 4);
    EXPECT_EQ(fromText->GetShader()->GetHideFlags(), 4);
    EXPECT_EQ(fromText->GetActualRenderQueue(), 3000);
    // This shader was created by the material and not through MakeShader, so its id is added by
    // hand to the list of made objects.
    m_Made.push_back(fromText->GetShaderInstanceID());
}

TEST_F(MaterialTest, InstantiatedCopiesAreNamedOwnedAndReused)
{
    Material* shared = MaterialOn(kPropsShader);
    shared->SetName("Wood");
    shared->SetFloat(ID("_Shininess"), 0.3f);
    // The shader does not declare this name, so the value exists in the sheet alone. It reaches a
    // copy only if the copy takes over the sheet, not if it is rebuilt from saved values.
    shared->SetFloat(ID("_SheetOnly"), 5.0f);
    // The owner is recorded as an instance id, so another object can stand in for a renderer here.
    Shader* renderer = MakeShader("Renderer");

    SetIsWorldPlaying(true);
    LogCapture log;
    Material* copy = Keep(Material::GetInstantiatedMaterial(shared, renderer, false));
    ASSERT_NE(copy, shared);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
    EXPECT_STREQ(copy->GetName(), "Wood (Instance)");
    EXPECT_EQ(copy->GetOwner(), renderer->GetInstanceID());
    EXPECT_EQ(copy->GetShader(), shared->GetShader());
    // One user is the built sheet of the shared material and the other that of the copy, although
    // both refer to the same shader.
    EXPECT_EQ(shared->GetShader()->GetUserCount(), 2u);
    // The built sheet is copied, values only the sheet held among them, and owned by the copy.
    EXPECT_EQ(copy->GetFloat(ID("_SheetOnly")), 5.0f);
    EXPECT_EQ(copy->GetProperties()->GetOwnerMaterial(), copy);
    EXPECT_NE(copy->GetProperties(), shared->GetProperties());
    EXPECT_EQ(copy->GetSavedProperties().floats.at(ID("_Shininess")), 0.3f);
    // A material already owned by this renderer is returned as it is, so repeated access does not
    // pile up copies. The result is not passed to Keep, because it is in the list already.
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, renderer, false), copy);
    // Changing the copy leaves the shared material alone.
    copy->SetFloat(ID("_Shininess"), 0.9f);
    EXPECT_EQ(shared->GetFloat(ID("_Shininess")), 0.3f);

    // In edit mode the copy is still made, with an error; quietly without it.
    SetIsWorldPlaying(false);
    Shader* other = MakeShader("Other Renderer");
    LogCapture editLog;
    Keep(Material::GetInstantiatedMaterial(shared, other, false));
    const std::vector<LogCapture::Entry> entries = editLog.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(
        entries[0].message,
        "Instantiating material due to calling renderer.material during edit mode. This will leak materials "
        "into the scene. You most likely want to use renderer.sharedMaterial instead.");
    EXPECT_EQ(entries[0].type, kLogTypeError);
    LogCapture quietLog;
    // The world is still in edit mode here; the last argument alone silences the error.
    Keep(Material::GetInstantiatedMaterial(shared, MakeShader("Third"), true));
    EXPECT_TRUE(quietLog.Entries().empty());
}

TEST_F(MaterialTest, ANullMaterialIsInstantiatedFromTheBuiltInDiffuseMaterial)
{
    Material* diffuse = MaterialOn(kPropsShader);
    diffuse->SetName("Default-Diffuse");
    BuiltinResourceTable& table = GetResourceManager();
    // The table gets one entry that points at the test's own material by instance id, so the null
    // case finds a known object under the built-in name.
    table.resources.push_back(
        BuiltinResource{"Default-Diffuse.mat", CLASS_Material, 10302, diffuse->GetInstanceID()});
    table.initialised = true;

    Shader* renderer = MakeShader("Renderer");
    Material* copy = Keep(Material::GetInstantiatedMaterial(nullptr, renderer, true));
    // The table is global, so it is emptied before the first ASSERT; a failure there would return
    // and leave the entry for later tests. The second half of this test also needs the entry gone.
    CleanupBuiltinResources();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, diffuse);
    EXPECT_STREQ(copy->GetName(), "Default-Diffuse (Instance)");
    EXPECT_EQ(copy->GetShaderInstanceID(), diffuse->GetShaderInstanceID());
    EXPECT_EQ(copy->GetOwner(), renderer->GetInstanceID());

    // Without the built-in asset the copy is made of the default material instead of failing.
    Shader* second = MakeShader("Second Renderer");
    Material* fallback = Keep(Material::GetInstantiatedMaterial(nullptr, second, true));
    ASSERT_NE(fallback, nullptr);
    EXPECT_STREQ(fallback->GetName(), " (Instance)");
    EXPECT_EQ(fallback->GetShader(), Shader::GetDefault());
    EXPECT_EQ(fallback->GetOwner(), second->GetInstanceID());
}

TEST_F(MaterialTest, AMaterialWithoutABuiltSheetIsCopiedAndBuiltForItsOwnShader)
{
    Material* shared = MaterialOn(kTransparentShader);
    shared->PostLoad(0);
    // If a sheet were still present, the copy would take it over as in the test of instantiated
    // copies, and the path without a sheet would go untested.
    ASSERT_FALSE(shared->HasBuiltProperties());
    Material* copy = Keep(Material::GetInstantiatedMaterial(shared, MakeShader("Renderer"), true));
    EXPECT_EQ(copy->GetActualRenderQueue(), 3000);
    EXPECT_TRUE(copy->HasProperty(ID("_Color")));
}

// The persistent form of a material with one entry of every map.
std::vector<uint8_t> MaterialBytes(InstanceID shader,
                                   const std::vector<std::pair<std::string, float>>& floats)
{
    // The order is name, shader reference, then the texture, float and colour maps, each led by
    // its count. Strings are padded to four bytes: "Brick" takes 4 bytes of length, 5 characters
    // and 3 of padding. With the 8 bytes of the shader reference, the first map count lies at
    // offset 20.
    ObjectDataWriter writer;
    writer.WriteString("Brick");
    writer.Align();
    writer.WritePPtr(shader, 0);
    writer.WriteCount(1);
    writer.WriteString("_MainTex");
    writer.Align();
    writer.WritePPtr(4321, 0);
    // Scale x and y come first, then offset x and y. A texture entry ends here: the rotation is
    // part of the saved values but not of the stored form.
    writer.WriteFloat(2.0f);
    writer.WriteFloat(3.0f);
    writer.WriteFloat(0.25f);
    writer.WriteFloat(0.5f);
    // The entries are written in the order given, so a caller with more than one has to pass them
    // in id order to match the material's own output.
    writer.WriteCount(floats.size());
    for (const auto& entry : floats)
    {
        writer.WriteString(entry.first);
        writer.Align();
        writer.WriteFloat(entry.second);
    }
    writer.WriteCount(1);
    writer.WriteString("_Color");
    writer.Align();
    for (float value : {0.1f, 0.2f, 0.3f, 1.0f})
        writer.WriteFloat(value);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.Finish(bytes));
    return bytes;
}

TEST_F(MaterialTest, SavedPropertiesRoundTripByteForByte)
{
    Shader* shader = ShaderWithText("Props", kPropsShader);
    Material* material = Keep(Material::CreateMaterialObject(0));
    material->SetName("Brick");
    material->SetShader(shader);
    Halvo::SavedProperties& saved = material->GetSavedProperties();
    saved.Clear();
    Halvo::SavedTexEnv env;
    // No texture exists under this id. The reference has to survive writing and reading as a plain
    // id, which is why the check below compares ids and does not resolve the texture.
    env.texture = PPtr<Texture>(4321);
    env.scale = Vector2f(2.0f, 3.0f);
    env.offset = Vector2f(0.25f, 0.5f);
    saved.texEnvs[ID("_MainTex")] = env;
    saved.floats[ID("_Shininess")] = 0.5f;
    saved.floats[ID("_Cutoff")] = 0.125f;
    saved.colors[ID("_Color")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f);

    // The map is in id order; the stored names follow it.
    std::vector<std::pair<std::string, float>> floats = {{"_Shininess", 0.5f}, {"_Cutoff", 0.125f}};
    // Which of the two ids is smaller depends on the run, so the expected order is worked out here
    // instead of being written down.
    std::sort(floats.begin(), floats.end(),
              [](const auto& a, const auto& b) { return ID(a.first.c_str()) < ID(b.first.c_str()); });
    const std::vector<uint8_t> expected = MaterialBytes(shader->GetInstanceID(), floats);

    dynamic_array<uint8_t> written;
    ASSERT_TRUE(WriteObjectToVector(*material, written));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), expected);

    Material* read = Keep(Material::CreateMaterialObject(0));
    ASSERT_TRUE(ReadObjectFromVector(*read, written));
    // Reading fills the saved values; PostLoad then makes sure that the getters below build a
    // sheet from them.
    read->PostLoad(0);
    EXPECT_STREQ(read->GetName(), "Brick");
    EXPECT_EQ(read->GetShader(), shader);
    const Halvo::SavedProperties& back = read->GetSavedProperties();
    ASSERT_EQ(back.texEnvs.size(), 1u);
    EXPECT_EQ(back.texEnvs.at(ID("_MainTex")).texture.GetInstanceID(), 4321);
    EXPECT_EQ(back.texEnvs.at(ID("_MainTex")).scale, Vector2f(2.0f, 3.0f));
    EXPECT_EQ(back.texEnvs.at(ID("_MainTex")).offset, Vector2f(0.25f, 0.5f));
    EXPECT_EQ(back.floats.size(), 2u);
    EXPECT_EQ(back.floats.at(ID("_Cutoff")), 0.125f);
    EXPECT_EQ(back.colors.at(ID("_Color")), ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
    // The loaded values reach the sheet of the declared names only.
    EXPECT_EQ(read->GetFloat(ID("_Shininess")), 0.5f);
    // _Cutoff was read into the saved floats, but kPropsShader does not declare it. It stays out
    // of the sheet and is still written out again below, so loading under a shader that lacks a
    // name does not lose its value.
    EXPECT_FALSE(read->HasProperty(ID("_Cutoff")));
    EXPECT_EQ(read->GetTextureScale(ID("_MainTex")), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(read->GetColor(ID("_Color")), ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));

    // Written again it gives the same bytes.
    dynamic_array<uint8_t> again;
    ASSERT_TRUE(WriteObjectToVector(*read, again));
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), expected);
}

TEST_F(MaterialTest, TruncatedOrCorruptDataIsRefusedWithAnError)
{
    const std::vector<uint8_t> whole = MaterialBytes(0, {{"_Shininess", 0.5f}});
    // The cuts fall in different places: no data at all, inside the padding after the name (10),
    // between the two halves of the shader reference (16), in the middle, and one byte short of
    // the end.
    for (size_t length : {size_t(0), size_t(10), size_t(16), whole.size() / 2, whole.size() - 1})
    {
        dynamic_array<uint8_t> data;
        data.assign(whole.data(), whole.data() + length);
        Material* material = Keep(Material::CreateMaterialObject(0));
        LogCapture log;
        EXPECT_FALSE(ReadObjectFromVector(*material, data)) << length;
        EXPECT_FALSE(log.Entries().empty()) << length;
        // A failed read must leave a material that can still be used: PostLoad and the build have
        // to succeed on whatever was read before the data ran out.
        material->PostLoad(0);
        EXPECT_NE(material->GetProperties(), nullptr) << length;
    }
    // A map count far beyond the data.
    std::vector<uint8_t> corrupt = whole;
    const size_t countOffset = 4 + 8 + 8; // name "Brick" padded, shader reference
    // Proves that the offset really hits the count of the texture map before a byte next to it is
    // altered; a changed layout would otherwise corrupt something else unnoticed.
    ASSERT_EQ(corrupt[countOffset], 1);
    // The count is little-endian, so setting its top byte turns 1 into 0x40000001, over a billion
    // entries. The reader has to refuse it instead of making room for that many.
    corrupt[countOffset + 3] = 0x40;
    dynamic_array<uint8_t> data;
    data.assign(corrupt.data(), corrupt.data() + corrupt.size());
    Material* material = Keep(Material::CreateMaterialObject(0));
    LogCapture log;
    EXPECT_FALSE(ReadObjectFromVector(*material, data));
    EXPECT_FALSE(log.Entries().empty());
}

// "name type version" of every node, depth-first, indented by depth.
void CollectNodes(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // The parent is added before its children and the result is appended to out, so the list keeps
    // the stored order. Two spaces per level make nodes of the same name at different depths
    // distinct.
    out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + node.m_Name + " " + node.m_Type + " " +
                  std::to_string(node.m_Version));
    for (const TypeTree& child : node.m_Children)
        CollectNodes(child, depth + 1, out);
}

TEST_F(MaterialTest, TheTypeTreeNamesEveryStoredField)
{
    Material* material = MaterialOn(kPropsShader);
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    std::vector<std::string> nodes;
    CollectNodes(tree, 0, nodes);
    // A map appears as one Array with a size and a single data node, however many entries the
    // material holds. The tree follows the stored form, so a field that is added, moved or given a
    // new version must be changed here too.
    const std::vector<std::string> expected = {
        "Base Material 3",
        "  m_Name string 1",
        "    Array Array 1",
        "      size SInt32 1",
        "      data char 1",
        "  m_Shader PPtr<Shader> 1",
        "    m_FileID SInt32 1",
        "    m_PathID SInt32 1",
        "  m_SavedProperties HalvoPropertySheet 2",
        "    m_TexEnvs map 1",
        "      Array Array 1",
        "        size SInt32 1",
        "        data pair 1",
        "          first FastPropertyName 1",
        "            name string 1",
        "              Array Array 1",
        "                size SInt32 1",
        "                data char 1",
        "          second HalvoTexEnv 1",
        "            m_Texture PPtr<Texture> 1",
        "              m_FileID SInt32 1",
        "              m_PathID SInt32 1",
        "            m_Scale Vector2f 1",
        "              x float 1",
        "              y float 1",
        "            m_Offset Vector2f 1",
        "              x float 1",
        "              y float 1",
        "    m_Floats map 1",
        "      Array Array 1",
        "        size SInt32 1",
        "        data pair 1",
        "          first FastPropertyName 1",
        "            name string 1",
        "              Array Array 1",
        "                size SInt32 1",
        "                data char 1",
        "          second float 1",
        "    m_Colors map 1",
        "      Array Array 1",
        "        size SInt32 1",
        "        data pair 1",
        "          first FastPropertyName 1",
        "            name string 1",
        "              Array Array 1",
        "                size SInt32 1",
        "                data char 1",
        "          second ColorRGBA 1",
        "            r float 1",
        "            g float 1",
        "            b float 1",
        "            a float 1",
    };
    EXPECT_EQ(nodes, expected);
}

TEST_F(MaterialTest, ThePassesOfTheMaterialsShaderAreSetWithItsSheet)
{
    Material* material = MaterialOn(kPropsShader);
    material->SetFloat(ID("_Shininess"), 0.5f);
    EXPECT_TRUE(material->GetPropertiesChanged());
    // Setting a pass of the own shader brings its cached state up to date and lowers the flag that
    // SetFloat raised. Index 2 below is past the two passes and answers null.
    EXPECT_NE(material->SetPass(0, 0), nullptr);
    EXPECT_FALSE(material->GetPropertiesChanged());
    EXPECT_NE(material->SetPass(1, 0), nullptr);
    EXPECT_EQ(material->SetPass(2, 0), nullptr);

    // Another shader's pass with this material's sheet; the own shader goes through SetPass.
    Shader* other = ShaderWithText("Other", kTransparentShader);
    material->SetFloat(ID("_Shininess"), 0.6f);
    // The pass of a foreign shader is applied with this sheet, but the flag stays up, because the
    // state kept for the own shader has not been refreshed. The call with the own shader then
    // lowers it.
    EXPECT_NE(material->SetPassWithShader(0, other, 0), nullptr);
    EXPECT_TRUE(material->GetPropertiesChanged());
    EXPECT_NE(material->SetPassWithShader(0, material->GetShader(), 0), nullptr);
    EXPECT_FALSE(material->GetPropertiesChanged());
    // No shadow caster pass in this shader.
    EXPECT_EQ(material->SetShadowCasterPass(), nullptr);
}

TEST_F(MaterialTest, TheBuiltInDiffuseShaderParsesWithAForwardPassAndAVertexLitFallback)
{
    const BuiltinShaderText* diffuseText = FindBuiltinShaderText("Normal-Diffuse.shader");
    ASSERT_NE(diffuseText, nullptr);
    // Made before the diffuse shader, so that the fallback exists when that text is parsed, and
    // before the log capture, so that only messages from the diffuse shader count.
    ShaderWithText("VertexLit", FindBuiltinShaderText("Normal-VertexLit.shader")->text);
    LogCapture log;
    Shader* diffuse = ShaderWithText("Diffuse", diffuseText->text);
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
    EXPECT_STREQ(diffuse->GetName(), "Diffuse");
    Material* material = Keep(Material::CreateMaterial(diffuse, 0));
    const Halvo::SavedProperties& saved = material->GetSavedProperties();
    EXPECT_EQ(saved.colors.size(), 1u);
    EXPECT_EQ(saved.colors.at(ID("_Color")), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(saved.texEnvs.count(ID("_MainTex")), 1u);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    // The forward base pass, the additive pass and the shadow-caster pass.
    EXPECT_EQ(material->GetPassCount(), 3);
}
} // namespace
