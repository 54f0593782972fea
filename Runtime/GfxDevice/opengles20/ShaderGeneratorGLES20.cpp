/*
 * Turns a fixed-function state into GLSL ES source text, one function for the vertex stage and one
 * for the fragment stage. Both must be given the same state, because the varyings one declares are
 * the ones the other reads. The vertex text does transform, lighting, texture coordinates and the
 * fog factor; the fragment text samples each unit, runs its combiner, then applies fog and the
 * alpha test. Each packed combiner word becomes at most one assignment in WriteCombinerGLES20,
 * which has WriteCombinerSourceGLES20 spell out its operands. Nothing is compiled or kept between
 * calls.
 */
#include "Runtime/GfxDevice/opengles20/ShaderGeneratorGLES20.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The codes up to 7 are compared directly with a byte of the combiner word, so they can't be
// renumbered. Those from 100 are internal: the word marks three-operand functions with a separate
// bit and a two-bit selector.
enum
{
    kCombOpReplace = 0,
    kCombOpModulate = 1,
    kCombOpAdd = 2,
    kCombOpAddSigned = 3,
    kCombOpSubtract = 4,
    kCombOpDot3 = 6,
    kCombOpDot3RGBA = 7,
    // Three-operand functions, after the two-operand codes.
    kCombOpInterpolate = 100,
    kCombOpMultiplyAdd = 101,
    kCombOpMultiplySubtract = 102,
};

// Each name is used both where the uniform is declared and where main reads it, so the two places
// can't drift apart.
const char* const kMVPName = "glstate_matrix_mvp";
const char* const kModelViewName = "glstate_matrix_modelview0";

std::string Num(int value)
{
    return std::to_string(value);
}

std::string TextureMatrixName(int unit)
{
    return "glstate_matrix_texture" + Num(unit);
}

// The varying a unit's coordinates travel in, the same in both stages.
std::string UnitVarying(const FixedFunctionStateGLES20& state, int unit)
{
    // Cube is tested before object generation here and in both generators. A unit with both set is
    // therefore a plain vec3 cube lookup everywhere; changing the order in one place would leave a
    // stage using a varying that was not declared.
    if (state.texUnitCube[unit])
        return "varying highp vec3 v_texCoord" + Num(unit) + ";\n";
    if (state.texUnitGen[unit] == kTexGenObject)
        return "varying highp vec4 v_texGenObjCoord" + Num(unit) + ";\n";
    return "varying highp vec2 v_texCoord" + Num(unit) + ";\n";
}

// Clamps the count to 0..kFixedFunctionUnitCountGLES20, so the loops stay inside that many units
// whatever the state holds. Both generators go through it and so agree on the number of varyings.
int UnitCount(const FixedFunctionStateGLES20& state)
{
    if (state.texUnitCount < 0)
        return 0;
    return state.texUnitCount < kFixedFunctionUnitCountGLES20 ? state.texUnitCount : kFixedFunctionUnitCountGLES20;
}
} // namespace

// Appends one operand as a parenthesised vec4 followed by a swizzle. Odd operands replicate alpha,
// and operands 2 and 3 take one minus the value. The component type picks the width: 0 vec4, 1
// rgb, 2 a single float. Source 1 with operand 3 and type 1 gives (vec4(1.0) - texture).aaa. The
// parentheses make the swizzle apply to the whole difference, not just to the source.
void WriteCombinerSourceGLES20(std::string& out, int unit, int componentType, int operand, int source)
{
    out += "(";
    if (operand == 2 || operand == 3)
        out += "vec4(1.0) - ";
    switch (source)
    {
    case 0:
        out += "prev";
        break;
    case 1:
        out += "texture";
        break;
    case 2:
        out += "_glesTextureEnvColor" + Num(unit);
        break;
    case 3:
        out += "v_color";
        break;
    default:
        ConsolePrintf("Error: Unsupported combiner source %d\n", source);
        out += "vec4(1.0)";
        break;
    }
    out += ")";
    static const char* const kColorSwizzles[] = {".rgba", ".rgb", ".a"};
    static const char* const kAlphaSwizzles[] = {".aaaa", ".aaa", ".a"};
    if (componentType < 0 || componentType > 2)
        return;
    if (operand == 0 || operand == 2)
        out += kColorSwizzles[componentType];
    else if (operand == 1 || operand == 3)
        out += kAlphaSwizzles[componentType];
}

