/*
 * Checks the shader text scanner, first alone and then through the whole parse, by comparing its
 * results as plain strings. Lex runs one scan from BeginScan to EndScan and copies the tokens out;
 * Spell and Messages turn the tokens and the gathered errors into text, so a table row is simply
 * text in and text out. The scan and the current error list are shared global state: a list is
 * installed before the scan begins and taken away after it ends. Tests that need raw text
 * pointers, or the position after the last token, drive the scanner by hand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/glazework/Parser/ParserShader.h"
#include "External/glazework/Parser/ShaderLexer.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

using namespace Glazework;

namespace
{
// An owned copy of one token, so that it can be compared after EndScan, up to which the scanner's
// own texts stay valid.
struct Lexed
{
    int token;
    std::string text; // identifiers, strings, bracket names; the number as text; else the integer
    // The counter as it stands once the token has been read, so a string that spans lines carries
    // the line it ends on.
    int line;
};

// The token kind decides which member of the value is read. Texts are copied by their length, and
// "%g" drops trailing zeros, so "-2." is shown as -2.
std::string Describe(int token, const ShaderTokenValue& value)
{
    switch (token)
    {
    case TokIdentifier:
    case TokString:
    case TokBracketName:
        return std::string(value.text, value.length);
    case TokNumber:
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%g", value.number);
        return buffer;
    }
    // Keywords and punctuation land here too; Spell leaves their integer out.
    default:
        return std::to_string(value.integer);
    }
}

// Every token of a text up to the end of input, with the messages it gathered.
std::vector<Lexed> Lex(const std::string& text, ShaderErrors* errors = nullptr)
{
    // Takes the messages of callers that do not ask for them.
    ShaderErrors local;
    // Must come before BeginScan, which can itself report an error, as it does when the allocation
    // limit is 0.
    SetCurrentShaderErrors(errors != nullptr ? errors : &local);
    BeginScan(text.data(), text.size());
    std::vector<Lexed> tokens;
    for (int token; (token = NextToken()) != TokEndOfInput;)
    {
        // Value and line describe the token read last, so both are taken before NextToken is
        // called again.
        tokens.push_back({token, Describe(token, GetTokenValue()), CurrentLine()});
        // Stops a scan that does not reach the end of input, so that the test fails on its
        // comparison instead of hanging.
        if (tokens.size() > 10000)
            break;
    }
    EndScan();
    // The list may be the local one, which dies on return, so the global pointer must not outlive
    // this call.
    SetCurrentShaderErrors(nullptr);
    return tokens;
}

// The tokens as "Name:value" words, values shown only for valued tokens.
std::string Spell(const std::vector<Lexed>& tokens)
{
    std::string out;
    for (const Lexed& t : tokens)
    {
        if (!out.empty())
            out += ' ';
        out += GetTokenName(t.token);
        // This leans on the order of the token enum: a valued token declared outside the range is
        // printed without its value unless it is named here, as TokColorMaskCommand is.
        const bool valued =
            (t.token >= TokIdentifier && t.token <= TokColorMaterialMode) || t.token == TokColorMaskCommand;
        if (valued)
            out += ":" + t.text;
    }
    return out;
}

std::string Messages(const ShaderErrors& errors)
{
    std::string out;
    for (const ShaderError& e : errors.GetErrors())
        out += std::to_string(e.line) + (e.warning ? " warning " : " error ") + e.message + "\n";
    return out;
}
} // namespace

// Keywords match in any letter case, and the longest match wins: "Passes" is an identifier
// although it starts with "Pass". Numbers take no exponent, so "1e5" is the number 1 and the
// identifier e5. A command word can also change how the next words are read: after ZTest, "LEqual"
// is a comparison, but that uses the state up and "Less" is a plain identifier.
TEST(ShaderLexer, TokensAndStatesFollowTheLongestMatchOfEachState)
{
    // Mask letters add up as bits: A is 1, G is 4, RGB is 14 and RGBA is 15. The state after
    // ColorMask lasts until a mask is read, so the number in "ColorMask 1 RGB" does not end it,
    // and "Off" is a keyword again only after the mask in "ColorMask 0G Off".
    struct Case
    {
        // Inside the braces of SetTexture, "One" is TokStageOne; after the closing brace it is a
        // blend factor again. "Alpha" joins the source before it only across a single space and
        // then adds 4: Primary is 3 and "Primary alpha" is 7. With two spaces or a tab it stays an
        // identifier of its own.
        const char* text;
        // Numbered bind targets run on from a base: TexCoord7 is 5 + 7 = 12 and Attr15 is 13 + 15
        // = 28, while Attr16 is past the range and becomes an identifier. A target ends the bind
        // state, which is why the second "Color" after Bind is the keyword.
        const char* tokens;
    } cases[] = {
        {"zwrite off", "TokZWrite TokOff:0"},
        {"ZWRITE OFF", "TokZWrite TokOff:0"},
        {"ZWrite On True", "TokZWrite TokOn:1 TokOn:1"},
        {"Pass Passes subSHADER", "TokPass TokIdentifier:Passes TokSubShader"},
        {"ZTest True", "TokZTest TokComparison:4"},
        {"ZTest False ZTest Off", "TokZTest TokOff:0 TokZTest TokOff:0"},
        {"AlphaTest Greater 0.5", "TokAlphaTest TokComparison:5 TokNumber:0.5"},
        {"ZTest LEqual Less", "TokZTest TokComparison:4 TokIdentifier:Less"},
        {"ColorMask RGB", "TokColorMaskCommand:0 TokColorMask:14"},
        {"ColorMask rgba", "TokColorMaskCommand:0 TokColorMask:15"},
        {"ColorMask 0 ColorMask A",
         "TokColorMaskCommand:0 TokColorMask:0 TokColorMaskCommand:0 TokColorMask:1"},
        {"ColorMask Off", "TokColorMaskCommand:0 TokIdentifier:Off"},
        {"ColorMask RGBX", "TokColorMaskCommand:0 TokIdentifier:RGBX"},
        {"ColorMask RGB1", "TokColorMaskCommand:0 TokIdentifier:RGB1"},
        {"ColorMask 1 RGB", "TokColorMaskCommand:0 TokNumber:1 TokColorMask:14"},
        {"ColorMask 0G Off", "TokColorMaskCommand:0 TokColorMask:4 TokOff:0"},
        {"1e5", "TokNumber:1 TokIdentifier:e5"},
        {"-.5 -2. 3.25", "TokNumber:-0.5 TokNumber:-2 TokNumber:3.25"},
        {"- 5", "'-' TokNumber:5"},
        {"+1", "'+' TokNumber:1"},
        {". 5", "'.' TokNumber:5"},
        {"2Dx", "TokTextureDimension:2 TokIdentifier:x"},
        {"Cube {} RECT", "TokTextureDimension:4 '{' '}' TokTextureDimension:2"},
        {"[_MainTex] [1x] [#a]",
         "TokBracketName:_MainTex '[' TokNumber:1 TokIdentifier:x ']' TokBracketName:#a"},
        {"# #a _b9", "TokIdentifier:# TokIdentifier:#a TokIdentifier:_b9"},
        {"Blend OneMinusConstantAlpha ConstantColor SrcAlphaSaturate",
         "TokBlend TokBlendFactor:0 TokBlendFactor:1 TokBlendFactor:9"},
        {"BlendOp RevSub Max Cull Front Back",
         "TokBlendOpCommand TokBlendOp:2 TokBlendOp:4 TokCull TokCullMode:1 TokCullMode:2"},
        // Texture-stage vocabulary until "}".
        {"SetTexture [_A] { combine Previous Alpha * Texture, One - Constant } One Texture",
         "TokSetTexture TokBracketName:_A '{' TokCombine TokCombinerSource:4 '*' TokCombinerSource:1 ',' "
         "TokStageOne '-' TokCombinerSource:2 '}' TokBlendFactor:1 TokIdentifier:Texture"},
        {"SetTexture x { Previous  Alpha Primary\tAlpha Primary alphaX }",
         "TokSetTexture TokIdentifier:x '{' TokCombinerSource:0 TokIdentifier:Alpha TokCombinerSource:3 "
         "TokIdentifier:Alpha TokCombinerSource:7 TokIdentifier:X '}'"},
        {"SetTexture x { ConstantColor Double Quad Dot3 Dot3RGBA Lerp LightmapMode Bind }",
         "TokSetTexture TokIdentifier:x '{' TokStageConstantColor TokDouble TokQuad TokDot3 TokDot3RGBA "
         "TokLerp "
         "TokLightmapMode TokBind '}'"},
        {"SetTexture x { TexGen CubeReflect Combine }",
         "TokSetTexture TokIdentifier:x '{' TokTexGen TokTexGenMode:4 TokCombine '}'"},
        {"TexGen SphereMap", "TokIdentifier:TexGen TokIdentifier:SphereMap"},
        {"Float Vector Matrix Keywords ConstBuffer BindCB SetBuffer",
         "TokFloat TokVector TokMatrix TokKeywords TokConstBuffer TokBindCB TokSetBuffer"},
        // Bind targets, and "Color" by state.
        {"Bind \"c\", Color Color", "TokBind TokString:c ',' TokBindTarget:2 TokColor"},
        {"Bind Pass TexCoord7 Bind Attr15 Bind Attr16",
         "TokBind TokPass TokBindTarget:12 TokBind TokBindTarget:28 TokBind TokIdentifier:Attr16"},
        {"Bind Bind texcoord", "TokBind TokBind TokBindTarget:4"},
        {"Fog { Mode Exp2 Color (1) Density 0 Range Off Global } Off Mode",
         "TokFog '{' TokMode TokFogMode:3 TokColor '(' TokNumber:1 ')' TokDensity TokNumber:0 TokRange "
         "TokFogMode:0 "
         "TokFogMode:-1 '}' TokOff:0 TokIdentifier:Mode"},
        {"ColorMaterial Emission Pass", "TokColorMaterial TokColorMaterialMode:1 TokPass"},
        {"ColorMaterial // x\n AmbientAndDiffuse", "TokColorMaterial TokColorMaterialMode:2"},
        {"Shader Properties Category UsePass GrabPass Fallback Dependency Tags Name LOD Program SubProgram",
         "TokShader TokProperties TokCategory TokUsePass TokGrabPass TokFallback TokDependency TokTags "
         "TokName "
         "TokLOD TokProgram TokSubProgram"},
        {"= ( ) ! ~", "'=' '(' ')' '!' '~'"},
    };
    // Spell returns a std::string, so this compares contents although the expected side is a char
    // pointer.
    for (const Case& c : cases)
        EXPECT_EQ(c.tokens, Spell(Lex(c.text))) << c.text;
}

TEST(ShaderLexer, StringsCommentsAndCharactersNoRuleClaims)
{
    struct Case
    {
        // A std::string, because one row holds a NUL byte at which a char pointer would end. The
        // explicit length 9 is 4 + 1 + 4, and the scan must go on past the NUL to the second Pass.
        std::string text;
        const char* tokens;
    } cases[] = {
        // No escapes: the string ends at the quote after the backslash.
        {"\"a\\\"b\"", "TokString:a\\ TokIdentifier:b '\"'"},
        {"\"never closed", "'\"' TokIdentifier:never TokIdentifier:closed"},
        {"\"\" \"two words\"", "TokString: TokString:two words"},
        {"/* a /* nested */ still comment */ Pass", "TokPass"},
        {"/*/ x */ Pass", "TokPass"},
        {"/* a */*/", "'*' '/'"},
        {"Pass // Pass\nPass", "TokPass TokPass"},
        {"a/b", "TokIdentifier:a '/' TokIdentifier:b"},
        {std::string("Pass\0Pass", 9), "TokPass NUL character TokPass"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tokens, Spell(Lex(c.text))) << c.text;
}

