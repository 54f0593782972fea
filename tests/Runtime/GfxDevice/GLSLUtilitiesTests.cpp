/*
 * Checks two text operations on GLSL source by comparing whole result strings. The first cuts
 * #ifdef blocks out of a combined program and builds separate vertex and fragment shaders from
 * them. The second patches fog into a finished shader pair: the vertex shader computes a fog
 * factor from gl_Position.z, and the fragment shader collects its colour in a temporary, blends it
 * and then writes the output. Whitespace is part of the expected results, so a change in where
 * text is inserted makes a test fail even if the shader would still compile.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/opengles20/GLSLUtilitiesGLES20.h"

namespace
{
// One extraction: the input text, the block expected back and the text expected to stay behind.
struct BlockCase
{
    const char* label;
    const char* text;
    const char* block;
    const char* remainder;
};

TEST(GLSLBlockExtraction, FindsTheMatchingEndif)
{
    // The block starts right after the name, so it keeps the newline of the #ifdef line, while the
    // newline after the closing #endif is removed with it. "A\n#ifdef VERTEX\nv\n#endif\nB\n" thus
    // splits into "\nv\n" and "A\nB\n". Inner conditionals have to be paired off first: with one
    // #if inside, the second #endif closes the block. If no #endif matches, the result is empty
    // and the text stays whole.
    const BlockCase cases[] = {
        {"absent", "uniform float a;\n", "", "uniform float a;\n"},
        {"plain", "A\n#ifdef VERTEX\nv\n#endif\nB\n", "\nv\n", "A\nB\n"},
        {"nested if stays in", "#ifdef VERTEX\n#if X\nx\n#endif\nv\n#endif\nB", "\n#if X\nx\n#endif\nv\n",
         "B"},
        {"nested ifdef and ifndef", "#ifdef VERTEX\n#ifdef Y\n#ifndef Z\n#endif\n#endif\n#endif\n",
         "\n#ifdef Y\n#ifndef Z\n#endif\n#endif\n", ""},
        {"missing endif empties", "A\n#ifdef VERTEX\nv\n#if X\n#endif\n", "",
         "A\n#ifdef VERTEX\nv\n#if X\n#endif\n"},
        {"endif at the very end", "#ifdef VERTEX\nv\n#endif", "\nv\n", ""},
        // A directive in a comment counts as well.
        {"directive in a comment", "#ifdef VERTEX\n// #if old\nv\n#endif\n#endif\nB",
         "\n// #if old\nv\n#endif\n", "B"},
    };
    for (const BlockCase& c : cases)
    {
        // Starts out as the full text, so it also holds the expected value where there is nothing
        // to cut out.
        std::string remainder = c.text;
        EXPECT_EQ(ExtractDefineBlock("VERTEX", c.text, &remainder), c.block) << c.label;
        EXPECT_EQ(remainder, c.remainder) << c.label;
    }
}

TEST(GLSLBlockExtraction, SplitPutsTheCommonTextInFrontOfEachBlock)
{
    const std::string text =
        "varying vec2 uv;\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n#endif\n";
    std::string vertex, fragment;
    SplitGLSLProgramText(text, vertex, fragment);
    // The empty line comes from the block, which begins with the newline of its #ifdef line.
    // Neither shader may contain the other one's block, since both define main.
    EXPECT_EQ(vertex, "varying vec2 uv;\n\nvoid main() { gl_Position = vec4(0.0); }\n");
    EXPECT_EQ(fragment, "varying vec2 uv;\n\nvoid main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n");

    // Without a vertex block the vertex shader is the common text alone.
    SplitGLSLProgramText("common\n#ifdef FRAGMENT\nf\n#endif\n", vertex, fragment);
    EXPECT_EQ(vertex, "common\n");
    // The same output strings are passed again, so this also shows that earlier contents are
    // replaced, not appended to.
    EXPECT_EQ(fragment, "common\n\nf\n");
}

// Minimal shaders with one write to each output. The patch looks for these writes and inserts its
// text next to them.
const char* const kVertex = "attribute vec4 _glesVertex;\nvoid main()\n{\n  gl_Position = _glesVertex;\n}\n";
const char* const kFragment = "void main()\n{\n  gl_FragColor = vec4(1.0);\n}\n";

// Pairs a fog mode and colour kind with the lines expected directly behind the gl_Position
// statement, where gl_Position.z already has its final value.
struct FogCase
{
    int mode;
    bool perVertexColor;
    const char* vertexCode;
};

TEST(GLSLFogPatch, InsertsTheTextsOfEachModeAndColourKind)
{
    // Mode 1 is linear in z, mode 2 uses exp2(-y * z) and mode 3 squares the product before exp2.
    // With per-vertex colour the factor is a vec4 whose alpha is forced to 1. The premultiplied
    // fog colour then has alpha 0, so the fragment's own alpha passes through unchanged.
    const FogCase cases[] = {
        {1, true,
         "  _halvo_FogVar = vec4(clamp (_halvo_FogParams.z * gl_Position.z + _halvo_FogParams.w, 0.0, 1.0)); "
         "_halvo_FogVar.a = 1.0;\n  _halvo_FogColorPreMul = _halvo_FogColor * (vec4(1.0)-_halvo_FogVar);\n"},
        {1, false,
         "  _halvo_FogVar = clamp (_halvo_FogParams.z * gl_Position.z + _halvo_FogParams.w, 0.0, 1.0);\n"},
        {2, true,
         "  float _patchFog = _halvo_FogParams.y * gl_Position.z;\n  _halvo_FogVar = vec4(clamp "
         "(exp2(-_patchFog), "
         "0.0, 1.0)); _halvo_FogVar.a = 1.0;\n  _halvo_FogColorPreMul = _halvo_FogColor * "
         "(vec4(1.0)-_halvo_FogVar);\n"},
        {2, false,
         "  float _patchFog = _halvo_FogParams.y * gl_Position.z;\n  _halvo_FogVar = clamp "
         "(exp2(-_patchFog), 0.0, "
         "1.0);\n"},
        {3, true,
         "  float _patchFog = _halvo_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
         "_halvo_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _halvo_FogVar.a = 1.0;\n  "
         "_halvo_FogColorPreMul = _halvo_FogColor * (vec4(1.0)-_halvo_FogVar);\n"},
        {3, false,
         "  float _patchFog = _halvo_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
         "_halvo_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n"},
    };
    for (const FogCase& c : cases)
    {
        // PatchGLSLForFog edits both strings in place, so each case needs fresh copies.
        std::string vertex = kVertex;
        std::string fragment = kFragment;
        ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, c.mode, c.perVertexColor)) << c.mode;
        // Uniforms are declared where they are read. Per-vertex colour uses the fog colour in the
        // vertex shader, the scalar kind in the fragment shader. The varyings must be declared
        // identically in both.
        const std::string vertexDecl =
            c.perVertexColor ? "uniform highp vec4 _halvo_FogParams;\nuniform lowp vec4 _halvo_FogColor;\n"
                               "varying lowp vec4 _halvo_FogColorPreMul;\nvarying lowp vec4 _halvo_FogVar;\n"
                             : "uniform highp vec4 _halvo_FogParams;\nvarying lowp float _halvo_FogVar;\n";
        const std::string fragmentDecl =
            c.perVertexColor ? "varying lowp vec4 _halvo_FogColorPreMul;\nvarying lowp vec4 _halvo_FogVar;\n"
                             : "uniform lowp vec4 _halvo_FogColor;\nvarying lowp float _halvo_FogVar;\n";
        // Both forms compute colour * f + fog * (1 - f). The first has the second term ready from
        // the vertex shader, while the scalar one mixes rgb only and so leaves alpha alone.
        const std::string fragmentFog =
            c.perVertexColor ? "  _patchFragColor = _patchFragColor * _halvo_FogVar + _halvo_FogColorPreMul; "
                             : "  _patchFragColor.rgb = mix (_halvo_FogColor.rgb, _patchFragColor.rgb, "
                               "_halvo_FogVar); ";
        EXPECT_EQ(vertex, vertexDecl +
                              "attribute vec4 _glesVertex;\nvoid main()\n{\n  gl_Position = _glesVertex;\n" +
                              c.vertexCode + "}\n")
            << c.mode << c.perVertexColor;
        EXPECT_EQ(fragment,
                  fragmentDecl +
                      "void main()\n{\n  lowp vec4 _patchFragColor;\n_patchFragColor = vec4(1.0);\n" +
                      fragmentFog + "gl_FragColor = _patchFragColor;\n}\n")
            << c.mode << c.perVertexColor;
    }
}

TEST(GLSLFogPatch, PrefersFragDataAndFailsWithoutWhatItNeeds)
{
    std::string vertex = kVertex;
    std::string fragment = "void main() { gl_FragData[0] = vec4(1.0); }\n";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    // The final write must go to the output the shader already uses, because GLSL ES does not
    // allow a shader to write both gl_FragData and gl_FragColor.
    EXPECT_NE(fragment.find("gl_FragData[0] = _patchFragColor;\n"), std::string::npos);
    EXPECT_NE(fragment.find("{ lowp vec4 _patchFragColor;\n_patchFragColor = vec4(1.0);"), std::string::npos);

    struct Failure
    {
        const char* label;
        const char* vertex;
        const char* fragment;
        int mode;
    };
    // Each case spoils one thing and keeps the rest usable, so the label names the reason for the
    // refusal. A statement that ends the text, even with line breaks after it, leaves no following
    // code to insert in front of. Modes 0 and 4 lie just outside the supported range of 1 to 3.
    const Failure failures[] = {
        {"no gl_Position", "void main() { }\n", kFragment, 1},
        {"gl_Position without a statement end", "void main() { gl_Position = v }\n", kFragment, 1},
        {"gl_Position statement ends the text", "void main() { gl_Position = v;\n\r\n", kFragment, 2},
        {"no output", kVertex, "void main() { }\n", 1},
        {"output statement ends the text", kVertex, "void main() { gl_FragColor = c;", 3},
        {"no fog mode", kVertex, kFragment, 0},
        {"unknown fog mode", kVertex, kFragment, 4},
    };
    for (const Failure& f : failures)
    {
        std::string v = f.vertex;
        std::string frag = f.fragment;
        // Only the return value is checked, so callers should not rely on what the two strings
        // contain after a failure.
        EXPECT_FALSE(PatchGLSLForFog(v, frag, f.mode, true)) << f.label;
    }
}

TEST(GLSLFogPatch, SeveralWritesGetTheFogAtTheEndOfMain)
{
    // The second write is conditional: fog placed behind the first would be lost when it runs.
    std::string vertex = kVertex;
    // Both writes are redirected to the temporary. Its declaration goes in front of the first
    // write, in the outer scope of main, so it is also visible inside the braces of the if. The
    // real output is then written once, just before main closes.
    std::string fragment = "uniform lowp float k;\nvoid main()\n{\n  gl_FragColor = vec4(1.0);\n"
                           "  if (k > 0.5) { gl_FragColor = vec4(0.0); }\n}\n";
    ASSERT_TRUE(PatchGLSLForFog(vertex, fragment, 1, false));
    EXPECT_EQ(fragment,
              "uniform lowp vec4 _halvo_FogColor;\nvarying lowp float _halvo_FogVar;\n"
              "uniform lowp float k;\nvoid main()\n{\n  lowp vec4 _patchFragColor;\n"
              "_patchFragColor = vec4(1.0);\n  if (k > 0.5) { _patchFragColor = vec4(0.0); }\n"
              "  _patchFragColor.rgb = mix (_halvo_FogColor.rgb, _patchFragColor.rgb, _halvo_FogVar); "
              "gl_FragColor = _patchFragColor;\n}\n");

    // Without a main body to close there is no place for the fog line.
    std::string v = kVertex;
    // Two writes call for the placement at the end of main. The closing brace of shade does not
    // count as that place, and since the vertex text is usable, the refusal comes from the
    // fragment text.
    std::string noMain = "void shade() { gl_FragColor = a; gl_FragColor = b; }\n";
    EXPECT_FALSE(PatchGLSLForFog(v, noMain, 1, false));
}
} // namespace
