// HalvoEngine.Font and TextMesh: a font's glyph table, names and material, requests for glyphs in its
// texture, and a text mesh's text and font. `this` is converted first; the work is the font's and the
// text mesh's own.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <mono/metadata/object.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/ExportGenerated/TypedWrapperConversion.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Misc/UTF8.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// HalvoEngine.CharacterInfo as the runtime lays it out (52 bytes).
struct ManagedCharacterInfo
{
    // Elements are copied to and from managed arrays as raw bytes, so the order and width of these
    // fields must follow the managed struct. Reordering them would still compile and pass the size
    // check, yet scramble the values.
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    // One byte rather than a C++ bool, so that a managed value is read as a number and tested
    // against zero.
    uint8_t flipped;
    // Spells out the bytes that would otherwise be implicit, which lets value initialisation clear
    // them before an element is copied out.
    uint8_t padding[3];
};
// The sum is 4 for index, 16 for each of the two rectangles, 4 each for width, size and style,
// then 1 and 3: 52. With that stride, element 2 of an array starts 104 bytes into its data.
static_assert(sizeof(ManagedCharacterInfo) == 52, "the managed CharacterInfo's layout");

// Asks with size 0 and style 0, so the answer does not depend on any size or style from the
// script. Font_GetCharacterInfo, by contrast, asks about the texture at a given size and style.
ScriptingBool Font_HasCharacter(ScriptingObjectWrapper* self, uint16_t character)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    return font != nullptr ? BoolToScriptingBool(font->HasCharacter(character, 0, 0)) : 0;
}

// An absent character leaves the info as the caller had it.
ScriptingBool Font_GetCharacterInfo(ScriptingObjectWrapper* self, uint16_t character, ManagedCharacterInfo* info,
                                    int size, int style)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    // A null info is answered with false, like a missing font, so the writes below can rely on the
    // pointer.
    if (font == nullptr || info == nullptr)
        return 0;
    const unsigned fontStyle = static_cast<unsigned>(style);
    // This test precedes every write to info; moving an assignment above it would change the
    // caller's struct even when the call returns false.
    if (!font->HasCharacterInTexture(character, size, fontStyle))
        return 0;
    info->index = character;
    info->size = size;
    info->style = style;
    // The font reports the flag through a bool reference, which cannot bind to the byte field, so
    // it goes through a local and is stored as 1 or 0.
    bool flipped = false;
    font->GetCharacterRenderInfo(character, size, fontStyle, info->vert, info->uv, flipped);
    info->flipped = flipped ? 1 : 0;
    info->width = font->GetCharacterWidth(character, size, fontStyle);
    return 1;
}

void Font_RequestCharactersInTexture(ScriptingObjectWrapper* self, MonoString* characters, int size, int style)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    if (font == nullptr)
        return;
    // The font takes UTF-16 units, so the string goes through UTF-8 and back to 16-bit units. The
    // count passed is of units, not characters: one character beyond U+FFFF takes two.
    dynamic_array<uint16_t> units;
    Utf8StringToUtf16(ScriptingStringToUTF8(characters), units);
    font->RequestCharacters(units.data(), units.size(), size, static_cast<unsigned>(style));
}

MonoArray* Font_get_characterInfo(ScriptingObjectWrapper* self)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    MonoManager* manager = GetMonoManagerPtr();
    // The manager is needed for the element class below, so its absence ends the call just as a
    // missing font does.
    if (font == nullptr || manager == nullptr)
        return nullptr;
    // A reference to the font's own table, not a copy. It gives both the array length and the loop
    // bound, so the two agree as long as the table is not changed in between.
    const std::vector<CharacterInfo>& infos = font->GetCharacterInfos();
    MonoArray* array = CreateScriptingArray(manager->GetCommonClasses().characterInfo, infos.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < infos.size(); ++i)
    {
        // The braces zero the whole element, padding included, so no stray stack bytes reach the
        // managed array.
        ManagedCharacterInfo element{};
        element.index = static_cast<int32_t>(infos[i].index);
        element.uv = infos[i].uv;
        element.vert = infos[i].vert;
        element.width = infos[i].width;
        element.size = infos[i].size;
        element.style = static_cast<int32_t>(infos[i].style);
        element.flipped = infos[i].flipped ? 1 : 0;
        // A plain byte copy is enough because the element holds only numbers. An element with
        // object references would have to be stored through the runtime, as Font_get_fontNames
        // does.
        std::memcpy(GetScriptingArrayElementAddress(array, sizeof(element), i), &element, sizeof(element));
    }
    return array;
}

// A null array empties the table; an index of -1 becomes the element's place when the lookup is rebuilt.
void Font_set_characterInfo(ScriptingObjectWrapper* self, MonoArray* value)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    if (font == nullptr)
        return;
    // The new table is built completely before the font is touched, so the font gets it in one
    // call.
    std::vector<CharacterInfo> infos;
    const uintptr_t count = value != nullptr ? GetScriptingArraySize(value) : 0;
    for (uintptr_t i = 0; i < count; ++i)
    {
        ManagedCharacterInfo element;
        std::memcpy(&element, GetScriptingArrayElementAddress(value, sizeof(element), i), sizeof(element));
        CharacterInfo info;
        // The cast keeps the bits: a managed -1 becomes 4294967295, the unsigned form in which the
        // marker reaches the font.
        info.index = static_cast<uint32_t>(element.index);
        info.uv = element.uv;
        info.vert = element.vert;
        info.width = element.width;
        info.size = element.size;
        info.style = static_cast<uint32_t>(element.style);
        info.flipped = element.flipped != 0;
        infos.push_back(info);
    }
    font->SetCharacterInfos(infos);
}

