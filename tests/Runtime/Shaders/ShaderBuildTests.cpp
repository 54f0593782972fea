/*
 * Runs shader texts through the installed builder and checks which run-time shader each asset ends
 * up with. Setting a script parses it at once; if no usable shader results, the asset points at
 * the shared error shader and counts as unsupported. A UsePass finds its shader through the script
 * mapper, or through the asset's own dependency list when that asset is baked, and the passes
 * found are shared by reference count. ReloadAll and dropped shaders take assets through the same
 * parsing again, where cycles between them must end in an error and not in endless recursion.
 */
#include <gtest/gtest.h>

#include <string>

#include "External/glazework/Builder/ShaderBuilder.h"
#include "External/glazework/Builder/ShaderBuilderHooks.h"
#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/Shaders/ShaderAssetTestSupport.h"

namespace
{
class ShaderBuildTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        // The builder goes in before the base fixture, so its hooks are there when the Shader
        // class is initialized and when the first shader is made.
        Glazework::CleanupShaderLibrary();
        InstallShaderBuilder();
        ShaderAssetTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: shaders are destroyed while the builder's hooks are still
        // installed, and the library is cleaned last, when no shader of the fixture uses it.
        ShaderAssetTest::TearDown();
        UninstallShaderBuilder();
        Glazework::CleanupShaderLibrary();
    }

    Shader* MakeShaderWithText(const char* name, const std::string& text)
    {
        // The asset is in the mapper before its text is parsed, so a text can already find its own
        // asset. A successful parse gives the asset the name in the text, so callers pass that
        // same name here.
        Shader* shader = MakeShader(name);
        shader->SetScript(TextAsset::ScriptString(text.c_str(), STLAllocator<char>(kMemTextAsset)));
        return shader;
    }

    FakeShaderDevice m_Device;
};

// Passes 0 and 2 differ in case and in culling only. Names become upper case when parsed, so both
// end up as BASE and one UsePass matches the two of them.
const char* const kMyShader = R"(Shader "MyShader" {
SubShader {
    Pass { Name "Base" Cull Front }
    Pass { Name "Other" }
    Pass { Name "base" Cull Back }
}
})";

TEST_F(ShaderBuildTest, TheErrorShaderTextParsesCleanlyIntoOneMagentaPass)
{
    ShaderErrors errors;
    ShaderDependencyList dependencies;
    std::unique_ptr<ParserShader> parsed;
    const std::string text(kErrorShaderText);
    // ParseShader returns a raw pointer that the caller owns, hence the unique_ptr. The parsed
    // form comes back separately through an argument and is read below for the declared name.
    std::unique_ptr<IntShader> shader(ParseShader(text.c_str(), text.size(), dependencies, false, parsed, errors, 8));
    EXPECT_EQ(errors.GetCount(), 0u);
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    ASSERT_EQ(shader->GetSubShader(0).GetTotalPassCount(), 1);
    const Pass* pass = shader->GetSubShader(0).GetPass(0);
    ASSERT_EQ(pass->GetTextureStageCount(), 1);
    const Glazework::TextureStage& stage = pass->GetTextureStages()[0];
    EXPECT_TRUE(stage.hasConstantColor);
    // Red, blue and alpha full with green at zero: opaque magenta, which the drawing tests read
    // back as 255, 0, 255, 255.
    EXPECT_EQ(stage.constantColor.x.val, 1.0f);
    EXPECT_EQ(stage.constantColor.y.val, 0.0f);
    EXPECT_EQ(stage.constantColor.z.val, 1.0f);
    EXPECT_EQ(stage.constantColor.w.val, 1.0f);
    EXPECT_EQ(parsed->name, "Default");

    // Every shader starts on it, and no one reports it broken.
    LogCapture log;
    Shader* asset = MakeShader("Fresh");
    EXPECT_EQ(asset->GetParsedShader(), Shader::GetErrorShader());
    EXPECT_NE(Shader::GetErrorShader(), nullptr);
    EXPECT_FALSE(log.HasMessage("Default Shader has errors! Something is wrong."));
}

