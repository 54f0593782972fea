/*
 * Adapts the shader builder to the callback tables through which the runtime library and the
 * cameras reach it. InstallShaderBuilder registers the small functions here, and control later
 * comes back through them, for instance when a shader asset is parsed or the model looks up
 * another shader by name. Parses can nest, because a lookup may parse the shader it finds, and
 * they share one process-wide parser shader name, which the lookup saves and restores.
 */
#include "External/glazework/Builder/ShaderBuilderHooks.h"

#include <memory>
#include <string>

#include "External/glazework/Builder/ShaderBuilder.h"
#include "External/glazework/Library/Pass.h"
#include "External/glazework/Library/ShaderKeywords.h"
#include "External/glazework/Library/ShaderLibrary.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"

namespace
{
int CurrentRendererType()
{
    GfxDevice* device = GetGraphicsDevice();
    // Without a device the text is parsed as for GLES 2.0, so parsing does not depend on graphics
    // being up.
    return device != nullptr ? device->GetRenderer() : kParserRendererGLES20;
}

IntShader* ParseShaderAsset(const char* text, size_t length, ShaderDependencyIDs& dependencies, bool searchDependencies,
                            std::string& outName, ShaderErrors& errors)
{
    std::unique_ptr<ParserShader> parsed;
    IntShader* shader = ParseShader(text, length, dependencies, searchDependencies, parsed, errors,
                                    CurrentRendererType());
    // The name is read from the parser and not from parsed, which is null when the text did not
    // parse. Nested lookups restore it, so it still belongs to this text. The parse tree itself is
    // freed on return.
    outName = GetParserShaderName();
    return shader;
}

void DestroyIntShader(IntShader* shader)
{
    delete shader;
}

void PostParseIntShader(IntShader* shader, Pass** shadowCaster, Pass** shadowCollector)
{
    // PostParse must run first, so that both passes are looked up in the shader as that step
    // leaves it.
    shader->PostParse();
    *shadowCaster = shader->FindPassWithLightMode(Glazework::kLightModeShadowCaster);
    *shadowCollector = shader->FindPassWithLightMode(Glazework::kLightModeShadowCollector);
}

int CountSubShaders(const IntShader* shader)
{
    return shader->GetSubShaderCount();
}

// The lookup keeps the name of the shader being parsed: finding a shader may parse it.
IntShader* LookupIntShader(const std::string& name, ShaderDependencyList* dependencies, bool searchDependencies)
{
    // This has to be a copy, since a nested parse overwrites the parser's name.
    const std::string parsing = GetParserShaderName();
    // Stands in for a null list so that a reference can be passed; whatever is added to it is
    // dropped on return.
    ShaderDependencyList none;
    Shader* shader = FindShaderForParser(name.c_str(), dependencies != nullptr ? *dependencies : none,
                                         searchDependencies);
    SetParserShaderName(parsing);
    return shader != nullptr ? shader->GetParsedShader() : nullptr;
}

void SetCameraShaderKeyword(const char* name, bool enabled)
{
    // The name is turned into its keyword index on every call, so the camera code needs to know
    // only names.
    const int index = ShaderKeyword::Create(name);
    if (enabled)
        Glazework::EnableGlobalKeyword(index);
    else
        Glazework::DisableGlobalKeyword(index);
}
} // namespace

void InstallShaderBuilder()
{
    ShaderBuilderHooks hooks = {};
    hooks.initLibrary = &Glazework::InitShaderLibrary;
    hooks.cleanupLibrary = &Glazework::CleanupShaderLibrary;
    hooks.parse = &ParseShaderAsset;
    hooks.destroy = &DestroyIntShader;
    hooks.postParse = &PostParseIntShader;
    hooks.subShaderCount = &CountSubShaders;
    SetShaderBuilderHooks(hooks);
    SetIntShaderLookupFunc(&LookupIntShader);
    SetParserKeywordIndexFunc(&ShaderKeyword::Create);
    Glazework::SetKeywordRegistryCleanupFunc(&ShaderKeyword::Cleanup);

    // The current camera hooks are read, changed and written back, so that entries set by others
    // survive.
    CameraStepHooks cameraHooks = GetCameraStepHooks();
    cameraHooks.setShaderKeyword = &SetCameraShaderKeyword;
    cameraHooks.findShader = &FindSupportedShader;
    SetCameraStepHooks(cameraHooks);
}

void UninstallShaderBuilder()
{
    // A default-constructed table replaces the whole set at once.
    SetShaderBuilderHooks(ShaderBuilderHooks());
    SetIntShaderLookupFunc(nullptr);
    SetParserKeywordIndexFunc(nullptr);
    Glazework::SetKeywordRegistryCleanupFunc(nullptr);
    CameraStepHooks cameraHooks = GetCameraStepHooks();
    cameraHooks.setShaderKeyword = nullptr;
    SetCameraStepHooks(cameraHooks);
}
