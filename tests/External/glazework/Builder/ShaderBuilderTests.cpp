/*
 * Feeds shader texts to ParseShader on a device that answers as OpenGL ES 2.0 and checks what
 * comes out: the IntShader, the recorded messages and the parsed tree. Most tests go through the
 * fixture's Build, which refills the shared m_Errors, m_Dependencies and m_Parsed, so checks made
 * after it speak of the latest build alone. The tree stays in m_Parsed when building fails after
 * parsing, which lets a test hand one of its passes to BuildPass directly. The last test skips the
 * text altogether and gives hand-made ParserSubProgram records to BuildSubProgram.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/glazework/Builder/ShaderBuilder.h"
#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"

namespace
{
// A plain copy of the three compared fields of a ShaderError. The tables of expected records fill
// it by position, so message, line, warning must stay in this order.
struct ErrorRecord
{
    std::string message;
    int line;
    bool warning;
};

// Members are built before SetUp and destroyed after TearDown, so both library cleanups run with
// the fake device installed.
class ShaderBuilderTest : public ::testing::Test
{
protected:
    // Cleaning on both sides keeps property names and loaded shaders of other suites out of a
    // case, and those of the case out of later ones.
    void SetUp() override { Glazework::CleanupShaderLibrary(); }
    void TearDown() override { Glazework::CleanupShaderLibrary(); }

    // Parses and builds the text against the fake ES 2.0 device.
    std::unique_ptr<IntShader> Build(const std::string& text)
    {
        // Some tests build twice. Without this reset, a warning from the first text could be
        // counted against the second.
        m_Errors.Clear();
        m_Dependencies.clear();
        // The 8 is the renderer number the fake device also reports, so the text is parsed for the
        // device it is built on. The raw pointer is owned from here on, and null means that no
        // shader was made.
        return std::unique_ptr<IntShader>(
            ParseShader(text.c_str(), text.size(), m_Dependencies, false, m_Parsed, m_Errors, 8));
    }

    // Copies the records in the order the error set iterates them, which is what lets the tests
    // compare by index.
    std::vector<ErrorRecord> Errors() const
    {
        std::vector<ErrorRecord> records;
        for (const ShaderError& error : m_Errors.GetErrors())
            records.push_back({error.message, error.line, error.warning});
        return records;
    }

    // Ids hold only until the next library cleanup, so look them up inside a test and never keep
    // them in a static.
    static ShaderPropertyID ID(const char* name) { return Glazework::PropertyNameToID(name); }

    // Stays the first member: it is constructed before the others and destroyed after them, so
    // m_Parsed is freed while the fake capabilities are still in place.
    FakeShaderDevice m_Device;
    ShaderErrors m_Errors;
    ShaderDependencyList m_Dependencies;
    // Replaced by each Build, and null after a text that does not parse.
    std::unique_ptr<ParserShader> m_Parsed;
};

const char* const kNoSubshaders = "No subshaders can run on this graphics card";

// Neither a name without a slash nor one with nothing before the slash can be separated, and both
// record an error. In all four cases the only subshader is lost, so no shader is made; the
// fallback setting decides whether the general warning is added.
TEST_F(ShaderBuilderTest, UsePassNamesWithoutAUsableSeparatorDropTheSubshader)
{
    struct Case
    {
        const char* usePass;
        // With Fallback Off, losing the last subshader is silent; without a Fallback command the
        // same text gives the kNoSubshaders warning.
        bool fallbackOff;
        std::vector<ErrorRecord> expected;
    };
    const Case cases[] = {
        // Records come ordered by line, then by text.
        {"/BASE", false,
         {{kNoSubshaders, -1, true}, {"UsePass: unable to separate shader/passname part in '/BASE'", -1, false}}},
        {"NoSeparator", false,
         {{kNoSubshaders, -1, true},
          {"UsePass: unable to separate shader/passname part in 'NoSeparator'", -1, false}}},
        // A shader that is not loaded: the subshader goes without a message of its own.
        {"Missing/BASE", false, {{kNoSubshaders, -1, true}}},
        {"Missing/BASE", true, {}},
    };
    for (const Case& c : cases)
    {
        // The last case, for example, becomes: Shader "User" { SubShader { UsePass "Missing/BASE"
        // } Fallback Off }.
        const std::string text = std::string("Shader \"User\" { SubShader { UsePass \"") + c.usePass + "\" } " +
                                 (c.fallbackOff ? "Fallback Off " : "") + "}";
        std::unique_ptr<IntShader> shader = Build(text);
        EXPECT_EQ(shader, nullptr) << text;
        // A parsed tree proves that the text was well formed and that the shader was lost while
        // building.
        ASSERT_NE(m_Parsed, nullptr) << text;
        const std::vector<ErrorRecord> errors = Errors();
        // Fatal on purpose: the loop below indexes both lists by the same i and needs equal sizes.
        ASSERT_EQ(errors.size(), c.expected.size()) << text;
        for (size_t i = 0; i < errors.size(); ++i)
        {
            EXPECT_EQ(errors[i].message, c.expected[i].message) << text;
            EXPECT_EQ(errors[i].line, c.expected[i].line) << text;
            EXPECT_EQ(errors[i].warning, c.expected[i].warning) << text;
        }
    }
}

// Naming itself as fallback costs a shader only the fallback, not the build.
TEST_F(ShaderBuilderTest, AFallbackToItselfIsRefusedWithAWarning)
{
    std::unique_ptr<IntShader> shader = Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }");
    ASSERT_NE(shader, nullptr);
    const std::vector<ErrorRecord> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "can't fallback to the same shader name 'Self'");
    EXPECT_EQ(errors[0].line, 0);
    EXPECT_TRUE(errors[0].warning);
    // The refused name is dropped rather than stored, so the shader never points back at itself.
    EXPECT_EQ(shader->GetFallbackName(), "");
    EXPECT_EQ(shader->GetSubShaderCount(), 1);

    // Another name is kept (and, not being loaded, only printed as missing).
    shader = Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Other\" }");
    // The assignment destroys the first shader only after the second has been built, so two
    // shaders named Self exist for a moment.
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetFallbackName(), "Other");
    // Zero shows two things: the earlier warning is gone, and a fallback that is not loaded leaves
    // no record.
    EXPECT_EQ(m_Errors.GetCount(), 0u);
}

// Separates two failures that both return null. A syntax error leaves no tree, while an error
// recorded during a completed parse leaves the tree but still prevents the build.
TEST_F(ShaderBuilderTest, TextThatDoesNotParseOrRecordsAnErrorGivesNoShader)
{
    // The outer brace is never closed.
    EXPECT_EQ(Build("Shader \"Broken\" { SubShader { } "), nullptr);
    EXPECT_EQ(m_Parsed, nullptr);
    EXPECT_TRUE(m_Errors.HasErrors());

    // A parse-time error: the parsed shader is still handed out.
    EXPECT_EQ(Build("Shader \"Bad\" { SubShader { Pass { Program \"xx\" { SubProgram \"gles \" { \"!!GLES\" } } } } }"),
              nullptr);
    // Only the program name "xx" is wrong here; the braces balance, so the parser reaches the end
    // and hands over its tree.
    EXPECT_NE(m_Parsed, nullptr);
    EXPECT_TRUE(m_Errors.HasErrors());
}

// Six declared types end up in three kinds of storage: Color and Vector as vectors, Float and
// Range as floats, 2D and Cube as texture environments.
TEST_F(ShaderBuilderTest, DefaultPropertiesHoldTheDeclaredValues)
{
    std::unique_ptr<IntShader> shader = Build(R"(Shader "Props" {
Properties {
    _Color ("Color", Color) = (1, 0, 0, 1)
    _Offset ("Offset", Vector) = (1, 2, 3, 4)
    _Gloss ("Gloss", Float) = 2.5
    _Cut ("Cut", Range(0, 1)) = 0.25
    _MainTex ("Base", 2D) = "black" { TexGen SphereMap }
    _Cube ("Cube", Cube) = "" {}
}
SubShader { Pass { } }
})");
    ASSERT_NE(shader, nullptr) << m_Errors.GetCount();
    const Glazework::PropertySheet* sheet = shader->GetDefaultProperties();
    ASSERT_NE(sheet, nullptr);
    // Both are stored as vectors, so this flag is what still tells a Color from a Vector.
    EXPECT_TRUE(sheet->IsColorProperty(ID("_Color")));
    EXPECT_FALSE(sheet->IsColorProperty(ID("_Offset")));
    // The Find calls return a pointer that is null for a name not held in that kind, hence a fatal
    // check before each dereference.
    ASSERT_NE(sheet->FindVector(ID("_Color")), nullptr);
    EXPECT_EQ(*sheet->FindVector(ID("_Color")), Vector4f(1, 0, 0, 1));
    ASSERT_NE(sheet->FindVector(ID("_Offset")), nullptr);
    EXPECT_EQ(*sheet->FindVector(ID("_Offset")), Vector4f(1, 2, 3, 4));
    ASSERT_NE(sheet->FindFloat(ID("_Gloss")), nullptr);
    EXPECT_FLOAT_EQ(*sheet->FindFloat(ID("_Gloss")), 2.5f);
    // A range keeps only its default.
    ASSERT_NE(sheet->FindFloat(ID("_Cut")), nullptr);
    EXPECT_FLOAT_EQ(*sheet->FindFloat(ID("_Cut")), 0.25f);
    // No vector exists under the same name either, so the limits 0 and 1 are not kept beside the
    // default 0.25.
    EXPECT_EQ(sheet->FindVector(ID("_Cut")), nullptr);
    const Glazework::TexEnv* mainTex = sheet->GetTexEnv(ID("_MainTex"));
    ASSERT_NE(mainTex, nullptr);
    EXPECT_EQ(mainTex->GetPropertyDimension(), kTexDim2D);
    // Comes from the braces after the default texture name, not from the property's type.
    EXPECT_EQ(mainTex->GetTexGen(), kTexGenSphereMap);
    const Glazework::TexEnv* cube = sheet->GetTexEnv(ID("_Cube"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetPropertyDimension(), kTexDimCUBE);
}

// A stage's constant colour is either a literal or a reference to a property, and propertyID tells
// which: an id for a reference, -1 for a literal. The references are also gathered into the
// subshader's list.
TEST_F(ShaderBuilderTest, TextureStagesKeepLiteralsAndReduceReferencesToTheirIds)
{
    std::unique_ptr<IntShader> shader = Build(R"(Shader "Stages" {
Properties { _Tint ("Tint", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
SubShader {
    Pass {
        Name "Base"
        SetTexture [_MainTex] { constantColor [_Tint] combine texture * constant }
        SetTexture [_MainTex] { Matrix [_Rotation] constantColor (1, 0, 1, 1) combine previous }
        SetTexture [_Detail] { combine texture * primary DOUBLE }
    }
}
})");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetSubShaderCount(), 1);
    SubShader& subShader = shader->GetSubShader(0);
    ASSERT_EQ(subShader.GetTotalPassCount(), 1);
    EXPECT_EQ(subShader.GetValidPassCount(), 1);
    Pass* pass = subShader.GetPass(0);
    // Pass names are stored in upper case, so "Base" in the text is found as "BASE".
    EXPECT_EQ(pass->GetName(), "BASE");
    EXPECT_EQ(pass->GetKind(), Pass::kNormal);
    ASSERT_EQ(pass->GetTextureStageCount(), 3);
    const Glazework::TextureStage* stages = pass->GetTextureStages();

    EXPECT_EQ(stages[0].texture, ID("_MainTex"));
    EXPECT_TRUE(stages[0].hasConstantColor);
    EXPECT_EQ(stages[0].constantColor.propertyID, ID("_Tint"));
    // The reference is not resolved while building: _Tint defaults to 1 in all components, yet the
    // literal part stays 0. The value has to be looked up when the pass is applied.
    EXPECT_EQ(stages[0].constantColor.x.val, 0.0f);
    EXPECT_EQ(stages[0].constantColor.x.propertyID, -1);

    // _Rotation is not declared under Properties. A reference needs only the name's id, so the
    // build accepts it.
    EXPECT_EQ(stages[1].matrix, ID("_Rotation"));
    EXPECT_TRUE(stages[1].hasConstantColor);
    // With the literal (1, 0, 1, 1) the whole-colour id is -1 and the components carry the values.
    EXPECT_EQ(stages[1].constantColor.propertyID, -1);
    EXPECT_EQ(stages[1].constantColor.x.val, 1.0f);
    EXPECT_EQ(stages[1].constantColor.y.val, 0.0f);
    EXPECT_EQ(stages[1].constantColor.w.val, 1.0f);

    EXPECT_FALSE(stages[2].hasConstantColor);
    EXPECT_EQ(stages[2].texture, ID("_Detail"));
    // The complete combine command, DOUBLE included, is packed into this one word.
    EXPECT_EQ(stages[2].colorCombiner, 0x02010103u);

    // Matrix and constant-colour ids once each, -1 never; the stages' textures are not listed.
    const ShaderPropertyIDList& referenced = subShader.GetReferencedProperties();
    // Each comparison adds 0 or 1, so a final 1 rules out both a lost id and a duplicate.
    int tint = 0, rotation = 0;
    for (size_t i = 0; i < referenced.size(); ++i)
    {
        EXPECT_NE(referenced[i], -1);
        tint += referenced[i] == ID("_Tint");
        rotation += referenced[i] == ID("_Rotation");
    }
    EXPECT_EQ(tint, 1);
    EXPECT_EQ(rotation, 1);
}

// Grab passes keep their place among the normal passes, so the index in the subshader follows the
// order of the text.
TEST_F(ShaderBuilderTest, GrabPassesFillTheSharedOrANamedTexture)
{
    std::unique_ptr<IntShader> shader = Build(R"(Shader "Grab" {
SubShader {
    GrabPass { }
    GrabPass { Name "Named" Tags { "LightMode" = "Always" } "_Refraction" }
    Pass { }
}
})");
    ASSERT_NE(shader, nullptr);
    SubShader& subShader = shader->GetSubShader(0);
    ASSERT_EQ(subShader.GetTotalPassCount(), 3);
    // Grab passes count as valid only if the device supports them; the fake device reports
    // render-to-texture and npotSupport 1 for this.
    EXPECT_EQ(subShader.GetValidPassCount(), 3);
    EXPECT_EQ(subShader.GetPass(0)->GetKind(), Pass::kGrab);
    // -1 stands for the shared grab texture; any other value is the property id of the named one.
    EXPECT_EQ(subShader.GetPass(0)->GetGrabTextureName(), -1);
    EXPECT_EQ(subShader.GetPass(1)->GetKind(), Pass::kGrab);
    EXPECT_EQ(subShader.GetPass(1)->GetGrabTextureName(), ID("_Refraction"));
    EXPECT_EQ(subShader.GetPass(1)->GetName(), "NAMED");
    EXPECT_EQ(subShader.GetPass(1)->GetTags().size(), 1u);
    EXPECT_EQ(subShader.GetPass(2)->GetKind(), Pass::kNormal);
}

// Two vertex variants, the first under a keyword, and one fragment variant that declares a vector,
// a matrix and a texture. The line breaks inside the first program belong to its text, since this
// is a raw string.
const char* const kGlesProgram = R"(Shader "Programs" {
SubShader {
    Pass {
        Program "vp" { SubProgram "gles " { Keywords { "POINT" } "!!GLES
#ifdef VERTEX
void main() {}
#endif" } SubProgram "gles " { "!!GLES" } }
        Program "fp" { SubProgram "gles " { Vector 0 [_Color] 3 Matrix 1 [_World] 3 SetTexture 0 [_MainTex] 2D "!!GLES" } }
    }
}
})";

TEST_F(ShaderBuilderTest, GlesProgramsBuildTheirVariantsAndParameters)
{
    std::unique_ptr<IntShader> shader = Build(kGlesProgram);
    ASSERT_NE(shader, nullptr) << m_Errors.GetCount();
    Pass* pass = shader->GetSubShader(0).GetPass(0);
    EXPECT_FALSE(pass->GetState().unsupported);
    // Index 1 holds the "vp" program and index 2 the "fp" program.
    Glazework::Program* vertex = pass->GetState().GetProgram(1);
    ASSERT_NE(vertex, nullptr);
    EXPECT_TRUE(vertex->IsSupported());
    ASSERT_EQ(vertex->GetSubProgramCount(), 2);
    EXPECT_EQ(vertex->GetKeywordMask(0), ShaderKeywordSet(0)); // no keyword registry installed here
    // Nothing bound by the text: the vertex feeds the position.
    const ChannelAssignments& bindings = vertex->GetSubProgram(0)->GetBindings();
    EXPECT_EQ(bindings.GetSourceForTarget(kVertexCompVertex), 0);
    // Equality, not a bit test: the position is the only target that gets a source.
    EXPECT_EQ(bindings.GetTargetMap(), 1u << kVertexCompVertex);
    // Bit 0 stands for source 0, the one found above, so the binding of the subprogram has reached
    // the mask of the whole pass.
    EXPECT_NE(pass->GetProgramChannelMask() & 1u, 0u);

    Glazework::Program* fragment = pass->GetState().GetProgram(2);
    ASSERT_NE(fragment, nullptr);
    ASSERT_EQ(fragment->GetSubProgramCount(), 1);
    const GpuProgramParameters& params = fragment->GetSubProgram(0)->GetParams(0);
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetTextureParams()[0].m_SamplerIndex, 0);
    // _Color and _World share the value list, although one is a vector and the other a matrix;
    // _MainTex is kept apart in the texture list.
    EXPECT_EQ(params.GetValueParams().size(), 2u);
}

// "!!GLSL" is not a text this device can use. The failure climbs step by step: no usable variant,
// an unsupported pass state, no subshader, no shader.
TEST_F(ShaderBuilderTest, AGlslOnlyPassCannotRunOnTheES2Device)
{
    std::unique_ptr<IntShader> shader =
        Build("Shader \"Desktop\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLSL\" } } } } }");
    EXPECT_EQ(shader, nullptr);
    const std::vector<ErrorRecord> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, kNoSubshaders);

    // The pass itself: a program without a usable variant marks its state unsupported.
    ASSERT_NE(m_Parsed, nullptr);
    // The cast is unchecked. It holds because the text above declares exactly one ordinary Pass in
    // its one subshader.
    const Glazework::ParserPass& parsedPass =
        static_cast<const Glazework::ParserPass&>(*m_Parsed->subShaders[0]->passes[0]);
    ShaderPropertyIDList referenced(kMemRenderer);
    Pass* pass = BuildPass(parsedPass, m_Errors, referenced);
    EXPECT_TRUE(pass->GetState().unsupported);
    EXPECT_FALSE(pass->IsSupported(nullptr));
    // Passes are released by hand. The two checks before this are non-fatal, so the release is
    // reached even when they fail.
    pass->Release();
}

// Unsuitable parameters do not make BuildSubProgram return null. It still returns a subprogram
// with a GPU program, but one marked unsupported, and whoever uses the result must ask
// IsSupported.
TEST_F(ShaderBuilderTest, SubProgramsWithBadParametersOrTooManyTexturesCannotRun)
{
    struct Case
    {
        const char* what;
        ParserSubProgram sub;
        // Whether an error record is expected too. Too many textures is a limit of the device and
        // not a mistake in the shader, so that case stays silent.
        bool error;
    };
    std::vector<Case> cases(5);
    cases[0].what = "a vector of dimension 5";
    // The fields are name, index and dimension; only the 5 is out of range.
    cases[0].sub.vectorParams.push_back({"_V", 0, 5});
    cases[0].error = true;
    cases[1].what = "a matrix of 2 rows";
    cases[1].sub.matrixParams.push_back({"_M", 0, 2});
    cases[1].error = true;
    cases[2].what = "sampler unit 8";
    // The device has 8 units, numbered 0 to 7, so unit 8 is the first one past the end.
    cases[2].sub.textureParams.push_back({"_T", 0, 8, 2});
    cases[2].error = true;
    cases[3].what = "a negative index";
    cases[3].sub.vectorParams.push_back({"_V", -1, 4});
    cases[3].error = true;
    cases[4].what = "more textures than the device has units";
    // Nine textures _T0 to _T8. The remainder puts _T8 back on unit 0, so all unit numbers are
    // valid and only the count of 9 exceeds the 8 units.
    for (int i = 0; i < 9; ++i)
        cases[4].sub.textureParams.push_back({"_T" + std::to_string(i), i, i % 8, 2});
    cases[4].error = false;

    for (Case& c : cases)
    {
        m_Errors.Clear();
        // The same text builds a supported program elsewhere in this suite, so the parameters
        // alone decide the outcome.
        c.sub.text = "!!GLES";
        // Released through the deleter, so a fatal check that leaves the loop early does not leak
        // the program.
        std::unique_ptr<Glazework::Program, void (*)(Glazework::Program*)> program(
            new Glazework::Program(1), [](Glazework::Program* p) { p->Release(); });
        SubProgram* sub = BuildSubProgram(c.sub, m_Errors);
        ASSERT_NE(sub, nullptr) << c.what;
        ASSERT_NE(sub->GetGpuProgram(), nullptr) << c.what;
        EXPECT_FALSE(sub->GetGpuProgram()->IsSupported()) << c.what;
        EXPECT_EQ(m_Errors.HasErrors(), c.error) << c.what;
        if (c.error)
        {
            EXPECT_EQ(m_Errors.GetErrors().begin()->message, "Shader program had errors") << c.what;
        }
        program->AddSubProgram(sub, 0);
        // A program whose only variant is unsupported is itself unsupported.
        EXPECT_FALSE(program->IsSupported()) << c.what;
    }
}
} // namespace
