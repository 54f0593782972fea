/*
 * Builds GLSL ES programs through the device and checks them against what GL itself reports:
 * attribute locations, uniform values, sampler units and drawn pixels, with failures read from the
 * captured log. The fixture keeps one SubProgram, which owns the program under test: index 0 is
 * the text as written, and 1 to 3 are fog variants made on first use. The tests share capability
 * values, GL call counters and the device's fog setting. So a capability is changed before
 * creation, counters are reset just before the calls they measure, and fog is enabled before
 * Apply, which picks the variant and sends its uniforms.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Runtime/GfxDevice/opengles20/GLCallLayer.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
using GLTest::Pixel;

// A capability value changed for one test and put back after it.
template <typename T> class CapsOverride
{
public:
    // The old value is read in the initialiser list, before the body overwrites the global, so the
    // order of these two steps must stay.
    CapsOverride(T GraphicsCaps::*field, T value) : m_Field(field), m_Saved(gGraphicsCaps.*field)
    {
        gGraphicsCaps.*field = value;
    }
    // Runs at scope exit, also when an ASSERT_ returns early from the test, so a changed limit
    // does not reach the fixture's TearDown or the next test.
    ~CapsOverride() { gGraphicsCaps.*m_Field = m_Saved; }

private:
    T GraphicsCaps::*m_Field;
    T m_Saved;
};

// Parameters and sheet values are matched by these IDs, so a test has to look names up in the same
// registry that program creation uses.
ShaderPropertyID NameID(const char* name)
{
    return Glazework::PropertyNameToID(name);
}

// One text holds both stages: each is compiled with VERTEX or FRAGMENT defined, and what stands
// outside the blocks, here _Tint, is seen by both. The program has no varyings, and only the
// fragment stage reads _Tint.
const char* const kSimpleProgram = "!!GLES\n"
                                   "uniform lowp vec4 _Tint;\n"
                                   "#ifdef VERTEX\n"
                                   "attribute vec4 _glesVertex;\n"
                                   "void main()\n"
                                   "{\n"
                                   "  gl_Position = _glesVertex;\n"
                                   "}\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "void main()\n"
                                   "{\n"
                                   "  gl_FragColor = _Tint;\n"
                                   "}\n"
                                   "#endif\n";

class GlslProgramTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // Done before a program is created, because registering its uniforms has to tell builtin
        // names from ordinary ones.
        BuildBuiltinParamTables();
    }
    void TearDown() override
    {
        // The order matters: the device lets go of the program first, then the sub-program that
        // owns it is destroyed, and only then does the base fixture tear down the device that both
        // were made with.
        Device().SetShaders(nullptr, nullptr);
        Device().DisableFog();
        m_Sub.reset();
        GLES20DeviceTest::TearDown();
    }

    // A sub-program made through the device from "!!GLES" text.
    GlslGpuProgramGLES20* Create(const std::string& text)
    {
        // Replaces the sub-program of an earlier call, so program pointers and parameter
        // references taken from that call dangle from here on. m_Errors is not cleared and gathers
        // the records of all calls in one test.
        m_Sub.reset(new SubProgram());
        m_Sub->Create(text, nullptr, &m_Errors);
        // The cast is unchecked and relies on the text starting with the "!!GLES" marker. A null
        // program stays null through it, which is why callers test the result before they use it.
        return static_cast<GlslGpuProgramGLES20*>(m_Sub->GetGpuProgram());
    }

    std::unique_ptr<SubProgram> m_Sub;
    ShaderErrors m_Errors;
};

// Puts the marker in front and wraps the two stages in their #ifdef blocks; the common part lands
// before both blocks and so reaches both. Each non-empty part must end with a newline, since the
// directive that follows it has to start a line of its own.
std::string Program(const std::string& common, const std::string& vertex, const std::string& fragment)
{
    return "!!GLES\n" + common + "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment +
           "#endif\n";
}

TEST_F(GlslProgramTest, LinksWithTheFixedAttributeLocations)
{
    // Each attribute feeds the output, because the linker may drop an unused one and
    // glGetAttribLocation would then answer -1.
    const std::string text =
        Program("varying lowp vec4 c;\n",
                "attribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
                "attribute vec3 _glesNormal;\nattribute vec4 _glesMultiTexCoord0;\n"
                "attribute vec4 _glesMultiTexCoord1;\nattribute vec4 _glesTANGENT;\n"
                "void main() {\n  c = _glesColor + vec4(_glesNormal, 1.0) + _glesMultiTexCoord0 + "
                "_glesMultiTexCoord1 + _glesTANGENT;\n  gl_Position = _glesVertex;\n}\n",
                "void main() { gl_FragColor = c; }\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetKind(), kGpuProgramKindGLSLES);
    const GLuint name = program->GetGLProgram(0);
    ASSERT_NE(name, 0u);
    // The locations are fixed by name and do not follow the order of declaration. Texture
    // coordinate n sits at 3 + n in the cases tested here: 0 at 3, 1 at 4 and, in the next test, 7
    // at 10.
    const std::pair<const char*, int> locations[] = {{"_glesVertex", 0},         {"_glesColor", 1},
                                                     {"_glesNormal", 2},         {"_glesMultiTexCoord0", 3},
                                                     {"_glesMultiTexCoord1", 4}, {"_glesTANGENT", 5}};
    for (const auto& expected : locations)
        EXPECT_EQ(gGL.glGetAttribLocation(name, expected.first), expected.second) << expected.first;

    // Standard channels; the tangent takes the first free component from 7 on (location 5).
    const ChannelAssignments& bindings = m_Sub->GetBindings();
    // Maps a target component to the source channel that feeds it. The two numberings differ: the
    // normal is source 1 but target 3, the colour is 2 in both, and texture coordinates 0 and 1
    // are sources 3 and 4 for targets 5 and 6.
    EXPECT_EQ(bindings.GetSourceForTarget(1), 0);
    EXPECT_EQ(bindings.GetSourceForTarget(2), 2);
    EXPECT_EQ(bindings.GetSourceForTarget(3), 1);
    EXPECT_EQ(bindings.GetSourceForTarget(5), 3);
    EXPECT_EQ(bindings.GetSourceForTarget(6), 4);
    EXPECT_EQ(bindings.GetSourceForTarget(7), 5);
    EXPECT_TRUE(bindings.IsDirectlyWired());
    // Six bits, one for each of the sources 0 to 5 that the program reads.
    EXPECT_EQ(bindings.GetSourceMap(), 0x3Fu);
    // Holds before any fog is used: the separate parameter sets are there from creation, while the
    // variants themselves are compiled later.
    EXPECT_TRUE(m_Sub->HasFogVariants());
    // The stored source is the text as given. The precision line is put in front of the fragment
    // stage only when that stage is compiled, as the failure logs further down show.
    EXPECT_EQ(program->GetSourceText().find("precision"), std::string::npos);
    EXPECT_NE(program->GetVertexText().find("attribute vec4 _glesVertex;"), std::string::npos);
}

// The attribute gets its GL location, but no vertex channel is bound to feed it.
TEST_F(GlslProgramTest, HigherTexCoordsBindNoChannel)
{
    GlslGpuProgramGLES20* program =
        Create(Program("",
                       "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord7;\n"
                       "void main() { gl_Position = _glesVertex + _glesMultiTexCoord7; }\n",
                       "void main() { gl_FragColor = vec4(1.0); }\n"));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(gGL.glGetAttribLocation(program->GetGLProgram(0), "_glesMultiTexCoord7"), 10);
    // Component 12 is 5 + 7, the target of texture coordinate 7; -1 means that no source feeds it.
    EXPECT_EQ(m_Sub->GetBindings().GetSourceForTarget(12), -1);
    // Bit 1 is the vertex component, so the position is the only target left in the map.
    EXPECT_EQ(m_Sub->GetBindings().GetTargetMap(), 1u << 1);
}

// It is the fixed location that counts, not the number of attributes. The program uses just two,
// which would fit a maximum of 3, but texture coordinate 0 sits at location 3 and a maximum of 3
// leaves only 0 to 2.
TEST_F(GlslProgramTest, AttributesPastTheMaximumMakeTheProgramUnsupported)
{
    // Has to be in place before Create, since the limit is checked while the program is made.
    CapsOverride<int> attribs(&GraphicsCaps::maxVertexAttribs, 3);
    LogCapture capture;
    GlslGpuProgramGLES20* program =
        Create(Program("",
                       "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                       "void main() { gl_Position = _glesVertex + _glesMultiTexCoord0; }\n",
                       "void main() { gl_FragColor = vec4(1.0); }\n"));
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(capture.HasMessage("Shader uses too many vertex attributes for this platform"));
}

// The shader declares the tangent but does not read it, so it is no active attribute after
// linking. Channels follow the active attributes, not the declarations in the text.
TEST_F(GlslProgramTest, ADeclaredTangentAloneGetsNoChannel)
{
    GlslGpuProgramGLES20* program =
        Create(Program("",
                       "attribute vec4 _glesVertex;\nattribute vec4 _glesTANGENT;\n"
                       "void main() { gl_Position = _glesVertex; }\n",
                       "void main() { gl_FragColor = vec4(1.0); }\n"));
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    // A tangent would take the first free component from 7 on, so the whole range is checked and
    // not just 7.
    for (int component = 7; component <= 11; ++component)
        EXPECT_EQ(m_Sub->GetBindings().GetSourceForTarget(component), -1);
}

// An element's parameter name is the array name with the index appended and no brackets: Colors[1]
// becomes Colors1. Its m_Index is the GL location of that one element, so elements can be set one
// by one.
TEST_F(GlslProgramTest, UniformArraysRegisterOneParameterPerElement)
{
    LogCapture capture;
    // The shader reads each array, the matrix and the scalar, because GL lists only active
    // uniforms and an unused one would get no parameter.
    const std::string text =
        Program("",
                "attribute vec4 _glesVertex;\nuniform vec4 Colors[3];\nuniform vec4 Single[1];\n"
                "uniform vec4 Big[120];\nuniform mat4 _Extra;\nuniform float _Scalar;\n"
                "varying vec4 v;\n"
                "void main() {\n  vec4 sum = vec4(0.0);\n"
                "  for (int i = 0; i < 120; ++i) sum += Big[i];\n"
                "  for (int i = 0; i < 3; ++i) sum += Colors[i];\n"
                "  v = sum + Single[0] + _Extra * _glesVertex + vec4(_Scalar);\n"
                "  gl_Position = _glesVertex;\n}\n",
                "varying lowp vec4 v;\nvoid main() { gl_FragColor = v; }\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const GLuint name = program->GetGLProgram(0);
    GpuProgramParameters& params = m_Sub->GetParams(0);
    for (int i = 0; i < 3; ++i)
    {
        const std::string element = "Colors" + std::to_string(i);
        const GpuProgramParameters::ValueParameter* param = params.FindParam(NameID(element.c_str()));
        ASSERT_NE(param, nullptr) << element;
        EXPECT_EQ(param->m_Index,
                  gGL.glGetUniformLocation(name, ("Colors[" + std::to_string(i) + "]").c_str()));
        // A vector is held as one row with as many columns as it has components: vec4 is 1 by 4,
        // and the float below has a column count of 1.
        EXPECT_EQ(param->m_RowCount, 1);
        EXPECT_EQ(param->m_ColCount, 4);
    }
    // The array has three elements, so the indices stop at 2.
    EXPECT_EQ(params.FindParam(NameID("Colors3")), nullptr);
    ASSERT_NE(params.FindParam(NameID("Single0")), nullptr);
    // An array of one still gets the index suffix, because GL reports it as Single[0]. Only a
    // uniform declared without brackets keeps its plain name.
    EXPECT_EQ(params.FindParam(NameID("Single0"))->m_Index, gGL.glGetUniformLocation(name, "Single[0]"));
    // At most 99 elements are registered, indices 0 to 98. Of the 120 elements in Big the last 21,
    // from Big99 to Big119, get no parameter.
    EXPECT_NE(params.FindParam(NameID("Big98")), nullptr);
    EXPECT_EQ(params.FindParam(NameID("Big99")), nullptr);
    // Logged once for the array, not once for each element left out, and the program stays
    // supported.
    EXPECT_EQ(capture.CountMessages("GLSL: array sizes larger than 99 not supported"), 1u);
    const GpuProgramParameters::ValueParameter* matrix = params.FindParam(NameID("_Extra"));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->m_RowCount, 4);
    EXPECT_EQ(params.FindParam(NameID("_Scalar"))->m_ColCount, 1);
    // Three Colors, one Single, 99 of Big, then _Extra and _Scalar: 105 in all.
    EXPECT_EQ(params.GetValueParams().size(), 3u + 1u + 99u + 2u);
}

// Checks the name table by itself first, then through a linked program whose uniforms are struct
// members.
TEST_F(GlslProgramTest, BuiltinUniformNamesAreRegisteredUnderTheEngineNames)
{
    // The index in a GL-style name is carried over into the engine name, so
    // _glesLightSource[2].atten ends in 2. The rows include the highest indices that are accepted,
    // texture matrix 7 and light 3.
    const std::pair<const char*, const char*> rows[] = {
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
        {"gl_ProjectionMatrix", "glstate_matrix_projection"},
        {"gl_NormalMatrix", "_glesNormalMatrix"},
        {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
        {"gl_TextureMatrix7", "glstate_matrix_texture7"},
        {"_glesLightSource[0].diffuse", "halvo_LightColor0"},
        {"_glesLightSource[1].position", "halvo_LightPosition1"},
        {"_glesLightSource[3].spotDirection", "glstate_light3_spotDirection"},
        {"_glesLightSource[2].atten", "halvo_LightAtten2"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
    };
    for (const auto& row : rows)
    {
        // Stops the test on a missing row, since EXPECT_STREQ alone would not say which one it
        // was.
        ASSERT_NE(GetBuiltinUniformName(row.first), nullptr) << row.first;
        EXPECT_STREQ(GetBuiltinUniformName(row.first), row.second);
    }
    for (const char* name : {"gl_TextureMatrix8", "_glesLightSource[4].diffuse", "glstate_matrix_mvp", ""})
        EXPECT_EQ(GetBuiltinUniformName(name), nullptr) << name;

    // A light-source struct array as the generated and converted shaders declare it.
    const std::string text = Program("",
                                     "struct LightSource { vec4 diffuse; vec4 position; };\n"
                                     "uniform LightSource _glesLightSource[2];\nattribute vec4 _glesVertex;\n"
                                     "varying vec4 v;\nvoid main() { v = _glesLightSource[0].diffuse + "
                                     "_glesLightSource[1].position; gl_Position = _glesVertex; }\n",
                                     "varying lowp vec4 v;\nvoid main() { gl_FragColor = v; }\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const GLuint name = program->GetGLProgram(0);
    GpuProgramParameters& params = m_Sub->GetParams(0);
    // GL lists each active struct member as a uniform of its own under its full path, here
    // _glesLightSource[0].diffuse. That path is translated and the parameter is stored under the
    // engine name.
    const GpuProgramParameters::ValueParameter* color = params.FindParam(NameID("halvo_LightColor0"));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->m_Index, gGL.glGetUniformLocation(name, "_glesLightSource[0].diffuse"));
    // The ID is a builtin vector's, yet the parameter was found in the ordinary value list. Light
    // vectors can thus be looked up with FindParam, unlike instance builtins such as
    // glstate_matrix_mvp, which go to a table of their own.
    EXPECT_TRUE(IsBuiltinVectorPropertyID(color->m_Name));
    EXPECT_NE(params.FindParam(NameID("halvo_LightPosition1")), nullptr);
}

// GL may list active uniforms in any order, so the test does not assume that _MainTex comes first.
// It walks GL's own list and expects the n-th sampler in it to have unit n.
TEST_F(GlslProgramTest, SamplersTakeUnitsInTheOrderGLListsThem)
{
    const std::string text =
        Program("varying highp vec2 uv;\n",
                "attribute vec4 _glesVertex;\nvoid main() { uv = _glesVertex.xy; gl_Position = "
                "_glesVertex; }\n",
                "uniform sampler2D _MainTex;\nuniform samplerCube _Cube;\n"
                "void main() { gl_FragColor = texture2D(_MainTex, uv) + textureCube(_Cube, "
                "vec3(uv, 1.0)); }\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const GLuint name = program->GetGLProgram(0);
    // Refers into the current sub-program, so it may not be used after the second Create below.
    const GpuProgramParameters::TextureParameterList& textures = m_Sub->GetParams(0).GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);
    for (int unit = 0; unit < 2; ++unit)
    {
        GLint sampler = -1;
        char uniformName[64] = {0};
        GLint size = 0;
        GLenum type = 0;
        // Which sampler GL listed at this position.
        GLint count = 0;
        gGL.glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
        int seen = 0;
        for (GLint i = 0; i < count; ++i)
        {
            gGL.glGetActiveUniform(name, static_cast<GLuint>(i), sizeof(uniformName), nullptr, &size, &type,
                                   uniformName);
            // Uniforms that are not samplers do not use up a unit and are not counted.
            if (type != GL_SAMPLER_2D && type != GL_SAMPLER_CUBE)
                continue;
            // Counts the samplers passed so far. For unit 1 the first sampler sees 0 and is
            // skipped, and the second sees 1 and is checked.
            if (seen++ != unit)
                continue;
            // Apply has not been called yet, so the unit read back was stored in the program
            // object during creation.
            gGL.glGetUniformiv(name, gGL.glGetUniformLocation(name, uniformName), &sampler);
            EXPECT_EQ(sampler, unit) << uniformName;
            EXPECT_EQ(textures[unit].m_Name, NameID(uniformName));
            EXPECT_EQ(textures[unit].m_Dim, type == GL_SAMPLER_2D ? kTexDim2D : kTexDimCUBE);
            EXPECT_EQ(textures[unit].m_SamplerIndex, -1);
            break;
        }
    }

    // The same text that was supported above now needs two units where one is allowed, so the
    // limit alone makes the difference.
    CapsOverride<int> units(&GraphicsCaps::maxTexUnits, 1);
    GlslGpuProgramGLES20* tooMany = Create(text);
    ASSERT_NE(tooMany, nullptr);
    EXPECT_FALSE(tooMany->IsSupported());
}

// Goes through the ways creation can fail: a fragment error, a vertex error, a link error and
// missing GLSL support. In each case a program object still comes back, but it is marked
// unsupported.
TEST_F(GlslProgramTest, FailuresAreReportedWithTheirTexts)
{
    LogCapture capture;
    // The fragment stage lacks the semicolon after vec4(1.0).
    GlslGpuProgramGLES20* program =
        Create(Program("", "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n",
                       "void main() { gl_FragColor = vec4(1.0) }\n"));
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    const std::string console = capture.Console();
    // One failure is logged in two forms. The compile step prints the stage's text without its
    // empty lines, followed by GL's log; the program's own report, checked next, keeps the empty
    // lines left in front of the stage.
    EXPECT_NE(
        console.find(
            "-------- GLSL source: \nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0) }\n"
            "-------- GLSL error: "),
        std::string::npos)
        << console;
    EXPECT_NE(console.find(
                  "GLES20: failed to compile fragment shader:\nprecision mediump float;\n\n\nvoid main() { "
                  "gl_FragColor = vec4(1.0) }\n\n"),
              std::string::npos)
        << console;

    capture.Clear();
    // The logged vertex text has no precision line. GLSL ES gives floats a default precision in
    // vertex shaders but none in fragment shaders, so only the latter need one.
    program = Create(Program("", "void main() { gl_Position = vec4(1.0) + ; }\n",
                             "void main() { gl_FragColor = vec4(1.0); }\n"));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(
        capture.Console().find("GLES20: failed to compile vertex shader:\n\n\nvoid main() { gl_Position"),
        std::string::npos);

    // Both compile; the fragment reads a varying the vertex shader lacks.
    capture.Clear();
    // A link error cannot be pinned on one stage, so the report prints both texts.
    program = Create(Program("", "void main() { gl_Position = vec4(1.0); }\n",
                             "varying lowp vec4 missing;\nvoid main() { gl_FragColor = missing; }\n"));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_NE(capture.Console().find("Vertex Shader:\n\n\nvoid main() { gl_Position = vec4(1.0); }\n\n"),
              std::string::npos);
    EXPECT_NE(
        capture.Console().find("Fragment Shader:\nprecision mediump float;\n\n\nvarying lowp vec4 missing;"),
        std::string::npos);
    // Apply may be called on an unsupported program and answers 0, the same value as for a draw
    // without fog.
    EXPECT_EQ(program->Apply(nullptr), 0);

    // Without GLSL support nothing is made.
    CapsOverride<bool> glsl(&GraphicsCaps::hasGLSL, false);
    // kSimpleProgram is valid, so only the missing capability can stop it. The zero count shows
    // that creation gives up before it asks GL for a program object.
    GLCallLayer::Reset();
    program = Create(kSimpleProgram);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glCreateProgram), 0u);
}

// A variant is compiled when its mode is first asked for and then kept. Each one is a GL program
// of its own with its own uniform locations and its own parameter set.
TEST_F(GlslProgramTest, FogVariantsCompileForEveryModeAndColourKind)
{
    // The two passes differ only in the varying limit. With 2, the one in use leaves a single free
    // varying; with 3 there are two, just enough for the fog value and a per-vertex colour (1 + 2
    // = 3).
    for (int perVertex = 0; perVertex < 2; ++perVertex)
    {
        // The program has one varying: per-vertex colour needs room for two more.
        CapsOverride<int> varyings(&GraphicsCaps::maxVaryingVectors, perVertex ? 3 : 2);
        const std::string text =
            Program("uniform lowp vec4 _Tint;\nvarying lowp vec4 c;\n",
                    "attribute vec4 _glesVertex;\nvoid main() {\n  c = _Tint;\n  gl_Position = "
                    "_glesVertex;\n}\n",
                    "void main() {\n  gl_FragColor = c;\n}\n");
        GlslGpuProgramGLES20* program = Create(text);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());
        for (int mode = 1; mode <= 3; ++mode)
        {
            // Reset for each mode, so that the count at the end covers both requests for this mode
            // and nothing else.
            GLCallLayer::Reset();
            // Answers the mode itself when the variant is usable and 0 when it is not, so the
            // result can serve directly as a program index.
            EXPECT_EQ(program->GetFogVariant(mode), mode) << mode << " " << perVertex;
            ASSERT_NE(program->GetGLProgram(mode), 0u);
            EXPECT_NE(program->GetGLProgram(mode), program->GetGLProgram(0));
            EXPECT_GE(program->GetFogParamsLocation(mode), 0);
            // Without per-vertex colour the fragment shader reads the fog colour itself.
            EXPECT_GE(program->GetFogColorLocation(mode), 0);
            EXPECT_NE(m_Sub->GetParams(mode).FindParam(NameID("_Tint")), nullptr);
            // The variant keeps the fixed attribute locations, so vertex bindings made for the
            // plain program fit it as well.
            EXPECT_EQ(gGL.glGetAttribLocation(program->GetGLProgram(mode), "_glesVertex"), 0);
            // Made once.
            EXPECT_EQ(program->GetFogVariant(mode), mode);
            EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glCreateProgram), 1u);
        }
    }
}

// The macro END hides the semicolon of the position write. The first one in the text after
// gl_Position is therefore the one behind lastThing, outside main, and the fog code finds no place
// to go.
TEST_F(GlslProgramTest, AFailedPatchDrawsWithoutFogAndIsNeverRetried)
{
    // The first statement after gl_Position is the last text of the source.
    const std::string text = Program("",
                                     "attribute vec4 _glesVertex;\n#define END ;\n#define POS gl_Position\n"
                                     "void main() { POS = _glesVertex END }\nfloat lastThing;\n",
                                     "void main() { gl_FragColor = vec4(1.0); }\n");
    // GL expands the macros itself, so the program as written compiles and is supported.
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    GfxFogParams fog;
    fog.mode = kFogLinear;
    Device().EnableFog(fog);
    // Creation is left out of the count, so that the zero below speaks for the two Apply calls
    // alone.
    GLCallLayer::Reset();
    EXPECT_EQ(program->Apply(nullptr), 0);
    // Index 1 is the linear mode. The failure is remembered per mode, and the second Apply relies
    // on that to skip another attempt.
    EXPECT_TRUE(program->IsFogFailed(1));
    EXPECT_EQ(program->Apply(nullptr), 0);
    // The patch fails on the text itself, before a GL program object is created for the variant.
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glCreateProgram), 0u);
    // With fog still enabled on the device, the program as written becomes the active one.
    EXPECT_EQ(Device().GetState().activeGLProgram, static_cast<int>(program->GetGLProgram(0)));
    EXPECT_EQ(program->GetGLProgram(1), 0u);
}

// Reads the values back from the GL program objects, where uniforms are stored separately for each
// variant.
TEST_F(GlslProgramTest, ApplySendsTheFogUniformsOfTheVariant)
{
    GlslGpuProgramGLES20* program = Create(kSimpleProgram);
    ASSERT_NE(program, nullptr);
    struct FogCase
    {
        int mode;
        float start, end;
        float z, w;
    };
    // In linear mode z is -1 / (end - start) and w is end / (end - start): 1 to 5 gives -0.25 and
    // 1.25, so z * depth + w falls from 1 at the start to 0 at the end. With start equal to end
    // both are 0, which avoids the division by zero. The two exponential modes send 0 for both,
    // although a start and an end are set.
    const FogCase cases[] = {
        {kFogLinear, 2.0f, 2.0f, 0.0f, 0.0f},
        {kFogLinear, 1.0f, 5.0f, -0.25f, 1.25f},
        {kFogExp, 1.0f, 5.0f, 0.0f, 0.0f},
        {kFogExp2, 1.0f, 5.0f, 0.0f, 0.0f},
    };
    for (const FogCase& c : cases)
    {
        GfxFogParams fog;
        fog.mode = c.mode;
        fog.start = c.start;
        fog.end = c.end;
        fog.density = 0.5f;
        fog.color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        Device().EnableFog(fog);
        // Has to come before the values are read, as it makes the variant on first use and sends
        // the fog uniforms.
        EXPECT_EQ(program->Apply(nullptr), c.mode);
        const GLuint name = program->GetGLProgram(c.mode);
        float params[4] = {0, 0, 0, 0};
        gGL.glGetUniformfv(name, program->GetFogParamsLocation(c.mode), params);
        // The first two components are scaled from the density alone and are sent in each mode:
        // 0.5 gives about 0.6006 and 0.7213.
        EXPECT_FLOAT_EQ(params[0], 0.5f * 1.2011224f);
        EXPECT_FLOAT_EQ(params[1], 0.5f * 1.442695f);
        EXPECT_FLOAT_EQ(params[2], c.z);
        EXPECT_FLOAT_EQ(params[3], c.w);
        float color[4] = {0, 0, 0, 0};
        gGL.glGetUniformfv(name, program->GetFogColorLocation(c.mode), color);
        EXPECT_FLOAT_EQ(color[2], 0.75f);
    }
    // The first Apply changes from the last fog variant back to the plain program, and the second
    // finds it already active, so glUseProgram is called once.
    Device().DisableFog();
    GLCallLayer::Reset();
    EXPECT_EQ(program->Apply(nullptr), 0);
    EXPECT_EQ(program->Apply(nullptr), 0);
    EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glUseProgram), 1u);
}

// Follows the values from a property sheet into GL uniforms and device texture slots. A sheet
// entry is wider than some of the uniforms it feeds, and Apply sends the part that fits the
// parameter's shape.
TEST_F(GlslProgramTest, ApplySendsTheSheetValuesAndBindsTheTextures)
{
    const std::string text =
        Program("varying highp vec2 uv;\n",
                "attribute vec4 _glesVertex;\nuniform mat3 _Rot;\nuniform mat4 _Full;\n"
                "uniform vec2 _Offset;\nvoid main() { uv = (_Rot * _glesVertex.xyz).xy + _Offset; "
                "gl_Position = _Full * _glesVertex; }\n",
                "uniform sampler2D _SheetTexA;\nuniform sampler2D _SheetTexB;\n"
                "uniform lowp vec4 _SheetTint;\nvoid main() { gl_FragColor = _SheetTint * "
                "texture2D(_SheetTexA, uv) * texture2D(_SheetTexB, uv); }\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());

    // Only the names are needed, since the test compares texture IDs and draws nothing.
    GLuint textures[2] = {0, 0};
    gGL.glGenTextures(2, textures);
    // Ends with Release and not with delete, as the sheet manages its own lifetime.
    Glazework::PropertySheet* sheet = new Glazework::PropertySheet();
    sheet->SetVector(NameID("_SheetTint"), 0.5f, 0.25f, 1.0f, 1.0f);
    // Four components are stored, but the uniform is a vec2 and takes the first two, 3 and 4.
    sheet->SetVector(NameID("_Offset"), 3.0f, 4.0f, 0.0f, 0.0f);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    // Both matrices get the same sixteen floats, 1 to 16. _Rot is a mat3 in the shader and has to
    // be cut out of them.
    sheet->SetFloatArray(NameID("_Rot"), 16, matrix);
    sheet->SetFloatArray(NameID("_Full"), 16, matrix);
    sheet->GetOrCreateTexEnvProperty(NameID("_SheetTexA"))
        .texEnv.SetTexture(static_cast<TextureID>(textures[0]), kTexDim2D, nullptr, nullptr);
    sheet->GetOrCreateTexEnvProperty(NameID("_SheetTexB"))
        .texEnv.SetTexture(static_cast<TextureID>(textures[1]), kTexDim2D, nullptr, nullptr);

    EXPECT_EQ(program->Apply(sheet), 0);
    const GLuint name = program->GetGLProgram(0);
    float values[16] = {0};
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_SheetTint"), values);
    EXPECT_EQ(values[1], 0.25f);
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_Offset"), values);
    EXPECT_EQ(values[1], 4.0f);
    // The 3x3 is the upper-left of the 4x4 (columns 1 2 3, 5 6 7, 9 10 11).
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_Rot"), values);
    const float upperLeft[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], upperLeft[i]) << i;
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_Full"), values);
    EXPECT_EQ(values[15], 16.0f);

    // Texture parameter i goes to unit i, in the order GL listed the samplers.
    const GpuProgramParameters::TextureParameterList& params = m_Sub->GetParams(0).GetTextureParams();
    ASSERT_EQ(params.size(), 2u);
    for (int unit = 0; unit < 2; ++unit)
    {
        // Which of the two samplers GL lists first is up to the driver, so the expected texture is
        // chosen by parameter name and not by position.
        const GLuint expected = params[unit].m_Name == NameID("_SheetTexA") ? textures[0] : textures[1];
        EXPECT_EQ(Device().GetState().textures[unit].texID, static_cast<TextureID>(expected)) << unit;
    }
    sheet->Release();
    gGL.glDeleteTextures(2, textures);
}

// Draws one program twice over the same pixel, first through its linear variant and then as
// written, to show that the fog code really takes effect.
TEST_F(GlslProgramTest, TheFoggedVariantDrawsTheFogColour)
{
    // Linear fog with start = end: the fog factor is 0, so every pixel takes the fog colour.
    GlslGpuProgramGLES20* program = Create(kSimpleProgram);
    ASSERT_NE(program, nullptr);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = fog.end = 3.0f;
    fog.color = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    Device().EnableFog(fog);
    ASSERT_EQ(program->Apply(nullptr), kFogLinear);
    const float tint[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Has to follow Apply, because glUniform4fv writes to the program in use. Uniforms belong to
    // one program object, so the tint is looked up and set again for the plain program further
    // down.
    gGL.glUniform4fv(gGL.glGetUniformLocation(program->GetGLProgram(1), "_Tint"), 1, tint);
    float positions[18];
    GLTest::FullScreenQuad(0.0f, positions);
    gGL.glDisable(GL_DEPTH_TEST);
    gGL.glDisable(GL_BLEND);
    gGL.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    // With no buffer bound, the pointer given to glVertexAttribPointer is an address in client
    // memory.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    gGL.glDrawArrays(GL_TRIANGLES, 0, 6);
    gGL.glDisableVertexAttribArray(0);
    // Green is the fog colour; nothing of the red tint is left at a fog factor of 0.
    EXPECT_EQ(GLTest::ReadPixel(32, 32), (Pixel{0, 255, 0, 255}));

    // The program as written draws its tint.
    Device().DisableFog();
    ASSERT_EQ(program->Apply(nullptr), 0);
    gGL.glUniform4fv(gGL.glGetUniformLocation(program->GetGLProgram(0), "_Tint"), 1, tint);
    // The array was disabled after the first draw and is switched on again. The positions are
    // still in scope, so the same memory can be used.
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    gGL.glDrawArrays(GL_TRIANGLES, 0, 6);
    gGL.glDisableVertexAttribArray(0);
    EXPECT_EQ(GLTest::ReadPixel(32, 32), (Pixel{255, 0, 0, 255}));
}

// Draws two triangles over the surface with attribute 0 from client memory and the current program.
void DrawFullScreen()
{
    // Six vertices of three floats. A local array is enough, because GL reads client memory before
    // glDrawArrays returns.
    float positions[18];
    GLTest::FullScreenQuad(0.0f, positions);
    gGL.glDisable(GL_DEPTH_TEST);
    gGL.glDisable(GL_BLEND);
    gGL.glViewport(0, 0, GLTest::kSurfaceSize, GLTest::kSurfaceSize);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions);
    gGL.glDrawArrays(GL_TRIANGLES, 0, 6);
    // Leaves no enabled attribute pointing at the stack memory that goes away with this function.
    gGL.glDisableVertexAttribArray(0);
}

// Fog has to be mixed in after the last write to gl_FragColor. Mixed in at the first write, it
// would be overwritten by the conditional one and the pixel would come out plain blue.
TEST_F(GlslProgramTest, ALaterConditionalWriteIsFoggedToo)
{
    // Half fog at depth 0 (linear from -1 to 1): the pixel mixes the fog colour with the write that ran
    // last, the conditional blue, not the first red.
    const std::string text =
        Program("uniform lowp float _Pick;\n",
                "attribute vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n",
                "void main() {\n  gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n"
                "  if (_Pick > 0.5) { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }\n}\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    Glazework::PropertySheet* sheet = new Glazework::PropertySheet();
    // The uniform is a single float and takes the first component, so 1.0 selects the conditional
    // branch.
    sheet->SetVector(NameID("_Pick"), 1.0f, 1.0f, 1.0f, 1.0f);
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.start = -1.0f;
    fog.end = 1.0f;
    fog.color = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
    Device().EnableFog(fog);
    ASSERT_EQ(program->Apply(sheet), kFogLinear);
    DrawFullScreen();
    const Pixel pixel = GLTest::ReadPixel(10, 10);
    // The factor at depth 0 is -0.5 * 0 + 0.5 = 0.5, so the fog's green and the shader's blue each
    // give 127.5 of 255. The tolerance of 1 covers rounding either way, while any red would come
    // from the overwritten first write.
    EXPECT_EQ(pixel.r, 0);
    EXPECT_NEAR(pixel.g, 128, 1);
    EXPECT_NEAR(pixel.b, 128, 1);
    sheet->Release();
}

// Unlike the failed patch above, this text can be patched, but GL rejects the result. The failure
// stays with the one mode that was asked for.
TEST_F(GlslProgramTest, ADeclarationInANestedBlockLeavesThatModeWithoutFog)
{
    // The first write is inside the if: its declaration is not seen by the else branch.
    const std::string text =
        Program("uniform lowp float _Pick;\n",
                "attribute vec4 _glesVertex;\nvoid main() {\n  gl_Position = _glesVertex;\n}\n",
                "void main() {\n  if (_Pick > 0.5) { gl_FragColor = vec4(1.0); }\n"
                "  else { gl_FragColor = vec4(0.0); }\n}\n");
    GlslGpuProgramGLES20* program = Create(text);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    // Starts after creation, so the log holds only what compiling the variant reports.
    LogCapture capture;
    EXPECT_EQ(program->GetFogVariant(kFogExp), 0);
    EXPECT_TRUE(program->IsFogFailed(kFogExp));
    EXPECT_EQ(program->GetGLProgram(kFogExp), 0u);
    EXPECT_NE(capture.Console().find("GLES20: failed to compile fragment shader:\n"), std::string::npos);
    // A failed variant does not touch the program as written, which can still be drawn with.
    EXPECT_TRUE(program->IsSupported());
}

// Follows which program the device holds as active through setting, replacing and destroying it.
TEST_F(GlslProgramTest, TheDeviceKeepsTheActiveProgram)
{
    EXPECT_EQ(Device().CreateGpuProgram(nullptr, "!!ARBvp1.0", &m_Errors), nullptr);
    GlslGpuProgramGLES20* program = Create(kSimpleProgram);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
    // Stands in for a sheet by its address alone. The device keeps and returns the pointer here,
    // and nothing may read through it.
    int sheet = 0;
    const Glazework::PropertySheet* props = reinterpret_cast<const Glazework::PropertySheet*>(&sheet);
    // A linked program contains both stages, so it is passed in a single slot while the others
    // stay null.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program, nullptr};
    Device().SetShaders(programs, props);
    EXPECT_TRUE(Device().IsShaderActive(kShaderVertex));
    EXPECT_EQ(Device().GetActiveGpuProgram(), program);
    EXPECT_EQ(Device().GetActiveGpuProgramProperties(), props);

    // A program of another kind is no GLSL program to draw with.
    class OtherProgram : public GpuProgram
    {
    public:
        void ProgramHook() override {}
    } other;
    programs[kShaderVertex] = &other;
    Device().SetShaders(programs, props);
    // The fragment stage is inactive as well, because one program stands for both stages.
    EXPECT_FALSE(Device().IsShaderActive(kShaderFragment));

    programs[kShaderVertex] = program;
    Device().SetShaders(programs, props);
    // Ownership passes to the device here. release() leaves m_Sub null, so TearDown does not
    // delete the sub-program a second time, and the device must drop its active program along with
    // it.
    Device().DestroySubProgram(m_Sub.release());
    EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
}

// Covers programs linked from two shader objects that were compiled beforehand, without a
// SubProgram or fog variants.
TEST_F(GlslProgramTest, GeneratedPairsLinkWithSamplersSetAndBuiltinsRecorded)
{
    const GLuint vertex = gGL.glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = gGL.glCreateShader(GL_FRAGMENT_SHADER);
    ASSERT_TRUE(CompileGLSLShader(vertex, "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                                          "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _glesFFColor;\n"
                                          "varying vec2 uv;\nvarying vec4 col;\n"
                                          "void main() { uv = _glesMultiTexCoord0.xy; col = _glesFFColor; "
                                          "gl_Position = glstate_matrix_mvp * _glesVertex; }\n"));
    ASSERT_TRUE(CompileGLSLShader(fragment,
                                  "precision mediump float;\nuniform sampler2D u_sampler0;\n"
                                  "uniform sampler2D u_sampler1;\nvarying vec2 uv;\nvarying vec4 col;\n"
                                  "void main() { gl_FragColor = col * texture2D(u_sampler0, uv) * "
                                  "texture2D(u_sampler1, uv); }\n"));
    {
        // The inner scope ends the program before its shaders are deleted at the end of the test,
        // which keeps ownership of both.
        FixedFunctionProgramGLES20 program(vertex, fragment);
        const GLuint name = program.GetGLProgram();
        ASSERT_NE(name, 0u);
        EXPECT_EQ(gGL.glGetAttribLocation(name, "_glesMultiTexCoord0"), 3);
        GLint unit = -1;
        // The unit matches the number in the sampler's name. Unit 1 is the one to check, since GL
        // starts sampler uniforms at 0 and a missing setup would not show on u_sampler0.
        gGL.glGetUniformiv(name, gGL.glGetUniformLocation(name, "u_sampler1"), &unit);
        EXPECT_EQ(unit, 1);
        // The matrix goes into the builtin table, which leaves _glesFFColor as the only entry in
        // the value list.
        EXPECT_EQ(program.GetParams().GetBuiltinParams().mat[kShaderInstanceMatMVP].gpuIndex,
                  gGL.glGetUniformLocation(name, "glstate_matrix_mvp"));
        ASSERT_EQ(program.GetParams().GetValueParams().size(), 1u);
        EXPECT_EQ(program.GetParams().GetValueParams()[0].m_ColCount, 4);
        // The samplers have fixed units already and get no texture parameters.
        EXPECT_TRUE(program.GetParams().GetTextureParams().empty());
        // Sampler uniforms can only be set on the program in use, so construction has made it
        // current, and neither Apply has to switch.
        GLCallLayer::Reset();
        program.Apply(nullptr);
        program.Apply(nullptr);
        EXPECT_EQ(GLCallLayer::CountES2(GLES2Entry::glUseProgram), 0u);
    }

    // A shader that does not compile reports its log with its text.
    LogCapture capture;
    // A failed compile leaves the shader object alive, and the caller still has to delete it.
    const GLuint broken = gGL.glCreateShader(GL_VERTEX_SHADER);
    EXPECT_FALSE(CompileGLSLShader(broken, "void main() { oops }\n"));
    EXPECT_NE(capture.Console().find("-------- GLSL source: \nvoid main() { oops }\n-------- GLSL error: "),
              std::string::npos);
    gGL.glDeleteShader(broken);
    gGL.glDeleteShader(vertex);
    gGL.glDeleteShader(fragment);
}
} // namespace