// Decodes one combiner word and appends one assignment to color, color.rgb or color.a for
// component 0, 1 or 2. From the low end the word holds source B (2 bits), operand B (6), the
// operation byte, source A (2), operand A (6) and the scale byte. For example 0x01010100 is
// operation 1, A = texture, B = prev, scale 1, and with component 1 gives color.rgb =
// (texture).rgb * (prev).rgb.
void WriteCombinerGLES20(std::string& out, int unit, uint32_t combiner, int component)
{
    const int sourceB = combiner & 3;
    const int operandB = (combiner >> 2) & 0x3F;
    const int sourceA = (combiner >> 16) & 3;
    const int operandA = (combiner >> 18) & 0x3F;
    const int scale = (combiner >> 24) & 0xFF;
    int sourceC = 0;
    int operandC = 0;
    int operation;
    // Bit 15 changes the meaning of the operation byte: it then carries a third source, its
    // operand and a function selector instead of one operation code.
    if (combiner & 0x8000)
    {
        sourceC = (combiner >> 8) & 3;
        // Maps the field to the odd operands, so the third source is read through its alpha: 0
        // becomes 1 (alpha) and 1 becomes 3 (one minus alpha).
        operandC = 2 * ((combiner >> 11) & 3) + 1;
        const int function = (combiner >> 13) & 3;
        if (function == 1)
            operation = kCombOpMultiplyAdd;
        else if (function == 3)
            operation = kCombOpMultiplySubtract;
        else
        {
            // Selector 0 is the ordinary interpolation; only 2 is reported before it takes the
            // same path.
            if (function == 2)
                ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            operation = kCombOpInterpolate;
        }
    }
    else
        operation = (combiner >> 8) & 0xFF;

    if (operation == kCombOpDot3 || operation == kCombOpDot3RGBA)
    {
        // The RGB side of a dot3 writes the whole colour; its alpha side then has nothing left to write.
        if (component == 2)
            return;
        if (component == 1)
            component = 0;
    }
    static const char* const kSuffixes[] = {"", ".rgb", ".a"};
    static const char* const kTypes[] = {"vec4", "vec3", "float"};
    if (component < 0 || component > 2)
        component = 0;
    const std::string type = kTypes[component];

    // Returns an operand's text at a chosen width, since some operations need a width other than
    // that of the assignment: dot3 reads rgb even when it writes a vec4, and interpolation takes a
    // scalar weight.
    auto source = [&](int src, int operand, int componentType)
    {
        std::string text;
        WriteCombinerSourceGLES20(text, unit, componentType, operand, src);
        return text;
    };
    const std::string a = source(sourceA, operandA, component);
    const std::string b = source(sourceB, operandB, component);

    out += "        color";
    out += kSuffixes[component];
    out += " = ";
    switch (operation)
    {
    case kCombOpReplace:
        out += a;
        break;
    case kCombOpModulate:
        out += a + " * " + b;
        break;
    case kCombOpAdd:
        out += "(" + a + " + " + b + ")";
        break;
    case kCombOpAddSigned:
        out += "(" + a + " + " + b + " - " + type + "(0.5)" + ")";
        break;
    case kCombOpSubtract:
        out += "(" + a + " - " + b + ")";
        break;
    case kCombOpInterpolate:
        // GLSL mix returns its first argument at weight 0, so B comes first: the result is A * C +
        // B * (1 - C). With C = 0.25 that is a quarter of A and three quarters of B.
        out += "mix(" + b + ", " + a + ", " + source(sourceC, operandC, 2) + ")";
        break;
    case kCombOpDot3:
        // Inputs in 0..1 stand for signed vectors, so 0.5 is subtracted from each, and the factor
        // 4 makes up for both being at half size. Two inputs of (0.5, 0.5, 1.0) give 4 * 0.25 = 1.
        // Alpha comes from source A here, whereas the RGBA form puts the dot product in all four
        // channels.
        out += type + "(vec3(4.0 * dot(" + source(sourceA, operandA, 1) + " - vec3(0.5), " +
               source(sourceB, operandB, 1) + " - vec3(0.5))), " + source(sourceA, operandA, 2) + ")";
        break;
    case kCombOpDot3RGBA:
        out += type + "(4.0 * dot(" + source(sourceA, operandA, 1) + " - vec3(0.5), " +
               source(sourceB, operandB, 1) + " - vec3(0.5)))";
        break;
    case kCombOpMultiplyAdd:
        out += "(" + a + " * " + source(sourceC, operandC, component) + " + " + b + ")";
        break;
    case kCombOpMultiplySubtract:
        out += "(" + a + " * " + source(sourceC, operandC, component) + " - " + b + ")";
        break;
    default:
        ErrorString(FormatString("Error: Unsupported combiner operation %d\n", operation));
        out += type + "(1.0)";
        break;
    }
    // The sums and differences above are parenthesised so that this factor covers the whole
    // expression. The number is written with a decimal point and the factor 1 is left out.
    if (scale != 1)
        out += " * float(" + Num(scale) + ".0)";
    out += ";\n";
}

