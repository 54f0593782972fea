/*
 * Checks the table of built-in shader texts in three stages: each text parses, each text builds on
 * a fake device, and chosen shaders have the tags and passes that rendering looks up. Every shader
 * gets its own error list, which Messages turns into text for the failure output. The shader
 * library is shared by the tests, so each one clears it at the start and at the end. The later
 * tests keep the parsed form beside the built shader and destroy both before the device goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/glazework/Builder/ShaderBuilder.h"
#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Library/SubShader.h"
#include "External/glazework/Library/TagRegistry.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/BuiltinShaders.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"

namespace
{
std::string Messages(const ShaderErrors& errors)
{
    std::string text;
    for (const ShaderError& error : errors.GetErrors())
        text += std::to_string(error.line) + ": " + error.message + "\n";
    return text;
}

TEST(BuiltinShaderTextsTest, EveryTextParsesCleanlyUnderTheNameTheTableGives)
{
    // Cleared at the start as well as at the end, because a failed ASSERT returns early and skips
    // the last call.
    Glazework::CleanupShaderLibrary();
    size_t count = 0;
    const BuiltinShaderText* shaders = GetBuiltinShaderTexts(&count);
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i)
    {
        ShaderErrors errors;
        const std::string text(shaders[i].text);
        std::unique_ptr<ParserShader> parsed = ParseShaderText(text.c_str(), text.size(), 8, errors);
        ASSERT_NE(parsed, nullptr) << shaders[i].resourceName << "\n" << Messages(errors);
        EXPECT_EQ(errors.GetCount(), 0u) << shaders[i].resourceName << "\n" << Messages(errors);
        EXPECT_EQ(parsed->name, shaders[i].scriptName);
        EXPECT_FALSE(parsed->subShaders.empty()) << shaders[i].resourceName;
        // Compares addresses, not contents: the lookup has to return this very entry, so two
        // entries with the same resource name would fail here.
        EXPECT_EQ(FindBuiltinShaderText(shaders[i].resourceName), &shaders[i]);
    }
    EXPECT_EQ(FindBuiltinShaderText("Missing.shader"), nullptr);
    Glazework::CleanupShaderLibrary();
}

// Every built-in builds for the ES 2.0 device with no message, and every subshader of it runs there.
TEST(BuiltinShaderTextsTest, EveryTextBuildsForTheES20DeviceWithoutAMessage)
{
    Glazework::CleanupShaderLibrary();
    // Nothing below names the device, so it takes effect just by existing. It is declared outside
    // the loop to outlive every shader built while it is there.
    FakeShaderDevice device;
    size_t count = 0;
    const BuiltinShaderText* shaders = GetBuiltinShaderTexts(&count);
    for (size_t i = 0; i < count; ++i)
    {
        ShaderErrors errors;
        ShaderDependencyList dependencies;
        std::unique_ptr<ParserShader> parsed;
        const std::string text(shaders[i].text);
        // Fallbacks are not looked up here ("VertexLit" is not loaded), which changes nothing for the built-ins.
        std::unique_ptr<IntShader> shader(
            ParseShader(text.c_str(), text.size(), dependencies, false, parsed, errors, 8));
        ASSERT_NE(shader, nullptr) << shaders[i].resourceName << "\n" << Messages(errors);
        EXPECT_EQ(errors.GetCount(), 0u) << shaders[i].resourceName << "\n" << Messages(errors);
        // The parsed form has the subshaders as written and the shader has those that were kept,
        // so a lower count means that one was dropped.
        EXPECT_EQ(shader->GetSubShaderCount(), static_cast<int>(parsed->subShaders.size())) << shaders[i].resourceName;
    }
    Glazework::CleanupShaderLibrary();
}

// What the loops ask of the new built-ins: the diffuse shader's caster pass with a variant per map kind,
// the depth shaders' "RenderType" tags for the replacement loop, one pass per sky face.
TEST(BuiltinShaderTextsTest, TheLoopsFindTheCasterPassDepthTagsAndSkyPasses)
{
    Glazework::CleanupShaderLibrary();
    FakeShaderDevice device;
    // One row for each shader under test. The length of renderTypes is also the expected number of
    // subshaders, so a new subshader needs an entry here even if it has no tag.
    struct Case
    {
        const char* resourceName;
        std::vector<const char*> renderTypes; // "RenderType" of each subshader, in order
        int firstSubShaderPasses;
        bool casterPass;
    };
    const Case cases[] = {
        // Forward base, forward add and the caster.
        {"Normal-Diffuse.shader", {"Opaque", "Opaque"}, 3, true},
        {"Camera-DepthTexture.shader", {"Opaque", "TransparentCutout"}, 1, false},
        {"Camera-DepthNormalTexture.shader", {"Opaque", "TransparentCutout"}, 1, false},
        {"skybox.shader", {"Background"}, 6, false},
        {"skybox cubed.shader", {"Background"}, 1, false},
        {"Shadow-ScreenBlur.shader", {""}, 1, false},
        {"Shadow-ScreenBlurRotated.shader", {""}, 1, false},
    };
    for (const Case& c : cases)
    {
        const BuiltinShaderText* builtin = FindBuiltinShaderText(c.resourceName);
        ASSERT_NE(builtin, nullptr) << c.resourceName;
        ShaderErrors errors;
        ShaderDependencyList dependencies;
        std::unique_ptr<ParserShader> parsed;
        const std::string text(builtin->text);
        std::unique_ptr<IntShader> shader(
            ParseShader(text.c_str(), text.size(), dependencies, false, parsed, errors, 8));
        ASSERT_NE(shader, nullptr) << c.resourceName << "\n" << Messages(errors);
        // Ends the test on a mismatch, since the loop below uses the table's length to index the
        // shader's subshaders.
        ASSERT_EQ(shader->GetSubShaderCount(), static_cast<int>(c.renderTypes.size())) << c.resourceName;
        const int renderType = Glazework::GetTagID("RenderType");
        for (size_t s = 0; s < c.renderTypes.size(); ++s)
        {
            // An empty entry means that the subshader has no such tag, for which GetTag is
            // expected to give -1. Other values are compared as tag ids, not as strings.
            const int want = *c.renderTypes[s] == '\0' ? -1 : Glazework::GetTagID(c.renderTypes[s]);
            EXPECT_EQ(shader->GetSubShader(static_cast<int>(s)).GetTag(renderType), want)
                << c.resourceName << " subshader " << s;
        }
        EXPECT_EQ(shader->GetSubShader(0).GetValidPassCount(), c.firstSubShaderPasses) << c.resourceName;
        Pass* caster = shader->FindPassWithLightMode(Glazework::kLightModeShadowCaster);
        // Checked in both directions: a shader without a caster pass must give null, not some
        // other pass.
        EXPECT_EQ(caster != nullptr, c.casterPass) << c.resourceName;
        // The lit shader's additive pass receives no shadows: only the main light's are drawn.
        const bool lit = std::string(c.resourceName) == "Normal-Diffuse.shader";
        // Comes after the tag and pass checks and before the two questions about the additive
        // pass, which are asked only of a shader that has been through this call.
        shader->PostParse();
        EXPECT_EQ(shader->GetSubShader(0).HasForwardAddPass(), lit) << c.resourceName;
        EXPECT_FALSE(shader->GetSubShader(0).GetForwardAddShadows()) << c.resourceName;
    }
    Glazework::CleanupShaderLibrary();
}
} // namespace
