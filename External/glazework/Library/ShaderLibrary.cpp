/*
 * Builds, hands out and destroys the process-wide state that shader values fall back on, and
 * connects it to the device interface and the cameras through installed function pointers. The
 * accessors run InitShaderLibrary first, so whichever is called first creates the whole set, and a
 * non-null gGlobalProperties marks that as done. CleanupShaderLibrary takes the set down and nulls
 * the pointers, so a later accessor builds a new one; environments and property ids obtained
 * earlier must not be kept across it. The Resolve functions turn a literal or a property reference
 * into a value.
 */
#include "External/glazework/Library/ShaderLibrary.h"

#include <climits>
#include <cstring>

#include "External/glazework/Library/IntShader.h"
#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/TagRegistry.h"
#include "External/glazework/Library/TexEnvTexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shader.h"
#include "Runtime/Shaders/CameraStepHooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
Glazework::PropertySheet* gGlobalProperties = nullptr;
// Indexed directly by dimension, hence one entry more than the highest value, kTexDimAny.
Glazework::TexEnv* gDefaultTexEnvs[kTexDimAny + 1] = {};
Glazework::TexEnv* gBuiltinTexEnvs = nullptr;
Glazework::KeywordRegistryCleanupFunc gKeywordRegistryCleanup = nullptr;

// Cameras publish their matrices and depth textures as globals of every shader.
void SetCameraGlobalMatrix(const char* name, const Matrix4x4f& value)
{
    Glazework::GetGlobalProperties()->SetFloatArray(Glazework::PropertyNameToID(name), 16, value.GetPtr());
}

// A render texture publishes itself under the id; null has no object to do that, so the empty
// binding is written straight to the global sheet.
void SetCameraGlobalTexture(const char* name, RenderTexture* texture)
{
    const ShaderPropertyID id = Glazework::PropertyNameToID(name);
    if (texture != nullptr)
        texture->SetGlobalTexture(id);
    else
        Glazework::GetGlobalProperties()->SetTexture(id, nullptr);
}

void InstallCameraGlobals(bool install)
{
    // Starting from the current hooks keeps whatever else the struct holds when the changed copy
    // is written back.
    CameraStepHooks hooks = GetCameraStepHooks();
    hooks.setGlobalMatrix = install ? &SetCameraGlobalMatrix : nullptr;
    hooks.setGlobalTexture = install ? &SetCameraGlobalTexture : nullptr;
    SetCameraStepHooks(hooks);
}

void CreateBuiltinTexEnvs()
{
    if (gBuiltinTexEnvs == nullptr)
        gBuiltinTexEnvs = new Glazework::TexEnv[kShaderTexCount];
}
} // namespace

