/*
 * Checks the GLSL ES text that fixed-function state is turned into, and the orderings that compare
 * such states. The helpers pack combiner words bit by bit and put them into a state; the tests
 * hand that state to the vertex and fragment generators, or pass one word at a time to the
 * combiner writer. The text tests compare strings and run without the GL fixture. The last test
 * sends a table of states through a real compiler and linker, which catches text that looks as
 * expected but is not valid GLSL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/ShaderGeneratorGLES20.h"
#include "tests/LogCapture.h"
#include "tests/Runtime/GfxDevice/GLTestSupport.h"

namespace
{
// Values of the two-bit source fields of a combiner word. The helpers below shift them into the
// word as they are, so the numbers belong to the word's format and cannot be reordered.
enum Source
{
    kPrev = 0,
    kTexture = 1,
    kConstant = 2,
    kVertexColor = 3,
};
// Values of the operand fields. The odd ones read the source's alpha, and 2 and 3 subtract the
// source from one first: on the RGB side kAlpha turns prev into (prev).aaa, and kOneMinusColor
// turns texture into (vec4(1.0) - texture).rgb.
enum Operand
{
    kColor = 0,
    kAlpha = 1,
    kOneMinusColor = 2,
    kOneMinusAlpha = 3,
};

// A two-operand combiner word.
uint32_t Combiner(int operation, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    // Source B sits in bits 0-1, operand B from bit 2, the operation from bit 8, source A in bits
    // 16-17, operand A from bit 18 and the scale from bit 24. Modulating texture by prev at scale
    // 2 gives 0x100 | 0x10000 | 0x2000000 = 0x02010100. Nothing is masked, so a value too wide for
    // its field spills into the next one.
    return static_cast<uint32_t>(sourceB | (operandB << 2) | (operation << 8) | (sourceA << 16) |
                                 (operandA << 18) | (scale << 24));
}

// A three-operand combiner word: function 0 interpolate, 1 multiply-add, 3 multiply-subtract; operand C
// is 1 (alpha) or 3 (one minus alpha).
uint32_t Combiner3(int function, int sourceA, int operandA, int sourceB, int operandB, int sourceC, int operandC,
                   int scale = 1)
{
    // Bit 15 marks the three-operand form. Bits 8-10, which hold the operation in the other form,
    // carry source C here, and the function starts at bit 13. Operand C has a single bit at 11: (1
    // - 1) / 2 = 0 for alpha and (3 - 1) / 2 = 1 for one minus alpha. Interpolating texture and
    // prev by one minus the constant's alpha gives 0x01018A00.
    return static_cast<uint32_t>(sourceB | (operandB << 2) | 0x8000 | (sourceC << 8) | (((operandC - 1) / 2) << 11) |
                                 (function << 13) | (sourceA << 16) | (operandA << 18) | (scale << 24));
}

// Returns the statement for one word alone. Component 0 assigns the whole colour, 1 only its rgb
// and 2 only its alpha; the unit number shows up in the name of the constant, as in
// _glesTextureEnvColor3.
std::string Combine(int unit, uint32_t word, int component)
{
    std::string out;
    WriteCombinerGLES20(out, unit, word, component);
    return out;
}

// Builds a state whose first count units share the same two words. The other fields keep their
// defaults, so a test sets just what it is about. The count is not checked against the size of the
// arrays; 8 is the largest used here.
FixedFunctionStateGLES20 WithUnits(int count, uint32_t rgb, uint32_t alpha)
{
    FixedFunctionStateGLES20 state;
    state.texUnitCount = count;
    for (int i = 0; i < count; ++i)
    {
        state.texUnitCombColor[i] = rgb;
        state.texUnitCombAlpha[i] = alpha;
    }
    return state;
}
} // namespace

// Compares both texts in full, so a declaration or statement that slips in for a feature that is
// switched off fails here, where the substring searches of the later tests would miss it.
TEST(ShaderGeneratorGLES20, EmptyKeyGivesThePassThroughShaders)
{
    const FixedFunctionStateGLES20 state;
    EXPECT_EQ(GenerateFragmentShaderGLES20(state), "varying lowp vec4 v_color;\n"
                                                   "\n"
                                                   "void main()\n"
                                                   "{\n"
                                                   "    lowp vec4 color = v_color;\n"
                                                   "    gl_FragColor = color;\n"
                                                   "}\n");
    EXPECT_EQ(GenerateVertexShaderGLES20(state), "uniform highp mat4 glstate_matrix_mvp;\n"
                                                 "attribute highp vec4 _glesVertex;\n"
                                                 "attribute mediump vec3 _glesNormal;\n"
                                                 "attribute lowp vec4 _glesColor;\n"
                                                 "varying lowp vec4 v_color;\n"
                                                 "\n"
                                                 "void main()\n"
                                                 "{\n"
                                                 "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                                 "    vec4 vertexColor = _glesColor;\n"
                                                 "    v_color = vertexColor;\n"
                                                 "}\n");
}

// Walks the operations through the writer one word at a time. A scale of 1 adds nothing to the
// statement, while 2 and 4 append a float factor after the expression.
TEST(ShaderGeneratorGLES20, CombinerStatements)
{
    struct Case
    {
        const char* what;
        int unit;
        uint32_t word;
        int component;
        const char* text;
    };
    // In the interpolate rows operand B comes first in mix, because mix(x, y, a) is x * (1 - a) +
    // y * a: with a C alpha of 0.25 the result is a quarter of A and three quarters of B. The dot3
    // rows set the whole colour from the RGB side, so the alpha side has to stay empty; a
    // statement there would overwrite the alpha just written. Their factor 4 undoes the 0.5 bias:
    // two inputs of (1, 0.5, 0.5) give 4 * 0.25 = 1.
    const Case cases[] = {
        {"modulate texture by previous, scale 2", 0, Combiner(1, kTexture, kColor, kPrev, kColor, 2), 0,
         "        color = (texture).rgba * (prev).rgba * float(2.0);\n"},
        {"replace by the unit's constant", 3, Combiner(0, kConstant, kColor, kPrev, kColor), 1,
         "        color.rgb = (_glesTextureEnvColor3).rgb;\n"},
        {"add with one minus alpha", 0, Combiner(2, kTexture, kOneMinusAlpha, kVertexColor, kColor), 2,
         "        color.a = ((vec4(1.0) - texture).a + (v_color).a);\n"},
        {"add signed", 1, Combiner(3, kTexture, kColor, kPrev, kAlpha), 1,
         "        color.rgb = ((texture).rgb + (prev).aaa - vec3(0.5));\n"},
        {"subtract, scale 4", 0, Combiner(4, kTexture, kOneMinusColor, kPrev, kColor, 4), 0,
         "        color = ((vec4(1.0) - texture).rgba - (prev).rgba) * float(4.0);\n"},
        {"operands above 3 use the source as it is", 0, Combiner(1, kTexture, 4, kPrev, 9), 0,
         "        color = (texture) * (prev);\n"},
        {"interpolate by the constant's alpha", 0, Combiner3(0, kTexture, kColor, kPrev, kColor, kConstant, 1), 0,
         "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n"},
        {"interpolate by one minus alpha, RGB side", 2,
         Combiner3(0, kTexture, kColor, kPrev, kColor, kVertexColor, 3), 1,
         "        color.rgb = mix((prev).rgb, (texture).rgb, (vec4(1.0) - v_color).a);\n"},
        {"multiply-add", 0, Combiner3(1, kTexture, kColor, kPrev, kColor, kVertexColor, 1), 1,
         "        color.rgb = ((texture).rgb * (v_color).aaa + (prev).rgb);\n"},
        {"multiply-subtract", 0, Combiner3(3, kTexture, kColor, kPrev, kColor, kVertexColor, 1), 2,
         "        color.a = ((texture).a * (v_color).a - (prev).a);\n"},
        {"dot3 on the RGB side writes the whole colour", 0, Combiner(6, kTexture, kColor, kPrev, kColor), 1,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5))), (texture).a);\n"},
        {"dot3 on the alpha side writes nothing", 0, Combiner(6, kTexture, kColor, kPrev, kColor), 2, ""},
        {"dot3 RGBA", 0, Combiner(7, kTexture, kColor, kPrev, kColor), 0,
         "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        {"dot3 RGBA on the alpha side writes nothing", 0, Combiner(7, kTexture, kColor, kPrev, kColor), 2, ""},
    };
    // The row's description is added to the failure message, since the loop would otherwise report
    // the same source position for every row.
    for (const Case& c : cases)
        EXPECT_EQ(Combine(c.unit, c.word, c.component), c.text) << c.what;
}

// A word that cannot be expressed still has to yield a usable statement: a constant white for the
// operation or source, an interpolation for the function. Each case has its own capture in its own
// block, so a message from one case cannot satisfy the check of another.
TEST(ShaderGeneratorGLES20, UnsupportedCombinerPartsAreReportedAndSubstituted)
{
    {
        LogCapture capture;
        EXPECT_EQ(Combine(0, Combiner(5, kTexture, kColor, kPrev, kColor), 1), "        color.rgb = vec3(1.0);\n");
        EXPECT_TRUE(capture.HasMessage("Error: Unsupported combiner operation 5\n"));
    }
    {
        LogCapture capture;
        EXPECT_EQ(Combine(0, Combiner3(2, kTexture, kColor, kPrev, kColor, kConstant, 1), 0),
                  "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n");
        EXPECT_TRUE(capture.HasMessage("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    }
    {
        LogCapture capture;
        std::string out;
        // The source writer is called directly because a word has just two bits for a source, so 7
        // cannot be packed by Combiner without running into the operand bits.
        WriteCombinerSourceGLES20(out, 0, 0, 0, 7);
        EXPECT_EQ(out, "(vec4(1.0)).rgba");
        EXPECT_EQ(capture.Console(), "Error: Unsupported combiner source 7\n");
    }
}

// The two words of a unit are merged into one assignment to color when they are equal. When they
// differ, the rgb and alpha statements are written separately, both reading the same texture and
// prev.
TEST(ShaderGeneratorGLES20, EqualSidesGiveOneStatementDifferentSidesTwo)
{
    const uint32_t modulate = Combiner(1, kTexture, kColor, kPrev, kColor);
    const uint32_t replace = Combiner(0, kTexture, kColor, kPrev, kColor);
    const std::string one = GenerateFragmentShaderGLES20(WithUnits(1, modulate, modulate));
    EXPECT_NE(one.find("    {\n"
                       "        /* Combiner 0 */\n"
                       "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
                       "        lowp vec4 prev = v_color;\n"
                       "        color = (texture).rgba * (prev).rgba;\n"
                       "    }\n"),
              std::string::npos)
        << one;
    // With two units the second one must take color, the result of the first, as its prev; only
    // unit 0 starts from v_color. The search text begins at that line, so it can match nothing but
    // the later unit.
    const std::string two = GenerateFragmentShaderGLES20(WithUnits(2, modulate, replace));
    EXPECT_NE(two.find("        lowp vec4 prev = color;\n"
                       "        color.rgb = (texture).rgb * (prev).rgb;\n"
                       "        color.a = (texture).a;\n"),
              std::string::npos)
        << two;
    EXPECT_NE(two.find("varying highp vec2 v_texCoord1;\n"
                       "uniform sampler2D u_sampler1;\n"
                       "uniform mediump vec4 _glesTextureEnvColor1;\n"),
              std::string::npos);
}

