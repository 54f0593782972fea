/*
 * Holds the source text of the built-in shaders and hands it out through one table,
 * kBuiltinShaders. The Diffuse text is put together at static initialisation from shared GLSL
 * pieces and variant rows, the two screen blurs are joined from macros by the preprocessor, and
 * the others are finished literals. Callers walk the table with GetBuiltinShaderTexts or fetch one
 * row with FindBuiltinShaderText; the pointers they get are borrowed from static storage.
 * Definition order matters: the GLSL strings come before kDiffuse, and kDiffuse before the table
 * that points into it.
 */
#include "Runtime/Shaders/BuiltinShaders.h"

#include <cstring>
#include <string>

namespace
{
// Lights per vertex through the fixed-function pipeline. Diffuse falls back to this shader by its
// name, so the two spellings must agree. DOUBLE makes a lit colour of 0.5 show the texture at full
// strength: texel 0.8 times 0.5 times 2 is 0.8. Alpha is texture times _Color's alpha, so lighting
// does not change it. The raw string needs a named delimiter because the text itself holds a
// closing parenthesis followed by a quote, as in "Base (RGB)", which would end a plain one.
const char* const kVertexLit = R"glaze(Shader "VertexLit" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _SpecColor ("Spec Color", Color) = (1,1,1,1)
    _Emission ("Emissive Color", Color) = (0,0,0,0)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.7
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
            Shininess [_Shininess]
            Specular [_SpecColor]
            Emission [_Emission]
        }
        Lighting On
        SeparateSpecular On
        SetTexture [_MainTex] {
            constantColor [_Color]
            Combine texture * primary DOUBLE, texture * constant
        }
    }
}
}
)glaze";

// Lambert diffuse: albedo (texture times _Color) lit by the main directional light, doubled as the
// engine's lights are (intensity 0.5 gives the light's full colour), plus the spherical-harmonics
// ambient. The device adds fog to the program. Without GLSL the second subshader lights per vertex
// through the fixed-function pipeline.
// The base pass adds up to four vertex lights (their colours come already doubled) and, for the main
// directional light, the shadow of its map; the add pass draws once per further important light, with
// the light's attenuation lookup, spot cookie or light cookie.
// The shadow-caster pass writes into a light's map: plain depth for spot and directional lights (the map is
// a depth texture), the distance to the light over its range packed into RGBA for a point light's cube.
// The bias moves depth away from the light; directional maps also pull casters in front of the near plane
// onto it, so casters between the light and the fitted range still shade.
// Variants differ only by the defines in front of one program text, so the texts are put together once.
const char* const kDiffuseHead = R"glaze(Shader "Diffuse" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
)glaze";

// The base programs' vertex inputs, and their normal and spherical-harmonics ambient.
const char* const kDiffuseBaseInputs = R"glsl(attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 halvo_SHAr;
uniform vec4 halvo_SHAg;
uniform vec4 halvo_SHAb;
uniform vec4 halvo_SHBr;
uniform vec4 halvo_SHBg;
uniform vec4 halvo_SHBb;
uniform vec4 halvo_SHC;
uniform vec4 _MainTex_ST;
)glsl";
// Statements pasted into main() of both base programs, which read the uniforms declared by
// kDiffuseBaseInputs. They leave n, the unit world normal, and ambient for the code that follows,
// so both names are part of the contract. Taking only xyz of the matrix columns drops the
// translation, which must not move a direction. The harmonics add up from constant and linear
// terms (n1, whose w of 1 picks up the constant), four products (quad) and x squared minus y
// squared. For n = (0,1,0) quad is zero, and red is halvo_SHAr.y + halvo_SHAr.w - halvo_SHC.r.
const char* const kDiffuseBaseAmbient =
    R"glsl(    vec3 n = normalize(mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal);
    vec4 n1 = vec4(n, 1.0);
    vec3 ambient = vec3(dot(halvo_SHAr, n1), dot(halvo_SHAg, n1), dot(halvo_SHAb, n1));
    vec4 quad = n.xyzz * n.yzzx;
    ambient += vec3(dot(halvo_SHBr, quad), dot(halvo_SHBg, quad), dot(halvo_SHBb, quad));
    ambient += halvo_SHC.rgb * (n.x * n.x - n.y * n.y);
)glsl";

// Without lights beyond the main one and without its shadow: the lean program most objects draw with.
const std::string kDiffuseBasePlainProgram = std::string("#ifdef VERTEX\n") + kDiffuseBaseInputs +
                                             R"glsl(varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_COLOR0;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
)glsl" + kDiffuseBaseAmbient + R"glsl(    float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
    xlv_COLOR0 = ambient + _LightColor0.rgb * (diffuse * 2.0);
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying mediump vec2 xlv_TEXCOORD0;
varying lowp vec3 xlv_COLOR0;
void main ()
{
    lowp vec4 albedo = texture2D (_MainTex, xlv_TEXCOORD0) * _Color;
    gl_FragData[0] = vec4(albedo.rgb * xlv_COLOR0, albedo.a);
}
#endif
)glsl";

// Defines: HALVO_FOUR_LIGHTS adds the vertex lights, HALVO_MAIN_SHADOW the main light's shadow map.
const std::string kDiffuseBaseProgram = std::string("#ifdef VERTEX\n") + kDiffuseBaseInputs +
                                        R"glsl(#ifdef HALVO_FOUR_LIGHTS
