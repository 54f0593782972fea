/*
 * Edits GLSL source as plain text, by searching for substrings and inserting at offsets, without
 * parsing the language or calling GL. One path cuts the vertex and fragment blocks out of a
 * combined program text and puts the shared text in front of each. The other adds fog to a
 * finished pair: the vertex text computes a fog factor after its position write, and the fragment
 * text collects its colour in a local variable, blends it and then writes the real output. The
 * string tables hold the inserted code, so names and types must agree between them. Nothing is
 * kept between calls.
 */
#include "Runtime/GfxDevice/opengles20/GLSLUtilitiesGLES20.h"

#include <cstring>

namespace
{
// Takes the place of every mention of the fragment output, so the fog line can read the finished
// colour. The name is also spelled out in the declaration, the fog code and the final copy, so all
// of them must change together.
const char* const kPatchedOutput = "_patchFragColor";
const char* const kOutputDeclaration = "lowp vec4 _patchFragColor;\n";

// Indexed by per-vertex colour: 0 without, 1 with. The varyings must match the fragment
// declarations of the same index in name and type, or the program does not link.
const char* const kVertexDeclarations[2] = {
    "uniform highp vec4 _halvo_FogParams;\nvarying lowp float _halvo_FogVar;\n",
    "uniform highp vec4 _halvo_FogParams;\nuniform lowp vec4 _halvo_FogColor;\nvarying lowp vec4 "
    "_halvo_FogColorPreMul;\nvarying lowp vec4 _halvo_FogVar;\n",
};
// Precision is written out because a GLSL ES fragment shader has no default precision for floats.
const char* const kFragmentDeclarations[2] = {
    "uniform lowp vec4 _halvo_FogColor;\nvarying lowp float _halvo_FogVar;\n",
    "varying lowp vec4 _halvo_FogColorPreMul;\nvarying lowp vec4 _halvo_FogVar;\n",
};

// By fog mode 1 to 3, without and with per-vertex colour.
const char* const kVertexFogCode[3][2] = {
    {
        "  _halvo_FogVar = clamp (_halvo_FogParams.z * gl_Position.z + _halvo_FogParams.w, 0.0, 1.0);\n",
        "  _halvo_FogVar = vec4(clamp (_halvo_FogParams.z * gl_Position.z + _halvo_FogParams.w, 0.0, 1.0)); "
        "_halvo_FogVar.a = 1.0;\n  _halvo_FogColorPreMul = _halvo_FogColor * (vec4(1.0)-_halvo_FogVar);\n",
    },
    {
        "  float _patchFog = _halvo_FogParams.y * gl_Position.z;\n  _halvo_FogVar = clamp (exp2(-_patchFog), "
        "0.0, "
        "1.0);\n",
        "  float _patchFog = _halvo_FogParams.y * gl_Position.z;\n  _halvo_FogVar = vec4(clamp "
        "(exp2(-_patchFog), "
        "0.0, 1.0)); _halvo_FogVar.a = 1.0;\n  _halvo_FogColorPreMul = _halvo_FogColor * "
        "(vec4(1.0)-_halvo_FogVar);\n",
    },
    {
        "  float _patchFog = _halvo_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
        "_halvo_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
        "  float _patchFog = _halvo_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
        "_halvo_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _halvo_FogVar.a = 1.0;\n  "
        "_halvo_FogColorPreMul = _halvo_FogColor * (vec4(1.0)-_halvo_FogVar);\n",
    },
};

// A factor of 1 leaves the colour alone and 0 gives pure fog. With shader colour 0.4, fog colour
// 0.8 and factor 0.25, both forms give 0.4 * 0.25 + 0.8 * 0.75 = 0.7. Alpha survives the second
// form because the vertex code sets the factor's alpha to 1, which makes the premultiplied fog
// alpha 0.
const char* const kFragmentFogCode[2] = {
    "  _patchFragColor.rgb = mix (_halvo_FogColor.rgb, _patchFragColor.rgb, _halvo_FogVar); ",
    "  _patchFragColor = _patchFragColor * _halvo_FogVar + _halvo_FogColorPreMul; ",
};

// Just past the statement that holds position: past the next ';' and the line breaks after it;
// npos when that reaches the end of the text.
size_t EndOfStatement(const std::string& text, size_t position)
{
    size_t end = text.find(';', position);
    if (end == std::string::npos)
        return std::string::npos;
    ++end;
    while (end < text.size() && (text[end] == '\n' || text[end] == '\r'))
        ++end;
    return end < text.size() ? end : std::string::npos;
}

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Where the closing brace of main() stands; npos when main or its body cannot be found.
size_t FindEndOfMain(const std::string& text)
{
    size_t position = 0;
    while ((position = text.find("main", position)) != std::string::npos)
    {
        const size_t after = position + 4;
        // Rejects names that merely end in the word, such as "domain("; the test for '(' below
        // rejects longer ones such as "mainColor".
        const bool wordStart = position == 0 || !IsIdentifierChar(text[position - 1]);
        size_t next = after;
        while (next < text.size() && IsSpace(text[next]))
            ++next;
        if (wordStart && next < text.size() && text[next] == '(')
        {
            const size_t open = text.find('{', next);
            if (open == std::string::npos)
                return std::string::npos;
            // Nested braces are counted, so for "{ if (a) { } }" the depth runs 1, 2, 1, 0 and the
            // last brace is the one returned.
            int depth = 0;
            for (size_t i = open; i < text.size(); ++i)
            {
                if (text[i] == '{')
                    ++depth;
                else if (text[i] == '}' && --depth == 0)
                    return i;
            }
            return std::string::npos;
        }
        position = after;
    }
    return std::string::npos;
}

size_t CountOccurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t position = text.find(what); position != std::string::npos;
         position = text.find(what, position + 1))
        ++count;
    return count;
}
} // namespace

