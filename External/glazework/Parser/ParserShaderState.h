#pragma once
// The parse-time render state of a pass and its parts: channel bindings and texture stages. The grammar
// keeps a stack of these states (Category, SubShader, Pass, Fog and Material blocks push a copy of the
// top) and every render-state command changes the top entry.

#include <cstdint>
#include <map>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

// Which mesh channel feeds which vertex input, as written in "BindChannels" or a sub-program's "Bind".
struct ChannelBindings
{
    enum
    {
        kTargetCount = 29, // bind targets 0 to 28; entry 0 is never written
    };

    int32_t source[kTargetCount]; // -1: not bound
    uint32_t targetMask;          // bit t for every bound target t
    uint32_t sourceMask;          // bit s for every bound source s in 0 to 31

    ChannelBindings() { Clear(); }
    void Clear();

    // With validate, a pair IsValidChannelBinding refuses is reported into errors and not stored. A
    // target outside 0 to 28 is never stored.
    void Add(int sourceChannel, int target, bool validate, ShaderErrors* errors);
    // Stores every bound pair of from into into, as Add does without validation.
    static void Merge(ChannelBindings& into, const ChannelBindings& from);
};

// True for the pairs a fixed-function pass may bind; otherwise records
// "Invalid channel binding (%d to %d)" at line 0 (errors may be null).
bool IsValidChannelBinding(int sourceChannel, int target, ShaderErrors* errors);

// One "SetTexture" of a pass.
struct ParserTextureStage
{
    int32_t texture;        // property id of the stage's texture
    int32_t matrix;         // property id of the texture matrix, -1 none
    uint32_t colorCombiner; // combiner code: bits 0-7 last source, 8-15 operation, 16-23 first source, 24-31 scale
    uint32_t alphaCombiner;
    VectorVal constantColor;
    bool hasConstantColor;

    ParserTextureStage()
        : texture(-1), matrix(-1), colorCombiner(0x01010000u), alphaCombiner(0x01050004u),
          constantColor(0.0f, 0.0f, 0.0f, 0.0f), hasConstantColor(false)
    {
    }
};

// Tag ids (from the tag registry) mapped to tag ids.
typedef std::map<int32_t, int32_t> ParserTagMap;

struct ParserShaderState
{
    std::string name;
    int32_t depthTest; // 0 off, 1 to 8 comparison
    int32_t alphaTest; // 0 off
    FloatVal alphaTestRef;
    FloatVal shininess;
    int32_t cullMode; // 0 off, 1 front, 2 back
    bool depthWrite;
    bool lighting;
    bool alphaToMask;
    int32_t blendSrc;
    int32_t blendDst;
    int32_t blendSrcAlpha;
    int32_t blendDstAlpha;
    int32_t blendOp;
    int32_t blendOpAlpha;
    int32_t colorMask; // R 8, G 4, B 2, A 1
    VectorVal color;
    VectorVal diffuse;
    VectorVal ambient;
    VectorVal specular;
    VectorVal emission;
    bool separateSpecular;
    FloatVal fogStart;
    FloatVal fogEnd;
    FloatVal fogDensity;
    VectorVal fogColor;
    int32_t fogMode; // -1 global, 0 off, 1 linear, 2 exp, 3 exp2
    float offsetFactor;
    float offsetUnits;
    int32_t colorMaterial; // 0 none, 1 emission, 2 ambient and diffuse
    ChannelBindings bindings;
    ParserTagMap tags;
    int32_t lod;

    ParserShaderState() { SetDefaults(); }
    // The base state every parse starts from; the fog values reference the built-in fog properties.
    void SetDefaults();
};