uniform vec4 halvo_4LightPosX0;
uniform vec4 halvo_4LightPosY0;
uniform vec4 halvo_4LightPosZ0;
uniform vec4 halvo_4LightAtten0;
uniform vec4 halvo_LightColor0;
uniform vec4 halvo_LightColor1;
uniform vec4 halvo_LightColor2;
uniform vec4 halvo_LightColor3;
#endif
#ifdef HALVO_MAIN_SHADOW
uniform mat4 _World2Shadow;
varying vec4 xlv_TEXCOORD1;
#endif
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_COLOR0;
varying vec3 xlv_COLOR1;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec4 world = _Object2World * _glesVertex;
)glsl" + kDiffuseBaseAmbient + R"glsl(#ifdef HALVO_FOUR_LIGHTS
    vec4 toX = halvo_4LightPosX0 - world.x;
    vec4 toY = halvo_4LightPosY0 - world.y;
    vec4 toZ = halvo_4LightPosZ0 - world.z;
    vec4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, vec4(0.000001));
    vec4 ndotl = max(vec4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * inversesqrt(lengthSq));
    vec4 diffuse4 = ndotl / (1.0 + lengthSq * halvo_4LightAtten0);
    ambient += halvo_LightColor0.rgb * diffuse4.x + halvo_LightColor1.rgb * diffuse4.y +
               halvo_LightColor2.rgb * diffuse4.z + halvo_LightColor3.rgb * diffuse4.w;
#endif
    xlv_COLOR0 = ambient;
    xlv_COLOR1 = _LightColor0.rgb * (max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * 2.0);
#ifdef HALVO_MAIN_SHADOW
    xlv_TEXCOORD1 = _World2Shadow * world;
#endif
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
#ifdef HALVO_MAIN_SHADOW
uniform sampler2D _ShadowMapTexture;
uniform highp vec4 _LightShadowData;
varying highp vec4 xlv_TEXCOORD1;
#endif
varying mediump vec2 xlv_TEXCOORD0;
varying mediump vec3 xlv_COLOR0;
varying mediump vec3 xlv_COLOR1;
void main ()
{
    lowp vec4 albedo = texture2D (_MainTex, xlv_TEXCOORD0) * _Color;
    mediump float shadow = 1.0;
#ifdef HALVO_MAIN_SHADOW
    highp vec3 coord = xlv_TEXCOORD1.xyz / xlv_TEXCOORD1.w;
    if (texture2D (_ShadowMapTexture, coord.xy).r < coord.z)
        shadow = _LightShadowData.x;
#endif
    gl_FragData[0] = vec4(albedo.rgb * (xlv_COLOR0 + xlv_COLOR1 * shadow), albedo.a);
}
#endif
)glsl";

// One light of the add pass. _WorldSpaceLightPos0 holds the direction towards a directional light (w 0)
// or the light's position (w 1). Defines: HALVO_LIGHT_POINT, HALVO_LIGHT_SPOT, HALVO_LIGHT_POINT_COOKIE,
// HALVO_LIGHT_DIRECTIONAL_COOKIE, none for a plain directional light. The light-space position is linear
// in the world position, so it is interpolated and divided per fragment.
const char* const kDiffuseAddProgram = R"glsl(#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
varying vec3 xlv_TEXCOORD1;
varying vec3 xlv_TEXCOORD2;
varying vec4 xlv_TEXCOORD3;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    vec4 world = _Object2World * _glesVertex;
    xlv_TEXCOORD1 = mat3(_Object2World[0].xyz, _Object2World[1].xyz, _Object2World[2].xyz) * _glesNormal;
    xlv_TEXCOORD2 = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
    xlv_TEXCOORD3 = _LightMatrix0 * world;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform mediump vec4 _LightColor0;
#ifdef HALVO_LIGHT_POINT
uniform sampler2D _LightTexture0;
#endif
#ifdef HALVO_LIGHT_SPOT
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
#endif
#ifdef HALVO_LIGHT_POINT_COOKIE
uniform samplerCube _LightTexture0;
uniform sampler2D _LightTextureB0;
#endif
#ifdef HALVO_LIGHT_DIRECTIONAL_COOKIE
uniform sampler2D _LightTexture0;
#endif
varying mediump vec2 xlv_TEXCOORD0;
varying mediump vec3 xlv_TEXCOORD1;
varying highp vec3 xlv_TEXCOORD2;
varying highp vec4 xlv_TEXCOORD3;
void main ()
{
    lowp vec4 albedo = texture2D (_MainTex, xlv_TEXCOORD0) * _Color;
    highp vec3 light = xlv_TEXCOORD3.xyz;
    mediump float atten = 1.0;
#ifdef HALVO_LIGHT_POINT
    atten = texture2D (_LightTexture0, vec2(dot(light, light))).a;
#endif
#ifdef HALVO_LIGHT_SPOT
    // Inside the cone the projected position lies within half a unit of the cookie's centre.
    highp vec2 spot = xlv_TEXCOORD3.xy / xlv_TEXCOORD3.w;
    mediump float inside = xlv_TEXCOORD3.w > 0.0 && dot(spot, spot) < 0.25 ? 1.0 : 0.0;
    atten = inside * texture2D (_LightTexture0, spot + 0.5).a * texture2D (_LightTextureB0, vec2(dot(light, light))).a;
#endif
#ifdef HALVO_LIGHT_POINT_COOKIE
    atten = textureCube (_LightTexture0, light).a * texture2D (_LightTextureB0, vec2(dot(light, light))).a;
#endif
#ifdef HALVO_LIGHT_DIRECTIONAL_COOKIE
    atten = texture2D (_LightTexture0, light.xy).a;
#endif
    mediump float diffuse = max(0.0, dot(normalize(xlv_TEXCOORD1), normalize(xlv_TEXCOORD2)));
    gl_FragData[0] = vec4(albedo.rgb * _LightColor0.rgb * (diffuse * atten * 2.0), 0.0);
}
#endif
)glsl";