// The shader discards when the pass condition is false, so each row holds the opposite comparison.
// For kFuncLess an alpha of 0.5 against a reference of 0.5 does not pass, hence the >= in the
// text.
TEST(ShaderGeneratorGLES20, AlphaTestComparesWithTheFailingTest)
{
    struct Case
    {
        int function;
        const char* test; // null: no alpha-test code at all
    };
    // A null test and an empty one mean different things: null expects no discard and no reference
    // uniform, while the empty string for kFuncNever expects a discard without a condition, with
    // the uniform still declared.
    const Case cases[] = {
        {kFuncDisabled, nullptr},
        {kFuncAlways, nullptr},
        {kFuncNever, ""},
        {kFuncLess, "    if (color.a >=_glesAlphaTestReference)\n"},
        {kFuncEqual, "    if (color.a !=_glesAlphaTestReference)\n"},
        {kFuncLEqual, "    if (color.a >_glesAlphaTestReference)\n"},
        {kFuncGreater, "    if (color.a <=_glesAlphaTestReference)\n"},
        {kFuncNotEqual, "    if (color.a ==_glesAlphaTestReference)\n"},
        {kFuncGEqual, "    if (color.a <_glesAlphaTestReference)\n"},
    };
    for (const Case& c : cases)
    {
        FixedFunctionStateGLES20 state;
        state.alphaTest = static_cast<uint8_t>(c.function);
        const std::string text = GenerateFragmentShaderGLES20(state);
        if (c.test == nullptr)
        {
            EXPECT_EQ(text.find("discard"), std::string::npos) << c.function;
            EXPECT_EQ(text.find("_glesAlphaTestReference"), std::string::npos) << c.function;
            continue;
        }
        EXPECT_NE(text.find("uniform lowp float _glesAlphaTestReference;\n"), std::string::npos) << c.function;
        const std::string tail = std::string("    gl_FragColor = color;\n") + c.test + "        discard;\n}\n";
        // Must stop the test when the text is too short: the unsigned subtraction in the next line
        // would wrap, and substr would throw for a start past the end.
        ASSERT_GE(text.size(), tail.size());
        // Compares the very end of the text, so the test has to follow the write to gl_FragColor
        // and nothing may come between the condition and the discard.
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.function;
    }
}

