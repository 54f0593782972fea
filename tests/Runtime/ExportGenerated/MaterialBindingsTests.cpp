/*
 * Drives the script class MaterialCalls against live engine materials and checks that both sides
 * see the same state. A test makes a material through the script's constructor, sets a value from
 * script or from native code, then reads it back on the other side under the property's id. The
 * fixture brings up the shader library, the class registrations, the runtime and a ScriptMapper,
 * in that order, and takes them down after each test. Materials and shaders are remembered by
 * instance id, textures by pointer, which decides what a test may destroy itself.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "core-math/Color.h"
#include "core-math/Vector2.h"
#include "tests/ClassRegistration.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/Runtime/ExportGenerated/XformBindingTestSupport.h"

namespace
{
using Halvo::Material;

// The Queue tag decides the render queue the tests expect. _Detail and _Unset are left undeclared
// on purpose by the tests that use them, and 0.7 is the default that a written _Shininess must
// replace.
const char* const kPropsShader = R"(Shader "Test/ScriptProps" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base", 2D) = "white" {}
    _BumpMap ("Normals", 2D) = "bump" {}
    _Shininess ("Shininess", Range (0.01, 1)) = 0.7
}
SubShader { Tags { "Queue" = "Transparent" } Pass { } }
})";

// Extends the base fixture with shaders, materials and textures. The base still owns the script
// runtime, so work that needs a live runtime belongs after its SetUp and before its TearDown.
class MaterialBindingsTest : public XformBindingTest
{
protected:
    void SetUp() override
    {
        // The library is emptied before the builder is installed and again at the end, so shaders
        // built by one test are not found by the next.
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        // Registration precedes both the base SetUp and MakeManager, since objects are created by
        // class id. Shader also passes its own class initialiser, which the CleanupClass call in
        // TearDown answers.
        RegisterTestClasses({{CLASS_TextAsset, &RegisterClass_TextAsset},
                             {CLASS_Shader, &RegisterClass_Shader, &Shader::InitializeClass},
                             {CLASS_ScriptMapper, &RegisterClass_ScriptMapper},
                             {CLASS_Texture2D, &RegisterClass_Texture2D},
                             {CLASS_Material, &RegisterClass_Material}},
                            ClassStage::kInitialized);
        XformBindingTest::SetUp();
        m_Mapper = MakeManager<ScriptMapper>(CLASS_ScriptMapper, ManagerTable::kScriptMapper);
    }

    void TearDown() override
    {
        // These are raw pointers, so a test must not destroy a texture from MakeTexture itself:
        // this loop would then destroy it a second time.
        for (Object* object : m_Loose)
            DestroySingleObject(object);
        m_Loose.clear();
        XformBindingTest::TearDown();
        // The class cleanups wait until the base TearDown has run, and the shader library goes
        // last, after the classes that use it.
        Material::CleanupClass();
        Shader::CleanupClass();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    // A material made by the script's constructor, destroyed with its shader after the test.
    Material* Made(const char* text, MonoObject** wrapper)
    {
        MonoString* contents = mono_string_new(mono_domain_get(), text);
        *wrapper = Call("MaterialCalls", "Make", {contents});
        Material* material = WrapperToObject<Material>(reinterpret_cast<ScriptingObjectWrapper*>(*wrapper));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return void and cannot be used
        // here. A failure therefore hands null to the caller, which has to stop the test with its
        // own ASSERT.
        EXPECT_NE(nullptr, material);
        if (material != nullptr)
        {
            // The shader goes in alongside the material because the script's constructor made both
            // from the text. Ids are stored, not pointers, so a test can destroy the material
            // early, as NullOrDestroyedMaterialRaises does.
            m_Made.push_back(material->GetShaderInstanceID());
            m_Made.push_back(material->GetInstanceID());
        }
        return material;
    }

    Texture2D* MakeTexture()
    {
        Texture2D* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
        // Recorded before InitTexture, so the texture is destroyed after the test even when its
        // initialisation fails.
        m_Loose.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, 4));
        return texture;
    }

    static MonoString* Name(const char* name) { return mono_string_new(mono_domain_get(), name); }

    FakeShaderDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Object*> m_Loose;
};

TEST_F(MaterialBindingsTest, GroupHoldsTheMaterialCalls)
{
    // The group's own count and the count by name prefix must agree. A call filed in this group
    // under another class's name would raise the first number alone, so adding a material call
    // means changing both.
    EXPECT_EQ(12u, GetMaterialInternalCalls().count);
    EXPECT_EQ(12u, CountNatives("HalvoEngine.Material::"));
}

// The shortcuts reach the names the built-in shaders declare: what the script sets is what the engine
// reads under "_Color" and "_MainTex", and back.
TEST_F(MaterialBindingsTest, ShortcutsUseTheShadersMainNames)
{
    MonoObject* wrapper = nullptr;
    Material* material = Made(kPropsShader, &wrapper);
    ASSERT_NE(nullptr, material);
    // Nothing has set a queue on the material, so the answer comes from the shader's "Transparent"
    // tag, which stands for 3000.
    EXPECT_EQ(3000, UnboxInt(Call("MaterialCalls", "RenderQueue", {wrapper})));

    // Value types are passed to script by address, so these locals are not const; objects such as
    // the wrapper are passed as the pointer itself.
    ColorRGBAf tint(0.25f, 0.5f, 0.75f, 1.0f);
    const ColorRGBAf named = Value<ColorRGBAf>(Call("MaterialCalls", "MainColorThroughName", {wrapper, &tint}));
    EXPECT_TRUE(SameBytes(tint, named));
    EXPECT_TRUE(SameBytes(tint, material->GetColor(Glazework::PropertyNameToID("_Color"))));
    // The opposite direction: native code writes and script reads. The new colour differs from
    // tint in each channel, so a stale value cannot pass.
    const ColorRGBAf engineSet(0.1f, 0.2f, 0.3f, 0.4f);
    material->SetColor(Glazework::PropertyNameToID("_Color"), engineSet);
    EXPECT_TRUE(SameBytes(engineSet, Value<ColorRGBAf>(Call("MaterialCalls", "MainColor", {wrapper}))));

    Vector2f offset(0.125f, -2.5f);
    // The boxed result is a managed bool, one byte wide, hence the read through uint8_t.
    EXPECT_TRUE(*static_cast<uint8_t*>(mono_object_unbox(Call("MaterialCalls", "MainOffsetAgrees", {wrapper, &offset}))));
    EXPECT_TRUE(SameBytes(offset, material->GetTextureOffset(Glazework::PropertyNameToID("_MainTex"))));
    Vector2f scale(3.0f, 0.5f);
    EXPECT_TRUE(SameBytes(scale, Value<Vector2f>(Call("MaterialCalls", "MainScale", {wrapper, &scale}))));
    EXPECT_TRUE(SameBytes(scale, material->GetTextureScale(Glazework::PropertyNameToID("_MainTex"))));

    Texture2D* texture = MakeTexture();
    MonoObject* textureWrapper = reinterpret_cast<MonoObject*>(Wrap(*texture));
    Call("MaterialCalls", "SetMainTexture", {wrapper, textureWrapper});
    EXPECT_EQ(texture, material->GetTexture(Glazework::PropertyNameToID("_MainTex")));
    // Pointer equality: script must get back the very wrapper it stored, not a second wrapper for
    // the same texture.
    EXPECT_EQ(textureWrapper, Call("MaterialCalls", "MainTexture", {wrapper}));
}

TEST_F(MaterialBindingsTest, NamedPropertiesRoundTrip)
{
    MonoObject* wrapper = nullptr;
    Material* material = Made(kPropsShader, &wrapper);
    ASSERT_NE(nullptr, material);

    // Declared and undeclared names, and a name too long for the stack copy.
    const std::string longName(300, 'p');
    // Only _MainTex is in the shader. The other two show that a scale is kept for a name the
    // shader never declared. longName lives outside the loop, so its c_str() stays valid
    // throughout.
    for (const char* name : {"_MainTex", "_Detail", longName.c_str()})
    {
        Vector2f scale(2.0f, 0.25f);
        EXPECT_TRUE(SameBytes(scale, Value<Vector2f>(Call("MaterialCalls", "ScaleRoundTrip", {wrapper, Name(name), &scale}))))
            << name;
    }

    // A texture name nobody has set reads as null and raises nothing.
    EXPECT_EQ(nullptr, Call("MaterialCalls", "TextureOf", {wrapper, Name("_Unset")}));
    Texture2D* texture = MakeTexture();
    MonoObject* textureWrapper = reinterpret_cast<MonoObject*>(Wrap(*texture));
    Call("MaterialCalls", "SetTexture", {wrapper, Name("_BumpMap"), textureWrapper});
    EXPECT_EQ(textureWrapper, Call("MaterialCalls", "TextureOf", {wrapper, Name("_BumpMap")}));
    // Null is a legal texture value and clears the slot, unlike a null material, which raises.
    Call("MaterialCalls", "SetTexture", {wrapper, Name("_BumpMap"), nullptr});
    EXPECT_EQ(nullptr, Call("MaterialCalls", "TextureOf", {wrapper, Name("_BumpMap")}));

    // Different from the default of 0.7, so a write that was dropped would show in both reads
    // below.
    float shininess = 0.3f;
    Call("MaterialCalls", "SetFloat", {wrapper, Name("_Shininess"), &shininess});
    EXPECT_FLOAT_EQ(0.3f, material->GetFloat(Glazework::PropertyNameToID("_Shininess")));
    MonoObject* read = Call("MaterialCalls", "FloatOf", {wrapper, Name("_Shininess")});
    ASSERT_NE(nullptr, read);
    EXPECT_FLOAT_EQ(0.3f, *static_cast<float*>(mono_object_unbox(read)));
    // An unknown property reads 0.
    MonoObject* unset = Call("MaterialCalls", "FloatOf", {wrapper, Name("_Unset")});
    // Unboxing a null object would crash, so the test stops here if the call gave no result.
    ASSERT_NE(nullptr, unset);
    EXPECT_FLOAT_EQ(0.0f, *static_cast<float*>(mono_object_unbox(unset)));
    // A null name is property -1 and no failure.
    EXPECT_EQ("", Raised("MaterialCalls", "SetFloat", {wrapper, nullptr, &shininess}));
}

TEST_F(MaterialBindingsTest, NullOrDestroyedMaterialRaises)
{
    MonoObject* wrapper = nullptr;
    Material* material = Made(kPropsShader, &wrapper);
    ASSERT_NE(nullptr, material);
    DestroySingleObject(material);
    Vector2f value(1.0f, 1.0f);
    // Script must not be able to tell a null reference from a wrapper whose native object has been
    // destroyed: both raise the same exception. The calls cover a colour, a vector, an integer and
    // an object result.
    for (MonoObject* target : {static_cast<MonoObject*>(nullptr), wrapper})
    {
        EXPECT_EQ("System.NullReferenceException", Raised("MaterialCalls", "MainColor", {target}));
        EXPECT_EQ("System.NullReferenceException", Raised("MaterialCalls", "MainScale", {target, &value}));
        EXPECT_EQ("System.NullReferenceException", Raised("MaterialCalls", "RenderQueue", {target}));
        EXPECT_EQ("System.NullReferenceException", Raised("MaterialCalls", "TextureOf", {target, Name("_MainTex")}));
    }
}

// Text that does not parse still gives a material, drawn with the error shader, and the parser says why,
// once: the text is parsed once.
TEST_F(MaterialBindingsTest, UnparsableTextGivesTheErrorShader)
{
    // Cleared before the material is made, because the constructor parses the text and logs its
    // errors during that call.
    ClearLogged();
    MonoObject* wrapper = nullptr;
    Material* material = Made("Shader \"Broken\" { Properties { _Color (", &wrapper);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, Shader::GetErrorShader());
    // The material keeps a Shader object of its own; what it shares with the error shader is the
    // parsed form behind it.
    EXPECT_EQ(Shader::GetErrorShader(), material->GetShader()->GetParsedShader());
    int parserErrors = 0;
    for (const LoggedEntry& entry : Logged())
    {
        // rfind with position 0 can only match at the start, so this is a prefix test. Other log
        // entries are passed over, not counted as failures.
        if (entry.message.rfind("Shader error in '", 0) == 0)
            ++parserErrors;
    }
    EXPECT_EQ(1, parserErrors);
}
} // namespace
