// HalvoEngine.Material: a material made from shader text, and its named properties. Each name becomes a
// property id without allocating when it is short ASCII; the material's own operations do the rest, so a
// name the shader does not declare lives in the material's sheet alone.

#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Shaders/Material.h"
#include "core-math/Color.h"
#include "core-math/Vector2.h"

using Halvo::Material;

namespace
{
// Lets scripts create a material from shader text and read or write its render queue, floats,
// colours, textures and texture transforms. A property call resolves the material through Self,
// turns the managed name into a property id, and forwards to the material. With no material,
// setters do nothing, getters that return a value give zero or null, and getters that write
// through a pointer leave the target alone. Creation runs the other way round, making the native
// first and then attaching it to the wrapper. The table at the end publishes the functions.
Material* Self(ScriptingObjectWrapper* self)
{
    return SelfToObjectOrThrow<Material>(self);
}

// Does not call Self, because the wrapper has no native material until the last line connects the
// new one.
void Material_Internal_CreateWithString(ScriptingObjectWrapper* self, MonoString* contents)
{
    // Kept in a named local so that the pointer from c_str() stays valid for the whole creation
    // call.
    const std::string text = ScriptingStringArg{contents}.ToUTF8();
    Material* material = Material::CreateMaterialWithShaderText(text.c_str(), 0);
    ConnectScriptingWrapperToObject(self, material);
}

int Material_get_renderQueue(ScriptingObjectWrapper* self)
{
    Material* material = Self(self);
    return material != nullptr ? material->GetActualRenderQueue() : 0;
}

void Material_SetFloat(ScriptingObjectWrapper* self, MonoString* name, float value)
{
    // The name is converted only once a material is there, so a failed self never reaches the
    // property lookup.
    if (Material* material = Self(self))
        material->SetFloat(PropertyNameFromScriptString(name), value);
}

float Material_GetFloat(ScriptingObjectWrapper* self, MonoString* name)
{
    Material* material = Self(self);
    return material != nullptr ? material->GetFloat(PropertyNameFromScriptString(name)) : 0.0f;
}

ColorRGBAf Material_GetColor(ScriptingObjectWrapper* self, MonoString* name)
{
    Material* material = Self(self);
    // The fallback is black with zero alpha, not opaque black.
    return material != nullptr ? material->GetColor(PropertyNameFromScriptString(name)) : ColorRGBAf(0, 0, 0, 0);
}

void Material_INTERNAL_CALL_SetColor(ScriptingObjectWrapper* self, MonoString* name, const ColorRGBAf* color)
{
    if (Material* material = Self(self))
        material->SetColor(PropertyNameFromScriptString(name), *color);
}

ScriptingObjectWrapper* Material_GetTexture(ScriptingObjectWrapper* self, MonoString* name)
{
    Material* material = Self(self);
    return material != nullptr ? WrapObjectForScripts(material->GetTexture(PropertyNameFromScriptString(name)))
                               : nullptr;
}

// The texture uses the conversion without the throw, unlike self, so clearing a slot with a null
// texture is not turned into an error here.
void Material_SetTexture(ScriptingObjectWrapper* self, MonoString* name, ScriptingObjectWrapper* texture)
{
    if (Material* material = Self(self))
        material->SetTexture(PropertyNameFromScriptString(name), WrapperToObject<Texture>(texture));
}

// Scale and offset are fetched by separate calls, each filling one Vector2f supplied by the
// caller.
void Material_Internal_GetTextureScale(ScriptingObjectWrapper* self, MonoString* name, Vector2f* scale)
{
    if (Material* material = Self(self))
        *scale = material->GetTextureScale(PropertyNameFromScriptString(name));
}

void Material_Internal_GetTextureOffset(ScriptingObjectWrapper* self, MonoString* name, Vector2f* offset)
{
    if (Material* material = Self(self))
        *offset = material->GetTextureOffset(PropertyNameFromScriptString(name));
}

void Material_INTERNAL_CALL_SetTextureScale(ScriptingObjectWrapper* self, MonoString* name, const Vector2f* scale)
{
    if (Material* material = Self(self))
        material->SetTextureScale(PropertyNameFromScriptString(name), *scale);
}

void Material_INTERNAL_CALL_SetTextureOffset(ScriptingObjectWrapper* self, MonoString* name, const Vector2f* offset)
{
    if (Material* material = Self(self))
        material->SetTextureOffset(PropertyNameFromScriptString(name), *offset);
}

// Takes the member name as a string literal and joins it to the class prefix, so the key and the
// function are given separately and must be kept in step by hand.
#define MATERIAL_CALL(name, function)                                                                        \
    {                                                                                                        \
        "HalvoEngine.Material::" name, reinterpret_cast<const void*>(&function)                              \
    }

const InternalCallEntry kMaterialInternalCalls[] = {
    MATERIAL_CALL("Internal_CreateWithString", Material_Internal_CreateWithString),
    MATERIAL_CALL("get_renderQueue", Material_get_renderQueue),
    MATERIAL_CALL("SetFloat", Material_SetFloat),
    MATERIAL_CALL("GetFloat", Material_GetFloat),
    MATERIAL_CALL("GetColor", Material_GetColor),
    MATERIAL_CALL("INTERNAL_CALL_SetColor", Material_INTERNAL_CALL_SetColor),
    MATERIAL_CALL("GetTexture", Material_GetTexture),
    MATERIAL_CALL("SetTexture", Material_SetTexture),
    MATERIAL_CALL("Internal_GetTextureScale", Material_Internal_GetTextureScale),
    MATERIAL_CALL("Internal_GetTextureOffset", Material_Internal_GetTextureOffset),
    MATERIAL_CALL("INTERNAL_CALL_SetTextureScale", Material_INTERNAL_CALL_SetTextureScale),
    MATERIAL_CALL("INTERNAL_CALL_SetTextureOffset", Material_INTERNAL_CALL_SetTextureOffset),
};
#undef MATERIAL_CALL
} // namespace

// Table and count travel together; the count comes from the array size and follows any added
// entry.
InternalCallGroup GetMaterialInternalCalls()
{
    return {kMaterialInternalCalls, sizeof(kMaterialInternalCalls) / sizeof(kMaterialInternalCalls[0])};
}
