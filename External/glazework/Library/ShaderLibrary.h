#pragma once
// The shader library's process-global state: the global property sheet, the six default texture
// environments (one per dimension 0 to 5, answering when a texture property is found nowhere else)
// and the environments of the device's built-in textures. Created on first use (or by
// InitShaderLibrary), destroyed by CleanupShaderLibrary, which the shader class's clean-up runs at
// shutdown. Main thread only, not locked.

#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "core-math/Matrix4x4.h"

class Texture;
struct FloatVal;
struct VectorVal;

namespace Glazework
{
// The memory label of the registries and the sheets' maps.
const MemoryLabel kMemShaderLibrary = kMemRenderer;

// Creates the global sheet and the default environments once; later calls do nothing. Also registers
// the value resolvers with the device interface and the clean-up at shutdown.
void InitShaderLibrary();
// Releases the global sheet, destroys the default and built-in environments, then the property names,
// the tags and the keyword names.
void CleanupShaderLibrary();
// Makes the shader class's clean-up run CleanupShaderLibrary (done on first use of any registry).
void RegisterShaderLibraryCleanup();
// The keyword name registry sits with the shader assets, apart from this library: whoever connects the
// two installs its clean-up here, and CleanupShaderLibrary frees it with the other registries, so its
// indices start again after a clean-up as tag and property ids do. Null (the start): nothing to free.
typedef void (*KeywordRegistryCleanupFunc)();
void SetKeywordRegistryCleanupFunc(KeywordRegistryCleanupFunc func);

// Created on first use; valid until CleanupShaderLibrary.
PropertySheet* GetGlobalProperties();
// Dimension 0 to 5; null outside.
TexEnv* GetDefaultTexEnv(int dimension);
// The environment of built-in texture index (0 to kShaderTexCount - 1); null outside. It follows the
// binding kept in the device's built-in texture values (textureID and dimension).
TexEnv* GetBuiltinTexEnv(int index);
// Binds a texture (or null) to a built-in environment and the device's built-in value, writing the
// texel size as TexEnv::SetTextureAndTexelSize does. An index out of range is logged.
void SetBuiltinTextureEnv(int index, Texture* texture, Vector4f* outTexelSize, int builtinVectorIndex);

// A literal, or the value lookup of the property against sheet (PropertySheet.h).
float ResolveFloat(const FloatVal& value, const PropertySheet* sheet);
// The whole-vector property when set, else each component as ResolveFloat.
Vector4f ResolveVector(const VectorVal& value, const PropertySheet* sheet);
// The environment's own matrix, or the lookup of its matrix property as 16 floats.
Matrix4x4f ResolveTexEnvMatrix(const TexEnv& env, const PropertySheet* sheet);
} // namespace Glazework