// Switches on fog, lights and three kinds of texture coordinates together, because they share
// eyePosition in the vertex text: the reflection, the fog distance and the light calls all read
// it.
TEST(ShaderGeneratorGLES20, FogLightsAndCoordinatesInTheVertexText)
{
    FixedFunctionStateGLES20 state;
    state.fogMode = kFogExp2;
    state.lightingEnabled = 1;
    state.specularEnabled = 0;
    state.lightCount = 4; // two lights of which one is a point light
    state.onlyDirectionalLights = 0;
    state.useVertexColorAsAmbientAndDiffuse = 1;
    // Unit 0 keeps the plain 2D path, unit 1 reflects into a cube map and unit 2 takes object
    // coordinates, so each way of writing a coordinate appears once in the text.
    state.texUnitCount = 3;
    state.texUnitCube[1] = 1;
    state.texUnitGen[1] = kTexGenCubeReflect;
    state.texUnitGen[2] = kTexGenObject;
    const std::string text = GenerateVertexShaderGLES20(state);
    // Each entry is searched for on its own, so the order between entries is not checked, but the
    // lines inside one entry must be adjacent. The exp2 fog squares its argument: a parameter of
    // 0.5 at distance 2 gives 1, and a factor of exp2(-1) = 0.5. The block for light3 covers the
    // last index of a count of 4.
    const char* const expected[] = {
        "uniform highp mat4 glstate_matrix_modelview0;\n",
        "uniform highp vec4 _glesFogParams;\nvarying lowp float _glesFogFactor;\n",
        "attribute highp vec4 _glesMultiTexCoord1;\nvarying highp vec3 v_texCoord1;\n"
        "uniform highp mat4 glstate_matrix_texture1;\n",
        "varying highp vec4 v_texGenObjCoord2;\n",
        "    vec3 color = NdotL * vertexColor.rgb * light.diffuse.rgb;\n    return color;\n",
        "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n",
        "    vec4 tmpTexCoord0 = (glstate_matrix_texture0 * _glesMultiTexCoord0).xyzw;\n"
        "    v_texCoord0 = tmpTexCoord0.xy / tmpTexCoord0.w;\n",
        "    v_texCoord1 = vec3(glstate_matrix_texture1 * _glesMultiTexCoord1);\n{\n"
        "    vec3 n = v_texCoord1.xyz;\n    v_texCoord1 = reflect(eyePosition.xyz * eyePosition.w, n);\n}\n",
        "    v_texGenObjCoord2 = (glstate_matrix_texture2 * _glesMultiTexCoord2).xyzw;\n",
        "\tfloat fogFragCoord = length(eyePosition.xyz);\n\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n"
        "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n",
        "    vec3 color        = _glesFrontMaterial.emission.rgb + vertexColor.rgb * _glesLightModel.ambient.rgb;\n"
        "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n",
        "    LightSourceParameters light3;\n    light3.diffuse = halvo_LightColor3;\n"
        "    light3.position = halvo_LightPosition3;\n    light3.spotDirection = glstate_light3_spotDirection.xyz;\n"
        "    light3.atten = halvo_LightAtten3;\n    color += computeSpotLight(light3, eyePosition, eyeNormal, vertexColor);\n",
        "    float alpha = vertexColor.a;\n    v_color = vec4(color, alpha);\n}\n",
    };
    for (const char* part : expected)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    // With onlyDirectionalLights at 0 no light may go through the directional function, and with
    // specular off the NdotL branch must be absent as well.
    EXPECT_EQ(text.find("computeDirLight(light"), std::string::npos);
    EXPECT_EQ(text.find("if (NdotL > 0.0)"), std::string::npos);

    // The fragment side of the same units, and its fog.
    const std::string fragment = GenerateFragmentShaderGLES20(state);
    EXPECT_NE(fragment.find("uniform samplerCube u_sampler1;\n"), std::string::npos);
    EXPECT_NE(fragment.find("        lowp vec4 texture = textureCube(u_sampler1, v_texCoord1);\n"), std::string::npos);
    // Unit 0 divides by w in the vertex shader, whereas the object coordinates travel as a vec4
    // and are divided here for each fragment.
    EXPECT_NE(fragment.find("\thighp vec2 v_texCoord2 = v_texGenObjCoord2.xy / v_texGenObjCoord2.w;\n"),
              std::string::npos);
    // The factor weighs the shaded colour, so 1 leaves it untouched and 0 shows pure fog. Alpha is
    // passed through unfogged.
    EXPECT_NE(fragment.find("    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n"),
              std::string::npos);
}

