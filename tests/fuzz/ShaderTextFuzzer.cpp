// libFuzzer target for shader description text. The first input byte picks the renderer type whose
// sub-programs are kept (ES 2.0, ES 1.1 or another); the rest is the text. Each input is parsed twice:
// both parses must give the same records and the same messages, the messages must come ordered by
// line then message without repeats, and a failed parse must have said why. A text that parses is then
// built into a runtime shader against a headless device with ES 2.0 capabilities that makes programs
// without GL.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "External/glazework/Builder/ShaderBuilder.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "External/glazework/Parser/ParserShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "tests/External/glazework/Builder/FakeShaderDevice.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
// Floats by their bits, so NaNs compare equal to themselves.
void Put(std::string& out, float value)
{
    // Copying the bits avoids reading a float through an integer pointer, which the language does
    // not allow. 1.0f is written as 1065353216, and 0.0f and -0.0f give different text (0 and
    // 2147483648), so the comparison is stricter than ==.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    out += std::to_string(bits);
    out += ' ';
}
// Callers cast to long long because a plain int converts equally well to float, so a call without
// the cast would be ambiguous between the overloads.
void Put(std::string& out, long long value)
{
    out += std::to_string(value);
    out += ' ';
}
void Put(std::string& out, const std::string& text)
{
    // The length goes in front so that spaces, digits or line breaks inside the text cannot pass
    // for field borders: "a b" becomes "3:a b ".
    out += std::to_string(text.size());
    out += ':';
    out += text;
    out += ' ';
}
void Put(std::string& out, const FloatVal& value)
{
    Put(out, value.val);
    Put(out, static_cast<long long>(value.propertyID));
}
void Put(std::string& out, const VectorVal& value)
{
    Put(out, value.x);
    Put(out, value.y);
    Put(out, value.z);
    Put(out, value.w);
    Put(out, static_cast<long long>(value.propertyID));
}
void Put(std::string& out, const ParserTagMap& tags)
{
    // The count comes first, so the end of the tags cannot be mixed up with the numbers that
    // follow.
    Put(out, static_cast<long long>(tags.size()));
    for (const auto& tag : tags)
    {
        Put(out, static_cast<long long>(tag.first));
        Put(out, static_cast<long long>(tag.second));
    }
}
void Put(std::string& out, const ChannelBindings& bindings)
{
    for (int32_t source : bindings.source)
        Put(out, static_cast<long long>(source));
    Put(out, static_cast<long long>(bindings.targetMask));
    Put(out, static_cast<long long>(bindings.sourceMask));
}

void Put(std::string& out, const ParserShaderState& s)
{
    Put(out, s.name);
    for (int32_t v :
         {s.depthTest, s.alphaTest, s.cullMode, s.blendSrc, s.blendDst, s.blendSrcAlpha, s.blendDstAlpha,
          s.blendOp, s.blendOpAlpha, s.colorMask, s.fogMode, s.colorMaterial, s.lod})
        Put(out, static_cast<long long>(v));
    for (bool v : {s.depthWrite, s.lighting, s.alphaToMask, s.separateSpecular})
        Put(out, static_cast<long long>(v));
    // Pointers keep the braced list from copying the values. Each one writes its number and its
    // property, so two states with equal numbers but different properties still differ.
    for (const FloatVal* v : {&s.alphaTestRef, &s.shininess, &s.fogStart, &s.fogEnd, &s.fogDensity})
        Put(out, *v);
    for (const VectorVal* v : {&s.color, &s.diffuse, &s.ambient, &s.specular, &s.emission, &s.fogColor})
        Put(out, *v);
    Put(out, s.offsetFactor);
    Put(out, s.offsetUnits);
    Put(out, s.bindings);
    Put(out, s.tags);
}