namespace Glazework
{
void RegisterShaderLibraryCleanup()
{
    Shader::SetLibraryCleanupFunc(&CleanupShaderLibrary);
}

void SetKeywordRegistryCleanupFunc(KeywordRegistryCleanupFunc func)
{
    gKeywordRegistryCleanup = func;
}

void InitShaderLibrary()
{
    if (gGlobalProperties != nullptr)
        return;
    RegisterShaderLibraryCleanup();
    SetGlobalMaximumShaderLOD(INT_MAX);
    SetShaderValueResolvers(&ResolveFloat, &ResolveVector);
    // Program parameters and scripts name properties through this registry.
    SetPropertyNameToIDFunc(static_cast<ShaderPropertyID (*)(const char*)>(&PropertyNameToID));
    InstallTextureHooks();
    // Set before the steps below, so a call to GetGlobalProperties made during them meets the
    // guard at the top instead of starting a second initialisation.
    gGlobalProperties = new PropertySheet();
    InstallCameraGlobals(true);
    for (int dimension = kTexDimNone; dimension <= kTexDimAny; ++dimension)
        gDefaultTexEnvs[dimension] = new TexEnv(nullptr, nullptr, dimension, kTexGenDisabled);
    CreateBuiltinTexEnvs();
}

void CleanupShaderLibrary()
{
    if (gGlobalProperties != nullptr)
    {
        gGlobalProperties->Release();
        gGlobalProperties = nullptr;
    }
    for (TexEnv*& env : gDefaultTexEnvs)
    {
        delete env;
        env = nullptr;
    }
    delete[] gBuiltinTexEnvs;
    gBuiltinTexEnvs = nullptr;
    // A matrix hook left installed would call GetGlobalProperties and so rebuild the library at
    // the next camera matrix.
    InstallCameraGlobals(false);
    CleanupPropertyNames();
    CleanupTagRegistry();
    if (gKeywordRegistryCleanup != nullptr)
        gKeywordRegistryCleanup();
    SetPropertyNameToIDFunc(nullptr);
    SetShaderValueResolvers(nullptr, nullptr);
}

PropertySheet* GetGlobalProperties()
{
    InitShaderLibrary();
    return gGlobalProperties;
}

TexEnv* GetDefaultTexEnv(int dimension)
{
    if (dimension < kTexDimNone || dimension > kTexDimAny)
        return nullptr;
    InitShaderLibrary();
    return gDefaultTexEnvs[dimension];
}

TexEnv* GetBuiltinTexEnv(int index)
{
    if (index < 0 || index >= kShaderTexCount)
        return nullptr;
    InitShaderLibrary();
    TexEnv& env = gBuiltinTexEnvs[index];
    // The texture system binds built-ins in the device's values; the environment follows them.
    if (GfxDevice* device = GetGraphicsDevice())
    {
        const BuiltinTextureValue& value = device->GetBuiltinParamValues().GetTextureParam(index);
        // Only a differing texture id causes a rebind, so repeated calls with an unchanged binding
        // cost one comparison. Without a device the environment is answered as it stands.
        if (value.textureID != env.GetAssignedTextureID())
            env.SetTexture(value.textureID, value.dimension, FindTexture(value.textureID), nullptr);
    }
    return &env;
}

void SetBuiltinTextureEnv(int index, Texture* texture, Vector4f* outTexelSize, int builtinVectorIndex)
{
    TexEnv* env = GetBuiltinTexEnv(index);
    if (env == nullptr)
    {
        ErrorString(FormatString("Built-in texture index %d is out of range", index));
        return;
    }
    env->SetTextureAndTexelSize(texture, outTexelSize, builtinVectorIndex);
    if (GfxDevice* device = GetGraphicsDevice())
    {
        // The new binding has to reach the device's value too: otherwise the next GetBuiltinTexEnv
        // would see two different ids and put the device's old texture back into the environment.
        BuiltinTextureValue& value = device->GetBuiltinParamValues().GetWritableTextureParam(index);
        value.textureID = env->GetAssignedTextureID();
        value.dimension = env->GetBoundDimension();
    }
}

float ResolveFloat(const FloatVal& value, const PropertySheet* sheet)
{
    if (value.propertyID == -1)
        return value.val;
    return LookupFloat(value.propertyID, sheet);
}

Vector4f ResolveVector(const VectorVal& value, const PropertySheet* sheet)
{
    if (value.propertyID != -1)
        return LookupVector(value.propertyID, sheet);
    // Components resolve independently: with x a literal 0.5 and y naming a property, x stays 0.5
    // while y goes through LookupFloat.
    return Vector4f(ResolveFloat(value.x, sheet), ResolveFloat(value.y, sheet), ResolveFloat(value.z, sheet),
                    ResolveFloat(value.w, sheet));
}

// A matrix property, when set, takes precedence over the environment's own matrix. The looked-up
// floats are copied out at once because the pointer may lead into a sheet's float store, which a
// later SetFloatArray can move.
Matrix4x4f ResolveTexEnvMatrix(const TexEnv& env, const PropertySheet* sheet)
{
    if (env.GetMatrixProperty() == -1)
        return env.GetTextureMatrix();
    int count = 0;
    const float* values = LookupFloatArray(env.GetMatrixProperty(), 16, sheet, &count);
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, values, sizeof(float) * static_cast<size_t>(count));
    return matrix;
}
} // namespace Glazework