// Continues the SubShader that kDiffuseHead opened and closes it, then adds the fixed-function
// one. In the depth caster halvo_LightShadowBias.y switches the near-plane clamp: with w 1 and z
// -1.4, a y of 1 gives -1 and keeps the caster, while a y of 0 leaves -1.4 to be clipped. In the
// cube caster _LightPositionRange.w is a factor, so it must hold one over the range. The cap of
// 0.999 is needed because fract(1.0) is 0, which would read as a caster at the light itself. A
// distance of 0.5 packs into about (0.498, 0.498, 0.498, 0.5).
const char* const kDiffuseTail = R"glaze(    Pass {
        Name "ShadowCaster"
        Tags { "LightMode" = "ShadowCaster" }
        Fog { Mode Off }
        ZWrite On ZTest LEqual Cull Off
        Offset 1, 1
        Program "vp" {
            SubProgram "gles " {
                Keywords { "SHADOWS_DEPTH" }
                Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform vec4 halvo_LightShadowBias;
void main ()
{
    vec4 position = glstate_matrix_mvp * _glesVertex;
    position.z += halvo_LightShadowBias.x;
    float clamped = max(position.z, -position.w);
    position.z = mix(position.z, clamped, halvo_LightShadowBias.y);
    gl_Position = position;
}
#endif
#ifdef FRAGMENT
void main ()
{
    gl_FragData[0] = vec4(0.0);
}
#endif
"
            }
            SubProgram "gles " {
                Keywords { "SHADOWS_CUBE" }
                Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 xlv_TEXCOORD0;
void main ()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = (_Object2World * _glesVertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
varying highp vec3 xlv_TEXCOORD0;
void main ()
{
    highp float distance = min(length(xlv_TEXCOORD0) * _LightPositionRange.w, 0.999);
    highp vec4 encoded = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * distance);
    encoded -= encoded.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
    gl_FragData[0] = encoded;
}
#endif
"
            }
        }
    }
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 100
    Pass {
        Name "BASE"
        Tags { "LightMode" = "Vertex" }
        Material {
            Diffuse [_Color]
            Ambient [_Color]
        }
        Lighting On
        SetTexture [_MainTex] {
            Combine texture * primary DOUBLE, texture * primary
        }
    }
}
Fallback "VertexLit"
}
)glaze";

// One keyword variant of a pass. AppendDiffusePass turns a row into two SubPrograms with the same
// Keywords, one with the GLSL and one with the samplers, so the two halves stay in step. The
// pointers are borrowed and must stay valid until the text is built.
struct DiffuseVariant
{
    // Carries its own quotes, since it is pasted as it stands between the braces of Keywords; two
    // keywords are two quoted names with a space between. It must not be null, because its first
    // character is read to tell whether there are any.
    const char* keywords; // the Keywords block's names, quoted; empty for none
    // Each define needs its own closing newline: the program text behind it opens with #ifdef
    // VERTEX, and a directive must start a line.
    const char* defines;  // lines put in front of the program text
    // The kind after the name has to match the sampler that the defines switch on in the program:
    // 2D for sampler2D, CUBE for samplerCube.
    const char* samplers; // the fragment program's SetTexture lines
    const char* program;  // the program text, or null for the pass's own
};

// Appends one whole Pass to text: the header, then a "vp" and an "fp" block with one SubProgram
// per variant, in the same order. The header must open the Pass and leave it open, because the
// last line appended here closes it. The shared program is passed over for a variant that brings
// its own text.
void AppendDiffusePass(std::string& text, const char* header, const char* program, const DiffuseVariant* variants,
                       size_t count)
{
    text += header;
    text += "        Program \"vp\" {\n";
    // The GLSL goes only into this block. Each text holds both stages, under #ifdef VERTEX and
    // #ifdef FRAGMENT, so one string serves the whole variant.
    for (size_t i = 0; i < count; ++i)
    {
        text += "            SubProgram \"gles \" {\n";
        // A variant without keywords gets no Keywords block at all, rather than an empty one. Of
        // the rows below only the plain base variant takes this way.
        if (variants[i].keywords[0] != '\0')
            text += std::string("                Keywords { ") + variants[i].keywords + " }\n";
        // The Bind lines feed the three attributes the programs declare: _glesVertex, _glesNormal
        // and _glesMultiTexCoord0. The last piece opens a quoted string that is closed after the
        // program, so neither the defines nor the GLSL may contain a double quote.
        text += "                Bind \"vertex\" Vertex\n"
                "                Bind \"normal\" Normal\n"
                "                Bind \"texcoord\" TexCoord0\n"
                "\"!!GLES\n";
        // Defines go ahead of the program because its #ifdef tests depend on them. For
        // "SHADOWS_SCREEN" alone the text reads !!GLES, #define HALVO_MAIN_SHADOW 1, #ifdef VERTEX
        // and so on, and the four-light parts drop out.
        text += variants[i].defines;
        text += variants[i].program != nullptr ? variants[i].program : program;
        text += "\"\n            }\n";
    }
    text += "        }\n        Program \"fp\" {\n";
    // Repeats each variant's keywords but brings no GLSL: the body is just the "!!GLES" marker, as
    // the fragment stage came along in the "vp" text. What this block adds is the sampler list.
    for (size_t i = 0; i < count; ++i)
    {
        text += "            SubProgram \"gles \" {\n";
        if (variants[i].keywords[0] != '\0')
            text += std::string("                Keywords { ") + variants[i].keywords + " }\n";
        text += variants[i].samplers;
        text += "\"!!GLES\"\n            }\n";
    }
    // Closes the "fp" block and then the Pass that the header opened. The SubShader stays open for
    // the next pass.
    text += "        }\n    }\n";
}

