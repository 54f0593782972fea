/*
 * Builds dynamic and bitmap fonts for managed cases and reports their texture sizes. Both makers
 * go through MakeFont, which registers the classes, raises the texture limit and pairs a font with
 * a texture. Each created object's ID is kept in a shared list, from which DestroyHostFonts
 * destroys the objects before restoring the limit.
 */
#include "tests/Managed/FontHostServices.h"

#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/ClassRegistration.h"

namespace
{
const char* const kSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// IDs and not pointers, so an object that has already been destroyed elsewhere is simply not found
// at clean-up.
std::vector<InstanceID> gMade;
// The host's device limit while fonts are made here; a dynamic font texture may then be 4096 on a side.
int gSavedTextureLimit = -1;

template <class T> T* MakeObject(int classID)
{
    T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
    object->Reset();
    gMade.push_back(object->GetInstanceID());
    return object;
}

Font* MakeFont()
{
    RegisterTestClasses({&RegisterClass_Texture2D, &RegisterClass_Font});
    InitializeFontEngine();
    // Saved by the first font only. A second font would otherwise store 4096 as the host's own
    // limit, and the real one would be lost.
    if (gSavedTextureLimit < 0)
    {
        gSavedTextureLimit = gGraphicsCaps.maxTextureSize;
        gGraphicsCaps.maxTextureSize = 4096;
    }
    Font* font = MakeObject<Font>(CLASS_Font);
    font->SetTexture(MakeObject<Texture2D>(CLASS_Texture2D));
    return font;
}

// A dynamic font of that size on DejaVu Sans, loaded as a file's font is: its texture cleared at 256 x 256.
ScriptingObjectWrapper* FontHost_MakeDynamicFont(int size)
{
    Font* font = MakeFont();
    std::vector<char> face(static_cast<size_t>(GetFileLength(kSansFile)));
    // A zero length stops here before the read. The null return leaks nothing, as the font and its
    // texture are already listed in gMade.
    if (face.empty() || !ReadFromFile(kSansFile, face.data(), face.size()))
        return nullptr;
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(size);
    font->SetFontData(face);
    font->SetFontNamesNoRebuild({"DejaVu Sans"});
    // Size, data and names are all set before PostLoad, as they would be for a font that came from
    // a file.
    font->PostLoad(1);
    font->RebuildTexture();
    return WrapObjectForScripts(font);
}

// A bitmap font whose table holds 'A' (index 65 with start offset 0) and 'B' at its own size.
ScriptingObjectWrapper* FontHost_MakeBitmapFont()
{
    Font* font = MakeFont();
    font->SetFontSize(12);
    std::vector<CharacterInfo> infos(2);
    for (size_t i = 0; i < infos.size(); ++i)
    {
        // The entries get index 65 for 'A' and 66 for 'B'.
        infos[i].index = static_cast<uint32_t>('A' + i);
        // The glyphs sit side by side, at u 0 and 0.25. The negative height runs v from 0.5 down
        // to 0.
        infos[i].uv = Rectf(0.25f * static_cast<float>(i), 0.5f, 0.25f, -0.5f);
        infos[i].vert = Rectf(0.0f, 0.0f, 8.0f, -12.0f);
        // Widths of 9 and 10 let a case tell the two glyphs apart by their advance.
        infos[i].width = 9.0f + static_cast<float>(i);
    }
    font->SetCharacterInfos(infos);
    return WrapObjectForScripts(font);
}

int FontHost_TextureWidth(ScriptingObjectWrapper* wrapper)
{
    const Font* font = WrapperToObject<Font>(wrapper);
    // -1 tells a wrapper without a font from a font whose texture width is 0.
    return font != nullptr ? static_cast<int>(font->GetTextureWidth()) : -1;
}

int FontHost_TextureHeight(ScriptingObjectWrapper* wrapper)
{
    const Font* font = WrapperToObject<Font>(wrapper);
    return font != nullptr ? static_cast<int>(font->GetTextureHeight()) : -1;
}
} // namespace

void DestroyHostFonts()
{
    // Each font was listed before its texture, so it is also destroyed first.
    for (InstanceID id : gMade)
        if (Object* object = Object::FindLoadedObjectByID(id))
            DestroySingleObject(object);
    gMade.clear();
    if (gSavedTextureLimit >= 0)
        gGraphicsCaps.maxTextureSize = gSavedTextureLimit;
    // Back to the unset mark, so the next font saves the limit afresh and a repeated call changes
    // nothing.
    gSavedTextureLimit = -1;
}

void RegisterFontHostServices()
{
    mono_add_internal_call("HalvoCases.FontHost::MakeDynamicFont", reinterpret_cast<void*>(&FontHost_MakeDynamicFont));
    mono_add_internal_call("HalvoCases.FontHost::MakeBitmapFont", reinterpret_cast<void*>(&FontHost_MakeBitmapFont));
    mono_add_internal_call("HalvoCases.FontHost::TextureWidth", reinterpret_cast<void*>(&FontHost_TextureWidth));
    mono_add_internal_call("HalvoCases.FontHost::TextureHeight", reinterpret_cast<void*>(&FontHost_TextureHeight));
    // Scripts and the host's tear-down share this function, so a case may destroy its fonts early.
    mono_add_internal_call("HalvoCases.FontHost::DestroyFonts", reinterpret_cast<void*>(&DestroyHostFonts));
}
