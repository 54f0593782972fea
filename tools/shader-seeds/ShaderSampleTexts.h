/*
 * Supplies shader source as plain strings and does no parsing or file access itself.
 * SampleShaderTexts returns a fixed list of short hand-written texts that starts with
 * ErrorShaderText, while MakeLargeShaderText repeats one pass pattern until a requested size is
 * reached. The seed writer appends the large text and the built-in shaders to the list and writes
 * each entry twice, once per renderer byte. Nothing is shared between calls, so each result
 * belongs to its caller.
 */
#pragma once
// Shader texts of our own for the seed corpus of the shader-text fuzzer and for the parse benchmark:
// small shaders that together use every construct of the language (states, directives, comments,
// programs, properties, categories and pass kinds), some on purpose broken, and a generator of large
// shaders with many compiled sub-programs.

#include <string>
#include <vector>

namespace shadersamples
{
// The built-in error shader's text: opaque magenta, no culling.
inline const char* ErrorShaderText()
{
    // The constant colour is red 1, green 0, blue 1, alpha 1, which is magenta, and "combine
    // constant" outputs it without using the texture, so _Dummy needs no entry in a Properties
    // block. The stray tabs and the missing spaces before "{" and "[" are part of the text and
    // also exercise the lexer.
    return "Shader \"Default\" {\tSubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off "
           "SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\t \n}";
}

// Builds a new vector on each call, so a caller may append to it. Order matters to the seed
// writer, which numbers its files by position: the text at index k becomes seed-2k and seed-2k+1,
// so "Props" at index 5 gives seed-10 and seed-11. Adding an entry in the middle renumbers every
// later seed.
inline std::vector<std::string> SampleShaderTexts()
{
    return {
        ErrorShaderText(),
        "Shader \"x\" { }",
        "Shader \"x\" { } trailing",
        "Shader \"NoPass\" { SubShader { } }",
        "Shader \"Empty/Category\" { Category { } Fallback Off }",
        // Properties of every kind, attributes, texture options with and without braces.
        "Shader \"Props\" {\n"
        "Properties {\n"
        "  _Color (\"Main Color\", Color) = (1, 0.5, 0, 1)\n"
        "  _Dir (\"Direction\", Vector) = (0, 1, 0)\n"
        "  _Amount (\"Amount\", Float) = 0.25\n"
        "  _Vec (\"As vector\", Float) = (1, 2, 3)\n"
        "  [HIDEININSPECTOR] _Cutoff (\"Cutoff\", Range(0, 1)) = 0.5\n"
        "  [Other] _Shine (\"Shininess\", Range (0.01, 1)) = 0.078125\n"
        "  _MainTex (\"Base (RGB)\", 2D) = \"white\" { TexGen SphereMap Matrix [_M] LightmapMode }\n"
        "  _Cube (\"Reflection\", Cube) = \"_Skybox\" { TexGen CubeReflect }\n"
        "  _Vol (\"Volume\", 3D) = \"gray\"\n"
        "  _Last (\"Last\", Rect) = \"black\"\n"
        "}\n"
        "SubShader { Pass { Color [_Color] } }\n"
        "Fallback \"Diffuse\", 2\n"
        "}\n",
        "Shader \"BadProps\" { Properties { _T (\"T\", 2D) = \"white\" _C (\"C\", Color) = (1,1,1,1) } "
        "SubShader { Pass { } } }",
        // Render state of every command, categories, tags and pass kinds.
        "Shader \"States/Everything\" {\n"
        "Properties { _Color (\"c\", Color) = (1,1,1,1) _Cutoff (\"a\", Range(0,1)) = 0.5 }\n"
        "Category {\n"
        "  Tags { \"Queue\" = \"Transparent+1\" RenderType = Opaque }\n"
        "  ZWrite Off ZTest LEqual Cull Front Lighting On SeparateSpecular On AlphaToMask True\n"
        "  Blend SrcAlpha OneMinusSrcAlpha BlendOp RevSub\n"
        "  ColorMask RGB Offset -1, -2.7\n"
        "  Fog { Mode Exp2 Color (0.5, 0.5, 0.5, 1) Density 0.1 Range 1, 100 }\n"
        "  SubShader {\n"
        "    LOD 200\n"
        "    Tags { \"LightMode\" = \"Vertex\" }\n"
        "    Pass {\n"
        "      Name \"base\"\n"
        "      Tags { \"LightMode\" = \"ForwardBase\" }\n"
        "      Material { Diffuse (1,1,1,1) Ambient [_Color] Specular (1, 1, 1) Emission (0,0,0,0) Shininess "
        "[_Cutoff] }\n"
        "      ColorMaterial AmbientAndDiffuse\n"
        "      AlphaTest Greater [_Cutoff]\n"
        "      Blend One One, Zero One\n"
        "      BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 Bind \"normal\", color "
        "Bind \"color\", Attr0 }\n"
        "      SetTexture [_MainTex] { constantColor [_Color] combine texture * primary DOUBLE, texture }\n"
        "      SetTexture [_MainTex] { combine previous lerp (texture) constant Matrix [_M] }\n"
        "      SetTexture [_MainTex] { combine one - texture }\n"
        "      SetTexture [_MainTex] { combine texture * primary + previous QUAD }\n"
        "      SetTexture [_Cube] { TexGen CubeNormal combine texture alpha * previous alpha }\n"
        "      SetTexture [_MainTex]\n"
        "    }\n"
        "    UsePass \"Some/Shader/PASSNAME\"\n"
        "    GrabPass { \"_Grab\" Name \"g\" Tags { \"A\" = \"B\" } }\n"
        "    GrabPass { }\n"
        "  }\n"
        "}\n"
        "Dependency \"BaseMapShader\" = \"Diffuse\"\n"
        "Fallback \"VertexLit\"\n"
        "}\n",
        "Shader \"Blend/Words\" { SubShader { Pass { Blend ConstantColor Zero BlendOp Sub ZTest Off "
        "Blend DstColor Zero Cull Back Fog { Mode Off } Fog { Color [_F] Mode Global } ColorMask 0 "
        "Color (1, 0.5, 0) Color [_Color] Offset 1, 1 } } }",
        // Programs: types, duplicates, sub-programs of several APIs, every sub-program item.
        "Shader \"Programs\" {\n"
        "SubShader { Pass {\n"
        "  Program \"vp\" {\n"
        "    SubProgram \"gles \" {\n"
        "      Keywords { \"POINT\" \"SHADOWS_OFF\" }\n"
        "      Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0\n"
        "      Vector 4 [_Color] Vector 5 [_Params] 3 Float 6 [_Cutoff]\n"
        "      Matrix 0 [_Object2World] Matrix 8 [_Rot] 3\n"
        "      SetTexture 0 [_MainTex] 2D SetTexture 1 [_Bump] 2D 3 SetTexture [_Cube] CUBE\n"
        "      ConstBuffer \"Globals\" 64 Vector 0 [_InBuffer] BindCB \"Globals\" 0 SetBuffer 2 [_Buf]\n"
        "      \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = "
        "_glesVertex; "
        "}\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; "
        "}\n#endif\n\"\n"
        "    }\n"
        "    SubProgram \"opengl \" { \"!!ARBvp1.0\nEND\n\" }\n"
        "    SubProgram \"glesdesktop \" { \"!!GLES\n\" }\n"
        "    SubProgram { Keywords { \"A\" } Keywords { \"B\" } \"!!GLSL\nvoid main() {}\n\" }\n"
        "  }\n"
        "  Program \"vp\" { SubProgram \"gles \" { \"second\" } }\n"
        "  Program \"xx\" { SubProgram { \"discarded\" } }\n"
        "  Program \"fp\" { SubProgram \"gles \" { \"!!GLES\n\" } }\n"
        "} }\n"
        "}\n",
        "Shader \"Program/Outside\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }",
        // Lexical corners: directives, comments, case, multi-word sources, numbers.
        "// leading comment\r\n/* block /* nested */ still\n comment */\r\n"
        "#warning check this\n"
        "#line 40\n"
        "SHADER \"Lex/Corners\" {\n"
        "#line 2147483647\n"
        "subshader { pass { ZWRITE OFF colormask rgba\n"
        "SetTexture [_A] { combine Previous Alpha * texture alpha, Primary\tAlpha }\n"
        "Offset -.5, 1e5 } } }\n",
        "Shader \"Lex/Errors\" {\n#error stop here\n SubShader { Pass { } } }",
        "Shader \"Lex/Open\" { /* never closed",
        "Shader \"Lex/Warning\" {\n#warning\n}",
        "Shader \"Lex/String\" { SubShader { Pass { Name \"three\nline\nname\" } } } \"open",
        "Shader \"Deep\" { Category { Category { Category { Category { SubShader { Pass { } } } } } } }",
    };
}

// A shader of about `size` bytes: passes with vertex and fragment programs, each with sub-programs for
// several APIs whose texts are whole GLSL programs, the way compiled shader assets look.
inline std::string MakeLargeShaderText(size_t size)
{
    // Opens the Shader and SubShader blocks, which stay open while passes are added. The two
    // properties are the ones the sub-programs below bind by name, _Color and _MainTex.
    std::string text = "Shader \"Bench/ManyPrograms\" {\nProperties {\n"
                       "  _Color (\"Main Color\", Color) = (1,1,1,1)\n"
                       "  _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n}\nSubShader {\n"
                       "  Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" }\n  LOD 200\n";
    int pass = 0;
    // The length is tested only before a whole pass is added, so size is a lower bound and the
    // result can exceed it by about one pass plus the closing lines. A pass takes a little over
    // 5000 bytes: with size 6000 the first pass leaves the text near 5400, so a second is added
    // and the result is about 10500 bytes. A size of 0 gives a shader with no pass.
    while (text.size() < size)
    {
        // Numbers the passes from zero, so their names P0, P1 and so on stay distinct within the
        // shader.
        const std::string n = std::to_string(pass++);
        text += "  Pass {\n    Name \"P" + n +
                "\"\n    Tags { \"LightMode\" = \"ForwardBase\" }\n    ZWrite On Cull Back\n"
                "    Blend SrcAlpha OneMinusSrcAlpha\n";
        // Two program types times three APIs make six sub-programs per pass, so the 6000-byte seed
        // holds twelve.
        for (const char* type : {"vp", "fp"})
        {
            text += std::string("    Program \"") + type + "\" {\n";
            // The trailing space belongs to each API name, matching the spelling in the sample
            // texts. Several APIs per program give a reader that keeps only one of them something
            // to skip.
            for (const char* api : {"gles ", "opengl ", "glesdesktop "})
            {
                // Every sub-program gets the same body; only the API name differs, even for
                // "opengl ". The GLSL sits inside one quoted string with real line breaks and has
                // no double quote of its own, so the quote after the last #endif closes it. Both
                // stages share that string, split by VERTEX and FRAGMENT, and must declare
                // xlv_TEXCOORD0 alike. The names bound above, such as glstate_matrix_mvp and
                // _MainTex_ST, have to match the uniforms declared in the GLSL.
                text += std::string("      SubProgram \"") + api +
                        "\" {\n        Keywords { \"DIRECTIONAL\" \"SHADOWS_OFF\" }\n"
                        "        Bind \"vertex\" Vertex Bind \"normal\" Normal Bind \"texcoord\" TexCoord0\n"
                        "        Matrix 0 [glstate_matrix_mvp] Vector 4 [_Color] Vector 5 [_MainTex_ST]\n"
                        "        SetTexture 0 [_MainTex] 2D\n"
                        "        \"!!GLES\n#ifdef VERTEX\n"
                        "attribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                        "uniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 _MainTex_ST;\n"
                        "varying highp vec2 xlv_TEXCOORD0;\nvoid main ()\n{\n"
                        "  xlv_TEXCOORD0 = ((_glesMultiTexCoord0.xy * _MainTex_ST.xy) + _MainTex_ST.zw);\n"
                        "  gl_Position = (glstate_matrix_mvp * _glesVertex);\n}\n#endif\n"
                        "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\n"
                        "varying highp vec2 xlv_TEXCOORD0;\nvoid main ()\n{\n"
                        "  gl_FragData[0] = (texture2D (_MainTex, xlv_TEXCOORD0) * _Color);\n}\n#endif\n"
                        "\"\n      }\n";
            }
            text += "    }\n";
        }
        text += "  }\n";
    }
    // The first brace closes SubShader, so that Fallback lands directly inside Shader, and the
    // last brace closes Shader.
    text += "}\nFallback \"VertexLit\"\n}\n";
    return text;
}
} // namespace shadersamples
