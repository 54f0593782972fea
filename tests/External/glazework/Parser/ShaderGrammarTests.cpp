/*
 * Checks which shader texts the grammar accepts and what it builds from them: properties,
 * subshaders flattened out of categories, passes, tags, and programs with their parameters. Parse
 * runs the parser and returns the shader with its errors, InPass wraps a fragment in a single
 * pass, and FirstPass fetches a pass for inspection. A syntax error yields a null shader, whereas
 * a bad number or program name yields a shader plus a recorded message, so the tests check both
 * results. The keyword lookup is a process-wide hook that a test must reset after use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/TagRegistry.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

using namespace Glazework;

namespace
{
// Keeps the shader and the errors of one parse together, so a failed parse can still be examined.
// The unique_ptr makes it movable but not copyable.
struct Parsed
{
    std::unique_ptr<ParserShader> shader;
    ShaderErrors errors;

    // The messages in set order, each as "line: text" so tests see lines too.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> result;
        for (const ShaderError& error : errors.GetErrors())
            result.push_back(std::to_string(error.line) + ": " + error.message);
        return result;
    }
};

// Passes the length explicitly, so the empty text is a valid input too. The renderer decides which
// sub-programs are kept; tests that do not care about it use the default.
Parsed Parse(const std::string& text, int renderer = kParserRendererGLES20)
{
    Parsed parsed;
    parsed.shader = ParseShaderText(text.data(), text.size(), renderer, parsed.errors);
    return parsed;
}

std::string InPass(const std::string& body)
{
    return "Shader \"t\" { SubShader { Pass { " + body + " } } }";
}

// Needs a parsed shader, since the pointer is dereferenced, and at() throws for an index out of
// range. The type check is an EXPECT because the ASSERT macros of gtest return without a value and
// cannot be used in a function that returns one.
const ParserPass& FirstPass(const Parsed& parsed, size_t subShader = 0, size_t pass = 0)
{
    const ParserBasePass& base = *parsed.shader->subShaders.at(subShader)->passes.at(pass);
    EXPECT_EQ(ParserBasePass::kPass, base.type);
    return static_cast<const ParserPass&>(base);
}

const std::vector<std::string> kSyntaxError = {"1: Parse error: syntax error"};
} // namespace

// Each text is tried for acceptance alone, without a look at what was built. An empty Category is
// allowed, but a SubShader needs at least one pass, and nothing may follow the closing brace of
// the shader.
TEST(ShaderGrammar, AcceptsAndRejectsShapes)
{
    struct Case
    {
        const char* text;
        bool parses;
        std::vector<std::string> messages;
    };
    // What follows a 2D property without braces decides its fate: a Color or Range property after
    // it is a syntax error, while a Float property, or the end of the block, is accepted. With
    // braces, Color may follow.
    const Case cases[] = {
        {"Shader \"x\" { }", true, {}},
        {"Shader \"x\" { } }", false, kSyntaxError},
        {"Shader \"x\" { } Pass", false, kSyntaxError},
        {"", false, kSyntaxError},
        {"Shader x { }", false, kSyntaxError},
        {"Shader \"x\" { SubShader { } }", false, kSyntaxError},
        {"Shader \"x\" { Category { } }", true, {}},
        {"Shader \"x\" { Category { Cull Off } }", true, {}},
        // State commands stand before passes, never after the last one.
        {"Shader \"x\" { SubShader { Pass { } Cull Off } }", false, kSyntaxError},
        {"Shader \"x\" { SubShader { Cull Off Pass { } ZWrite Off Pass { } } }", true, {}},
        // Commands come before the texture stages of a pass.
        {"Shader \"x\" { SubShader { Pass { SetTexture [_A] Cull Off } } }", false, kSyntaxError},
        // A category's commands come before its body.
        {"Shader \"x\" { Category { SubShader { Pass { } } Cull Off } }", false, kSyntaxError},
        {"Shader \"x\" { Category { Category { } SubShader { UsePass \"a/B\" } } Fallback Off }", true, {}},
        // A texture property without braces leaves the texture-stage words on.
        {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1) } }", false,
         kSyntaxError},
        {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"white\" _R (\"r\", Range(0,1)) = 1 } }", false,
         kSyntaxError},
        {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"white\" { } _C (\"c\", Color) = (1,1,1,1) } }", true, {}},
        {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"white\" _F (\"f\", Float) = 1 } }", true, {}},
        {"Shader \"x\" { Properties { _C (\"c\", Color) = (1,1,1,1) _T (\"t\", 2D) = \"white\" } }", true, {}},
        // Property defaults are plain numbers.
        {"Shader \"x\" { Properties { _C (\"c\", Color) = ([_A],1,1,1) } }", false, kSyntaxError},
        {"Shader \"x\" { Fallback On }", false, kSyntaxError},
        {"Shader \"x\" { SubShader { Pass { Tags { \"A\" = B } } } }", false, kSyntaxError},
        {"Shader \"x\" { SubShader { Pass { ColorMask Off } } }", false, kSyntaxError},
        // An unknown character reaches the grammar and fails there, on its line.
        {"Shader \"x\" {\n\n ; }", false, {"3: Parse error: syntax error"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Parsed parsed = Parse(c.text);
        // Nothing is dereferenced here, so EXPECT is enough and the remaining cases still run
        // after a failure.
        EXPECT_EQ(c.parses, parsed.shader != nullptr);
        EXPECT_EQ(c.messages, parsed.Messages());
    }
}

TEST(ShaderGrammar, SmallestShaderHasNothing)
{
    Parsed parsed = Parse("Shader \"Some/Name\" { }");
    ASSERT_TRUE(parsed.shader);
    EXPECT_EQ("Some/Name", parsed.shader->name);
    // The name is also available without the shader object, because the parser keeps it after the
    // parse has returned.
    EXPECT_EQ("Some/Name", GetParserShaderName());
    EXPECT_TRUE(parsed.shader->properties.empty());
    EXPECT_TRUE(parsed.shader->subShaders.empty());
    EXPECT_TRUE(parsed.shader->fallbackName.empty());
    // An empty fallback name alone does not mean that the fallback was switched off. Fallback Off
    // leaves the name empty as well and sets this flag, so the two must be read together.
    EXPECT_FALSE(parsed.shader->fallbackOff);
}

// Parses one property of each kind and compares them in text order. Attribute names match in any
// case, so HIDEININSPECTOR sets flag 1, while the unknown [Other] adds nothing.
TEST(ShaderGrammar, PropertiesTakeTheirKindsAndDefaults)
{
    Parsed parsed = Parse("Shader \"p\" { Properties {\n"
                          " _Color (\"Main Color\", Color) = (1, 0.5, 0, 1)\n"
                          " _Vec (\"V\", Vector) = (1, 2, 3)\n"
                          " _F (\"F\", Float) = -2.5\n"
                          " _FV (\"FV\", Float) = (1, 2, 3)\n"
                          " [HIDEININSPECTOR] [Other] _R (\"R\", Range(0, 1)) = 0.5\n"
                          " _Main (\"Base\", 2D) = \"white\" { TexGen SphereMap Matrix [_M] Cube LightmapMode }\n"
                          " _Cube (\"C\", Cube) = \"\" { }\n"
                          " _Last (\"L\", Rect) = \"black\"\n"
                          "} }");
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    struct Expected
    {
        const char* name;
        const char* description;
        int type, flags;
        float value[4];
        const char* matrix;
        const char* defaultName;
        int dimension, texGen;
    };
    // The type follows the default where they differ: _FV is declared Float, but its three numbers
    // make it type 1 like _Vec, with the fourth value filled in as 1. A range stores default,
    // minimum and maximum, so 0.5 in Range(0, 1) becomes 0.5, 0, 1. Properties that are not
    // textures have dimension 5, and Rect shares 2 with 2D.
    const Expected expected[] = {
        {"_Color", "Main Color", 0, 0, {1, 0.5f, 0, 1}, "", "", 5, 0},
        {"_Vec", "V", 1, 0, {1, 2, 3, 1}, "", "", 5, 0},
        {"_F", "F", 2, 0, {-2.5f, 0, 0, 0}, "", "", 5, 0},
        {"_FV", "FV", 1, 0, {1, 2, 3, 1}, "", "", 5, 0},
        {"_R", "R", 3, 1, {0.5f, 0, 1, 0}, "", "", 5, 0},
        {"_Main", "Base", 4, 0, {0, 0, 0, 0}, "_M", "white", 2, 1},
        {"_Cube", "C", 4, 0, {0, 0, 0, 0}, "", "", 4, 0},
        {"_Last", "L", 4, 0, {0, 0, 0, 0}, "", "black", 2, 0},
    };
    // The loop below uses one index for both arrays, so their sizes must match before it starts.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), parsed.shader->properties.size());
    for (size_t i = 0; i < parsed.shader->properties.size(); ++i)
    {
        const ParserProperty& p = parsed.shader->properties[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name, p.name);
        EXPECT_EQ(e.description, p.description);
        EXPECT_EQ(e.type, p.type);
        EXPECT_EQ(e.flags, p.flags);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(e.value[k], p.value[k]) << k;
        EXPECT_EQ(e.matrix, p.textureMatrixName);
        EXPECT_EQ(e.defaultName, p.textureDefaultName);
        EXPECT_EQ(e.dimension, p.textureDimension);
        EXPECT_EQ(e.texGen, p.textureTexGen);
    }
}

// Categories pass their state down and then vanish: the result is a flat list of subshaders in
// text order. A pass takes a copy of the state as it stands where the pass begins, so commands
// placed later affect later passes.
TEST(ShaderGrammar, CategoriesFlattenAndPassStateInherits)
{
    Parsed parsed = Parse("Shader \"c\" {\n"
                          " Category { Cull Front LOD 100 Tags { \"Queue\" = \"Transparent\" }\n"
                          "  SubShader { ZWrite Off Pass { Name \"base\" } Lighting On LOD 200 Pass { ZTest Greater } }\n"
                          "  Category { Blend One One SubShader { Pass { } } }\n"
                          " }\n"
                          " SubShader { Pass { } }\n"
                          " Fallback \"First\" Fallback \"Other\", 2\n"
                          " Dependency \"BaseMap\" = \"Diffuse\"\n"
                          " Dependency \"X\" = \"Y\"\n"
                          "}");
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    const ParserShader& shader = *parsed.shader;
    ASSERT_EQ(3u, shader.subShaders.size());
    // The second Fallback replaces the first, and the number after the comma does not become part
    // of the name.
    EXPECT_EQ("Other", shader.fallbackName);
    ASSERT_EQ(2u, shader.dependencies.size());
    EXPECT_EQ(std::make_pair(std::string("BaseMap"), std::string("Diffuse")), shader.dependencies[0]);
    EXPECT_EQ(std::make_pair(std::string("X"), std::string("Y")), shader.dependencies[1]);

    // The subshader's own LOD and tags see its commands wherever they stand; earlier passes do not.
    const ParserSubShader& first = *shader.subShaders[0];
    EXPECT_EQ(200, first.lod);
    ASSERT_EQ(1u, first.tags.size());
    // Tag ids ignore case, so TRANSPARENT and Transparent are the same tag, as are queue and
    // Queue.
    EXPECT_EQ(GetTagID("TRANSPARENT"), first.tags.at(GetTagID("queue")));
    ASSERT_EQ(2u, first.passes.size());
    const ParserShaderState& base = FirstPass(parsed, 0, 0).state;
    EXPECT_EQ("BASE", base.name);
    EXPECT_EQ(1, base.cullMode);
    EXPECT_FALSE(base.depthWrite);
    EXPECT_FALSE(base.lighting);
    // The first pass was read while the category's LOD 100 was in force. Lighting On and LOD 200
    // stand after it, so they reach the second pass and the subshader but not this one.
    EXPECT_EQ(100, base.lod);
    const ParserShaderState& second = FirstPass(parsed, 0, 1).state;
    EXPECT_TRUE(second.lighting);
    EXPECT_EQ(5, second.depthTest);
    // A name belongs to its own pass. Unlike the other state, BASE is not carried over to the next
    // one.
    EXPECT_EQ("", second.name);

    // The nested category's subshader inherits both categories; the top-level one neither.
    const ParserShaderState& nested = FirstPass(parsed, 1).state;
    EXPECT_EQ(1, nested.cullMode);
    EXPECT_EQ(1, nested.blendDst);
    // ZWrite Off was set inside the first subshader, so it ends with that block and does not reach
    // the nested category.
    EXPECT_TRUE(nested.depthWrite);
    EXPECT_EQ(100, shader.subShaders[1]->lod);
    const ParserShaderState& plain = FirstPass(parsed, 2).state;
    EXPECT_EQ(2, plain.cullMode);
    EXPECT_EQ(0, plain.blendDst);
    EXPECT_EQ(0, shader.subShaders[2]->lod);
    EXPECT_TRUE(shader.subShaders[2]->tags.empty());
}

TEST(ShaderGrammar, UsePassGrabPassAndFallbackOff)
{
    // The tags of the last GrabPass are bare words, A = B, whereas a bare value after a quoted key
    // in a Pass is a syntax error.
    Parsed parsed = Parse("Shader \"u\" { SubShader {\n"
                          " UsePass \"Some/Shader/PASSNAME\"\n"
                          " GrabPass { }\n"
                          " GrabPass { \"_First\" Name \"g\" \"_Grab\" Tags { A = B A = C } Tags { A = D E = F } }\n"
                          "} Fallback Off }");
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    EXPECT_TRUE(parsed.shader->fallbackOff);
    EXPECT_TRUE(parsed.shader->fallbackName.empty());
    const std::vector<std::unique_ptr<ParserBasePass>>& passes = parsed.shader->subShaders.at(0)->passes;
    ASSERT_EQ(3u, passes.size());
    // The type has to be confirmed with ASSERT before the static_cast, which does no check of its
    // own.
    ASSERT_EQ(ParserBasePass::kUsePass, passes[0]->type);
    EXPECT_EQ("Some/Shader/PASSNAME", static_cast<const ParserUsePass&>(*passes[0]).name);
    ASSERT_EQ(ParserBasePass::kGrabPass, passes[1]->type);
    const ParserGrabPass& empty = static_cast<const ParserGrabPass&>(*passes[1]);
    EXPECT_EQ("", empty.name);
    EXPECT_EQ("", empty.textureName);
    EXPECT_TRUE(empty.tags.empty());
    ASSERT_EQ(ParserBasePass::kGrabPass, passes[2]->type);
    const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*passes[2]);
    // Pass names are stored in upper case, so "g" becomes "G". The path of UsePass above and the
    // texture name below keep their spelling.
    EXPECT_EQ("G", grab.name);
    EXPECT_EQ("_Grab", grab.textureName);
    // Within a list the last value wins; a later list does not change a key already set.
    ASSERT_EQ(2u, grab.tags.size());
    // The first list assigns B and then C to A, so C stays. The second list offers D for A, which
    // is ignored, and adds E.
    EXPECT_EQ(GetTagID("C"), grab.tags.at(GetTagID("a")));
    EXPECT_EQ(GetTagID("F"), grab.tags.at(GetTagID("E")));
}

// The subshader's tags are set first, and a key that is already present keeps its value. LIGHTMODE
// and LightMode are one key, so Vertex is dropped and Always remains, while the new key RenderType
// is added.
TEST(ShaderGrammar, PassTagsDoNotOverrideSubShaderTags)
{
    Parsed parsed = Parse("Shader \"t\" { SubShader { Tags { \"LightMode\" = \"Always\" }\n"
                          " Pass { Tags { \"LIGHTMODE\" = \"Vertex\" \"RenderType\" = \"Opaque\" } } } }");
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    const ParserTagMap& tags = FirstPass(parsed).state.tags;
    ASSERT_EQ(2u, tags.size());
    EXPECT_EQ(GetTagID("always"), tags.at(GetTagID("lightmode")));
    EXPECT_EQ(GetTagID("Opaque"), tags.at(GetTagID("RenderType")));
}

// A vp block fills slot 1 and an fp block slot 2. Names are matched with their case, so VP is as
// unknown as xx: the error is recorded, the slot stays empty, and the shader still parses.
TEST(ShaderGrammar, ProgramBlocksFillPassSlots)
{
    struct Case
    {
        const char* programs;
        const char* vpText; // text of the vp slot's single sub-program, or null for an empty slot
        const char* fpText;
        std::vector<std::string> messages;
    };
    // A second vp block is reported at its own line, 2 because of the newline, yet its program is
    // the one that ends up in the slot.
    const Case cases[] = {
        {"Program \"vp\" { SubProgram { \"one\" } } Program \"fp\" { SubProgram { \"two\" } }", "one", "two", {}},
        {"Program \"vp\" { SubProgram { \"one\" } }\n Program \"vp\" { SubProgram { \"two\" } }", "two", nullptr,
         {"2: Shader program of type 'vp' already exists"}},
        {"Program \"xx\" { SubProgram { \"one\" } }", nullptr, nullptr, {"1: Shader program had errors"}},
        {"Program \"VP\" { SubProgram { \"one\" } }", nullptr, nullptr, {"1: Shader program had errors"}},
        // A later string of a sub-program replaces an earlier one.
        {"Program \"vp\" { SubProgram { \"a\" \"b\" } }", "b", nullptr, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.programs);
        Parsed parsed = Parse(InPass(c.programs));
        ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
        EXPECT_EQ(c.messages, parsed.Messages());
        const ParserPass& pass = FirstPass(parsed);
        EXPECT_FALSE(pass.programs[0]);
        const char* texts[2] = {c.vpText, c.fpText};
        // Slots 1 and 2 correspond to texts 0 and 1, hence the index slot - 1. The slots outside
        // this range must stay empty in each case.
        for (int slot = 1; slot <= 2; ++slot)
        {
            if (!texts[slot - 1])
            {
                EXPECT_FALSE(pass.programs[slot]) << slot;
                continue;
            }
            ASSERT_TRUE(pass.programs[slot]) << slot;
            ASSERT_EQ(1u, pass.programs[slot]->subPrograms.size());
            EXPECT_EQ(texts[slot - 1], pass.programs[slot]->subPrograms[0]->text);
        }
        for (int slot = 3; slot < ParserPass::kProgramSlotCount; ++slot)
            EXPECT_FALSE(pass.programs[slot]);
    }
}

TEST(ShaderGrammar, ProgramOutsideAPassHasNoEffect)
{
    // The pending slots of a subshader-level block are cleared by the next pass (and freed at the end).
    Parsed parsed = Parse("Shader \"o\" { Category { Program \"fp\" { SubProgram { \"c\" } }\n"
                          " SubShader { Program \"vp\" { SubProgram { \"s\" } } Pass { } } } }");
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    EXPECT_TRUE(parsed.Messages().empty());
    const ParserPass& pass = FirstPass(parsed);
    for (int slot = 0; slot < ParserPass::kProgramSlotCount; ++slot)
        EXPECT_FALSE(pass.programs[slot]) << slot;

    // A pending block left after the last pass, and one cut off by a syntax error, are freed too.
    EXPECT_TRUE(Parse("Shader \"o\" { SubShader { Pass { } } Category { Program \"vp\" { SubProgram { \"x\" } } } }")
                    .shader);
    // The first program is complete and the second is still open when the stray semicolon stops
    // the parser, so finished and unfinished blocks are pending at once.
    EXPECT_FALSE(Parse(InPass("Program \"vp\" { SubProgram { \"x\" } } Program \"fp\" { SubProgram { \"y\" } ;")).shader);
}

// Each sub-program lists the renderers it is meant for, and the text letter shows which ones were
// kept, in source order. E names no renderer and is kept by each of them. The space after a name
// matters: renderer 8 keeps gles but not glesdesktop, and renderer 10 does the reverse. F names
// two renderers and is kept for 6 and for 9.
TEST(ShaderGrammar, RendererChoosesSubPrograms)
{
    const std::string text = InPass("Program \"vp\" {\n"
                                    " SubProgram \"opengl \" { \"A\" }\n"
                                    " SubProgram \"gles \" { \"B\" }\n"
                                    " SubProgram \"glesdesktop \" { \"C\" }\n"
                                    " SubProgram \"d3d9 \" { \"D\" }\n"
                                    " SubProgram { \"E\" }\n"
                                    " SubProgram \"flash xbox360 \" { \"F\" }\n"
                                    "}");
    const struct
    {
        int renderer;
        const char* kept;
    } cases[] = {
        {8, "BE"}, {7, "ABCDEF"}, {0, "AE"}, {1, "DE"}, {5, "E"}, {6, "EF"}, {9, "EF"}, {10, "CE"}, {4, "ABCDEF"}, {11, "ABCDEF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        Parsed parsed = Parse(text, c.renderer);
        ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
        std::string kept;
        for (const std::unique_ptr<ParserSubProgram>& sub : FirstPass(parsed).programs[1]->subPrograms)
            kept += sub->text;
        EXPECT_EQ(c.kept, kept);
    }
}

namespace
{
// Stands in for the real keyword registry with fixed positions. 40 lies beyond 32 bits and 63 is
// the top bit of the mask, so a mask built with 32-bit shifts would fail the test. Any other name,
// such as Z and D below, gets 64 and adds nothing.
int FakeKeywordIndex(const char* name)
{
    const std::string n(name);
    if (n == "A")
        return 3;
    if (n == "B")
        return 40;
    if (n == "C")
        return 63;
    return 64; // past the registry's room: no bit
}
} // namespace

TEST(ShaderGrammar, SubProgramItemsRecordParameters)
{
    // The hook is global to the parser, so it has to be in place before Parse and affects later
    // parses until it is reset.
    SetParserKeywordIndexFunc(FakeKeywordIndex);
    std::string program(40000, 'x'); // program texts are whole programs, longer than any fixed store
    Parsed parsed = Parse(InPass("Program \"vp\" { SubProgram \"gles \" {\n"
                                 " Keywords { \"Z\" } Keywords { \"A\" \"B\" \"C\" \"D\" }\n"
                                 " Bind \"vertex\" Vertex Bind \"normal\" Color Bind \"texcoord\" Attr3\n"
                                 " Float 1 [_F] Vector 2 [_V] Vector 3 [_V3] 3 Matrix 4 [_M] Matrix 8 [_M3] 3\n"
                                 " SetBuffer 2 [_Buf] BindCB \"cb\" 5\n"
                                 " ConstBuffer \"cb\" 64 Vector 0 [_InCB] Matrix 16 [_MatCB] Float 5 [_FCB]\n"
                                 " SetTexture 0 [_MainTex] 2D 3 SetTexture 4 [_Cube] Cube SetTexture [_Third] 3D\n"
                                 " \"" + program + "\"\n} }"));
    // Reset before the first ASSERT, because a failing ASSERT leaves the test at once and the fake
    // would stay installed for the tests after it.
    SetParserKeywordIndexFunc(nullptr);
    ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
    EXPECT_TRUE(parsed.Messages().empty());
    const ParserSubProgram& sub = *FirstPass(parsed).programs[1]->subPrograms.at(0);
    EXPECT_EQ(program, sub.text);
    EXPECT_EQ((uint64_t(1) << 3) | (uint64_t(1) << 40) | (uint64_t(1) << 63), sub.keywordMask);

    // Sub-program bindings are not validated.
    EXPECT_EQ(0, sub.bindings.source[1]);
    // Normal to Color is the pair 1 to 2, which a BindChannels block refuses with an error. Here
    // it is stored.
    EXPECT_EQ(1, sub.bindings.source[2]);
    // Attribute targets start at 13, so Attr3 is 13 + 3 = 16.
    EXPECT_EQ(3, sub.bindings.source[16]);
    EXPECT_EQ((1u << 1) | (1u << 2) | (1u << 16), sub.bindings.targetMask);
    // 0xb is bits 0, 1 and 3, for vertex, normal and texcoord.
    EXPECT_EQ(0xbu, sub.bindings.sourceMask);

    ASSERT_EQ(3u, sub.vectorParams.size());
    // Index and dimension of each parameter. Float counts as a vector of dimension 1, and Vector
    // has 4 components unless a number after the name says otherwise, as the 3 for _V3 does.
    const int vectors[3][2] = {{1, 1}, {2, 4}, {3, 3}};
    const char* vectorNames[3] = {"_F", "_V", "_V3"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(vectorNames[i], sub.vectorParams[i].name);
        EXPECT_EQ(vectors[i][0], sub.vectorParams[i].index);
        EXPECT_EQ(vectors[i][1], sub.vectorParams[i].dimension);
    }
    ASSERT_EQ(2u, sub.matrixParams.size());
    EXPECT_EQ("_M", sub.matrixParams[0].name);
    EXPECT_EQ(4, sub.matrixParams[0].index);
    EXPECT_EQ(4, sub.matrixParams[0].rows);
    EXPECT_EQ(8, sub.matrixParams[1].index);
    // The optional number after the name gives the rows; _M leaves it out and gets 4.
    EXPECT_EQ(3, sub.matrixParams[1].rows);

    ASSERT_EQ(1u, sub.bufferParams.size());
    EXPECT_EQ("_Buf", sub.bufferParams[0].name);
    EXPECT_EQ(2, sub.bufferParams[0].index);
    ASSERT_EQ(1u, sub.bufferBindings.size());
    EXPECT_EQ("cb", sub.bufferBindings[0].name);
    EXPECT_EQ(5, sub.bufferBindings[0].index);

    // After a constant buffer the numeric parameters go into it.
    ASSERT_EQ(1u, sub.constBuffers.size());
    const ParserSubProgram::ConstBuffer& cb = sub.constBuffers[0];
    EXPECT_EQ("cb", cb.name);
    EXPECT_EQ(64, cb.size);
    // The vectors written before ConstBuffer stay in the sub-program's own list, which is why that
    // list still has three entries. _InCB and _FCB come after it and are found here instead.
    ASSERT_EQ(2u, cb.vectorParams.size());
    EXPECT_EQ("_InCB", cb.vectorParams[0].name);
    EXPECT_EQ("_FCB", cb.vectorParams[1].name);
    EXPECT_EQ(1, cb.vectorParams[1].dimension);
    ASSERT_EQ(1u, cb.matrixParams.size());
    EXPECT_EQ(16, cb.matrixParams[0].index);

    ASSERT_EQ(3u, sub.textureParams.size());
    // Without a unit the texture uses its index, so _Cube gets 4 for both. Without an index the
    // position counts: _Third follows two other textures and gets 2 for index and unit.
    const int textures[3][3] = {{0, 3, 2}, {4, 4, 4}, {2, 2, 3}}; // index, unit, dimension
    const char* textureNames[3] = {"_MainTex", "_Cube", "_Third"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(textureNames[i], sub.textureParams[i].name);
        EXPECT_EQ(textures[i][0], sub.textureParams[i].index);
        EXPECT_EQ(textures[i][1], sub.textureParams[i].samplerUnit);
        EXPECT_EQ(textures[i][2], sub.textureParams[i].dimension);
    }
}

// Vector -1 would be an error in a sub-program that is kept. This one is meant for opengl, not for
// the default renderer, so it is read for syntax only: no message and no entry, though the vp slot
// itself exists.
TEST(ShaderGrammar, SkippedSubProgramsRecordNothing)
{
    Parsed parsed = Parse(InPass("Program \"vp\" { SubProgram \"opengl \" { Vector -1 [_Bad] \"t\" } }"));
    ASSERT_TRUE(parsed.shader);
    EXPECT_TRUE(parsed.Messages().empty());
    EXPECT_TRUE(FirstPass(parsed).programs[1]->subPrograms.empty());
}

TEST(ShaderGrammar, UnusableNumbersAreProgramErrors)
{
    // Numbers that would become undefined integers or index past fixed arrays are recorded as errors and
    // their items dropped.
    const char* cases[] = {
        "Vector -1 [_V]",
        "Vector 1 [_V] 5",
        "Vector 1 [_V] 0",
        "Float 99999999999999999999 [_V]",
        "Matrix 0 [_M] 2",
        "Matrix 0 [_M] 5",
        "SetTexture 8 [_T] 2D",
        "SetTexture 0 [_T] 2D 8",
        "SetTexture 0 [_T] 2D -1",
        "SetTexture -0.5 [_T] 2D 9",
        "SetBuffer -3 [_B]",
        "ConstBuffer \"cb\" -1",
        "BindCB \"cb\" -2",
    };
    for (const char* item : cases)
    {
        SCOPED_TRACE(item);
        Parsed parsed = Parse(InPass(std::string("Program \"vp\" { SubProgram { ") + item + " } }"));
        ASSERT_TRUE(parsed.shader) << ::testing::PrintToString(parsed.Messages());
        // The grammar accepts these numbers, so the shader survives and one program error is
        // recorded per item. Vectors take no dimension of 0 or 5 and matrices no row count of 2 or
        // 5, while 3 and 4 are accepted for both in the test above.
        EXPECT_EQ(std::vector<std::string>{"1: Shader program had errors"}, parsed.Messages());
        EXPECT_TRUE(parsed.errors.HasErrors());
        // The sub-program stays in the list; it is the offending item that is missing from it.
        const ParserSubProgram& sub = *FirstPass(parsed).programs[1]->subPrograms.at(0);
        EXPECT_TRUE(sub.vectorParams.empty());
        EXPECT_TRUE(sub.matrixParams.empty());
        EXPECT_TRUE(sub.textureParams.empty());
        EXPECT_TRUE(sub.bufferParams.empty());
        EXPECT_TRUE(sub.constBuffers.empty());
    }

    // The eighth unit is the last: a ninth texture counted by position has none.
    std::string textures;
    // Positions run from 0 to 8. The first eight get units 0 to 7 and are kept; position 8 is past
    // the last unit and gives the error.
    for (int i = 0; i < 9; ++i)
        textures += " SetTexture [_T" + std::to_string(i) + "] 2D";
    Parsed parsed = Parse(InPass("Program \"vp\" { SubProgram {" + textures + " } }"));
    ASSERT_TRUE(parsed.shader);
    EXPECT_EQ(std::vector<std::string>{"1: Shader program had errors"}, parsed.Messages());
    EXPECT_EQ(8u, FirstPass(parsed).programs[1]->subPrograms.at(0)->textureParams.size());
}

// These commands parse, but their numbers do not fit the fields. A message is recorded and the
// state keeps the values it had.
TEST(ShaderGrammar, UnusableLODAndOffsetAreErrors)
{
    // Sixty nines are about 1e60, a finite double that is too large for a float or an int.
    // 3000000000 below is past the int limit of 2147483647 but would fit a float.
    const std::string huge(60, '9');
    const std::string infinite(400, '9'); // past the double range: an infinite number
    const struct
    {
        std::string commands;
        std::string message;
    } cases[] = {
        {"LOD " + huge, "1: Invalid LOD value"},
        {"LOD " + infinite, "1: Invalid LOD value"},
        {"LOD 3000000000", "1: Invalid LOD value"},
        {"Offset 1, " + huge, "1: Invalid Offset value"},
        {"Offset " + infinite + ", 1", "1: Invalid Offset value"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commands);
        Parsed parsed = Parse(InPass(c.commands));
        ASSERT_TRUE(parsed.shader);
        EXPECT_EQ(std::vector<std::string>{c.message}, parsed.Messages());
        EXPECT_EQ(0, FirstPass(parsed).state.lod);
        EXPECT_EQ(0.0f, FirstPass(parsed).state.offsetUnits);
        // Offset is dropped as a whole: in Offset 1 with a huge second number, the usable 1 is not
        // stored either.
        EXPECT_EQ(0.0f, FirstPass(parsed).state.offsetFactor);
    }
    Parsed parsed = Parse(InPass("LOD -20.7 Offset -1.5, -2.7"));
    ASSERT_TRUE(parsed.shader);
    EXPECT_TRUE(parsed.Messages().empty());
    // The fraction is cut off towards zero, so -20.7 gives -20 and not -21. Offsets are floats and
    // keep theirs.
    EXPECT_EQ(-20, FirstPass(parsed).state.lod);
    EXPECT_FLOAT_EQ(-1.5f, FirstPass(parsed).state.offsetFactor);
    EXPECT_FLOAT_EQ(-2.7f, FirstPass(parsed).state.offsetUnits);
}

// Nested categories use up parser stack, one level for each open block. A depth of 1000 must still
// work, while 100000 has to end in an ordinary error and a null shader instead of a crash.
TEST(ShaderGrammar, DeepCategoryNestingExhaustsTheStack)
{
    const auto nested = [](int depth) {
        std::string text = "Shader \"d\" {";
        for (int i = 0; i < depth; ++i)
            text += " Category {";
        // The innermost subshader needs a pass, because an empty one is a syntax error and would
        // hide the stack limit under test.
        text += " SubShader { Pass { } }";
        for (int i = 0; i < depth; ++i)
            text += " }";
        return text + " }";
    };
    Parsed ok = Parse(nested(1000));
    ASSERT_TRUE(ok.shader) << ::testing::PrintToString(ok.Messages());
    EXPECT_EQ(1u, ok.shader->subShaders.size());

    Parsed deep = Parse(nested(100000));
    EXPECT_FALSE(deep.shader);
    EXPECT_EQ(std::vector<std::string>{"1: Parse error: memory exhausted"}, deep.Messages());
}

// Guards against state left over from one parse changing the next, such as a pending program or a
// cull mode. Both shaders are alive during the comparison, so the second parse must not disturb
// the first result either.
TEST(ShaderGrammar, ParsingTwiceGivesEqualResults)
{
    const std::string text = InPass("Cull Off Blend SrcAlpha OneMinusSrcAlpha SetTexture [_MainTex] { combine texture * primary }");
    Parsed a = Parse(text);
    Parsed b = Parse(text);
    ASSERT_TRUE(a.shader && b.shader);
    const ParserPass& pa = FirstPass(a);
    const ParserPass& pb = FirstPass(b);
    EXPECT_EQ(pa.state.cullMode, pb.state.cullMode);
    EXPECT_EQ(pa.state.blendDst, pb.state.blendDst);
    ASSERT_EQ(1u, pb.stages.size());
    EXPECT_EQ(pa.stages[0].texture, pb.stages[0].texture);
    EXPECT_EQ(pa.stages[0].colorCombiner, pb.stages[0].colorCombiner);
}
