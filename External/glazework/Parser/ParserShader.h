#pragma once
// What parsing a shader text yields: a ParserShader with its properties, its subshaders (Category blocks
// flattened), their passes and the compiled program blocks. Everything here is made by one parse and
// owned as the types show; the caller of ParseShaderText owns the result. Turning it into a runtime
// shader happens elsewhere; the parse records semantic errors into ShaderErrors and goes on.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "External/glazework/Parser/ParserShaderState.h"

class ShaderErrors;

struct ParserProperty
{
    enum Type
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4,
    };
    enum Flags
    {
        kHideInInspector = 1,
    };

    std::string name;
    std::string description;
    int32_t type;
    int32_t flags;
    float value[4]; // colour and vector: components; float: [0]; range: default, minimum, maximum
    std::string textureMatrixName;
    std::string textureDefaultName;
    int32_t textureDimension; // texture dimension token value; 5 for other types
    int32_t textureTexGen;    // texgen mode of the options; 0 otherwise

    ParserProperty() : type(kFloat), flags(0), value{0.0f, 0.0f, 0.0f, 0.0f}, textureDimension(5), textureTexGen(0) {}
};

struct ParserSubProgram
{
    struct VectorParam
    {
        std::string name;
        int32_t index;
        int32_t dimension; // 1 to 4
    };
    struct MatrixParam
    {
        std::string name;
        int32_t index;
        int32_t rows; // 3 or 4
    };
    struct TextureParam
    {
        std::string name;
        int32_t index;
        int32_t samplerUnit; // 0 to 7
        int32_t dimension;   // texture dimension token value
    };
    struct BufferParam
    {
        std::string name;
        int32_t index;
    };
    struct ConstBuffer
    {
        std::string name;
        std::vector<VectorParam> vectorParams;
        std::vector<MatrixParam> matrixParams;
        int32_t size;
    };

    std::string text;
    ChannelBindings bindings;
    uint64_t keywordMask; // bit i for shader keyword index i
    std::vector<VectorParam> vectorParams;
    std::vector<MatrixParam> matrixParams;
    std::vector<TextureParam> textureParams;
    std::vector<BufferParam> bufferParams;
    std::vector<ConstBuffer> constBuffers;
    std::vector<BufferParam> bufferBindings; // (name, index) of "BindCB"

    ParserSubProgram() : keywordMask(0) {}
};

// One "Program" block: its retained sub-programs in source order.
struct ParserProgram
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

namespace Glazework
{
struct ParserBasePass
{
    enum Type
    {
        kPass = 0,
        kUsePass = 1,
        kGrabPass = 2,
    };

    explicit ParserBasePass(int passType) : type(passType) {}
    virtual ~ParserBasePass() {}

    int32_t type;
};

struct ParserPass : ParserBasePass
{
    enum
    {
        kProgramSlotCount = 6, // indexed by program type 1 "vp" to 5 "dp"; slot 0 stays empty
    };

    ParserPass() : ParserBasePass(kPass) {}

    ParserShaderState state; // the state in force at the end of the pass
    std::vector<ParserTextureStage> stages;
    std::unique_ptr<ParserProgram> programs[kProgramSlotCount];
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kUsePass) {}

    std::string name; // "shader name/pass name", split when the shader is built
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kGrabPass) {}

    std::string name;        // upper-cased
    std::string textureName; // empty: the shared grab texture
    ParserTagMap tags;
};
} // namespace Glazework

struct ParserSubShader
{
    ParserSubShader() : lod(0) {}

    std::vector<std::unique_ptr<Glazework::ParserBasePass>> passes;
    ParserTagMap tags;
    int32_t lod;
};

struct ParserShader
{
    ParserShader() : fallbackOff(false) {}

    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies; // (name, shader name)
    bool fallbackOff;
};

// Renderer types of the graphics devices, as the sub-program filter reads them.
enum
{
    kParserRendererGLES20 = 8, // keeps "gles " sub-programs only
    kParserRendererGLES11 = 7, // keeps every sub-program
};

// Parses a shader text of length bytes (it need not end in NUL). Returns the owned result, or null when
// the text does not parse ("Parse error: ..." is then in errors). Sub-programs the renderer type does not
// want are skipped. Semantic errors are recorded into errors without failing; test HasErrors afterwards.
// Main thread only: one parse at a time.
std::unique_ptr<ParserShader> ParseShaderText(const char* text, size_t length, int rendererType, ShaderErrors& errors);

// The name of the shader being parsed (the quoted name once read); kept after the parse until the next
// one begins, for the messages of the shader asset and the shader model.
const std::string& GetParserShaderName();
// Replaces the current shader name (a shader lookup made during a build restores it this way).
void SetParserShaderName(const std::string& name);

// The keyword registry the "Keywords" blocks of sub-programs register their names with: it answers the
// keyword index (64 or more sets no bit). The shader keyword code installs it at start-up; until then
// every name answers 64 and sets nothing.
typedef int (*ParserKeywordIndexFunc)(const char* name);
void SetParserKeywordIndexFunc(ParserKeywordIndexFunc func);
