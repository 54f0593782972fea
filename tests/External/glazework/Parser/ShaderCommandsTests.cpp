/*
 * Parses small fragments of shader commands and compares the resulting pass state, texture stages
 * and errors with fixed numbers. ParsePass wraps a fragment in a shader with one subshader and one
 * pass, and ParsedPass keeps the shader and its errors so that Pass, State and Messages can read
 * them. Pass and State dereference the shader, so the tests assert that parsing succeeded before
 * they call them. ValidChannelPairs skips the parser and calls the channel functions directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/TagRegistry.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

using namespace Glazework;

namespace
{
// Owns the result of one parse. References returned by Pass and State point into the shader, so
// they must not outlive it.
struct ParsedPass
{
    std::unique_ptr<ParserShader> shader;
    ShaderErrors errors;

    // Reads the first pass of the first subshader. at(0) throws when either list is empty, but the
    // cast is unchecked, so that pass must come from a Pass block and not from UsePass or
    // GrabPass.
    const ParserPass& Pass() const { return static_cast<const ParserPass&>(*shader->subShaders.at(0)->passes.at(0)); }
    const ParserShaderState& State() const { return Pass().state; }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> result;
        for (const ShaderError& error : errors.GetErrors())
            result.push_back(std::to_string(error.line) + ": " + error.message);
        return result;
    }
};

ParsedPass ParsePass(const std::string& body, const std::string& subShaderCommands = "")
{
    ParsedPass parsed;
    const std::string text = "Shader \"t\" { SubShader { " + subShaderCommands + " Pass { " + body + " } } }";
    parsed.shader = ParseShaderText(text.data(), text.size(), kParserRendererGLES20, parsed.errors);
    return parsed;
}

// An id of -1 means a plain number. When the value comes from a property, as in AlphaTest Greater
// [_Cutoff], the id names that property and the number is expected to be 0.
void ExpectFloat(const FloatVal& v, float value, int id)
{
    EXPECT_FLOAT_EQ(value, v.val);
    EXPECT_EQ(id, v.propertyID);
}

// The id belongs to the vector as a whole, as for Color [_Color]. The components are expected to
// hold plain numbers, so a vector with a property in a single component has to be checked field by
// field.
void ExpectVector(const VectorVal& v, float x, float y, float z, float w, int id = -1)
{
    ExpectFloat(v.x, x, -1);
    ExpectFloat(v.y, y, -1);
    ExpectFloat(v.z, z, -1);
    ExpectFloat(v.w, w, -1);
    EXPECT_EQ(id, v.propertyID);
}

int ID(const char* name)
{
    return PropertyNameToID(name);
}
} // namespace

// An empty pass shows the state that commands start from. Other tests lean on these values: Blend
// Off is expected to return to factors 1 and 0, and an unmentioned diffuse colour to stay at 0, 0,
// 0, 1.
TEST(ShaderCommands, BaseState)
{
    ParsedPass parsed = ParsePass("");
    ASSERT_TRUE(parsed.shader);
    const ParserShaderState& s = parsed.State();
    EXPECT_EQ("", s.name);
    EXPECT_EQ(4, s.depthTest);
    EXPECT_EQ(0, s.alphaTest);
    ExpectFloat(s.alphaTestRef, 0, -1);
    ExpectFloat(s.shininess, 0, -1);
    EXPECT_EQ(2, s.cullMode);
    EXPECT_TRUE(s.depthWrite);
    EXPECT_FALSE(s.lighting);
    EXPECT_FALSE(s.alphaToMask);
    EXPECT_EQ(1, s.blendSrc);
    EXPECT_EQ(0, s.blendDst);
    EXPECT_EQ(1, s.blendSrcAlpha);
    EXPECT_EQ(0, s.blendDstAlpha);
    EXPECT_EQ(0, s.blendOp);
    EXPECT_EQ(0, s.blendOpAlpha);
    EXPECT_EQ(15, s.colorMask);
    for (const VectorVal* v : {&s.color, &s.diffuse, &s.ambient, &s.specular, &s.emission})
        ExpectVector(*v, 0, 0, 0, 1);
    EXPECT_FALSE(s.separateSpecular);
    // Fog starts out bound to built-in properties instead of plain numbers. A Fog block replaces
    // just the items it names, so Fog { Mode Off } still leaves density and colour with these ids.
    ExpectFloat(s.fogStart, 0, ID("halvo_FogStart"));
    ExpectFloat(s.fogEnd, 0, ID("halvo_FogEnd"));
    ExpectFloat(s.fogDensity, 0, ID("halvo_FogDensity"));
    ExpectVector(s.fogColor, 0, 0, 0, 0, ID("halvo_FogColor"));
    // -1 means that no mode was given, which differs from Fog { Mode Off }, where the field
    // becomes 0.
    EXPECT_EQ(-1, s.fogMode);
    EXPECT_EQ(0.0f, s.offsetFactor);
    EXPECT_EQ(0.0f, s.offsetUnits);
    EXPECT_EQ(0, s.colorMaterial);
    EXPECT_EQ(0u, s.bindings.targetMask);
    EXPECT_EQ(0u, s.bindings.sourceMask);
    // The array is indexed by target and holds -1 where nothing is bound, because 0 is a real
    // channel: a vertex binding stores 0.
    for (int t = 0; t < ChannelBindings::kTargetCount; ++t)
        EXPECT_EQ(-1, s.bindings.source[t]);
    EXPECT_TRUE(s.tags.empty());
    EXPECT_EQ(0, s.lod);
    EXPECT_TRUE(parsed.Pass().stages.empty());
}

// Runs each command string through the parser and then its own check. Where a command repeats, the
// later one wins, and keywords match in any case, as ztest off shows. LOD 300.9 becomes 300
// because the fraction is cut off, and a pass name is stored in upper case.
TEST(ShaderCommands, CommandsSetTheirFields)
{
    typedef std::function<void(const ParserShaderState&)> Check;
    const struct
    {
        const char* commands;
        Check check;
    } cases[] = {
        {"Blend SrcAlpha OneMinusSrcAlpha",
         [](const ParserShaderState& s) {
             EXPECT_EQ(5, s.blendSrc);
             EXPECT_EQ(10, s.blendDst);
             EXPECT_EQ(5, s.blendSrcAlpha);
             EXPECT_EQ(10, s.blendDstAlpha);
         }},
        {"Blend One One, Zero One",
         [](const ParserShaderState& s) {
             // The pair after the comma goes to alpha, so colour gets 1 and 1 while alpha gets 0
             // and 1. Without a comma, as in the case above, one pair fills both.
             EXPECT_EQ(1, s.blendSrc);
             EXPECT_EQ(1, s.blendDst);
             EXPECT_EQ(0, s.blendSrcAlpha);
             EXPECT_EQ(1, s.blendDstAlpha);
         }},
        {"Blend ConstantColor Zero",
         [](const ParserShaderState& s) {
             EXPECT_EQ(1, s.blendSrc);
             EXPECT_EQ(0, s.blendDst);
         }},
        {"Blend DstColor SrcColor Blend Off",
         [](const ParserShaderState& s) {
             // Blend Off puts back the base factors 1 and 0, so nothing of the earlier DstColor
             // SrcColor pair remains.
             EXPECT_EQ(1, s.blendSrc);
             EXPECT_EQ(0, s.blendDst);
             EXPECT_EQ(1, s.blendSrcAlpha);
             EXPECT_EQ(0, s.blendDstAlpha);
         }},
        {"BlendOp Sub",
         [](const ParserShaderState& s) {
             EXPECT_EQ(1, s.blendOp);
             EXPECT_EQ(1, s.blendOpAlpha);
         }},
        {"BlendOp RevSub, Max",
         [](const ParserShaderState& s) {
             EXPECT_EQ(2, s.blendOp);
             EXPECT_EQ(4, s.blendOpAlpha);
         }},
        {"AlphaTest Greater [_Cutoff]",
         [](const ParserShaderState& s) {
             EXPECT_EQ(5, s.alphaTest);
             ExpectFloat(s.alphaTestRef, 0, ID("_Cutoff"));
         }},
        {"AlphaTest GEqual 0.5 AlphaTest Off",
         [](const ParserShaderState& s) {
             // Off resets the comparison but leaves the reference value of the earlier command in
             // place.
             EXPECT_EQ(0, s.alphaTest);
             ExpectFloat(s.alphaTestRef, 0.5f, -1);
         }},
        {"ZTest True", [](const ParserShaderState& s) { EXPECT_EQ(4, s.depthTest); }},
        {"ZTest Always", [](const ParserShaderState& s) { EXPECT_EQ(8, s.depthTest); }},
        {"ZTest False", [](const ParserShaderState& s) { EXPECT_EQ(0, s.depthTest); }},
        {"ztest off", [](const ParserShaderState& s) { EXPECT_EQ(0, s.depthTest); }},
        {"Cull Front", [](const ParserShaderState& s) { EXPECT_EQ(1, s.cullMode); }},
        {"Cull Off", [](const ParserShaderState& s) { EXPECT_EQ(0, s.cullMode); }},
        {"ZWrite Off Lighting On AlphaToMask True SeparateSpecular On",
         [](const ParserShaderState& s) {
             EXPECT_FALSE(s.depthWrite);
             EXPECT_TRUE(s.lighting);
             EXPECT_TRUE(s.alphaToMask);
             EXPECT_TRUE(s.separateSpecular);
         }},
        {"ColorMask RGB", [](const ParserShaderState& s) { EXPECT_EQ(14, s.colorMask); }},
        {"ColorMask 0", [](const ParserShaderState& s) { EXPECT_EQ(0, s.colorMask); }},
        {"ColorMaterial AmbientAndDiffuse", [](const ParserShaderState& s) { EXPECT_EQ(2, s.colorMaterial); }},
        {"ColorMaterial Emission", [](const ParserShaderState& s) { EXPECT_EQ(1, s.colorMaterial); }},
        {"Color (1, 0.5, 0)", [](const ParserShaderState& s) { ExpectVector(s.color, 1, 0.5f, 0, 1); }},
        {"Color [_Color]", [](const ParserShaderState& s) { ExpectVector(s.color, 0, 0, 0, 0, ID("_Color")); }},
        {"Color (1, [_A], 0, 0.25)",
         [](const ParserShaderState& s) {
             // A property may stand in for one component. Its id sits in that component, here y,
             // while the vector's own id stays -1 because the vector as a whole is not bound.
             ExpectFloat(s.color.x, 1, -1);
             ExpectFloat(s.color.y, 0, ID("_A"));
             ExpectFloat(s.color.w, 0.25f, -1);
             EXPECT_EQ(-1, s.color.propertyID);
         }},
        {"Offset 1, 2.7",
         [](const ParserShaderState& s) {
             EXPECT_FLOAT_EQ(1.0f, s.offsetFactor);
             EXPECT_FLOAT_EQ(2.7f, s.offsetUnits);
         }},
        {"LOD 300.9", [](const ParserShaderState& s) { EXPECT_EQ(300, s.lod); }},
        {"Name \"base\"", [](const ParserShaderState& s) { EXPECT_EQ("BASE", s.name); }},
        // Only the five material fields pass back; unmentioned colours keep the subshader's values.
        {"Material { Diffuse (1,1,1,1) }",
         [](const ParserShaderState& s) {
             ExpectVector(s.diffuse, 1, 1, 1, 1);
             // Inherited from the subshader's Ambient (0.5,0.5,0.5), whose missing fourth
             // component became 1.
             ExpectVector(s.ambient, 0.5f, 0.5f, 0.5f, 1);
             ExpectFloat(s.shininess, 0.25f, -1);
         }},
        {"Material { Ambient [_Amb] Specular (0,0,1) Emission (0.1,0.2,0.3,0.4) Shininess [_Shininess] }",
         [](const ParserShaderState& s) {
             ExpectVector(s.ambient, 0, 0, 0, 0, ID("_Amb"));
             ExpectVector(s.specular, 0, 0, 1, 1);
             ExpectVector(s.emission, 0.1f, 0.2f, 0.3f, 0.4f);
             ExpectFloat(s.shininess, 0, ID("_Shininess"));
             ExpectVector(s.diffuse, 0, 0, 0, 1);
         }},
        {"Fog { Mode Off }",
         [](const ParserShaderState& s) {
             EXPECT_EQ(0, s.fogMode);
             ExpectFloat(s.fogDensity, 0, ID("halvo_FogDensity"));
             EXPECT_EQ(ID("halvo_FogColor"), s.fogColor.propertyID);
         }},
        {"Fog { Color (1,0,0,1) Mode Exp2 Density 0.5 Range [_Near], 10 }",
         [](const ParserShaderState& s) {
             EXPECT_EQ(3, s.fogMode);
             ExpectVector(s.fogColor, 1, 0, 0, 1);
             ExpectFloat(s.fogDensity, 0.5f, -1);
             ExpectFloat(s.fogStart, 0, ID("_Near"));
             ExpectFloat(s.fogEnd, 10, -1);
         }},
        {"Fog { Mode Global } Fog { Mode Linear }", [](const ParserShaderState& s) { EXPECT_EQ(1, s.fogMode); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commands);
        // The subshader sets material values the pass's Material block must leave alone.
        ParsedPass parsed = ParsePass(c.commands, "Material { Ambient (0.5,0.5,0.5) Shininess 0.25 }");
        // ASSERT leaves the test at the first case that fails to parse, since State would
        // otherwise read through a null shader. The messages are printed to show why.
        ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
        EXPECT_TRUE(parsed.Messages().empty()) << ::testing::PrintToString(parsed.Messages());
        c.check(parsed.State());
    }
}

// Words that are valid elsewhere must not be accepted inside these blocks: Cull is a pass command,
// Mode belongs to Fog and Diffuse to Material. The last two bodies use a number for a mode and a
// colour with two components.
TEST(ShaderCommands, MaterialAndFogBlocksReadOnlyTheirItems)
{
    for (const char* body : {"Material { Cull Off }", "Material { Mode Off }", "Fog { Diffuse (1,1,1) }",
                             "Fog { Mode 2 }", "Material { Diffuse (1,1) }"})
    {
        SCOPED_TRACE(body);
        ParsedPass parsed = ParsePass(body);
        EXPECT_FALSE(parsed.shader);
        EXPECT_EQ(std::vector<std::string>{"1: Parse error: syntax error"}, parsed.Messages());
    }
}

TEST(ShaderCommands, ChannelBindings)
{
    // The blocks add up, and the empty one in the middle clears nothing. The pair normal to color
    // is refused, but the shader still parses and the other bindings are kept.
    ParsedPass parsed = ParsePass("BindChannels { Bind \"texcoord\", texcoord0 Bind \"normal\", color\n"
                                  " Bind \"Vertex\", vertex Bind \"tangent\", ATTR0 Bind \"nothing\", attr15 }\n"
                                  " BindChannels { } BindChannels { Bind \"color\", Color }");
    ASSERT_TRUE(parsed.shader);
    // Kept as the engine reports it: at line 0, not the line of the binding.
    EXPECT_EQ(std::vector<std::string>{"0: Invalid channel binding (1 to 2)"}, parsed.Messages());
    EXPECT_TRUE(parsed.errors.HasErrors());
    const ChannelBindings& b = parsed.State().bindings;
    EXPECT_EQ(3, b.source[5]);
    EXPECT_EQ(2, b.source[2]); // from the third block; the invalid pair stored nothing
    EXPECT_EQ(0, b.source[1]);
    // Attributes start at target 13, so ATTR0 is 13 and attr15 is 13 + 15 = 28.
    EXPECT_EQ(5, b.source[13]);
    EXPECT_EQ(-1, b.source[28]); // unknown channel: valid on an attribute, but Merge skips unbound sources
    EXPECT_EQ(-1, b.source[3]);
    // The masks mirror the stored pairs: 0 to 1, 2 to 2, 3 to 5 and 5 to 13. Target 28 has no bit,
    // as its source is unbound.
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 5) | (1u << 13), b.targetMask);
    EXPECT_EQ((1u << 0) | (1u << 2) | (1u << 3) | (1u << 5), b.sourceMask);
}

// Checks the rule itself and then Add, which must agree with it. The attribute targets 13 and 28
// accept even sources that a fixed target would refuse, such as the unbound -1, while target 29 is
// refused.
TEST(ShaderCommands, ValidChannelPairs)
{
    const struct
    {
        int source, target;
        bool valid;
    } cases[] = {
        {0, 1, true},  {1, 3, true},   {2, 2, true},  {3, 4, true},   {4, 12, true}, {5, 5, true},
        {-1, 13, true}, {1, 28, true}, {0, 2, false}, {1, 2, false},  {2, 1, false}, {3, 3, false},
        {3, 13, true}, {-1, 1, false}, {6, 5, false}, {2, 29, false}, {0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.source << " to " << c.target);
        ShaderErrors errors;
        EXPECT_EQ(c.valid, IsValidChannelBinding(c.source, c.target, &errors));
        EXPECT_EQ(c.valid ? 0u : 1u, errors.GetCount());

        ChannelBindings bindings;
        bindings.Add(c.source, c.target, true, nullptr);
        // Add gets no error list here and stores nothing for a refused pair. For -1 to 13 it does
        // set bit 13, so unbound sources are dropped later, when bindings are merged.
        EXPECT_EQ(c.valid ? 1u << c.target : 0u, bindings.targetMask);
    }
    ShaderErrors errors;
    IsValidChannelBinding(1, 2, &errors);
    ASSERT_EQ(1u, errors.GetCount());
    EXPECT_EQ("Invalid channel binding (1 to 2)", errors.GetErrors().begin()->message);
    EXPECT_EQ(0, errors.GetErrors().begin()->line);
    EXPECT_FALSE(errors.GetErrors().begin()->warning);
}

// The top byte follows the scale: texture * primary gives 0x01010103, DOUBLE turns it into
// 0x02010103, and Quad uses 04. Without a comma one expression yields the same code for colour and
// alpha. After a comma the second expression is coded for alpha alone, where a plain texture is 05
// instead of 01, so texture gives 0x01050004.
TEST(ShaderCommands, CombinerCodes)
{
    const struct
    {
        const char* stage;
        uint32_t color, alpha;
    } cases[] = {
        {"", 0x01010000, 0x01050004},
        {"{ }", 0x01010000, 0x01050004},
        {"{ combine texture * primary DOUBLE }", 0x02010103, 0x02010103},
        {"{ combine texture * primary, texture }", 0x01010103, 0x01050004},
        {"{ combine one - texture }", 0x01090000, 0x01090000},
        {"{ combine previous lerp (texture) constant }", 0x01008102, 0x01008102},
        {"{ combine texture * primary + previous }", 0x0101a300, 0x0101a300},
        {"{ combine texture * primary + - previous Quad }", 0x0401c300, 0x0401c300},
        {"{ combine texture * constant - primary }", 0x0101e203, 0x0101e203},
        {"{ combine texture + primary }", 0x01010203, 0x01010203},
        {"{ combine texture + - primary }", 0x01010303, 0x01010303},
        {"{ combine texture - one - primary }", 0x0101040b, 0x0101040b},
        {"{ combine texture dot3 primary }", 0x01010603, 0x01010603},
        {"{ combine texture dot3rgba primary double }", 0x02010703, 0x02010703},
        {"{ combine Previous Alpha * Texture Alpha }", 0x01040105, 0x01040105},
        // The alpha form converts the first and last sources; alpha forms and the middle one stay.
        {"{ combine texture, previous * constant + primary }", 0x01010000, 0x0104a207},
        {"{ combine texture, texture alpha * primary }", 0x01010000, 0x01050107},
        {"{ combine texture, one - primary }", 0x01010000, 0x010f0004},
        {"{ combine texture combine primary }", 0x01030000, 0x01030000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stage);
        ParsedPass parsed = ParsePass(std::string("SetTexture [_MainTex] ") + c.stage);
        ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
        // Must hold before stages[0] is read. A stage without braces, or with empty ones, still
        // counts and gets the codes of combine texture, texture.
        ASSERT_EQ(1u, parsed.Pass().stages.size());
        const ParserTextureStage& stage = parsed.Pass().stages[0];
        EXPECT_EQ(ID("_MainTex"), stage.texture);
        EXPECT_EQ(-1, stage.matrix);
        EXPECT_EQ(c.color, stage.colorCombiner) << std::hex << stage.colorCombiner;
        EXPECT_EQ(c.alpha, stage.alphaCombiner) << std::hex << stage.alphaCombiner;
        EXPECT_FALSE(stage.hasConstantColor);
    }
}

TEST(ShaderCommands, TextureStagesInOrder)
{
    ParsedPass parsed = ParsePass("Cull Off SetTexture [_A] SetTexture [_B] { ConstantColor (1, 0, [_C]) Matrix [_Mat] }"
                                  " SetTexture [_D] { ConstantColor [_Tint] combine constant }");
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    const std::vector<ParserTextureStage>& stages = parsed.Pass().stages;
    ASSERT_EQ(3u, stages.size());
    EXPECT_EQ(ID("_A"), stages[0].texture);
    EXPECT_FALSE(stages[0].hasConstantColor);
    // Without ConstantColor the colour is zero in all four components, unlike a written colour,
    // whose missing fourth component becomes 1, as in the next stage.
    ExpectVector(stages[0].constantColor, 0, 0, 0, 0);
    EXPECT_EQ(ID("_B"), stages[1].texture);
    EXPECT_EQ(ID("_Mat"), stages[1].matrix);
    EXPECT_TRUE(stages[1].hasConstantColor);
    ExpectFloat(stages[1].constantColor.x, 1, -1);
    ExpectFloat(stages[1].constantColor.z, 0, ID("_C"));
    ExpectFloat(stages[1].constantColor.w, 1, -1);
    EXPECT_EQ(ID("_Tint"), stages[2].constantColor.propertyID);
    EXPECT_TRUE(stages[2].hasConstantColor);
    EXPECT_EQ(0x01020000u, stages[2].colorCombiner);
}

// The stages fail for different reasons: a missing operand, lerp without parentheses or with an
// expression inside them, two sources without an operator, a trailing comma, and words that belong
// elsewhere. LightmapMode, for one, is accepted in the braces of a texture property.
TEST(ShaderCommands, BadCombinersAreSyntaxErrors)
{
    for (const char* stage : {"{ combine }", "{ combine texture * }", "{ combine texture lerp texture constant }",
                              "{ combine texture lerp (one - texture) constant }", "{ combine one texture }",
                              "{ combine texture, }", "{ LightmapMode }", "{ Cull Off }"})
    {
        SCOPED_TRACE(stage);
        ParsedPass parsed = ParsePass(std::string("SetTexture [_MainTex] ") + stage);
        EXPECT_FALSE(parsed.shader);
        EXPECT_EQ(std::vector<std::string>{"1: Parse error: syntax error"}, parsed.Messages());
    }
}
