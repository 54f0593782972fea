#include <gtest/gtest.h>

#include <string>

#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/BuiltinShaders.h"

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
        EXPECT_EQ(FindBuiltinShaderText(shaders[i].resourceName), &shaders[i]);
    }
    EXPECT_EQ(FindBuiltinShaderText("Missing.shader"), nullptr);
    Glazework::CleanupShaderLibrary();
}
} // namespace