TEST(ShaderLexer, LineCounting)
{
    // The line of the last token of each text.
    struct Case
    {
        const char* text;
        int line;
    } cases[] = {
        {"\"a\nb\nc\" x", 3},
        {"\"a\r\r\" x", 1}, // only line feeds count inside a string
        {"a\r\nb", 2},
        {"a\n\rb", 2},
        {"a\r\rb", 3},
        {"a\n\nb", 3},
        {"a\r\n\rb", 3},
        {"/* \r\n */ x", 2},
        {"/* \n\r */ x", 3}, // in a comment only "\r\n" is one break
        {"/* **\n*/ x", 2},
        {"/* /* \n */ \n */ x", 3},
        {"ColorMaterial\nAmbientAndDiffuse x", 1},
        {"ColorMaterial\n\n/*\n*/ Emission\nx", 2},
        {"#line 40\nx", 40},
        {"#LINE 7\nx", 7},
        {"#line\t 1 2\nx", 12},
        {"#line\nx", 0},
        // The "\r" ends a directive and goes with it; the "\n" after it is a line break of its own.
        {"#line 40\r\nx", 41},
        {"#warning w\r\nx", 3},
        {"a\n#line 12 xPass", 12},
        // Long strings are counted eight bytes at a time: line feeds at every offset of a word and in the
        // tail, bytes that differ from a line feed in one bit only (\x8a, \x0b, \x08), and none at all.
        {"\"\n1234567\n1234567\n\n\n\n\n\n\n\n\" x", 11},
        {"\"\x8a\x8a\x0b\x0b\x08\x08\x0e\x2a\x8a\x0b\n\" x", 2},
        {"\"0123456789abcdef0123\" x", 1},
        {"\"0123456\n0123456\n01\n\" x", 4},
    };
    for (const Case& c : cases)
    {
        const std::vector<Lexed> tokens = Lex(c.text);
        // Asserted rather than expected, since back() on an empty vector is undefined.
        ASSERT_FALSE(tokens.empty()) << c.text;
        EXPECT_EQ(c.line, tokens.back().line) << c.text;
    }
    // The character ending the directive goes with it.
    EXPECT_EQ("TokPass", Spell(Lex("#line 12 xPass")));
    // Without a blank after the word there is no directive, and "#" may start an identifier.
    EXPECT_EQ("TokIdentifier:#line40", Spell(Lex("#line40")));

    // A directive ending the text sets the counter there.
    ShaderErrors errors;
    // Scanned by hand because Lex reports lines only with tokens, and here no token follows the
    // directive.
    SetCurrentShaderErrors(&errors);
    BeginScan("x\n#line 33", 10);
    while (NextToken() != TokEndOfInput)
    {
    }
    EXPECT_EQ(33, CurrentLine());
    EndScan();
    SetCurrentShaderErrors(nullptr);
}