// Ties the orderings to the texts. Two states count as equal for a stage when neither is less than
// the other, and this must hold for states that give that stage the same text. The program
// ordering covers both stages, so it must tell them apart as soon as either stage differs.
TEST(ShaderGeneratorGLES20, EachStageReadsOnlyItsOwnFields)
{
    FixedFunctionStateGLES20 a = WithUnits(2, Combiner(1, kTexture, kColor, kPrev, kColor), 0x01000001u);
    FixedFunctionStateGLES20 b = a;
    // A combiner word and the alpha test matter to the fragment text alone, so b may share a's
    // vertex shader but not its program.
    b.texUnitCombColor[1] = Combiner(0, kConstant, kColor, kPrev, kColor);
    b.alphaTest = kFuncGreater;
    EXPECT_EQ(GenerateVertexShaderGLES20(a), GenerateVertexShaderGLES20(b));
    EXPECT_FALSE(FixedFunctionVertexLessGLES20()(a, b) || FixedFunctionVertexLessGLES20()(b, a));
    // The two results must differ, which means exactly one direction is less. This also rejects an
    // ordering that answers true both ways.
    EXPECT_TRUE(FixedFunctionProgramLessGLES20()(a, b) != FixedFunctionProgramLessGLES20()(b, a));

    // The reverse case: lighting and the choice of vertex colour change the vertex side, so the
    // fragment shader can be shared.
    FixedFunctionStateGLES20 c = a;
    c.lightingEnabled = 1;
    c.lightCount = 2;
    c.onlyDirectionalLights = 1;
    c.useUniformInsteadOfVertexColor = 1;
    EXPECT_EQ(GenerateFragmentShaderGLES20(a), GenerateFragmentShaderGLES20(c));
    EXPECT_FALSE(FixedFunctionFragmentLessGLES20()(a, c) || FixedFunctionFragmentLessGLES20()(c, a));
    EXPECT_TRUE(FixedFunctionProgramLessGLES20()(a, c) != FixedFunctionProgramLessGLES20()(c, a));

    // Units past the count do not take part.
    FixedFunctionStateGLES20 d = a;
    // The count is 2, so indices 5 and 6 are unused. Values left over in such units must not make
    // two otherwise equal states look different.
    d.texUnitCombColor[5] = 7;
    d.texUnitGen[6] = kTexGenObject;
    EXPECT_FALSE(FixedFunctionProgramLessGLES20()(a, d) || FixedFunctionProgramLessGLES20()(d, a));
}

