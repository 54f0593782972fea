#include "External/glazework/Library/ShaderLibrary.h"

#include <cstring>

#include "External/glazework/Library/PropertyNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Shader.h"

namespace
{
Glazework::PropertySheet* gGlobalProperties = nullptr;
Glazework::TexEnv* gDefaultTexEnvs[kTexDimAny + 1] = {};
Glazework::TexEnv* gBuiltinTexEnvs = nullptr;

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

void InitShaderLibrary()
{
    if (gGlobalProperties != nullptr)
        return;
    RegisterShaderLibraryCleanup();
    SetShaderValueResolvers(&ResolveFloat, &ResolveVector);
    gGlobalProperties = new PropertySheet();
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
    CleanupPropertyNames();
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
    return &gBuiltinTexEnvs[index];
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
    return Vector4f(ResolveFloat(value.x, sheet), ResolveFloat(value.y, sheet), ResolveFloat(value.z, sheet),
                    ResolveFloat(value.w, sheet));
}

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