// Builds the Diffuse text as head, ForwardBase pass, ForwardAdd pass and tail. The head opens the
// Shader and its first SubShader and the tail closes both, so a further pass has to go between
// them. The two base programs it reads are std::string objects filled at static initialisation, so
// it may run only after they are constructed.
std::string MakeDiffuseText()
{
    // All four combinations of vertex lights and main shadow, so each setting of the two keywords
    // has its own row. The first row's program folds the main light into a single varying; the
    // others keep it apart in xlv_COLOR1, so that the shadow scales it and leaves the ambient
    // alone. With _LightShadowData.x at 0.3 a shadowed pixel keeps 30 percent of the main light.
    // The vertex lights are computed four at once, one per vector component: a squared distance of
    // 4 with an attenuation of 0.25 gives 1 / (1 + 1), half the light.
    static const DiffuseVariant kBase[] = {
        {"", "", "                SetTexture 0 [_MainTex] 2D\n", kDiffuseBasePlainProgram.c_str()},
        {"\"VERTEXLIGHT_ON\"", "#define HALVO_FOUR_LIGHTS 1\n", "                SetTexture 0 [_MainTex] 2D\n", nullptr},
        {"\"SHADOWS_SCREEN\"", "#define HALVO_MAIN_SHADOW 1\n",
         "                SetTexture 0 [_MainTex] 2D\n                SetTexture 1 [_ShadowMapTexture] 2D\n", nullptr},
        {"\"SHADOWS_SCREEN\" \"VERTEXLIGHT_ON\"", "#define HALVO_FOUR_LIGHTS 1\n#define HALVO_MAIN_SHADOW 1\n",
         "                SetTexture 0 [_MainTex] 2D\n                SetTexture 1 [_ShadowMapTexture] 2D\n", nullptr},
    };
    // One row per kind of light, each with a keyword. _LightTexture0 changes its meaning between
    // rows: it is the distance falloff for a plain point light and the cookie for the rest that
    // sample it, and spot and point-cookie lights take their falloff from _LightTextureB0. The
    // falloff is looked up by squared distance in light space, which saves a square root: a
    // light-space position of (0.3, 0, 0.4) reads it at 0.25. A plain directional light has no
    // defines, so its attenuation stays 1.
    static const DiffuseVariant kAdd[] = {
        {"\"POINT\"", "#define HALVO_LIGHT_POINT 1\n",
         "                SetTexture 0 [_MainTex] 2D\n                SetTexture 1 [_LightTexture0] 2D\n", nullptr},
        {"\"DIRECTIONAL\"", "", "                SetTexture 0 [_MainTex] 2D\n", nullptr},
        {"\"SPOT\"", "#define HALVO_LIGHT_SPOT 1\n",
         "                SetTexture 0 [_MainTex] 2D\n                SetTexture 1 [_LightTexture0] 2D\n"
         "                SetTexture 2 [_LightTextureB0] 2D\n", nullptr},
        {"\"POINT_COOKIE\"", "#define HALVO_LIGHT_POINT_COOKIE 1\n",
         "                SetTexture 0 [_MainTex] 2D\n                SetTexture 1 [_LightTexture0] CUBE\n"
         "                SetTexture 2 [_LightTextureB0] 2D\n", nullptr},
        {"\"DIRECTIONAL_COOKIE\"", "#define HALVO_LIGHT_DIRECTIONAL_COOKIE 1\n",
         "                SetTexture 0 [_MainTex] 2D\n                SetTexture 1 [_LightTexture0] 2D\n", nullptr},
    };
    std::string text = kDiffuseHead;
    // The row count is taken from the array, so a row added to kBase is picked up without another
    // change.
    AppendDiffusePass(text,
                      "    Pass {\n"
                      "        Name \"FORWARD\"\n"
                      "        Tags { \"LightMode\" = \"ForwardBase\" }\n",
                      kDiffuseBaseProgram.c_str(), kBase, sizeof(kBase) / sizeof(kBase[0]));
    // Drawn over the base pass, so Blend One One adds each light to what is there, and depth is
    // left alone. The fog colour is black because fog should only fade the added light; a real fog
    // colour would be added once more for every light. The program writes alpha 0, so adding it
    // keeps the target's alpha.
    AppendDiffusePass(text,
                      "    Pass {\n"
                      "        Name \"FORWARD\"\n"
                      "        Tags { \"LightMode\" = \"ForwardAdd\" }\n"
                      "        ZWrite Off Blend One One Fog { Color (0,0,0,0) }\n",
                      kDiffuseAddProgram, kAdd, sizeof(kAdd) / sizeof(kAdd[0]));
    text += kDiffuseTail;
    return text;
}

// Statics of one source file are initialised in order of definition, so this has to stay below the
// two base program strings and above kBuiltinShaders, which keeps its c_str(). The string is
// const, so that pointer stays valid as long as the string lives.
const std::string kDiffuse = MakeDiffuseText();

// Only the alpha of the font texture counts: the colour comes from _Color alone, and the texture's
// alpha times _Color's alpha decides how much of it shows. A texel alpha of 0.5 and a _Color alpha
// of 0.8 give 0.4 text colour over 0.6 background. It sets no ZTest of its own, unlike the GUI
// shaders below, which ask for ZTest Always. Depth is not written, so overlapping glyph quads do
// not cut each other off.
const char* const kFont = R"glaze(Shader "Font" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Lighting Off Cull Off ZWrite Off Fog { Mode Off }
    Blend SrcAlpha OneMinusSrcAlpha
    Pass {
        Color [_Color]
        SetTexture [_MainTex] { combine primary, texture * primary }
    }
}
}
)glaze";

// Texture times vertex colour, doubled in colour and alpha, so a vertex colour of 0.5 is neutral:
// texel 0.6 times 0.5 times 2 is 0.6. The clip variants below do not double, so their neutral
// vertex colour is 1, and swapping one shader for another means changing the colours sent. With
// ZTest Always and no depth writes, draw order alone decides what ends up on top. There is no
// clip-texture stage, so the GUI clip rect does not cut what is drawn with this.
const char* const kGUITexture = R"glaze(Shader "Hidden/Internal-GUITexture" {
Properties { _MainTex ("Texture", Any) = "white" {} }
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off
    ZWrite Off
    Fog { Mode Off }
    ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE }
    }
}
}
)glaze";

// The immediate-mode GUI's materials clip by texture: the clip texture is bound globally with eye-linear
// texgen through the GUI clip matrix, so its alpha is 0 wherever a pixel lies outside the active clip rect.
// Style backgrounds and images: texture times vertex colour, blended.
const char* const kGUITextureClip = R"glaze(Shader "Hidden/Internal-GUITextureClip" {
Properties { _MainTex ("Texture", Any) = "white" {} }
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off
    ZWrite Off
    Fog { Mode Off }
    ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { combine primary * texture, primary * texture }
        SetTexture [_GUIClipTexture] { combine previous, previous * texture }
    }
}
}
)glaze";