void Put(std::string& out, const ParserSubProgram& p)
{
    Put(out, p.text);
    Put(out, p.bindings);
    // The mask is written as two 32-bit halves, each of which fits a long long without a sign:
    // 0x100000002 gives "2 1 ".
    Put(out, static_cast<long long>(p.keywordMask & 0xffffffffu));
    Put(out, static_cast<long long>(p.keywordMask >> 32));
    // Shared by the sub-program's own vectors and those of each constant buffer below, so both are
    // written in the same form.
    auto vectors = [&out](const std::vector<ParserSubProgram::VectorParam>& params)
    {
        Put(out, static_cast<long long>(params.size()));
        for (const auto& v : params)
        {
            Put(out, v.name);
            Put(out, static_cast<long long>(v.index));
            Put(out, static_cast<long long>(v.dimension));
        }
    };
    auto matrices = [&out](const std::vector<ParserSubProgram::MatrixParam>& params)
    {
        Put(out, static_cast<long long>(params.size()));
        for (const auto& m : params)
        {
            Put(out, m.name);
            Put(out, static_cast<long long>(m.index));
            Put(out, static_cast<long long>(m.rows));
        }
    };
    auto buffers = [&out](const std::vector<ParserSubProgram::BufferParam>& params)
    {
        Put(out, static_cast<long long>(params.size()));
        for (const auto& b : params)
        {
            Put(out, b.name);
            Put(out, static_cast<long long>(b.index));
        }
    };
    vectors(p.vectorParams);
    matrices(p.matrixParams);
    Put(out, static_cast<long long>(p.textureParams.size()));
    for (const auto& t : p.textureParams)
    {
        Put(out, t.name);
        Put(out, static_cast<long long>(t.index));
        Put(out, static_cast<long long>(t.samplerUnit));
        Put(out, static_cast<long long>(t.dimension));
    }
    buffers(p.bufferParams);
    Put(out, static_cast<long long>(p.constBuffers.size()));
    for (const auto& cb : p.constBuffers)
    {
        Put(out, cb.name);
        vectors(cb.vectorParams);
        matrices(cb.matrixParams);
        Put(out, static_cast<long long>(cb.size));
    }
    buffers(p.bufferBindings);
}

std::string Describe(const ParserShader* shader)
{
    // A real shader's text starts with the length of its name, a digit, so "null" can never equal
    // it. A parse that fails only once therefore shows up as a difference.
    if (shader == nullptr)
        return "null";
    std::string out;
    Put(out, shader->name);
    Put(out, shader->fallbackName);
    Put(out, static_cast<long long>(shader->fallbackOff));
    for (const auto& dependency : shader->dependencies)
    {
        Put(out, dependency.first);
        Put(out, dependency.second);
    }
    for (const ParserProperty& p : shader->properties)
    {
        Put(out, p.name);
        Put(out, p.description);
        Put(out, static_cast<long long>(p.type));
        Put(out, static_cast<long long>(p.flags));
        for (float v : p.value)
            Put(out, v);
        Put(out, p.textureMatrixName);
        Put(out, p.textureDefaultName);
        Put(out, static_cast<long long>(p.textureDimension));
        Put(out, static_cast<long long>(p.textureTexGen));
    }
    for (const auto& subShader : shader->subShaders)
    {
        // Subshaders and passes are written without a count; these markers show where each one
        // starts.
        out += "\nsubshader ";
        Put(out, subShader->tags);
        Put(out, static_cast<long long>(subShader->lod));
        for (const auto& base : subShader->passes)
        {
            out += "\npass ";
            Put(out, static_cast<long long>(base->type));
            // The type picks the static_cast, which checks nothing at run time, so it has to match
            // the real class of the object.
            if (base->type == Glazework::ParserBasePass::kPass)
            {
                const auto& pass = static_cast<const Glazework::ParserPass&>(*base);
                Put(out, pass.state);
                for (const ParserTextureStage& stage : pass.stages)
                {
                    Put(out, static_cast<long long>(stage.texture));
                    Put(out, static_cast<long long>(stage.matrix));
                    Put(out, static_cast<long long>(stage.colorCombiner));
                    Put(out, static_cast<long long>(stage.alphaCombiner));
                    Put(out, stage.constantColor);
                    Put(out, static_cast<long long>(stage.hasConstantColor));
                }
                for (const auto& program : pass.programs)
                {
                    // An empty slot still leaves a mark, so the same program in another slot gives
                    // another text.
                    out += program ? "\nprogram " : "\nnone ";
                    if (program)
                        for (const auto& sub : program->subPrograms)
                            Put(out, *sub);
                }
            }
            else if (base->type == Glazework::ParserBasePass::kUsePass)
                Put(out, static_cast<const Glazework::ParserUsePass&>(*base).name);
            else
            {
                // Every type other than the two above ends up here and is read as a grab pass. A
                // new kind of pass needs its own branch before this one.
                const auto& grab = static_cast<const Glazework::ParserGrabPass&>(*base);
                Put(out, grab.name);
                Put(out, grab.textureName);
                Put(out, grab.tags);
            }
        }
    }
    return out;
}

