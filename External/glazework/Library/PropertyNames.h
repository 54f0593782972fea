#pragma once
// Shader property names and their ids. A name becomes an id once, and from then on every lookup is by
// id. Built-in parameter names of the device get ids with the built-in bits (vectors, matrices,
// textures; BuiltinShaderParams.h); every other name gets the next number of a running counter, 0
// first, in the order names are first seen in the process.
//
// The registry is created on the first PropertyNameToID, which builds the built-in name tables first,
// and lives until CleanupPropertyNames (the shader library's clean-up). Main thread only, not locked.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace Glazework
{
// The id of the name, registering it when it is new. A null name answers -1 (logged).
void PropertyNameToID(ShaderPropertyID& outID, const char* name);
ShaderPropertyID PropertyNameToID(const char* name);

// The name of an id: the built-in table's name for a built-in id, the registered name for a user id,
// "<noninit>" for -1 and for ids never handed out (or out of the built-in ranges). The text stays valid
// until CleanupPropertyNames.
const char* PropertyIDToName(ShaderPropertyID id);

// Frees the names and the registry, then the built-in name tables. The counter starts again at 0.
void CleanupPropertyNames();

// The names of texture dimensions as messages print them: "NONE", "1D", "2D", "3D", "cubemap", "any";
// "<unknown>" outside 0 to 5.
const char* GetTextureDimensionName(int dimension);
} // namespace Glazework
