/*
 * Builds the runtime shader tree top-down from the parsed text: ParseShader parses and then calls
 * BuildIntShader, which goes through subshaders, passes, programs and sub-programs, each level
 * handing its result to the one above. One ShaderErrors object travels down the whole chain, and
 * the passes of a subshader add the properties they use to that subshader's shared list. Failures
 * stay local where possible: an unresolved UsePass costs its subshader, and a bad GPU parameter
 * marks only its sub-program. The fallback and the dependencies come last, and ParseShader then
 * rejects a shader that still has no subshader.
 */
#include "External/glazework/Builder/ShaderBuilder.h"

#include <cmath>
#include <string>

#include "External/glazework/Library/GlazeworkProgram.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "External/glazework/Library/TexEnv.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"

namespace
{
const char* const kProgramErrors = "Shader program had errors";

// Runtime value forms: a literal keeps its value; a reference keeps only its id.
FloatVal ToRuntime(const FloatVal& value)
{
    // A propertyID of -1 marks a literal. So 0.5 with id -1 passes through unchanged, while 0.5
    // with id 7 becomes 0 with id 7.
    return value.propertyID == -1 ? value : FloatVal(0.0f, value.propertyID);
}

VectorVal ToRuntime(const VectorVal& value)
{
    VectorVal result;
    // A reference for the whole vector wins over its components, which are not even looked at.
    // Without one, each component is converted alone, so x may stay a literal while y refers to a
    // property.
    if (value.propertyID != -1)
    {
        result.propertyID = value.propertyID;
        return result; // components (0, -1)
    }
    result.x = ToRuntime(value.x);
    result.y = ToRuntime(value.y);
    result.z = ToRuntime(value.z);
    result.w = ToRuntime(value.w);
    return result;
}

void CopyBindings(const ChannelBindings& from, ChannelAssignments& to)
{
    to.Reset();
    for (int target = 0; target < ChannelBindings::kTargetCount; ++target)
    {
        // The shift binds tighter than the mask, so this tests bit number target: a targetMask of
        // 5 selects targets 0 and 2. A selected target with a negative source is still left
        // unbound.
        if ((from.targetMask >> target & 1u) != 0 && from.source[target] >= 0)
            to.Bind(from.source[target], target);
    }
}

void BuildDefaultProperties(const ParserShader& parsed, IntShader& shader)
{
    Glazework::PropertySheet* sheet = new Glazework::PropertySheet();
    for (const ParserProperty& property : parsed.properties)
    {
        const ShaderPropertyID id = Glazework::PropertyNameToID(property.name.c_str());
        switch (property.type)
        {
        // A color is stored as a vector like kVector, but its id is registered as a color before
        // the value is set.
        case ParserProperty::kColor:
            sheet->AddColorProperty(id);
            sheet->SetVector(id, Vector4f(property.value[0], property.value[1], property.value[2], property.value[3]));
            break;
        case ParserProperty::kVector:
            sheet->SetVector(id, Vector4f(property.value[0], property.value[1], property.value[2], property.value[3]));
            break;
        case ParserProperty::kFloat:
        // A range keeps only its default, value[0], in the sheet.
        case ParserProperty::kRange:
            sheet->SetFloat(id, property.value[0]);
            break;
        case ParserProperty::kTexture:
        {
            // An empty matrix name is passed as null, not as an empty string, so that "no matrix"
            // is distinct from a name.
            const Glazework::TexEnv env(property.textureMatrixName.empty() ? nullptr : property.textureMatrixName.c_str(),
                                        property.textureDefaultName.c_str(), property.textureDimension,
                                        property.textureTexGen);
            sheet->AddTexEnvProperty(id, env);
            break;
        }
        default:
            break;
        }
    }
    shader.SetDefaultProperties(sheet);
}

// "UsePass": the passes named after the last "/" of the shader named before it.
bool AppendUsePass(const Glazework::ParserUsePass& use, SubShader& target, ShaderDependencyList& dependencies,
                   bool searchDependencies, ShaderErrors& errors)
{
    // The last slash is the separator because shader names may contain slashes themselves:
    // "A/B/OUTLINE" gives shader "A/B" and pass "OUTLINE". A slash at position 0 would leave an
    // empty shader name and is refused like a missing one.
    const std::string::size_type slash = use.name.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.Add("UsePass: unable to separate shader/passname part in '" + use.name + "'", -1, false);
        return false;
    }
    const std::string shaderName = use.name.substr(0, slash);
    const std::string passName = use.name.substr(slash + 1);
    // The lookup can find or parse another shader; the dependency list goes along by pointer.
    IntShader* used = FindIntShader(shaderName, &dependencies, searchDependencies);
    // Passes are taken from the first subshader only. An unknown shader, or one without
    // subshaders, fails without a message here, unlike a malformed name.
    if (used == nullptr || used->GetSubShaderCount() == 0)
        return false;
    // Counts the appended passes as valid too.
    return SubShader::AppendPassesNamed(used->GetSubShader(0), passName, target) > 0;
}