std::string GenerateFragmentShaderGLES20(const FixedFunctionStateGLES20& state)
{
    const int units = UnitCount(state);
    const bool alphaTest = state.alphaTest != kFuncDisabled && state.alphaTest != kFuncAlways;
    const bool fog = state.fogMode > 0;
    std::string out;
    // GLSL ES gives fragment shaders no default float precision and no precision statement is
    // emitted, so each float variable declared in this text needs its own qualifier.
    out += "varying lowp vec4 v_color;\n";
    if (alphaTest)
        out += "uniform lowp float _glesAlphaTestReference;\n";
    if (fog)
    {
        out += "uniform lowp vec4 _glesFogColor;\n";
        out += "varying lowp float _glesFogFactor;\n";
    }
    for (int i = 0; i < units; ++i)
    {
        out += UnitVarying(state, i);
        out += (state.texUnitCube[i] ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + Num(i) +
               ";\n";
        out += "uniform mediump vec4 _glesTextureEnvColor" + Num(i) + ";\n";
    }
    out += "\nvoid main()\n";
    out += "{\n";
    out += "    lowp vec4 color = v_color;\n";
    // Object-generated coordinates arrive undivided and are divided by w per fragment, which keeps
    // a projected texture correct across a triangle. The result is a local with the name other
    // units use for their varying, so the sampling line below needs no special case.
    for (int i = 0; i < units; ++i)
        if (!state.texUnitCube[i] && state.texUnitGen[i] == kTexGenObject)
            out += "\thighp vec2 v_texCoord" + Num(i) + " = v_texGenObjCoord" + Num(i) + ".xy / v_texGenObjCoord" +
                   Num(i) + ".w;\n";
    for (int i = 0; i < units; ++i)
    {
        // The braces give each unit its own scope, as each one declares texture and prev again.
        out += "    {\n        /* Combiner " + Num(i) + " */\n";
        out += std::string("        lowp vec4 texture = ") + (state.texUnitCube[i] ? "textureCube" : "texture2D") +
               "(u_sampler" + Num(i) + ", v_texCoord" + Num(i) + ");\n";
        // A copy is needed because the combiner may write color in two steps: after color.rgb is
        // assigned, the alpha combiner must still see the previous unit's result.
        out += std::string("        lowp vec4 prev = ") + (i == 0 ? "v_color" : "color") + ";\n";
        // Equal words can be done in one vec4 assignment. Otherwise colour goes first: a dot3
        // colour word writes all four channels, and an alpha word with another operation then
        // replaces the alpha.
        if (state.texUnitCombColor[i] != state.texUnitCombAlpha[i])
        {
            WriteCombinerGLES20(out, i, state.texUnitCombColor[i], 1);
            WriteCombinerGLES20(out, i, state.texUnitCombAlpha[i], 2);
        }
        else
            WriteCombinerGLES20(out, i, state.texUnitCombColor[i], 0);
        out += "    }\n";
    }
    // A factor of 1 keeps the shaded colour and 0 gives pure fog colour. Alpha is passed through,
    // so fog doesn't affect blending or the alpha test.
    if (fog)
        out += "    gl_FragColor = vec4 (mix(_glesFogColor.rgb, color.rgb, _glesFogFactor), color.a);\n";
    else
        out += "    gl_FragColor = color;\n";
    if (alphaTest)
    {
        // The comparison that fails the test, by function 2 to 7.
        static const char* const kFailing[] = {">=", "!=", ">", "<=", "==", "<"};
        // The text discards on the opposite of the test: less passes below the reference, so the
        // shader discards when color.a >= the reference. For never, the condition is omitted and
        // the discard is unconditional.
        if (state.alphaTest != kFuncNever && state.alphaTest >= kFuncLess && state.alphaTest <= kFuncGEqual)
            out += std::string("    if (color.a ") + kFailing[state.alphaTest - kFuncLess] +
                   "_glesAlphaTestReference)\n";
        out += "        discard;\n";
    }
    out += "}\n";
    return out;
}

std::string GenerateVertexShaderGLES20(const FixedFunctionStateGLES20& state)
{
    const int units = UnitCount(state);
    const bool lighting = state.lightingEnabled != 0;
    const bool fog = state.fogMode > 0;
    const bool constantColor = state.useUniformInsteadOfVertexColor != 0;
    const bool directional = state.onlyDirectionalLights != 0;
    const int lightCount = state.lightCount;
    // The eye-space position is needed by lights that are not all directional, by fog and by cube
    // reflection. Any new code that reads eyePosition must be added to this condition, or the
    // shader will use an undeclared name.
    bool eye = (lighting && lightCount >= 1 && !directional) || fog;
    for (int i = 0; i < units; ++i)
        if (state.texUnitGen[i] == kTexGenCubeReflect)
            eye = true;
    // These are GLSL expressions pasted into the text. The material uniform is declared only with
    // lighting on, so they may be used only in lit code.
    const char* const emission = state.useVertexColorAsEmission ? "vertexColor" : "_glesFrontMaterial.emission";
    const char* const ambient =
        state.useVertexColorAsAmbientAndDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* const diffuse =
        state.useVertexColorAsAmbientAndDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::string out;
    out += std::string("uniform highp mat4 ") + kMVPName + ";\n";
    if (eye)
        out += std::string("uniform highp mat4 ") + kModelViewName + ";\n";
    out += "attribute highp vec4 _glesVertex;\n";
    out += "attribute mediump vec3 _glesNormal;\n";
    out += constantColor ? "uniform lowp vec4 _glesFFColor;\n" : "attribute lowp vec4 _glesColor;\n";
    out += "varying lowp vec4 v_color;\n";
    if (fog)
    {
        out += "uniform highp vec4 _glesFogParams;\n";
        out += "varying lowp float _glesFogFactor;\n";
    }
    for (int i = 0; i < units; ++i)
    {
        out += "attribute highp vec4 _glesMultiTexCoord" + Num(i) + ";\n";
        out += UnitVarying(state, i);
        out += "uniform highp mat4 " + TextureMatrixName(i) + ";\n";
    }
    if (lighting)
    {
        out += "struct LightModelParameters {\n"
               "    vec4 ambient;\n"
               "};\n"
               "struct MaterialParameters {\n"
               "    vec4 emission;\n"
               "    vec4 ambient;\n"
               "    vec4 diffuse;\n"
               "    vec4 specular;\n"
               "    float shininess;\n"
               "};\n"
               "uniform LightModelParameters _glesLightModel;\n"
               "uniform MaterialParameters _glesFrontMaterial;\n";
        if (lightCount >= 1)
        {
            out += "struct LightSourceParameters {\n"
                   "    vec4 diffuse;\n"
                   "    vec4 position;\n"
                   "    vec3 spotDirection;\n"
                   "    vec4 atten;\n"
                   "};\n";
            out += "uniform vec4 glstate_lightmodel_ambient;\n";
            // All four lights are declared whatever the count; main reads only those in use.
            for (int j = 0; j < 4; ++j)
            {
                out += "uniform vec4 halvo_LightColor" + Num(j) + ";\n";
                out += "uniform vec4 halvo_LightPosition" + Num(j) + ";\n";
                out += "uniform vec4 glstate_light" + Num(j) + "_spotDirection;\n";
                out += "uniform vec4 halvo_LightAtten" + Num(j) + ";\n";
            }
            out += "uniform mat3 _glesNormalMatrix;\n";
            // Homogeneous difference, which also handles a light at infinity: with to.w = 0 the
            // result is to.xyz * from.w, the light's own direction. With both w at 1 it is simply
            // to - from.
            out += "\nvec3 direction (vec4 from, vec4 to)\n"
                   "{\n"
                   "    return (to.xyz * from.w - from.xyz * to.w);\n"
                   "}\n";
            // The vertex colour is passed in because the diffuse expression may be vertexColor,
            // which is otherwise a local of main.
            out += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 "
                   "vertexColor)\n"
                   "{\n"
                   "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            out += std::string("    vec3 color = NdotL * ") + diffuse + ".rgb * light.diffuse.rgb;\n";
            // The half vector uses a fixed view direction of +Z, so no eye position is needed and
            // directional lights can share this code. The NdotL check keeps highlights off faces
            // turned away from the light.
            if (state.specularEnabled)
                out += "    if (NdotL > 0.0)\n"
                       "    {\n"
                       "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
                       "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
                       "        color += pow(HdotN, _glesFrontMaterial.shininess) * "
                       "_glesFrontMaterial.specular.rgb * light.diffuse.rgb;\n"
                       "    }\n";
            out += "    return color;\n"
                   "}\n";
            // The light position is used as the direction without normalising, so it must already
            // be a unit vector in the space of the eye normal.
            out += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n"
                   "{\n"
                   "    vec3 dirToLight = light.position.xyz;\n"
                   "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n"
                   "}\n";
            // Distance is squared before the vector is normalised, because attenuation needs the
            // original length: atten.z = 0.25 at distance 2 gives 1 / (1 + 0.25 * 4) = 0.5. The
            // cone term is a ramp starting at cosine atten.x with slope atten.y; values of -1 and
            // 1 make it 1 everywhere, as for a light without a cone.
            out += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
                   "vertexColor)\n"
                   "{\n"
                   "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                   "    float distSqr = dot(dirToLight, dirToLight);\n"
                   "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                   "    dirToLight *= inversesqrt(distSqr);\n"
                   "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
                   "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
                   "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
                   "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), "
                   "0.0, 1.0);\n"
                   "}\n";
        }
    }
    out += "\nvoid main()\n";
    out += "{\n";
    out += std::string("    gl_Position = ") + kMVPName + " * _glesVertex;\n";
    out += constantColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (eye)
        out += std::string("    highp vec4 eyePosition  = ") + kModelViewName + " * _glesVertex;\n";
    for (int i = 0; i < units; ++i)
    {
        const std::string n = Num(i);
        if (state.texUnitCube[i])
        {
            out += "    v_texCoord" + n + " = vec3(" + TextureMatrixName(i) + " * _glesMultiTexCoord" + n + ");\n";
            // The transformed coordinate serves as the normal and is then overwritten by the
            // reflected vector. It isn't normalised here, and reflect expects a unit normal. The
            // extra braces let several units each declare n.
            if (state.texUnitGen[i] == kTexGenCubeReflect)
                out += "{\n"
                       "    vec3 n = v_texCoord" +
                       n +
                       ".xyz;\n"
                       "    v_texCoord" +
                       n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n}\n";
        }
        else if (state.texUnitGen[i] == kTexGenObject)
            out += "    v_texGenObjCoord" + n + " = (" + TextureMatrixName(i) + " * _glesMultiTexCoord" + n +
                   ").xyzw;\n";
        else
        {
            out += "    vec4 tmpTexCoord" + n + " = (" + TextureMatrixName(i) + " * _glesMultiTexCoord" + n +
                   ").xyzw;\n";
            out += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy / tmpTexCoord" + n + ".w;\n";
        }
    }
    if (fog)
    {
        out += "\tfloat fogFragCoord = length(eyePosition.xyz);\n";
        // Linear fog is a scale and an offset: z = -0.01 and w = 1 give 0.75 at distance 25. The
        // other modes use powers of two, so a parameter times distance of 1 gives 0.5 in both,
        // while 2 gives 0.25 for exp and 0.0625 for exp2.
        if (state.fogMode == kFogLinear)
            out += "\t_glesFogFactor = clamp(_glesFogParams.z * fogFragCoord + _glesFogParams.w, 0.0, 1.0);\n";
        else if (state.fogMode == kFogExp)
            out += "\tfloat _fogArg = _glesFogParams.y * fogFragCoord;\n"
                   "\t_glesFogFactor = clamp(exp2(-_fogArg), 0.0, 1.0);\n";
        else if (state.fogMode == kFogExp2)
            out += "\tfloat _fogArg = _glesFogParams.x * fogFragCoord;\n"
                   "\t_glesFogFactor = clamp(exp2(-_fogArg*_fogArg), 0.0, 1.0);\n";
    }
    if (!lighting)
        out += "    v_color = vertexColor;\n";
    else
    {
        out += std::string("    vec3 color        = ") + emission + ".rgb + " + ambient +
               ".rgb * _glesLightModel.ambient.rgb;\n";
        if (lightCount >= 1)
        {
            out += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            // Lights past the fourth are ignored, since only four sets of uniforms are declared.
            const int emitted = lightCount < 4 ? lightCount : 4;
            for (int k = 0; k < emitted; ++k)
            {
                const std::string l = "light" + Num(k);
                out += "    LightSourceParameters " + l + ";\n";
                out += "    " + l + ".diffuse = halvo_LightColor" + Num(k) + ";\n";
                out += "    " + l + ".position = halvo_LightPosition" + Num(k) + ";\n";
                out += "    " + l + ".spotDirection = glstate_light" + Num(k) + "_spotDirection.xyz;\n";
                out += "    " + l + ".atten = halvo_LightAtten" + Num(k) + ";\n";
                if (directional)
                    out += "    color += computeDirLight(" + l + ", eyeNormal, vertexColor);\n";
                else
                    out += "    color += computeSpotLight(" + l + ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Lit alpha comes from the diffuse source alone; the lights add only to rgb.
        out += std::string("    float alpha = ") + diffuse + ".a;\n";
        out += "    v_color = vec4(color, alpha);\n";
    }
    out += "}\n";
    return out;
}
