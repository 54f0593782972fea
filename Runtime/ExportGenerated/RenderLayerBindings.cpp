// HalvoEngine.GUIElement, GUILayer, GUIText and GUITexture: hit tests of the screen-space elements, the
// text's string and material, the texture's picture, tint and pixel inset. Instance calls convert `this`
// first; the work is the elements' own. Graphics draws a script's GUI texture.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Shaders/Material.h"

namespace
{
using Halvo::Material;

// Hit tests. The element's own test sees layer 2 too; without a camera it tests the whole window.

ScriptingBool GUIElement_INTERNAL_CALL_HitTest(ScriptingObjectWrapper* self, const Vector3f* screenPosition,
                                               ScriptingObjectWrapper* camera)
{
    GUIElement* element = SelfToObjectOrThrow<GUIElement>(self);
    if (element == nullptr)
        return 0;
    const Rectf rect = Camera::GetCameraOrWindowRect(WrapperToObject<Camera>(camera));
    return BoolToScriptingBool(element->HitTest(Vector2f(screenPosition->x, screenPosition->y), rect));
}

ScriptingObjectWrapper* GUILayer_INTERNAL_CALL_HitTest(ScriptingObjectWrapper* self,
                                                       const Vector3f* screenPosition)
{
    GUILayer* layer = SelfToObjectOrThrow<GUILayer>(self);
    if (layer == nullptr)
        return nullptr;
    return WrapObjectForScripts(layer->HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}

// The text.

// Without a material (its own, its font's or the default font's) the text takes the built-in font
// material; either way the script gets the text's own copy, which the text keeps from then on. A missing
// default font makes the text's material answer null even when the text has one, so the text's own
// material comes before the built-in one: the copy made by the last read is answered again, not copied
// anew on every read.
ScriptingObjectWrapper* GUIText_get_material(ScriptingObjectWrapper* self)
{
    GUIText* text = SelfToObjectOrThrow<GUIText>(self);
    if (text == nullptr)
        return nullptr;
    Material* material = text->GetMaterial();
    if (material == nullptr)
        material = text->GetOwnMaterial();
    if (material == nullptr)
        material = GetBuiltinResource<Material>("Font.mat");
    Material* own = Material::GetInstantiatedMaterial(material, text, false);
    if (own != material)
        text->SetMaterial(own);
    return WrapObjectForScripts(own);
}

void GUIText_set_text(ScriptingObjectWrapper* self, MonoString* value)
{
    if (GUIText* text = SelfToObjectOrThrow<GUIText>(self))
        text->SetText(ScriptingStringArg{value}.ToUTF8());
}

// The texture element. The colour setter rebuilds the sheet; the inset is read and written in place.

ScriptingObjectWrapper* GUITexture_get_texture(ScriptingObjectWrapper* self)
{
    GUITexture* element = SelfToObjectOrThrow<GUITexture>(self);
    return element != nullptr ? WrapObjectForScripts(element->GetTexture()) : nullptr;
}

void GUITexture_set_texture(ScriptingObjectWrapper* self, ScriptingObjectWrapper* value)
{
    if (GUITexture* element = SelfToObjectOrThrow<GUITexture>(self))
        element->SetTexture(WrapperToObject<Texture>(value));
}

void GUITexture_INTERNAL_get_color(ScriptingObjectWrapper* self, ColorRGBAf* value)
{
    if (GUITexture* element = SelfToObjectOrThrow<GUITexture>(self))
        *value = element->GetColor();
}

void GUITexture_INTERNAL_set_color(ScriptingObjectWrapper* self, const ColorRGBAf* value)
{
    if (GUITexture* element = SelfToObjectOrThrow<GUITexture>(self))
        element->SetColor(*value);
}

void GUITexture_INTERNAL_get_pixelInset(ScriptingObjectWrapper* self, Rectf* value)
{
    if (GUITexture* element = SelfToObjectOrThrow<GUITexture>(self))
        *value = element->GetPixelInset();
}

void GUITexture_INTERNAL_set_pixelInset(ScriptingObjectWrapper* self, const Rectf* value)
{
    if (GUITexture* element = SelfToObjectOrThrow<GUITexture>(self))
        element->SetPixelInset(*value);
}

// HalvoEngine.Graphics: the scripts' GUI texture drawing. The record mirrors the managed
// InternalDrawTextureArguments field for field.
struct InternalDrawTextureArguments
{
    Rectf screenRect;
    ScriptingObjectWrapper* texture;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA32 color;
    ScriptingObjectWrapper* material;
};

void Graphics_DrawTexture(const InternalDrawTextureArguments* arguments)
{
    if (arguments == nullptr)
        return;
    DrawGUITextureRegion(arguments->screenRect, WrapperToObject<Texture>(arguments->texture), arguments->sourceRect,
                         arguments->leftBorder, arguments->rightBorder, arguments->topBorder,
                         arguments->bottomBorder, arguments->color, WrapperToObject<Material>(arguments->material));
}

#define RENDER_LAYER_CALL(name, function)                                                                    \
    {                                                                                                        \
        "HalvoEngine." name, reinterpret_cast<const void*>(&function)                                        \
    }

const InternalCallEntry kRenderLayerInternalCalls[] = {
    RENDER_LAYER_CALL("GUIElement::INTERNAL_CALL_HitTest", GUIElement_INTERNAL_CALL_HitTest),
    RENDER_LAYER_CALL("GUILayer::INTERNAL_CALL_HitTest", GUILayer_INTERNAL_CALL_HitTest),
    RENDER_LAYER_CALL("GUIText::get_material", GUIText_get_material),
    RENDER_LAYER_CALL("GUIText::set_text", GUIText_set_text),
    RENDER_LAYER_CALL("GUITexture::get_texture", GUITexture_get_texture),
    RENDER_LAYER_CALL("GUITexture::set_texture", GUITexture_set_texture),
    RENDER_LAYER_CALL("GUITexture::INTERNAL_get_color", GUITexture_INTERNAL_get_color),
    RENDER_LAYER_CALL("GUITexture::INTERNAL_set_color", GUITexture_INTERNAL_set_color),
    RENDER_LAYER_CALL("GUITexture::INTERNAL_get_pixelInset", GUITexture_INTERNAL_get_pixelInset),
    RENDER_LAYER_CALL("GUITexture::INTERNAL_set_pixelInset", GUITexture_INTERNAL_set_pixelInset),
    RENDER_LAYER_CALL("Graphics::DrawTexture", Graphics_DrawTexture),
};
#undef RENDER_LAYER_CALL
} // namespace

InternalCallGroup GetRenderLayerInternalCalls()
{
    return {kRenderLayerInternalCalls,
            sizeof(kRenderLayerInternalCalls) / sizeof(kRenderLayerInternalCalls[0])};
}