TEST_F(ShaderBuildTest, TextsThatGiveNoShaderLeaveTheErrorShaderAndSaySo)
{
    struct Case
    {
        const char* text;
        // The message carries the name declared in the text, not the asset's name "Asset", so the
        // empty text leaves nothing after the colon.
        const char* console;
    };
    // Each text fails for its own reason: nothing to parse, no subshader, and a sub-program marked
    // !!GLSL where the ones that build in this suite are marked !!GLES.
    const Case cases[] = {
        {"", "Unsupported: \n"},
        {"Shader \"NoPasses\" { }", "Unsupported: NoPasses\n"},
        {"Shader \"Desktop\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLSL\" } } } } }",
         "Unsupported: Desktop\n"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        Shader* shader = MakeShader("Asset");
        shader->SetScript(TextAsset::ScriptString(c.text, STLAllocator<char>(kMemTextAsset)));
        EXPECT_FALSE(shader->IsSupported()) << c.text;
        EXPECT_EQ(shader->GetParsedShader(), Shader::GetErrorShader()) << c.text;
        EXPECT_NE(log.Console().find(c.console), std::string::npos) << c.text << "\n" << log.Console();
    }
    Shader* good = MakeShader("Good");
    EXPECT_TRUE(good->SetShaderText(TextAsset::ScriptString(kMyShader, STLAllocator<char>(kMemTextAsset))));
    EXPECT_TRUE(good->IsSupported());
    // The name from the text has replaced the asset's own name "Good".
    EXPECT_STREQ(good->GetName(), "MyShader");
}

TEST_F(ShaderBuildTest, ABuiltShaderWithoutSubshadersIsReportedAndReplaced)
{
    Shader* shader = MakeShader("Empty");
    ASSERT_NE(Shader::GetErrorShader(), nullptr);
    // This is a copy of the installed hooks with only parse exchanged, so the others keep working.
    // The asset and the error shader already exist at this point and do not come from the
    // replacement.
    ShaderBuilderHooks hooks = GetShaderBuilderHooks();
    hooks.parse = [](const char*, size_t, ShaderDependencyIDs&, bool, std::string& name, ShaderErrors&) {
        name = "Empty";
        // A shader object with no subshaders in it. The real parser reports such a text as
        // unsupported, as in the NoPasses case, so the check on the built shader is reached
        // through a replaced hook.
        return new IntShader();
    };
    SetShaderBuilderHooks(hooks);
    LogCapture log;
    shader->SetScript(TextAsset::ScriptString("Shader \"Empty\" { }", STLAllocator<char>(kMemTextAsset)));
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(shader->GetParsedShader(), Shader::GetErrorShader());
    EXPECT_TRUE(log.HasMessage("No valid subshaders in 'Empty'.shader"));
}

TEST_F(ShaderBuildTest, UsePassSharesThePassesOfTheNamedShaderByExactName)
{
    Shader* used = MakeShaderWithText("MyShader", kMyShader);
    ASSERT_TRUE(used->IsSupported());
    // The pointer stays good for the whole test because the shader that owns the pass is destroyed
    // only in TearDown.
    Pass* base = used->GetParsedShader()->GetSubShader(0).GetPass(0);
    EXPECT_EQ(base->GetName(), "BASE");
    EXPECT_EQ(used->GetParsedShader()->GetSubShader(0).GetPass(2)->GetName(), "BASE");

    Shader* user = MakeShaderWithText("User", "Shader \"User\" { SubShader { UsePass \"MyShader/BASE\" Pass { } } }");
    ASSERT_TRUE(user->IsSupported());
    SubShader& subShader = user->GetParsedShader()->GetSubShader(0);
    // The UsePass brings in both passes called BASE, and the shader's own Pass follows: 2 + 1 = 3.
    ASSERT_EQ(subShader.GetTotalPassCount(), 3);
    EXPECT_EQ(subShader.GetValidPassCount(), 3);
    EXPECT_EQ(subShader.GetPass(0), base);
    // One reference is the owner's and one the user's, since the pass is shared and not copied.
    EXPECT_EQ(base->GetRefCount(), 2);
    // Two passes were taken but one entry is recorded, because the list holds shaders and not
    // passes.
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    EXPECT_EQ(user->GetDependencies()[0], PPtr<Shader>(used));
    // Destroying the user gives the shared pass back to its owner alone.
    DestroySingleObject(user);
    EXPECT_EQ(base->GetRefCount(), 1);

    // Pass names are upper case once parsed: a lower-case use matches nothing.
    LogCapture log;
    Shader* lower = MakeShaderWithText("Lower", "Shader \"Lower\" { SubShader { UsePass \"MyShader/base\" } }");
    EXPECT_FALSE(lower->IsSupported());
    EXPECT_NE(log.Console().find("Unsupported: Lower"), std::string::npos);

    // A baked shader looks only in its own dependency list.
    Shader* baked = MakeShader("Baked");
    baked->SetShaderIsBaked(true);
    // The mapper knows MyShader, but the list is still empty, so this first parse fails.
    baked->SetScript(TextAsset::ScriptString("Shader \"Baked\" { SubShader { UsePass \"MyShader/BASE\" } }",
                                             STLAllocator<char>(kMemTextAsset)));
    EXPECT_FALSE(baked->IsSupported());
    baked->GetDependencies().push_back(PPtr<Shader>(used));
    // Setting the same text again forces a new parse, this time with the list filled.
    baked->SetScript(baked->GetScript());
    EXPECT_TRUE(baked->IsSupported());
}

TEST_F(ShaderBuildTest, UsePassesBackIntoAShaderBeingBuiltFailWithAnError)
{
    // A shader using its own pass: the lookup sees it in progress instead of its half-replaced shader.
    {
        LogCapture log;
        // The mapper knows "Self" before the text is set, so the UsePass finds the asset in the
        // middle of its own build.
        Shader* self = MakeShader("Self");
        self->SetScript(TextAsset::ScriptString("Shader \"Self\" { SubShader { UsePass \"Self/PASS\" } }",
                                                STLAllocator<char>(kMemTextAsset)));
        EXPECT_FALSE(self->IsSupported());
        // The mark has to be cleared after a failure too, or every later use of this shader would
        // be taken for a cycle.
        EXPECT_FALSE(self->IsParseInProgress());
        EXPECT_TRUE(log.HasMessage("Shader 'Self' is used while it is being built (a UsePass or Fallback cycle)"));
        // Parsing again (its old shader is the error shader now) is just as safe.
        self->SetScript(self->GetScript());
        EXPECT_FALSE(self->IsSupported());
    }
    // Two shaders using each other, both dropped and parsed again as after a device reset.
    {
        // A starts without any use of B, because B needs a working A to build from. The cycle is
        // closed only afterwards, by A's second text.
        Shader* a = MakeShaderWithText("A", "Shader \"A\" { SubShader { Pass { Name \"P\" } } }");
        Shader* b = MakeShaderWithText("B", "Shader \"B\" { SubShader { UsePass \"A/P\" Pass { Name \"P\" } } }");
        ASSERT_TRUE(a->IsSupported());
        ASSERT_TRUE(b->IsSupported());
        // B still holds its finished shader while this text is parsed, so the cycle does not show
        // until ReloadAll drops both.
        a->SetScript(TextAsset::ScriptString("Shader \"A\" { SubShader { UsePass \"B/P\" Pass { Name \"P\" } } }",
                                             STLAllocator<char>(kMemTextAsset)));
        LogCapture log;
        Shader::ReloadAll();
        EXPECT_TRUE(log.HasMessage("is used while it is being built (a UsePass or Fallback cycle)"));
        // A failed cycle must not leave either asset dropped: both have been parsed and hold a
        // shader, here the error shader.
        EXPECT_FALSE(a->NeedsParsing());
        EXPECT_FALSE(b->NeedsParsing());
        EXPECT_NE(a->GetParsedShader(), nullptr);
        EXPECT_NE(b->GetParsedShader(), nullptr);
        // The one parsed second finds the first in progress and fails; the first then finds no pass "P"
        // in the other's error shader and fails as well.
        EXPECT_FALSE(a->IsSupported());
        EXPECT_FALSE(b->IsSupported());
    }
}

TEST_F(ShaderBuildTest, ReloadAllGivesEveryParsingShaderANewRuntimeShader)
{
    Shader* shader = MakeShaderWithText("MyShader", kMyShader);
    // The missing closing braces make this text fail on each parse, so the asset should be on the
    // error shader before and after the reload.
    Shader* broken = MakeShaderWithText("Broken", "Shader \"Broken\" {");
    Shader* fallback = Shader::GetDefault();
    m_Made.push_back(fallback->GetInstanceID());
    Pass* oldPass = shader->GetParsedShader()->GetSubShader(0).GetPass(0);
    // The extra reference keeps the old pass alive across the reload. Without it the count below
    // would be read from freed memory, and a new pass at the same address could pass for the old
    // one.
    oldPass->AddRef();

    Shader::ReloadAll();
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_FALSE(shader->NeedsParsing());
    Pass* newPass = shader->GetParsedShader()->GetSubShader(0).GetPass(0);
    EXPECT_NE(newPass, oldPass);
    EXPECT_EQ(oldPass->GetRefCount(), 1); // the old shader let go of it
    oldPass->Release();
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(fallback->GetParsedShader(), Shader::GetErrorShader());

    // A dropped error-shader user is parsed again when a lookup reaches it.
    broken->DropErrorShaderUse();
    EXPECT_TRUE(broken->NeedsParsing());
    // Between the drop and the next lookup the asset has no run-time shader at all, so
    // GetParsedShader can give null.
    EXPECT_EQ(broken->GetParsedShader(), nullptr);
    ShaderDependencyIDs dependencies;
    // The lookup returns the asset although its text fails again: being found does not mean being
    // supported.
    EXPECT_EQ(FindShaderForParser("Broken", dependencies, false), broken);
    EXPECT_FALSE(broken->NeedsParsing());
    EXPECT_EQ(broken->GetParsedShader(), Shader::GetErrorShader());
}

TEST_F(ShaderBuildTest, KeywordsOfSubProgramsAndCamerasUseTheFixedIndices)
{
    Shader* shader = MakeShaderWithText("Keyed", R"(Shader "Keyed" {
SubShader { Pass {
    Program "vp" {
        SubProgram "gles " { Keywords { "POINT" "SHADOWS_SCREEN" } "!!GLES" }
        SubProgram "gles " { Keywords { "MY_OWN_KEYWORD" } "!!GLES" }
    }
} }
})");
    ASSERT_TRUE(shader->IsSupported());
    Glazework::Program* program = shader->GetParsedShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(1);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetSubProgramCount(), 2);
    // POINT has index 3 and SHADOWS_SCREEN index 7, so the mask is 8 + 128 = 136.
    EXPECT_EQ(program->GetKeywordMask(0), (ShaderKeywordSet(1) << 3) | (ShaderKeywordSet(1) << 7));
    // The index is asked for and not written out, because it depends on which names were
    // registered before. Create gives a known name its existing index.
    EXPECT_EQ(program->GetKeywordMask(1), ShaderKeywordSet(1) << ShaderKeyword::Create("MY_OWN_KEYWORD"));
    EXPECT_TRUE(program->UsesShadowKeywords() || program->ComputeUsesShadowKeywords());

    const CameraStepHooks& hooks = GetCameraStepHooks();
    ASSERT_NE(hooks.setShaderKeyword, nullptr);
    // The set is global, so it is emptied first; the exact comparisons below would fail on a bit
    // left set elsewhere.
    Glazework::SetGlobalKeywordSet(0);
    hooks.setShaderKeyword("SOFTPARTICLES_ON", true);
    // SOFTPARTICLES_ON has the fixed index 17, and no other bit may change with it.
    EXPECT_EQ(Glazework::GetGlobalKeywordSet(), ShaderKeywordSet(1) << 17);
    hooks.setShaderKeyword("SOFTPARTICLES_ON", false);
    EXPECT_EQ(Glazework::GetGlobalKeywordSet(), 0u);

    // Cameras find supported shaders only.
    EXPECT_EQ(hooks.findShader("Keyed"), shader);
    MakeShaderWithText("Unsupported", "Shader \"Unsupported\" { }");
    EXPECT_EQ(hooks.findShader("Unsupported"), nullptr);
}