// Style text: the font's alpha in the text colour (times the mesh's markup colour), blended.
const char* const kGUITextureClipText = R"glaze(Shader "Hidden/Internal-GUITextureClipText" {
Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1,1,1,1)
}
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Blend SrcAlpha OneMinusSrcAlpha
    Cull Off
    ZWrite Off
    Fog { Mode Off }
    ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { constantColor [_Color] combine constant * primary, texture * constant }
        SetTexture [_GUIClipTexture] { combine previous, previous * texture }
    }
}
}
)glaze";

// Unblended copies: texture times vertex colour replace what is below; the clip alpha decides by test.
const char* const kGUITextureBlit = R"glaze(Shader "Hidden/Internal-GUITextureBlit" {
Properties { _MainTex ("Texture", Any) = "white" {} }
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Cull Off
    ZWrite Off
    Fog { Mode Off }
    ZTest Always
    AlphaTest Greater 0.5
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "TexCoord", texcoord
    }
    Pass {
        SetTexture [_MainTex] { combine primary * texture }
        SetTexture [_GUIClipTexture] { combine previous, texture }
    }
}
}
)glaze";

// Adds its colour to the target, so black texels add nothing and the texture needs no alpha. There
// are no Properties, so _FlareTexture has to be set from outside them. In the first stage previous
// is the incoming vertex colour, which tints and dims the flare: a vertex colour of 0.25 and a
// texel of 0.8 add 0.2. With ZTest Always no depth value hides the flare, so whether its source is
// covered has to be settled before drawing. Black fog fades it out instead of adding fog colour.
const char* const kFlare = R"glaze(Shader "Hidden/Internal-Flare" {
SubShader {
    Tags { "ForceSupported" = "True" "RenderType" = "Overlay" }
    Lighting Off
    Blend One One
    ZWrite Off
    Fog { Color (0,0,0,0) }
    Cull Off
    ZTest Always
    BindChannels {
        Bind "vertex", vertex
        Bind "color", color
        Bind "texcoord", texcoord
    }
    Pass {
        SetTexture [_FlareTexture] { combine previous * texture }
    }
}
}
)glaze";

// The falloff's alpha is full at the disc's centre and falls to zero at its rim: the halo's colour where it
// is full, nothing (and alpha-tested away) outside the disc, so the square's corners stay untouched. The
// falloff is applied twice: the built-in one keeps 16/255 in its last column, which would leave a faint
// edge on one side of the rim.
const char* const kHalo = R"glaze(Shader "Hidden/Internal-Halo" {
SubShader {
    Tags { "ForceSupported" = "True" }
    Fog { Color (0,0,0,0) }
    Lighting Off
    ZWrite Off
    Ztest LEqual
    Blend OneMinusDstColor One
    AlphaTest Greater 0
    ColorMask RGB
    Pass {
        BindChannels {
            Bind "Vertex", vertex
            Bind "Color", color
            Bind "TexCoord", texcoord
        }
        SetTexture [_HaloFalloff] { constantColor (0,0,0,0) combine previous lerp(texture) constant }
        SetTexture [_HaloFalloff] { constantColor (0,0,0,0) combine previous lerp(texture) constant }
    }
}
}
)glaze";

// The first stage multiplies tint and vertex colour and ignores its texel; the second multiplies
// by the texture and doubles. That makes the default tint of 0.5 neutral: 0.5 times a vertex
// colour of 1, times a texel of 0.8, times 2 is 0.8. Alpha goes through the same steps and then
// scales what Blend SrcAlpha One adds. Addition gives the same result in any order, so these
// particles need no sorting among themselves. ColorMask RGB leaves the target's alpha as it was.
const char* const kParticleAdd = R"glaze(Shader "Particles/Additive" {
Properties {
    _TintColor ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
    _MainTex ("Particle Texture", 2D) = "white" {}
}
Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Blend SrcAlpha One
    AlphaTest Greater .01
    ColorMask RGB
    Cull Off Lighting Off ZWrite Off Fog { Color (0,0,0,0) }
    BindChannels {
        Bind "Color", color
        Bind "Vertex", vertex
        Bind "TexCoord", texcoord
    }
    SubShader {
        Pass {
            SetTexture [_MainTex] {
                constantColor [_TintColor]
                combine constant * primary
            }
            SetTexture [_MainTex] {
                combine texture * previous DOUBLE
            }
        }
    }
}
}
)glaze";

// The stages are those of the additive shader, so a tint of 0.5 is neutral here too, but the
// result covers the background in proportion to its alpha: a final alpha of 0.25 leaves three
// quarters of what was there. This depends on order, and with ZWrite Off the depth buffer does not
// sort it out, so overlapping particles have to be drawn from far to near. With texel and vertex
// alpha at 1, a tint alpha of 0.25 gives 0.25 times 2, half opaque.
const char* const kParticleAlphaBlend = R"glaze(Shader "Particles/Alpha Blended" {
Properties {
    _TintColor ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
    _MainTex ("Particle Texture", 2D) = "white" {}
}
Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    AlphaTest Greater .01
    ColorMask RGB
    Cull Off Lighting Off ZWrite Off Fog { Color (0,0,0,0) }
    BindChannels {
        Bind "Color", color
        Bind "Vertex", vertex
        Bind "TexCoord", texcoord
    }
    SubShader {
        Pass {
            SetTexture [_MainTex] {
                constantColor [_TintColor]
                combine constant * primary
            }
            SetTexture [_MainTex] {
                combine texture * previous DOUBLE
            }
        }
    }
}
}
)glaze";

// Clears by drawing geometry: its vertex colour goes into all four channels and its own depth into
// the depth buffer, since ZTest Always with ZWrite On lets every fragment through. The depth of
// the caller's vertices is therefore the depth cleared to. The stage uses _Dummy in name only, as
// combine primary passes on the vertex colour. Cull Off lets the geometry be wound either way.
const char* const kClear = R"glaze(Shader "Hidden/Internal-Clear" {
SubShader {
    Tags { "ForceSupported" = "True" }
    Pass {
        ZTest Always Cull Off ZWrite On Fog { Mode Off }
        ColorMask RGBA
        BindChannels { Bind "Vertex", vertex Bind "Color", color }
        SetTexture [_Dummy] { combine primary }
    }
}
}
)glaze";