TEST(ShaderLexer, LineDirectiveSaturatesInsteadOfWrapping)
{
    const std::string longRun = "#line " + std::string(255, '9') + "\nx\ny";
    const std::vector<Lexed> tokens = Lex(longRun);
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(INT_MAX, tokens[0].line);
    EXPECT_EQ(INT_MAX, tokens[1].line); // the next break does not wrap either

    // One more than INT_MAX, the smallest number that has to saturate.
    const std::vector<Lexed> justPast = Lex("#line 2147483648\nx");
    ASSERT_EQ(1u, justPast.size());
    EXPECT_EQ(INT_MAX, justPast[0].line);

    // Digits past the 255th are read with the directive, not as a number after it.
    const std::vector<Lexed> overLong = Lex("#line " + std::string(300, '0') + "5\nx");
    ASSERT_EQ(1u, overLong.size());
    EXPECT_EQ("TokIdentifier:x", Spell(overLong));
    // Only the first 255 digits form the number and they are all zeros, so the final 5 has no
    // effect.
    EXPECT_EQ(0, overLong[0].line);
}

// A message carries the line of its directive. Blanks before the text are dropped and those after
// it are kept, as in "bad thing ". A directive that is not terminated is an error even when it is
// a #warning, and these scans deliver no token after it.
TEST(ShaderLexer, DirectivesAndScanErrorsReachTheErrorList)
{
    struct Case
    {
        const char* text;
        const char* tokens;
        const char* messages;
    } cases[] = {
        {"Pass\n#warning check this\nPass", "TokPass TokPass", "2 warning check this\n"},
        {"#ERROR  bad thing \r\nPass", "TokPass", "1 error bad thing \n"},
        {"Pass\n#warning\nPass", "TokPass", "2 error Parse error: #warning not terminated\n"},
        {"#warning text at the end", "", "1 error Parse error: #warning not terminated\n"},
        {"#error text at the end", "", "1 error Parse error: #error not terminated\n"},
        {"Pass\n/* open /* */\n", "TokPass",
         "3 error Parse error: Block comment not closed (EOF in comment)\n"},
        {"#warning a\n#warning a\n#line 2\n#warning a\n", "", "1 warning a\n2 warning a\n"},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        // Runs the scan that fills the list, so it has to come before the check of the messages.
        EXPECT_EQ(c.tokens, Spell(Lex(c.text, &errors))) << c.text;
        EXPECT_EQ(c.messages, Messages(errors)) << c.text;
    }

    ShaderErrors errors;
    SetCurrentShaderErrors(&errors);
    BeginScan("a\nb", 3);
    NextToken();
    NextToken();
    // The error goes to the installed list with the scanner's current line, here 2 after reading
    // b, so the call belongs before EndScan.
    ReportParseError("syntax error");
    EndScan();
    SetCurrentShaderErrors(nullptr);
    EXPECT_EQ("2 error Parse error: syntax error\n", Messages(errors));
    EXPECT_TRUE(errors.HasErrors());
}