// Checks the order of the messages while writing them, so a call is useful even when its result is
// dropped.
std::string DescribeErrors(const ShaderErrors& errors)
{
    std::string out;
    const ShaderError* previous = nullptr;
    for (const ShaderError& error : errors.GetErrors())
    {
        // Ordered by line, then message, each pair once.
        if (previous != nullptr && !(*previous < error))
            __builtin_trap();
        previous = &error;
        Put(out, static_cast<long long>(error.line));
        Put(out, error.message);
        Put(out, static_cast<long long>(error.warning));
    }
    return out;
}

bool HasParseError(const ShaderErrors& errors)
{
    // 13 is the length of the prefix, trailing space included. A shorter or empty message compares
    // as unequal and does not throw, since position 0 is valid in any string.
    for (const ShaderError& error : errors.GetErrors())
        if (error.message.compare(0, 13, "Parse error: ") == 0)
            return true;
    return false;
}

// Set once before the first input and kept until the process ends.
FakeShaderDevice* gDevice = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls this once, before any input, so what is set up here is shared by all of
    // them.
    fuzzsetup::InitializeFuzzerThread();
    gDevice = new FakeShaderDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no renderer to pick, and size - 1 below would wrap to a huge
    // length.
    if (size == 0)
        return 0;
    static const int kRendererTypes[] = {kParserRendererGLES20, kParserRendererGLES11, 0, 5};
    // The remainder keeps the index within the four entries: byte 6 picks entry 2, renderer type
    // 0.
    const int rendererType = kRendererTypes[data[0] % 4];
    // The text has no terminating zero, so its length must go along with it. A one-byte input
    // gives length 0 and a pointer just past the data.
    const char* text = reinterpret_cast<const char*>(data) + 1;
    const size_t length = size - 1;

    // Each parse gets its own list, so that the messages can be compared.
    ShaderErrors firstErrors, secondErrors;
    std::unique_ptr<ParserShader> first = ParseShaderText(text, length, rendererType, firstErrors);
    std::unique_ptr<ParserShader> second = ParseShaderText(text, length, rendererType, secondErrors);

    // The second parse runs with whatever the first left in the process-wide registries. A result
    // that depends on such leftovers, tag numbers included, differs here.
    if (Describe(first.get()) != Describe(second.get()))
        __builtin_trap();
    if (DescribeErrors(firstErrors) != DescribeErrors(secondErrors))
        __builtin_trap();
    // A text that does not parse says so.
    if (first == nullptr && !HasParseError(firstErrors))
        __builtin_trap();

    if (first != nullptr)
    {
        ShaderDependencyList dependencies;
        // Built from the first parse only, as the second was just shown to be equal. Any text that
        // parses must build, whatever its messages. The build gets the first parse's list, so the
        // two lists have to be compared before this point.
        std::unique_ptr<IntShader> shader(BuildIntShader(*first, dependencies, false, firstErrors));
        if (shader == nullptr)
            __builtin_trap();
        // Called only for its order check, now over the messages of parse and build together.
        DescribeErrors(firstErrors);
    }

    // Tag and keyword names of the inputs fill the process-wide registries: start them afresh now and
    // then so a long run does not grow without bound.
    static unsigned inputs = 0;
    // Runs at input 4096, 8192 and so on, after both parses are compared, so the registries are
    // not reset between the two. Empty inputs return earlier and are not counted.
    if (++inputs % 4096 == 0)
        Glazework::CleanupShaderLibrary();
    return 0;
}