// For "#ifdef VERTEX\nA\n#endif\nB" and the name VERTEX, the block is "\nA\n" and the remainder
// "B".
std::string ExtractDefineBlock(const std::string& name, const std::string& text, std::string* remainder)
{
    const std::string needle = "#ifdef " + name;
    const size_t needlePosition = text.find(needle);
    if (needlePosition == std::string::npos)
        return std::string();
    const size_t start = needlePosition + needle.size();
    size_t position = start;
    int depth = 1;
    for (;;)
    {
        const size_t endif = text.find("#endif", position);
        if (endif == std::string::npos)
            return std::string();
        // "#if" also matches "#ifdef" and "#ifndef"... every directive that opens a level.
        const size_t nested = text.find("#if", position);
        // Whichever directive comes first decides: an opening one before the next "#endif" raises
        // the depth, so that "#endif" closes the inner level instead of this block.
        if (nested != std::string::npos && nested < endif)
        {
            ++depth;
            position = nested + 3;
            continue;
        }
        position = endif + 6;
        if (--depth == 0)
        {
            // Copied out before remainder is assigned, because remainder may be the same string as
            // text, as it is in SplitGLSLProgramText.
            std::string block = text.substr(start, endif - start);
            if (remainder != nullptr)
            {
                // When the text ends right at "#endif", this is one past its size and substr would
                // throw, hence the check below.
                const size_t rest = endif + 7;
                *remainder =
                    text.substr(0, needlePosition) + (rest < text.size() ? text.substr(rest) : std::string());
            }
            return block;
        }
    }
}

void SplitGLSLProgramText(const std::string& text, std::string& vertex, std::string& fragment)
{
    std::string common = text;
    const std::string vertexBlock = ExtractDefineBlock("VERTEX", common, &common);
    // Searches what the first call left over, so common ends up without either block. A missing
    // block yields an empty string and leaves common unchanged.
    const std::string fragmentBlock = ExtractDefineBlock("FRAGMENT", common, &common);
    vertex = common + vertexBlock;
    fragment = common + fragmentBlock;
}

bool PatchGLSLForFog(std::string& vertex, std::string& fragment, int fogMode, bool perVertexColor)
{
    if (fogMode < 1 || fogMode > 3)
        return false;
    const int colorIndex = perVertexColor ? 1 : 0;

    const size_t position = vertex.find("gl_Position");
    if (position == std::string::npos)
        return false;
    // The fog code reads gl_Position.z, so it has to follow the statement that mentions the
    // position first.
    const size_t vertexInsert = EndOfStatement(vertex, position);
    if (vertexInsert == std::string::npos)
        return false;

    std::string output = "gl_FragData[0]";
    if (fragment.find(output) == std::string::npos)
    {
        output = "gl_FragColor";
        if (fragment.find(output) == std::string::npos)
            return false;
    }
    // A second write of the output (often a conditional one) would come after a fog line placed behind
    // the first: then the fog line and the copy go to the end of main, after every write.
    const bool severalWrites = CountOccurrences(fragment, output) > 1;

    std::string patched;
    patched.reserve(fragment.size() + 64);
    const size_t outputLength = output.size();
    // An offset into patched, not fragment; the positions worked out below refer to the renamed
    // text too.
    size_t first = std::string::npos;
    for (size_t from = 0;;)
    {
        const size_t found = fragment.find(output, from);
        if (found == std::string::npos)
        {
            patched.append(fragment, from, std::string::npos);
            break;
        }
        patched.append(fragment, from, found - from);
        if (first == std::string::npos)
            first = patched.size();
        patched.append(kPatchedOutput);
        from = found + outputLength;
    }

    size_t statementEnd = EndOfStatement(patched, first);
    if (statementEnd == std::string::npos)
        return false;
    // Backs up to just after the previous ';' or '{', so the variable is declared ahead of its
    // first use and an unbraced "if" in front of the write stays attached to it.
    size_t declaration = first;
    while (declaration > 0 && patched[declaration - 1] != ';' && patched[declaration - 1] != '{')
        --declaration;
    while (declaration < patched.size() && IsSpace(patched[declaration]))
        ++declaration;
    // Built after the renaming, so the real output name appears here intact and is written from
    // the fogged colour.
    const std::string fogLine = std::string(kFragmentFogCode[colorIndex]) + output + " = _patchFragColor;\n";
    if (severalWrites)
    {
        const size_t endOfMain = FindEndOfMain(patched);
        if (endOfMain == std::string::npos || endOfMain < statementEnd)
            return false;
        // The later position goes first; inserting the declaration before it would shift
        // endOfMain.
        patched.insert(endOfMain, fogLine);
        patched.insert(declaration, kOutputDeclaration);
    }
    else
    {
        patched.insert(declaration, kOutputDeclaration);
        // The declaration went in ahead of this position, so it moves on by the declaration's
        // length.
        statementEnd += std::strlen(kOutputDeclaration);
        patched.insert(statementEnd, fogLine);
    }

    // Both texts are modified only from here on, after the last check. The code goes in before the
    // declarations, since prepending those would make vertexInsert stale. Mode 2 with per-vertex
    // colour picks entry [1][1].
    vertex.insert(vertexInsert, kVertexFogCode[fogMode - 1][colorIndex]);
    vertex.insert(0, kVertexDeclarations[colorIndex]);
    fragment = std::string(kFragmentDeclarations[colorIndex]) + patched;
    return true;
}
