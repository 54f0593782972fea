/*
 * Checks drawing a scene with the subshaders of one replacement shader in place of the objects'
 * own shaders. The two drawing tests place renderers, call Render and compare its "name/subset"
 * strings, one for each draw noted in m_Calls. A name that appears twice was therefore drawn by
 * the two-pass subshader, and one that appears once by the other. The last test covers the LOD
 * fade state, which lives both in a device instance vector and in the global keyword set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/glazework/Library/ShaderKeywords.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestFixture.h"

namespace
{
const char* const kOpaqueObject = R"(Shader "Opaque Object" {
SubShader { Tags { "RenderType" = "Opaque" } Pass { } }
})";
const char* const kTransparentObject = R"(Shader "Transparent Object" {
SubShader { Tags { "RenderType" = "Transparent" } Pass { } }
})";
const char* const kUntaggedObject = R"(Shader "Untagged Object" {
SubShader { Pass { } }
})";
// Cutout is the tag value of neither subshader in kReplacement, so looking up RenderType finds
// nothing to draw this object with.
const char* const kUnmatchedObject = R"(Shader "Unmatched Object" {
SubShader { Tags { "RenderType" = "Cutout" } Pass { } }
})";
// Subshader 0 draws two passes, subshader 1 one, so the draws tell which subshader drew.
const char* const kReplacement = R"(Shader "Replacement" {
SubShader { Tags { "RenderType" = "Transparent" } Pass { } Pass { } }
SubShader { Tags { "RenderType" = "Opaque" } Pass { } }
})";

class ReplacementRenderLoopTest : public RenderLoopFixture
{
protected:
    void SetUp() override
    {
        RenderLoopFixture::SetUp();
        m_Camera = MakePlacedCamera(Vector3f(0, 0, 0));
        // The keyword set is global and SetupLODFade changes it, so TearDown puts this copy back
        // to keep a fade keyword from leaking into the next test.
        m_SavedKeywords = Glazework::GetGlobalKeywordSet();
    }
    void TearDown() override
    {
        Glazework::SetGlobalKeywordSet(m_SavedKeywords);
        RenderLoopFixture::TearDown();
    }

    // Culls again and empties m_Calls first, so the result holds the draws of this call alone.
    std::vector<std::string> Render(Shader* replacement, const char* tag)
    {
        m_Visible = VisibleList();
        m_Calls.clear();
        RenderWithReplacementShader(*m_Camera, m_Visible, replacement, tag);
        std::vector<std::string> names;
        for (const rendertest::RenderCall& call : m_Calls)
            names.push_back(call.name + "/" + std::to_string(call.subsetIndex));
        return names;
    }

    Camera* m_Camera = nullptr;
    VisibleRendererList m_Visible;
    ShaderKeywordSet m_SavedKeywords = 0;
};

TEST_F(ReplacementRenderLoopTest, AnEmptyTagDrawsEverySlotWithTheFirstSubshader)
{
    Shader* replacement = MakeShaderFromText(kReplacement);
    // An untagged shader and an empty slot (the default material) are drawn as well.
    MakeRenderer("two slots", Vector3f(0, 0, 5),
                 {MakeMaterial(MakeShaderFromText(kUntaggedObject), 2000), nullptr});
    MakeRenderer("near", Vector3f(0, 0, 3), {MakeMaterial(MakeShaderFromText(kOpaqueObject), 2000)});

    // Three slots times the two passes of subshader 0 give six draws, the null slot included.
    const std::vector<std::string> names = Render(replacement, "");

    // Two passes per slot, nearer first; the two slots of one renderer share a depth in either order.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[0], "near/0");
    EXPECT_EQ(names[1], "near/0");
    // The draws of the nearer object have a fixed place and are checked above. Sorting the other
    // four takes the undefined slot order out of the comparison.
    std::vector<std::string> rest(names.begin() + 2, names.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"two slots/0", "two slots/0", "two slots/1", "two slots/1"}));
}

TEST_F(ReplacementRenderLoopTest, ATagPicksTheSubshaderByValueAndSkipsObjectsWithoutOne)
{
    Shader* replacement = MakeShaderFromText(kReplacement);
    MakeRenderer("opaque", Vector3f(0, 0, 3), {MakeMaterial(MakeShaderFromText(kOpaqueObject), 2000)});
    MakeRenderer("untagged", Vector3f(0, 0, 4), {MakeMaterial(MakeShaderFromText(kUntaggedObject), 2000)});
    MakeRenderer("unmatched", Vector3f(0, 0, 5), {MakeMaterial(MakeShaderFromText(kUnmatchedObject), 2000)});
    MakeRenderer("transparent", Vector3f(0, 0, 9), {MakeMaterial(MakeShaderFromText(kTransparentObject), 3000)});

    // Subshader 0 (two passes) before subshader 1 though its object is farther.
    EXPECT_EQ(Render(replacement, "RenderType"),
              (std::vector<std::string>{"transparent/0", "transparent/0", "opaque/0"}));
}

TEST_F(ReplacementRenderLoopTest, LODFadeSetsTheScaleVectorAndTheKeyword)
{
    struct Case
    {
        float fade;
        bool keyword;
    };
    // The last case repeats 0.999 after two fades that turned the keyword on, so it passes only if
    // the keyword is switched off again. A fade of 0 still counts as fading.
    const Case cases[] = {{0.999f, false}, {0.0f, true}, {0.5f, true}, {0.999f, false}};
    GfxDevice& device = *m_Device;
    for (const Case& c : cases)
    {
        SetupLODFade(device, c.fade, 0.25f);
        const Vector4f scale = device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale);
        EXPECT_EQ(scale, Vector4f(0.0f, 0.0f, c.fade, 0.25f)) << c.fade;
        const bool enabled = (Glazework::GetGlobalKeywordSet() & Glazework::KeywordBit(GetLODFadeKeyword())) != 0;
        EXPECT_EQ(enabled, c.keyword) << c.fade;
    }
    // The index must fit the keyword set, because KeywordBit turns it into a bit of that set.
    EXPECT_LT(GetLODFadeKeyword(), Glazework::kMaxShaderKeywords);
}
} // namespace