// Copies a texture to the target, alpha included, without blending or depth writes. The second
// SubShader does the same with one fixed-function stage, for devices that cannot run the GLSL of
// the first. Texture coordinates pass through as they come: _MainTex_ST is not applied, so the
// material's tiling and offset have no effect and the caller's vertices choose the part that is
// copied. As in the Diffuse text, the "fp" block only lists the sampler, because both stages sit
// in the "vp" string.
const char* const kBlitCopy = R"glaze(Shader "Hidden/BlitCopy" {
Properties { _MainTex ("Texture", any) = "" {} }
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = (glstate_matrix_mvp * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying mediump vec2 xlv_TEXCOORD0;
void main ()
{
    gl_FragData[0] = texture2D (_MainTex, xlv_TEXCOORD0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
"!!GLES"
            }
        }
    }
}
SubShader {
    Pass {
        ZTest Always Cull Off ZWrite Off Fog { Mode Off }
        BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
        SetTexture [_MainTex] { combine texture }
    }
}
Fallback Off
}
)glaze";

// The camera's depth texture, drawn as a replacement shader by "RenderType": the target is a depth
// texture, so only depth matters. Cut-out objects drop the texels their alpha test would.
const char* const kCameraDepthTexture = R"glaze(Shader "Hidden/Camera-DepthTexture" {
Properties {
    _MainTex ("", 2D) = "white" {}
    _Cutoff ("", Float) = 0.5
    _Color ("", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main ()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
void main ()
{
    gl_FragData[0] = vec4(0.0);
}
#endif
"
            }
        }
    }
}
SubShader {
    Tags { "RenderType" = "TransparentCutout" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform vec4 _MainTex_ST;
varying vec2 xlv_TEXCOORD0;
void main ()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
varying mediump vec2 xlv_TEXCOORD0;
void main ()
{
    if (texture2D (_MainTex, xlv_TEXCOORD0).a * _Color.a < _Cutoff)
        discard;
    gl_FragData[0] = vec4(0.0);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
"!!GLES"
            }
        }
    }
}
Fallback Off
}
)glaze";

// View-space normal (stereographic, in rg) and linear depth over the far plane (two bytes, in ba), as
// the camera's depth-normals texture holds them; cleared to (0.5, 0.5, 1, 1), a normal facing the camera
// at the far plane.
const char* const kCameraDepthNormalTexture = R"glaze(Shader "Hidden/Camera-DepthNormalTexture" {
Properties {
    _MainTex ("", 2D) = "white" {}
    _Cutoff ("", Float) = 0.5
    _Color ("", Color) = (1,1,1,1)
}
SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform mat4 glstate_matrix_invtrans_modelview0;
uniform vec4 _ProjectionParams;
varying vec4 xlv_TEXCOORD0;
void main ()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0.xyz = mat3(glstate_matrix_invtrans_modelview0) * _glesNormal;
    xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
varying highp vec4 xlv_TEXCOORD0;
void main ()
{
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp vec2 normal = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    gl_FragData[0] = vec4(normal, depth);
}
#endif
"
            }
        }
    }
}
SubShader {
    Tags { "RenderType" = "TransparentCutout" }
    Pass {
        Fog { Mode Off }
        Program "vp" {
            SubProgram "gles " {
                Bind "vertex" Vertex
                Bind "normal" Normal
                Bind "texcoord" TexCoord0
"!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform mat4 glstate_matrix_invtrans_modelview0;
uniform vec4 _ProjectionParams;
uniform vec4 _MainTex_ST;
varying vec4 xlv_TEXCOORD0;
varying vec2 xlv_TEXCOORD1;
void main ()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_TEXCOORD0.xyz = mat3(glstate_matrix_invtrans_modelview0) * _glesNormal;
    xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
    xlv_TEXCOORD1 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
varying highp vec4 xlv_TEXCOORD0;
varying mediump vec2 xlv_TEXCOORD1;
void main ()
{
    if (texture2D (_MainTex, xlv_TEXCOORD1).a * _Color.a < _Cutoff)
        discard;
    highp vec3 n = normalize(xlv_TEXCOORD0.xyz);
    highp vec2 normal = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_TEXCOORD0.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    gl_FragData[0] = vec4(normal, depth);
}
#endif
"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                SetTexture 0 [_MainTex] 2D
"!!GLES"
            }
        }
    }
}
Fallback Off
}
)glaze";