TEST_F(ShaderBuildTest, TheLibraryCleanUpFreesTheKeywordNames)
{
    // Keywords numbered through a sub-program and directly: the first names after the fixed ones.
    ShaderKeyword::Cleanup();
    Shader* shader = MakeShaderWithText("Keyed", R"(Shader "Keyed" {
SubShader { Pass { Program "vp" { SubProgram "gles " { Keywords { "FROM_TEXT" } "!!GLES" } } } }
})");
    ASSERT_TRUE(shader->IsSupported());
    // Parsing has already registered this name, so Create returns its index, 19, and adds nothing.
    // BY_NAME then gets 20, which makes 21 names.
    EXPECT_EQ(ShaderKeyword::Create("FROM_TEXT"), kBuiltinShaderKeywordCount);
    EXPECT_EQ(ShaderKeyword::Create("BY_NAME"), kBuiltinShaderKeywordCount + 1);
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), kBuiltinShaderKeywordCount + 2);

    // Ids start again after the library's clean-up; the fixed names keep their indices.
    Glazework::CleanupShaderLibrary();
    // The count falls to 19 and not to 0, because the fixed names are part of a fresh registry.
    // BY_NAME, 20 before, is now the first new name and gets 19.
    EXPECT_EQ(ShaderKeyword::GetRegisteredCount(), kBuiltinShaderKeywordCount);
    EXPECT_EQ(ShaderKeyword::Create("BY_NAME"), kBuiltinShaderKeywordCount);
    EXPECT_EQ(ShaderKeyword::Create("POINT"), kPointKeyword);

    // Without the builder's hooks the library does not reach the registry.
    UninstallShaderBuilder();
    Glazework::CleanupShaderLibrary();
    EXPECT_EQ(ShaderKeyword::Create("BY_NAME"), kBuiltinShaderKeywordCount);
    // TearDown destroys the shaders before it uninstalls the builder, so the hooks are put back
    // for it.
    InstallShaderBuilder();
}
} // namespace