// Builds a new managed array on each read, so a script that changes an element does not change the
// font until it assigns the array back.
MonoArray* Font_get_fontNames(ScriptingObjectWrapper* self)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    MonoManager* manager = GetMonoManagerPtr();
    if (font == nullptr || manager == nullptr)
        return nullptr;
    const std::vector<std::string>& names = font->GetFontNames();
    MonoArray* array = CreateScriptingArray(manager->GetCommonClasses().systemString, names.size());
    if (array == nullptr)
        return nullptr;
    // Strings are references, so each is stored through the object element setter, which lets the
    // garbage collector see the write.
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayObjectElement(array, i, reinterpret_cast<MonoObject*>(ScriptingStringNewFromStdString(names[i])));
    return array;
}

void Font_set_fontNames(ScriptingObjectWrapper* self, MonoArray* value)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    if (font == nullptr)
        return;
    std::vector<std::string> names;
    const uintptr_t count = value != nullptr ? GetScriptingArraySize(value) : 0;
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoObject* element = GetScriptingArrayObjectElement(value, i);
        // A null element becomes an empty name instead of being dropped, so later names keep their
        // positions: three elements in always give three names out.
        names.push_back(element != nullptr ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(element)) : std::string());
    }
    font->SetFontNames(names);
}

ScriptingObjectWrapper* Font_get_material(ScriptingObjectWrapper* self)
{
    Font* font = SelfToObjectOrThrow<Font>(self);
    return font != nullptr ? WrapObjectForScripts(font->GetDefaultMaterial()) : nullptr;
}

void Font_set_material(ScriptingObjectWrapper* self, ScriptingObjectWrapper* value)
{
    // Stores the material's instance id rather than a pointer, so the object is not looked up
    // here. A null value gives id 0.
    if (Font* font = SelfToObjectOrThrow<Font>(self))
        font->SetDefaultMaterialID(GetInstanceIDFromScriptingWrapper(value));
}

// Null is returned only when there is no text mesh; an empty text still goes through string
// creation.
MonoString* TextMesh_get_text(ScriptingObjectWrapper* self)
{
    TextMesh* text = SelfToObjectOrThrow<TextMesh>(self);
    return text != nullptr ? ScriptingStringNewFromStdString(text->GetText()) : nullptr;
}

void TextMesh_set_text(ScriptingObjectWrapper* self, MonoString* value)
{
    // The managed string is converted to UTF-8 before it is handed over, so the text mesh does not
    // hold on to the managed object.
    if (TextMesh* text = SelfToObjectOrThrow<TextMesh>(self))
        text->SetText(ScriptingStringToUTF8(value));
}

ScriptingObjectWrapper* TextMesh_get_font(ScriptingObjectWrapper* self)
{
    TextMesh* text = SelfToObjectOrThrow<TextMesh>(self);
    return text != nullptr ? WrapObjectForScripts(text->GetFont()) : nullptr;
}

// The prefix and the name join into one literal, so "Font::get_material" registers as
// "HalvoEngine.Font::get_material". The function is given separately and the compiler does not
// check that the two belong together.
#define FONT_CALL(name, function)                                                                            \
    {                                                                                                        \
        "HalvoEngine." name, reinterpret_cast<const void*>(&function)                                        \
    }

// Signatures are lost in the cast to a plain pointer, so a parameter changed in a function above
// must be changed in the managed declaration too.
const InternalCallEntry kFontInternalCalls[] = {
    FONT_CALL("Font::HasCharacter", Font_HasCharacter),
    FONT_CALL("Font::GetCharacterInfo", Font_GetCharacterInfo),
    FONT_CALL("Font::RequestCharactersInTexture", Font_RequestCharactersInTexture),
    FONT_CALL("Font::get_characterInfo", Font_get_characterInfo),
    FONT_CALL("Font::set_characterInfo", Font_set_characterInfo),
    FONT_CALL("Font::get_fontNames", Font_get_fontNames),
    FONT_CALL("Font::set_fontNames", Font_set_fontNames),
    FONT_CALL("Font::get_material", Font_get_material),
    FONT_CALL("Font::set_material", Font_set_material),
    FONT_CALL("TextMesh::get_text", TextMesh_get_text),
    FONT_CALL("TextMesh::set_text", TextMesh_set_text),
    FONT_CALL("TextMesh::get_font", TextMesh_get_font),
};
#undef FONT_CALL
} // namespace

InternalCallGroup GetFontInternalCalls()
{
    // Count and table come from the same array, so the two cannot drift apart.
    return {kFontInternalCalls, sizeof(kFontInternalCalls) / sizeof(kFontInternalCalls[0])};
}