// Calls the scanner directly, since Lex would copy the texts and hide whether the returned
// pointers stay valid.
TEST(ShaderLexer, TokenTextsGrowPastOneStoreChunkAndStayValidUntilEndScan)
{
    const std::string program(100000, 'v');
    const std::string text = "first \"" + program + "\" " + std::string(40000, 'w') + " last";
    BeginScan(text.data(), text.size());
    ASSERT_EQ(TokIdentifier, NextToken());
    const char* first = GetTokenValue().text;
    ASSERT_EQ(TokString, NextToken());
    EXPECT_EQ(program.size(), GetTokenValue().length);
    // Comparing with a char pointer also checks that the text ends in a NUL right after its last
    // character.
    EXPECT_EQ(program, GetTokenValue().text);
    ASSERT_EQ(TokIdentifier, NextToken());
    EXPECT_EQ(40000u, std::strlen(GetTokenValue().text));
    // Looked at only after two far larger texts were stored, which must not have moved the first
    // one.
    EXPECT_STREQ("first", first);
    EndScan();

    // Texts of earlier tokens survive later ones.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "name" + std::to_string(i) + " ";
    BeginScan(many.data(), many.size());
    std::vector<const char*> texts;
    // Each word is an identifier, so the loop ends at the end of input and the count must be
    // exactly 5000.
    while (NextToken() == TokIdentifier)
        texts.push_back(GetTokenValue().text);
    ASSERT_EQ(5000u, texts.size());
    EXPECT_STREQ("name0", texts[0]);
    EXPECT_STREQ("name4999", texts[4999]);
    EndScan();
}