// Every text must compile and link on the live driver with the device's attribute locations.
class ShaderGeneratorGLES20CompileTest : public GLES20Test
{
};

namespace
{
// Builds a program from both texts and returns whether it compiled and linked; failures are
// appended to log. It needs a current GL context and deletes its GL objects on success and failure
// alike.
bool CompileAndLink(const FixedFunctionStateGLES20& state, std::string& log)
{
    const std::string texts[2] = {GenerateVertexShaderGLES20(state), GenerateFragmentShaderGLES20(state)};
    const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint shaders[2] = {0, 0};
    bool ok = true;
    const GLuint program = gGL.glCreateProgram();
    for (int i = 0; i < 2; ++i)
    {
        // The loop goes on after a failed compile, so one run reports the errors of both stages,
        // each followed by the source it refers to.
        shaders[i] = gGL.glCreateShader(kinds[i]);
        const char* source = texts[i].c_str();
        gGL.glShaderSource(shaders[i], 1, &source, nullptr);
        gGL.glCompileShader(shaders[i]);
        GLint compiled = GL_FALSE;
        gGL.glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE)
        {
            // The zeroed buffer and the size less one keep the text terminated even if the driver
            // writes nothing or fills the space.
            char info[2048] = {0};
            gGL.glGetShaderInfoLog(shaders[i], sizeof(info) - 1, nullptr, info);
            log += info + std::string("\n") + texts[i];
            ok = false;
        }
        gGL.glAttachShader(program, shaders[i]);
    }
    // Attribute bindings take effect at the next link, so they have to be made before
    // glLinkProgram. Binding a name the shader does not declare is allowed, which is why all eight
    // texture coordinates can be bound for every state; unit 7 lands on location 10.
    gGL.glBindAttribLocation(program, 0, "_glesVertex");
    gGL.glBindAttribLocation(program, 1, "_glesColor");
    gGL.glBindAttribLocation(program, 2, "_glesNormal");
    for (int unit = 0; unit < 8; ++unit)
        gGL.glBindAttribLocation(program, static_cast<GLuint>(3 + unit),
                                 ("_glesMultiTexCoord" + std::to_string(unit)).c_str());
    // Linking is skipped after a compile error, as it would fail too and only add a misleading
    // second message.
    if (ok)
    {
        gGL.glLinkProgram(program);
        GLint linked = GL_FALSE;
        gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE)
        {
            char info[2048] = {0};
            gGL.glGetProgramInfoLog(program, sizeof(info) - 1, nullptr, info);
            log += info;
            ok = false;
        }
    }
    gGL.glDeleteProgram(program);
    gGL.glDeleteShader(shaders[0]);
    gGL.glDeleteShader(shaders[1]);
    return ok;
}
} // namespace

