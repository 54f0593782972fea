// HalvoEngine.Texture and Texture2D: the size of any texture, and the 2D texture's creation, pixels,
// upload and image loading. Pixel access and Apply raise on a texture scripts may not read before the
// engine is reached; the work is the texture's own.

#include <cstring>

#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// A texture whose pixels scripts may not touch raises; the answer says whether to go on.
bool CheckReadableForScripts(const Texture2D& texture)
{
    if (texture.IsReadable())
        return true;
    // After raising, the method still returns false, and callers stop on that value; they do not
    // rely on the raise to leave the native code.
    ThrowScriptEngineError("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                           "can make the texture readable in the Texture Import Settings.",
                           texture.GetName());
    return false;
}

// Joins two gates: self must convert, and the texture must be readable. Either failure gives null
// after its own error, so the pixel natives and Apply need just one test.
Texture2D* ReadableSelf(ScriptingObjectWrapper* self)
{
    Texture2D* texture = SelfToObjectOrThrow<Texture2D>(self);
    return texture != nullptr && CheckReadableForScripts(*texture) ? texture : nullptr;
}

// Converts to the base Texture, so it serves any kind of texture, and it skips the readability
// check because only a size is read.
int Texture_Internal_GetWidth(ScriptingObjectWrapper* texture)
{
    Texture* object = WrapperToObjectOrThrow<Texture>(texture);
    return object != nullptr ? object->GetDataWidth() : 0;
}

int Texture_Internal_GetHeight(ScriptingObjectWrapper* texture)
{
    Texture* object = WrapperToObjectOrThrow<Texture>(texture);
    return object != nullptr ? object->GetDataHeight() : 0;
}

// Self has no native object yet, so it is not converted as elsewhere. The order matters: the
// object is made, given an id, reset and initialised, and only then tied to the wrapper, so a
// script never holds a wrapper to a texture whose setup failed.
void Texture2D_Internal_Create(ScriptingObjectWrapper* self, int width, int height, int format, ScriptingBool mipmap,
                               ScriptingBool linear)
{
    Texture2D* texture = static_cast<Texture2D*>(ProduceObject<Texture2D>(kMemBaseObject, CreateAndRegister));
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap != 0 ? Texture2D::kMipmapMask : 0, 1))
    {
        // The wrapper is not connected yet, so nothing else here would release the new object; it
        // is destroyed before the error is raised.
        DestroySingleObject(texture);
        ThrowScriptEngineError("Failed to create texture because of invalid parameters.");
        return;
    }
    // The flag is inverted on its way in: linear true stores 0, linear false stores 1.
    texture->SetStoredColorSpace(linear != 0 ? 0 : 1);
    ConnectScriptingWrapperToObject(self, texture);
    texture->PostLoad(4);
}

ColorRGBAf Texture2D_GetPixel(ScriptingObjectWrapper* self, int x, int y)
{
    Texture2D* texture = ReadableSelf(self);
    // When the gate fails the script gets a default-constructed color. The coordinates are passed
    // on without a range check here.
    return texture != nullptr ? texture->GetPixel(0, x, y) : ColorRGBAf();
}

void Texture2D_INTERNAL_CALL_SetPixel(ScriptingObjectWrapper* self, int x, int y, const ColorRGBAf* color)
{
    if (Texture2D* texture = ReadableSelf(self))
        texture->SetPixel(0, x, y, *color);
}

MonoArray* Texture2D_GetPixels(ScriptingObjectWrapper* self, int x, int y, int blockWidth, int blockHeight,
                               int miplevel)
{
    Texture2D* texture = ReadableSelf(self);
    MonoManager* manager = GetMonoManagerPtr();
    if (texture == nullptr || manager == nullptr)
        return nullptr;
    // In 64 bits: two large sides must not wrap into a small array the block read then overruns.
    const int64_t count = static_cast<int64_t>(blockWidth) * static_cast<int64_t>(blockHeight);
    // Each side is tested as well as the product, because two negative sides multiply to a
    // positive count: -2 by -3 gives 6. For the upper limit, 65536 by 65536 is 4294967296, which
    // 32 bits would wrap to 0 but which here exceeds INT32_MAX and raises.
    if (blockWidth < 0 || blockHeight < 0 || count > INT32_MAX)
    {
        ThrowScriptOutOfRange("GetPixels block of %d x %d pixels is out of range", blockWidth, blockHeight);
        return nullptr;
    }
    MonoArray* colors = CreateScriptingArray(manager->GetCommonClasses().color, static_cast<uintptr_t>(count));
    // An empty block returns its empty array at once, so x, y and miplevel are not looked at in
    // that case.
    if (colors == nullptr || count == 0)
        return colors;
    // The texture writes directly into the managed array's storage, which was allocated for
    // exactly count colors, so no second copy is made.
    texture->GetPixels(x, y, blockWidth, blockHeight, miplevel, GetScriptingArrayStart<ColorRGBAf>(colors), 0);
    return colors;
}