TEST(ShaderLexer, OutOfMemoryFailsTheScanWithAnError)
{
    struct Case
    {
        // With 0 BeginScan already fails and the scan yields no tokens. With 64 the first Pass
        // still comes out before memory runs out, and the rest of the text is not delivered.
        size_t limit;
        const char* tokens;
        const char* messages;
    } cases[] = {
        {0, "", "1 error Parse error: out of dynamic memory in yy_scan_bytes()\n"},
        {64, "TokPass", "1 error Parse error: out of dynamic memory in yy_get_next_buffer()\n"},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        SetScannerAllocationLimitForTesting(c.limit);
        const std::string tokens = Spell(Lex("Pass word Pass", &errors));
        // The limit is global, so it is lifted before the checks and before any other scan.
        SetScannerAllocationLimitForTesting(SIZE_MAX);
        EXPECT_EQ(c.tokens, tokens) << c.limit;
        EXPECT_EQ(c.messages, Messages(errors)) << c.limit;
    }
    // The next scan works again.
    EXPECT_EQ("TokPass TokIdentifier:word", Spell(Lex("Pass word")));

    // A null text with a length is read as empty, not dereferenced.
    BeginScan(nullptr, 5);
    EXPECT_EQ(TokEndOfInput, NextToken());
    EndScan();
}