bool IsValidVectorParam(const ParserSubProgram::VectorParam& param)
{
    return param.index >= 0 && param.dimension >= 1 && param.dimension <= 4;
}

// Three or four rows are accepted; the column count is not checked because BuildSubProgram always
// passes 4.
bool IsValidMatrixParam(const ParserSubProgram::MatrixParam& param)
{
    return param.index >= 0 && (param.rows == 3 || param.rows == 4);
}

bool IsValidTextureParam(const ParserSubProgram::TextureParam& param)
{
    // Sampler units 0 to 7 pass. This is a fixed bound on the unit number; the device's own limit
    // is compared with the number of textures later, in BuildSubProgram.
    return param.index >= 0 && param.samplerUnit >= 0 && param.samplerUnit < 8 && param.dimension >= kTexDimNone &&
           param.dimension <= kTexDimAny;
}
} // namespace

IntShader* ParseShader(const char* text, size_t length, ShaderDependencyList& dependencies, bool searchDependencies,
                       std::unique_ptr<ParserShader>& outParsed, ShaderErrors& errors, int rendererType)
{
    errors.ClearParseMessages();
    // A null text is parsed as an empty one, and its length is forced to 0 so that a stray length
    // cannot read past the empty string.
    outParsed = ParseShaderText(text != nullptr ? text : "", text != nullptr ? length : 0, rendererType, errors);
    if (outParsed == nullptr)
        return nullptr;
    // Only errors recorded up to this point stop the build. Those added while building, such as a
    // UsePass without a slash, do not by themselves discard the shader.
    if (errors.HasErrors())
        return nullptr;
    IntShader* shader = BuildIntShader(*outParsed, dependencies, searchDependencies, errors);
    // The count is taken after BuildIntShader has added the fallback, so it covers more than the
    // text's own subshaders.
    if (shader->GetSubShaderCount() > 0)
        return shader;
    if (!outParsed->fallbackOff)
        errors.Add("No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}

IntShader* BuildIntShader(const ParserShader& parsed, ShaderDependencyList& dependencies, bool searchDependencies,
                          ShaderErrors& errors)
{
    // Without a search the list is an output of this build and starts empty. With a search it is
    // input for the lookups and must keep its entries.
    if (!searchDependencies)
        dependencies.clear();
    IntShader* shader = new IntShader();

    // The test for an empty fallback comes first because a shader with neither name nor fallback
    // would otherwise compare equal and be reported as falling back to itself. A real
    // self-reference is reported and never stored.
    if (parsed.fallbackName.empty() || parsed.fallbackName != parsed.name)
        shader->SetFallbackName(parsed.fallbackName);
    else
        errors.Add("can't fallback to the same shader name '" + parsed.fallbackName + "'", 0, true);

    shader->GetDependencies() = parsed.dependencies;
    BuildDefaultProperties(parsed, *shader);

    for (const std::unique_ptr<ParserSubShader>& parsedSubShader : parsed.subShaders)
    {
        // A subshader that comes back null is skipped, and the remaining ones are still tried in
        // the order of the text.
        if (SubShader* subShader = BuildSubShader(*parsedSubShader, dependencies, searchDependencies, errors))
            shader->AddSubShader(subShader);
    }

    // The fallback is added after the loop, behind the shader's own subshaders, so these keep
    // their place at the front.
    shader->AddFallback(parsed.name, &dependencies, searchDependencies);
    shader->ResolveDependencies(parsed.name, &dependencies, searchDependencies);
    return shader;
}

SubShader* BuildSubShader(const ParserSubShader& parsed, ShaderDependencyList& dependencies, bool searchDependencies,
                          ShaderErrors& errors)
{
    SubShader* subShader = new SubShader();
    // Only a hint for the usual case: one UsePass entry can append several passes.
    subShader->GetPasses().reserve(parsed.passes.size());
    for (const std::unique_ptr<Glazework::ParserBasePass>& parsedPass : parsed.passes)
    {
        switch (parsedPass->type)
        {
        case Glazework::ParserBasePass::kPass:
            subShader->AddPass(BuildPass(static_cast<const Glazework::ParserPass&>(*parsedPass), errors,
                                         subShader->GetReferencedProperties()));
            subShader->SetValidPassCount(subShader->GetValidPassCount() + 1);
            break;
        case Glazework::ParserBasePass::kGrabPass:
            subShader->AddPass(BuildGrabPass(static_cast<const Glazework::ParserGrabPass&>(*parsedPass)));
            subShader->SetValidPassCount(subShader->GetValidPassCount() + 1);
            break;
        case Glazework::ParserBasePass::kUsePass:
            if (!AppendUsePass(static_cast<const Glazework::ParserUsePass&>(*parsedPass), *subShader, dependencies,
                               searchDependencies, errors))
            {
                // One unresolved UsePass gives up the whole subshader, including the passes
                // already built for it; BuildIntShader then goes on with the next one.
                delete subShader;
                return nullptr;
            }
            break;
        default:
            break;
        }
    }
    subShader->GetTags() = parsed.tags;
    subShader->SetLOD(parsed.lod);
    return subShader;
}

Pass* BuildPass(const Glazework::ParserPass& parsed, ShaderErrors& errors, ShaderPropertyIDList& referenced)
{
    Pass* pass = new Pass(Pass::kNormal);
    ShaderState& state = pass->GetState();
    // The state also records the properties it refers to in the subshader's list, which the
    // texture stages below extend.
    state.BuildFrom(parsed.state, referenced);
    CopyBindings(parsed.state.bindings, pass->GetChannelAssignments());
    pass->GetTags() = parsed.state.tags;
    pass->SetName(parsed.state.name);

    uint32_t programChannels = 0;
    // Slot 0 is skipped; program slots start at 1.
    for (int slot = 1; slot < Glazework::ParserPass::kProgramSlotCount; ++slot)
    {
        if (parsed.programs[slot] == nullptr)
            continue;
        Glazework::Program* program = BuildProgram(*parsed.programs[slot], errors);
        programChannels |= state.SetProgram(slot, program);
        // This gives up the reference BuildProgram returned. It has to follow SetProgram, and
        // program must not be used after it.
        program->Release();
    }
    // The channels of all programs are merged into the existing mask, so bits already set on the
    // pass survive.
    pass->SetProgramChannelMask(pass->GetProgramChannelMask() | programChannels);

    std::vector<Glazework::TextureStage> stages(parsed.stages.size());
    for (size_t i = 0; i < parsed.stages.size(); ++i)
    {
        const ParserTextureStage& from = parsed.stages[i];
        Glazework::TextureStage& to = stages[i];
        to.texture = from.texture;
        to.matrix = from.matrix;
        to.colorCombiner = from.colorCombiner;
        to.alphaCombiner = from.alphaCombiner;
        AddReferencedProperty(referenced, from.matrix);
        if (from.hasConstantColor)
        {
            to.constantColor = ToRuntime(from.constantColor);
            to.hasConstantColor = true;
            AddReferencedProperties(referenced, from.constantColor);
        }
    }
    pass->SetTextureStages(stages.empty() ? nullptr : stages.data(), static_cast<int>(stages.size()));
    return pass;
}

Pass* BuildGrabPass(const Glazework::ParserGrabPass& parsed)
{
    Pass* pass = new Pass(Pass::kGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(Glazework::PropertyNameToID(parsed.textureName.c_str()));
    return pass;
}

Glazework::Program* BuildProgram(const ParserProgram& parsed, ShaderErrors& errors)
{
    Glazework::Program* program = new Glazework::Program(static_cast<int>(parsed.subPrograms.size()));
    // A sub-program the device cannot use arrives as null but is still passed on with its keyword
    // mask.
    for (const std::unique_ptr<ParserSubProgram>& subProgram : parsed.subPrograms)
        program->AddSubProgram(BuildSubProgram(*subProgram, errors), subProgram->keywordMask);
    return program;
}

SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors)
{
    // Checked before anything is allocated, so a refused text needs no clean-up.
    if (!IsGpuProgramTextSupported(parsed.text.c_str()))
        return nullptr;
    SubProgram* subProgram = new SubProgram();
    subProgram->Create(parsed.text, nullptr, &errors);

    ChannelAssignments& bindings = subProgram->GetBindings();
    // Bindings are chosen in three steps: those Create found in the text win, then the parsed
    // ones, and if both leave the target map empty, source 0 is bound to the vertex position so
    // that the program has some input.
    if (bindings.GetTargetMap() == 0)
        CopyBindings(parsed.bindings, bindings);
    if (bindings.GetTargetMap() == 0)
        bindings.Bind(0, kVertexCompVertex);

    // Indices, dimensions, rows and units come from the text: out-of-range ones would index the device's
    // fixed tables, so they are refused and the sub-program marked as broken.
    bool badParameter = false;
    GpuProgramParameters& params = subProgram->GetParams(0);
    for (const ParserSubProgram::VectorParam& param : parsed.vectorParams)
    {
        if (IsValidVectorParam(param))
            params.AddVectorParam(param.index, param.dimension, param.name.c_str());
        else
            badParameter = true;
    }
    for (const ParserSubProgram::MatrixParam& param : parsed.matrixParams)
    {
        if (IsValidMatrixParam(param))
            params.AddMatrixParam(param.index, param.name.c_str(), param.rows, 4);
        else
            badParameter = true;
    }
    params.BuildIndex();
    int textureCount = 0;
    for (const ParserSubProgram::TextureParam& param : parsed.textureParams)
    {
        if (!IsValidTextureParam(param))
        {
            badParameter = true;
            continue;
        }
        params.AddTextureParam(param.index, param.samplerUnit, param.name.c_str(),
                               static_cast<TextureDimension>(param.dimension));
        // Refused textures are not counted, as the loop continues before reaching this line.
        ++textureCount;
    }
    for (const ParserSubProgram::BufferParam& param : parsed.bufferParams)
    {
        if (param.index >= 0)
            params.AddBufferParam(param.index, param.name.c_str());
        else
            badParameter = true;
    }
    // One message covers the sub-program however many parameters were refused; the valid ones stay
    // registered.
    if (badParameter)
        errors.Add(kProgramErrors, 0, false);

    GpuProgram* gpuProgram = subProgram->GetGpuProgram();
    // Exceeding the texture units disables the program without an error: with maxTexUnits at 4, a
    // fifth accepted texture is enough. The sub-program is returned in either case.
    if (gpuProgram != nullptr && (badParameter || textureCount > gGraphicsCaps.maxTexUnits))
        gpuProgram->SetNotSupported(true);
    return subProgram;
}
