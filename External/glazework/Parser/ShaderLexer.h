#pragma once
// The scanner of shader description text. It is context-dependent: a few commands switch it into a
// lexical state with a small vocabulary of argument words. Keywords match without regard to case; at
// each position the longest match of the current state wins, and of equal lengths the rule listed first.
// Scanner state, the line counter and the current error list are process-global: one scan at a time,
// on one thread.

#include <cstddef>

class ShaderErrors;

namespace Glazework
{
enum LexState
{
    LexGeneral = 0,
    LexComparison,
    LexColorMask,
    LexTextureStage,
    LexFog,
    LexColorMaterial,
    LexTexGen,
    LexBindTarget,
    kLexStateCount
};

// Token codes. 0 is the end of input; 1 to 255 are single-character tokens (the character itself); the
// named tokens follow. Keyword tokens carry no value unless noted.
enum ShaderToken
{
    TokEndOfInput = 0,
    // A NUL byte inside the text: a character no rule claims, kept apart from the end of input.
    TokNulCharacter = 256,

    TokIdentifier = 258,  // text
    TokString,            // text between the quotes
    TokBracketName,       // text between the brackets
    TokNumber,            // number
    TokOn,                // integer 1
    TokOff,               // integer 0
    TokCullMode,          // integer: Front 1, Back 2
    TokBlendFactor,       // integer
    TokBlendOp,           // integer
    TokComparison,        // integer
    TokColorMask,         // integer bit mask R 8, G 4, B 2, A 1
    TokTexGenMode,        // integer
    TokBindTarget,        // integer
    TokFogMode,           // integer
    TokCombinerSource,    // integer
    TokTextureDimension,  // integer
    TokColorMaterialMode, // integer

    TokShader,
    TokProperties,
    TokRange,
    TokSubShader,
    TokCategory,
    TokPass,
    TokUsePass,
    TokGrabPass,
    TokFallback,
    TokDependency,
    TokTags,
    TokName,
    TokLOD,
    TokProgram,
    TokSubProgram,

    TokCull,
    TokZWrite,
    TokAlphaToMask,
    TokOffset,
    TokSeparateSpecular,
    TokLighting,
    TokMaterial,
    TokAmbient,
    TokDiffuse,
    TokSpecular,
    TokEmission,
    TokShininess,
    TokBlend,
    TokBlendOpCommand, // the "BlendOp" command word; its arguments are TokBlendOp
    TokBindChannels,
    TokColor,
    TokZTest,
    TokAlphaTest,
    TokColorMaskCommand, // the "ColorMask" command word (integer 0); its argument is TokColorMask
    TokFog,
    TokColorMaterial,
    TokBind,

    TokSetTexture,
    TokFloat,
    TokVector,
    TokMatrix,
    TokKeywords,
    TokConstBuffer,
    TokBindCB,
    TokSetBuffer,

    // Texture-stage words; TokStageConstantColor and TokStageOne differ from the blend factors of the
    // same spelling.
    TokStageConstantColor,
    TokCombine,
    TokStageOne,
    TokQuad,
    TokDouble,
    TokLerp,
    TokDot3,
    TokDot3RGBA,
    TokLightmapMode,
    TokTexGen,

    // Fog words.
    TokMode,
    TokDensity,

    kShaderTokenEnd
};

// The value of the token NextToken answered last. Which member holds it depends on the token: texts for
// identifiers, strings and bracket names (NUL-terminated, valid until EndScan), number for TokNumber,
// integer for the valued keywords (TokOn 1, TokOff 0).
struct ShaderTokenValue
{
    const char* text;
    size_t length;
    float number;
    int integer;
};

// Copies length bytes of text into a fresh input buffer (followed by two NUL bytes), sets the line to 1
// and the state to LexGeneral. A buffer that cannot be had is reported and the scan yields only the end
// of input. A scan still open is ended first; a null text scans as empty.
void BeginScan(const char* text, size_t length);
// The next token code; sets the token value where the token has one.
int NextToken();
const ShaderTokenValue& GetTokenValue();
// Frees the input buffer and every token text.
void EndScan();

int CurrentLine();
LexState GetLexState();
void SetLexState(LexState state);

// The list that receives the scan's and the grammar's messages, held for the duration of one parse
// (null: messages are dropped).
void SetCurrentShaderErrors(ShaderErrors* errors);
ShaderErrors* GetCurrentShaderErrors();

// Adds "Parse error: <message>" as an error at the current line.
void ReportParseError(const char* message);

// Tests only: the scanner's allocations fail once more than this many bytes have been asked for in one
// scan (SIZE_MAX, the default, lets them all through).
void SetScannerAllocationLimitForTesting(size_t bytes);

// The name of a token code for messages and tests ("TokPass", "'{'", "end of input").
const char* GetTokenName(int token);
} // namespace Glazework