// Six passes, one face each in the order the sky draws them (+z, -z, +x, -x, +y, -y), each face's
// texture tinted; the sky is drawn at the far end of the depth range, so it never writes depth.
const char* const kSkybox = R"glaze(Shader "RenderFX/Skybox" {
Properties {
    _Tint ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
    _FrontTex ("Front (+Z)", 2D) = "white" {}
    _BackTex ("Back (-Z)", 2D) = "white" {}
    _LeftTex ("Left (+X)", 2D) = "white" {}
    _RightTex ("Right (-X)", 2D) = "white" {}
    _UpTex ("Up (+Y)", 2D) = "white" {}
    _DownTex ("Down (-Y)", 2D) = "white" {}
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Cull Off ZWrite Off Fog { Mode Off }
    Lighting Off
    BindChannels {
        Bind "Vertex", vertex
        Bind "TexCoord", texcoord
    }
    Pass { SetTexture [_FrontTex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
    Pass { SetTexture [_BackTex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
    Pass { SetTexture [_LeftTex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
    Pass { SetTexture [_RightTex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
    Pass { SetTexture [_UpTex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
    Pass { SetTexture [_DownTex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
}
Fallback Off
}
)glaze";

// One pass over the whole cube; the direction from the centre is the cube map's coordinate.
const char* const kSkyboxCubed = R"glaze(Shader "RenderFX/Skybox Cubed" {
Properties {
    _Tint ("Tint Color", Color) = (0.5,0.5,0.5,0.5)
    _Tex ("Cubemap", Cube) = "white" {}
}
SubShader {
    Tags { "Queue" = "Background" "RenderType" = "Background" }
    Cull Off ZWrite Off Fog { Mode Off }
    Lighting Off
    BindChannels {
        Bind "Vertex", vertex
        Bind "TexCoord", texcoord
    }
    Pass { SetTexture [_Tex] { constantColor [_Tint] combine texture * constant DOUBLE, texture * constant } }
}
Fallback Off
}
)glaze";

// Blurs of a screen-space shadow texture (shadow in r, depth over the far plane in ba): eight taps at the
// offsets the caller sets, each weighted down as its depth leaves the centre's by more than
// halvo_ShadowBlurParams.x (about 0.2 units), so shadows do not bleed across depth edges. The rotated form
// turns the taps by a per-pixel angle, trading banding for noise. No device here collects shadows in screen
// space; the texts keep the built-ins complete. The two share all but their name, the rotation helper, the
// angle and how a tap's offset is turned, and are put together from these pieces when compiled.
#define HALVO_SCREEN_BLUR_HEAD                                                                               \
    "Properties { _MainTex (\"\", 2D) = \"white\" {} }\n"                                                    \
    "SubShader {\n"                                                                                          \
    "    Pass {\n"                                                                                           \
    "        ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n"                                            \
    "        BindChannels { Bind \"Vertex\", vertex Bind \"TexCoord\", texcoord }\n"                         \
    "        Program \"vp\" {\n"                                                                             \
    "            SubProgram \"gles \" {\n"                                                                   \
    "                Bind \"vertex\" Vertex\n"                                                               \
    "                Bind \"texcoord\" TexCoord0\n"                                                          \
    "\"!!GLES\n"                                                                                             \
    "#ifdef VERTEX\n"                                                                                        \
    "attribute vec4 _glesVertex;\n"                                                                          \
    "attribute vec4 _glesMultiTexCoord0;\n"                                                                  \
    "uniform mat4 glstate_matrix_mvp;\n"                                                                     \
    "varying vec2 xlv_TEXCOORD0;\n"                                                                          \
    "void main ()\n"                                                                                         \
    "{\n"                                                                                                    \
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"                                                  \
    "    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"                                                          \
    "}\n"                                                                                                    \
    "#endif\n"                                                                                               \
    "#ifdef FRAGMENT\n"                                                                                      \
    "uniform sampler2D _MainTex;\n"                                                                          \
    "uniform highp vec4 halvo_ShadowBlurParams;\n"                                                           \
    "uniform highp vec4 _BlurOffsets0;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets1;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets2;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets3;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets4;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets5;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets6;\n"                                                                    \
    "uniform highp vec4 _BlurOffsets7;\n"                                                                    \
    "varying highp vec2 xlv_TEXCOORD0;\n"                                                                    \
    "highp float Depth (highp vec4 texel)\n"                                                                 \
    "{\n"                                                                                                    \
    "    return dot(texel.ba, vec2(1.0, 1.0 / 255.0));\n"                                                    \
    "}\n"
#define HALVO_SCREEN_BLUR_TAP_AND_MAIN                                                                       \
    "void Tap (highp vec2 offset, highp float z, inout highp float sum, inout highp float weight)\n"         \
    "{\n"                                                                                                    \
    "    highp vec4 texel = texture2D (_MainTex, xlv_TEXCOORD0 + offset);\n"                                 \
    "    highp float w = clamp(1.0 - abs(Depth(texel) - z) / max(halvo_ShadowBlurParams.x, 0.00001), 0.0, "  \
    "1.0);\n"                                                                                                \
    "    sum += texel.r * w;\n"                                                                              \
    "    weight += w;\n"                                                                                     \
    "}\n"                                                                                                    \
    "void main ()\n"                                                                                         \
    "{\n"                                                                                                    \
    "    highp vec4 center = texture2D (_MainTex, xlv_TEXCOORD0);\n"                                         \
    "    highp float z = Depth(center);\n"                                                                   \
    "    highp float sum = center.r;\n"                                                                      \
    "    highp float weight = 1.0;\n"
// One call of Tap as a line of GLSL. open and close must be string literals, as they are joined by
// standing side by side. Index 3 with both left empty gives Tap(_BlurOffsets3.xy, z, sum, weight);
// and with "Rotate(" and ", cs)" it gives Tap(Rotate(_BlurOffsets3.xy, cs), z, sum, weight);
#define HALVO_SCREEN_BLUR_TAP(index, open, close)                                                            \
    "    Tap(" open "_BlurOffsets" #index ".xy" close ", z, sum, weight);\n"
// One line for each _BlurOffsets uniform of the head. These are separate names, not an array, so a
// GLSL loop could not index them, and a further tap needs its uniform declared there as well. The
// comma in ", cs)" does not split the macro argument, as it lies inside a string literal.
#define HALVO_SCREEN_BLUR_TAPS(open, close)                                                                  \
    HALVO_SCREEN_BLUR_TAP(0, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(1, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(2, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(3, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(4, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(5, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(6, open, close)                                                                    \
    HALVO_SCREEN_BLUR_TAP(7, open, close)
// Writes the weighted average to r and passes the centre's gba through, so the depth in ba is
// still there for another blur over the result. If all taps weigh 1, four of them read 0 and the
// other four and the centre read 1, r becomes 5 / 9, about 0.56. The remaining lines close main()
// and the quoted program, list the sampler in the "fp" block and close the Shader.
#define HALVO_SCREEN_BLUR_TAIL                                                                               \
    "    gl_FragData[0] = vec4(sum / weight, center.gba);\n"                                                 \
    "}\n"                                                                                                    \
    "#endif\n"                                                                                               \
    "\"\n"                                                                                                   \
    "            }\n"                                                                                        \
    "        }\n"                                                                                            \
    "        Program \"fp\" {\n"                                                                             \
    "            SubProgram \"gles \" {\n"                                                                   \
    "                SetTexture 0 [_MainTex] 2D\n"                                                           \
    "\"!!GLES\"\n"                                                                                           \
    "            }\n"                                                                                        \
    "        }\n"                                                                                            \
    "    }\n"                                                                                                \
    "}\n"                                                                                                    \
    "Fallback Off\n"                                                                                         \
    "}\n"

// clang-format off
const char* const kScreenBlur = "Shader \"Hidden/Shadow-ScreenBlur\" {\n"
    HALVO_SCREEN_BLUR_HEAD
    HALVO_SCREEN_BLUR_TAP_AND_MAIN
    HALVO_SCREEN_BLUR_TAPS("", "")
    HALVO_SCREEN_BLUR_TAIL;

// Rotate has to stand outside main(), so it goes in before the piece that opens it; angle and cs
// follow after, ahead of the taps that use cs. The fract(sin(dot())) of gl_FragCoord is a
// repeatable, noise-like number from 0 up to 1, scaled to a full turn, so a pixel gets the same
// angle on every draw. One cs serves all eight taps, which turns the pattern as a whole and keeps
// its shape. A quarter turn has cs = (0, 1) and takes the offset (1, 0) to (0, 1).
const char* const kScreenBlurRotated = "Shader \"Hidden/Shadow-ScreenBlurRotated\" {\n"
    HALVO_SCREEN_BLUR_HEAD
    "highp vec2 Rotate (highp vec2 offset, highp vec2 cs)\n"
    "{\n"
    "    return vec2(offset.x * cs.x - offset.y * cs.y, offset.x * cs.y + offset.y * cs.x);\n"
    "}\n"
    HALVO_SCREEN_BLUR_TAP_AND_MAIN
    "    highp float angle = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;\n"
    "    highp vec2 cs = vec2(cos(angle), sin(angle));\n"
    HALVO_SCREEN_BLUR_TAPS("Rotate(", ", cs)")
    HALVO_SCREEN_BLUR_TAIL;
// clang-format on

#undef HALVO_SCREEN_BLUR_HEAD
#undef HALVO_SCREEN_BLUR_TAP_AND_MAIN
#undef HALVO_SCREEN_BLUR_TAP
#undef HALVO_SCREEN_BLUR_TAPS
#undef HALVO_SCREEN_BLUR_TAIL

// Each row gives a resource file name, a number, the shader's own name and its text. The third
// column repeats the name in the text's Shader line, so the two must change together; the resource
// name can differ, as "Particle Add.shader" does from "Particles/Additive". The numbers are
// distinct and rise down the table. The Diffuse row takes its pointer from a std::string at run
// time, so the table is complete only after this file's static initialisation, and static
// initialisers of other files must not depend on it.
const BuiltinShaderText kBuiltinShaders[] = {
    {"Normal-VertexLit.shader", 6, "VertexLit", kVertexLit},
    {"Normal-Diffuse.shader", 7, "Diffuse", kDiffuse.c_str()},
    {"Shadow-ScreenBlur.shader", 60, "Hidden/Shadow-ScreenBlur", kScreenBlur},
    {"Camera-DepthTexture.shader", 61, "Hidden/Camera-DepthTexture", kCameraDepthTexture},
    {"Camera-DepthNormalTexture.shader", 62, "Hidden/Camera-DepthNormalTexture", kCameraDepthNormalTexture},
    {"Internal-BlitCopy.shader", 66, "Hidden/BlitCopy", kBlitCopy},
    {"Shadow-ScreenBlurRotated.shader", 67, "Hidden/Shadow-ScreenBlurRotated", kScreenBlurRotated},
    {"Internal-Clear.shader", 68, "Hidden/Internal-Clear", kClear},
    {"Internal-Flare.shader", 102, "Hidden/Internal-Flare", kFlare},
    {"skybox cubed.shader", 103, "RenderFX/Skybox Cubed", kSkyboxCubed},
    {"skybox.shader", 104, "RenderFX/Skybox", kSkybox},
    {"Internal-Halo.shader", 105, "Hidden/Internal-Halo", kHalo},
    {"Particle Add.shader", 200, "Particles/Additive", kParticleAdd},
    {"Particle Alpha Blend.shader", 203, "Particles/Alpha Blended", kParticleAlphaBlend},
    {"Internal-GUITextureClip.shader", 9000, "Hidden/Internal-GUITextureClip", kGUITextureClip},
    {"Internal-GUITextureClipText.shader", 9001, "Hidden/Internal-GUITextureClipText", kGUITextureClipText},
    {"Internal-GUITexture.shader", 9002, "Hidden/Internal-GUITexture", kGUITexture},
    {"Internal-GUITextureBlit.shader", 9003, "Hidden/Internal-GUITextureBlit", kGUITextureBlit},
    {"Font.shader", 10101, "Font", kFont},
};
} // namespace

// Hands out the table itself, not a copy, so the caller must not free it. The count comes from the
// array's size and follows when a row is added. count must not be null, as it is written without a
// check.
const BuiltinShaderText* GetBuiltinShaderTexts(size_t* count)
{
    *count = sizeof(kBuiltinShaders) / sizeof(kBuiltinShaders[0]);
    return kBuiltinShaders;
}

// Matches the full resource name, extension included and case-sensitive: "Font.shader" finds a
// row, while "Font", that shader's own name, finds none. An unknown name logs nothing; null is the
// whole answer.
const BuiltinShaderText* FindBuiltinShaderText(const char* resourceName)
{
    // strcmp needs a real string, so a null name is answered here as not found.
    if (resourceName == nullptr)
        return nullptr;
    // Walks by reference, so that the address returned is that of the row in the table and not of
    // a loop copy that ends with the call.
    for (const BuiltinShaderText& shader : kBuiltinShaders)
    {
        if (std::strcmp(shader.resourceName, resourceName) == 0)
            return &shader;
    }
    return nullptr;
}