// The block read into the caller's array, which a painter keeps from frame to frame: the block and level are
// checked as GetPixels checks them, and an array shorter than the block is refused before anything is written.
void Texture2D_Internal_GetPixelsInto(ScriptingObjectWrapper* self, int x, int y, int blockWidth, int blockHeight,
                                      MonoArray* colors, int miplevel)
{
    Texture2D* texture = ReadableSelf(self);
    if (texture == nullptr)
        return;
    const int64_t count = static_cast<int64_t>(blockWidth) * static_cast<int64_t>(blockHeight);
    // This must come before the length test below, which casts count to an unsigned type and is
    // meaningful only for a count that is not negative.
    if (blockWidth < 0 || blockHeight < 0 || count > INT32_MAX)
    {
        ThrowScriptOutOfRange("GetPixels block of %d x %d pixels is out of range", blockWidth, blockHeight);
        return;
    }
    // Checked after the block, so a bad block with a null array reports the range error, not the
    // null one. A null array raises even for an empty block.
    if (colors == nullptr)
    {
        ThrowScriptNullArgument("(null)");
        return;
    }
    const uintptr_t size = GetScriptingArraySize(colors);
    // The array may be longer than the block but not shorter: a 4 by 4 block needs 16 colors, so
    // 20 pass and 15 raise.
    if (size < static_cast<uintptr_t>(count))
    {
        ThrowScriptOutOfRange("GetPixels array of %llu colors is shorter than its block of %d x %d pixels",
                              static_cast<unsigned long long>(size), blockWidth, blockHeight);
        return;
    }
    if (count == 0)
        return;
    texture->GetPixels(x, y, blockWidth, blockHeight, miplevel, GetScriptingArrayStart<ColorRGBAf>(colors), 0);
}

// The block is not compared with the array length here; both go to the texture, with count saying
// how many colors stand behind the pointer.
void Texture2D_SetPixels(ScriptingObjectWrapper* self, int x, int y, int blockWidth, int blockHeight,
                         MonoArray* colors, int miplevel)
{
    Texture2D* texture = ReadableSelf(self);
    if (texture == nullptr)
        return;
    const uintptr_t size = colors != nullptr ? GetScriptingArraySize(colors) : 0;
    // The texture takes an int, so the length is clamped: 3000000000 elements become 2147483647,
    // where a plain cast would turn negative.
    const int count = size > static_cast<uintptr_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(size);
    // A null array has size 0, so it ends up as a null pointer with count 0 and its storage is
    // never asked for.
    const ColorRGBAf* elements = count != 0 ? GetScriptingArrayStart<ColorRGBAf>(colors) : nullptr;
    texture->SetPixels(x, y, blockWidth, blockHeight, elements, count, miplevel, 0);
}

void Texture2D_Apply(ScriptingObjectWrapper* self, ScriptingBool updateMipmaps, ScriptingBool makeNoLongerReadable)
{
    // Both flags are applied in one call. Once a texture stops being readable, later pixel calls
    // and another Apply raise in ReadableSelf.
    if (Texture2D* texture = ReadableSelf(self))
        texture->Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

ScriptingBool Texture2D_LoadImage(ScriptingObjectWrapper* self, MonoArray* data)
{
    // This skips ReadableSelf, so a texture scripts may not read can still be loaded with an
    // image.
    Texture2D* texture = SelfToObjectOrThrow<Texture2D>(self);
    if (texture == nullptr)
        return 0;
    const uintptr_t size = data != nullptr ? GetScriptingArraySize(data) : 0;
    // Null and empty data both reach the texture as a null pointer with size 0; success or failure
    // is for LoadImage to report.
    const uint8_t* bytes = size != 0 ? GetScriptingArrayStart<uint8_t>(data) : nullptr;
    const int format = texture->GetTextureFormat();
    // The format is taken before the load, so the texture's format on entry decides: DXT1, DXT3
    // and DXT5 ask for a compressed result, other formats do not.
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return BoolToScriptingBool(texture->LoadImage(bytes, static_cast<size_t>(size), compress, false));
}

// The prefix stops at the namespace because this table serves two classes; each entry must spell
// out Texture:: or Texture2D:: itself.
#define TEXTURE_CALL(name, function)                                                                         \
    {                                                                                                        \
        "HalvoEngine." name, reinterpret_cast<const void*>(&function)                                        \
    }

const InternalCallEntry kTextureInternalCalls[] = {
    TEXTURE_CALL("Texture::Internal_GetWidth", Texture_Internal_GetWidth),
    TEXTURE_CALL("Texture::Internal_GetHeight", Texture_Internal_GetHeight),
    TEXTURE_CALL("Texture2D::Internal_Create", Texture2D_Internal_Create),
    TEXTURE_CALL("Texture2D::GetPixel", Texture2D_GetPixel),
    TEXTURE_CALL("Texture2D::INTERNAL_CALL_SetPixel", Texture2D_INTERNAL_CALL_SetPixel),
    TEXTURE_CALL("Texture2D::GetPixels", Texture2D_GetPixels),
    TEXTURE_CALL("Texture2D::Internal_GetPixelsInto", Texture2D_Internal_GetPixelsInto),
    TEXTURE_CALL("Texture2D::SetPixels", Texture2D_SetPixels),
    TEXTURE_CALL("Texture2D::Apply", Texture2D_Apply),
    TEXTURE_CALL("Texture2D::LoadImage", Texture2D_LoadImage),
};
#undef TEXTURE_CALL
} // namespace

InternalCallGroup GetTextureInternalCalls()
{
    return {kTextureInternalCalls, sizeof(kTextureInternalCalls) / sizeof(kTextureInternalCalls[0])};
}
