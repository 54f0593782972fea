// HalvoEngine.RenderTexture: the size it is described with (not of surfaces it may not have yet).

#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace
{
// An object that the conversion cannot deliver gives the script a width of 0; the pointer is
// tested before it is used.
int RenderTexture_Internal_GetWidth(ScriptingObjectWrapper* texture)
{
    RenderTexture* object = WrapperToObjectOrThrow<RenderTexture>(texture);
    return object != nullptr ? object->GetDataWidth() : 0;
}

// Same path and same 0 fallback as the width, so a texture without an object reads as 0 by 0.
int RenderTexture_Internal_GetHeight(ScriptingObjectWrapper* texture)
{
    RenderTexture* object = WrapperToObjectOrThrow<RenderTexture>(texture);
    return object != nullptr ? object->GetDataHeight() : 0;
}

// The casts drop each function's signature, so the compiler cannot notice when a parameter or
// return type stops matching the managed declaration.
const InternalCallEntry kRenderTextureInternalCalls[] = {
    {"HalvoEngine.RenderTexture::Internal_GetWidth", reinterpret_cast<const void*>(&RenderTexture_Internal_GetWidth)},
    {"HalvoEngine.RenderTexture::Internal_GetHeight",
     reinterpret_cast<const void*>(&RenderTexture_Internal_GetHeight)},
};
} // namespace

InternalCallGroup GetRenderTextureInternalCalls()
{
    return {kRenderTextureInternalCalls, sizeof(kRenderTextureInternalCalls) / sizeof(kRenderTextureInternalCalls[0])};
}