TEST(ShaderErrors, OrderedByLineThenMessageWithoutDuplicates)
{
    ShaderErrors errors;
    errors.Add("b", 2, true);
    errors.Add("a", 2, true);
    errors.Add("z", 1, true);
    // The kind is not part of the comparison: the earlier warning stays and the error is lost,
    // which is why HasErrors is still false below.
    errors.Add("a", 2, false); // equal line and message: dropped
    // The fourth argument makes the entry survive ClearParseMessages.
    errors.Add("kept", 0, true, true);
    EXPECT_EQ("0 warning kept\n1 warning z\n2 warning a\n2 warning b\n", Messages(errors));
    EXPECT_FALSE(errors.HasErrors());
    errors.Add("e", -1, false);
    EXPECT_TRUE(errors.HasErrors());
    // Removes the error added just before as well, so HasErrors goes back to false.
    errors.ClearParseMessages();
    EXPECT_EQ("0 warning kept\n", Messages(errors));
    EXPECT_FALSE(errors.HasErrors());
}

// Warnings alone let the parse succeed. A scanner error cuts the token stream short, so the parser
// adds its own syntax error; both share a line, and the order by message puts "syntax error" last.
TEST(ShaderLexer, ScanMessagesThroughTheWholeParse)
{
    struct Case
    {
        std::string text;
        bool parses;
        const char* messages;
    } cases[] = {
        {"Shader \"x\" {\n#line 40\nbad }", false, "40 error Parse error: syntax error\n"},
        {"Shader \"x\" {\n#warning note\n}", true, "2 warning note\n"},
        {"Shader \"x\" {\n#warning\n}", false,
         "2 error Parse error: #warning not terminated\n2 error Parse error: syntax error\n"},
        {"Shader \"x\" { /* open\n\n", false,
         "3 error Parse error: Block comment not closed (EOF in comment)\n3 error Parse error: syntax "
         "error\n"},
        {"Shader \"x\" { } \"open", false, "1 error Parse error: syntax error\n"},
        // Text after a NUL byte is not dropped unseen.
        {std::string("Shader \"x\" { }\0junk", 20), false, "1 error Parse error: syntax error\n"},
        {"Shader \"x\" {\n#line " + std::string(40, '9') + "\n}", true, ""},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        // The parse takes the list as an argument, so nothing is installed here. A null result
        // means failure.
        std::unique_ptr<ParserShader> shader = ParseShaderText(c.text.data(), c.text.size(), 8, errors);
        EXPECT_EQ(c.parses, shader != nullptr) << c.text;
        EXPECT_EQ(c.messages, Messages(errors)) << c.text;
    }

    // Out of memory in the scanner fails the parse; the process goes on.
    ShaderErrors errors;
    SetScannerAllocationLimitForTesting(0);
    std::unique_ptr<ParserShader> shader = ParseShaderText("Shader \"x\" { }", 14, 8, errors);
    // Lifted before the checks, so that later tests can scan again whatever their outcome.
    SetScannerAllocationLimitForTesting(SIZE_MAX);
    EXPECT_EQ(nullptr, shader);
    EXPECT_EQ(
        "1 error Parse error: out of dynamic memory in yy_scan_bytes()\n1 error Parse error: syntax error\n",
        Messages(errors));
}