// Collects 16 states, each with a label for the failure message, and then compiles them all. The
// states combine features that the string tests look at separately.
TEST_F(ShaderGeneratorGLES20CompileTest, TableOfKeysCompilesAndLinks)
{
    std::vector<std::pair<const char*, FixedFunctionStateGLES20>> keys;
    keys.emplace_back("empty", FixedFunctionStateGLES20());
    {
        FixedFunctionStateGLES20 s;
        s.useUniformInsteadOfVertexColor = 1;
        s.alphaTest = kFuncNever;
        keys.emplace_back("constant colour, never", s);
    }
    // The step of 3 gives light counts 1 and 4, so the three loops add eight states. Without the
    // directional flag the count is 4 in both rounds, but the rounds still differ: the first uses
    // the vertex colour as emission, the second as ambient and diffuse.
    for (int lights = 1; lights <= 4; lights += 3)
        for (int directional = 0; directional < 2; ++directional)
            for (int specular = 0; specular < 2; ++specular)
            {
                FixedFunctionStateGLES20 s;
                s.lightingEnabled = 1;
                s.lightCount = static_cast<int8_t>(directional ? lights : 4);
                s.onlyDirectionalLights = static_cast<uint8_t>(directional);
                s.specularEnabled = static_cast<uint8_t>(specular);
                s.useVertexColorAsEmission = static_cast<uint8_t>(lights == 1);
                s.useVertexColorAsAmbientAndDiffuse = static_cast<uint8_t>(lights != 1);
                keys.emplace_back("lit", s);
            }
    {
        FixedFunctionStateGLES20 s;
        s.lightingEnabled = 1;
        keys.emplace_back("lit without lights", s);
    }
    // The colour and alpha words differ, so these states also cover the split rgb and alpha
    // statements, the scale factor and the alpha test next to each fog mode.
    for (int fog = 1; fog <= 3; ++fog)
    {
        FixedFunctionStateGLES20 s = WithUnits(1, Combiner(1, kTexture, kColor, kPrev, kColor, 2),
                                               Combiner(0, kConstant, kAlpha, kPrev, kColor));
        s.fogMode = static_cast<int8_t>(fog);
        s.alphaTest = kFuncGreater;
        keys.emplace_back("fog", s);
    }
    {
        // The shared alpha word is a dot3, which writes nothing on the alpha side. Unit 3 gets its
        // own alpha word, so a multiply-subtract is compiled there too, beside the multiply-add on
        // its RGB side.
        FixedFunctionStateGLES20 s = WithUnits(4, Combiner3(0, kTexture, kColor, kPrev, kColor, kConstant, 3),
                                               Combiner(6, kTexture, kColor, kVertexColor, kOneMinusColor, 4));
        s.texUnitCube[1] = 1;
        s.texUnitGen[1] = kTexGenCubeReflect;
        // Unit 2 samples a cube map without a generated coordinate, unlike unit 1, so both forms
        // of cube coordinate are compiled.
        s.texUnitCube[2] = 1;
        s.texUnitGen[3] = kTexGenObject;
        s.texUnitCombColor[2] = Combiner(7, kTexture, kColor, kPrev, kColor);
        s.texUnitCombColor[3] = Combiner3(1, kTexture, kColor, kPrev, kColor, kVertexColor, 1);
        s.texUnitCombAlpha[3] = Combiner3(3, kTexture, kAlpha, kPrev, kAlpha, kConstant, 1);
        s.lightingEnabled = 1;
        s.lightCount = 4;
        s.fogMode = kFogLinear;
        keys.emplace_back("four units, cube, object linear, lit, fogged", s);
    }
    {
        FixedFunctionStateGLES20 s = WithUnits(8, Combiner(3, kTexture, kColor, kPrev, kColor),
                                               Combiner(4, kTexture, kOneMinusAlpha, kPrev, kAlpha));
        keys.emplace_back("eight units", s);
    }
    for (const auto& key : keys)
    {
        // A fresh log for each state keeps earlier errors out of its message, and EXPECT lets the
        // remaining states run after a failure.
        std::string log;
        EXPECT_TRUE(CompileAndLink(key.second, log)) << key.first << "\n" << log;
    }
}
