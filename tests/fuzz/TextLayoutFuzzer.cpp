// libFuzzer target for rich text and text layout: any UTF-16 text (tags, tabs, quads, sizes of any
// magnitude) parsed and laid out on a bitmap font with fixed advances or on DejaVu Sans as a dynamic
// font, with any anchor, alignment, wrap width, tab size and line spacing; and any bytes as UTF-8 into a
// UTF-16 text. Every parsed change must lie in its text and nest; every mesh index must name a vertex of
// its mesh; cursor positions must cover every laid-out index.
// Input: font choice, anchor, alignment, flags (bit 0 rich text, bit 1 pixel correct, bit 2 UTF-8), style,
// font size (16-bit signed), wrap width, tab size, line spacing (16-bit each, in 1/16 pixels, signed),
// then the text: UTF-16 units (little-endian) or UTF-8 bytes.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/RichText.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
Font* gBitmapFont = nullptr;
Font* gDynamicFont = nullptr;

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    unsigned Byte() { return at < size ? data[at++] : 0u; }
    int Signed16()
    {
        const unsigned low = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(low | (Byte() << 8)));
    }
};

void CheckChanges(const UTF16String& text)
{
    std::vector<TextFormatChange> changes;
    ParseRichText(text, changes);
    std::vector<int32_t> open;
    for (const TextFormatChange& change : changes)
    {
        if (change.start < 0 || change.start >= text.length || change.length < 0 ||
            static_cast<int64_t>(change.start) + change.length > static_cast<int64_t>(text.length) + 1)
            std::abort();
        if ((change.flags & TextFormatChange::kClosing) == 0)
            open.push_back(change.flags);
        else
        {
            if (open.empty() || open.back() != (change.flags & ~TextFormatChange::kClosing))
                std::abort();
            open.pop_back();
        }
    }
    if (!open.empty())
        std::abort();
}

void CheckGenerator(const TextMeshGenerator2& generator, int32_t length)
{
    const int32_t laidOut = 4 * static_cast<int64_t>(length) + 4 >= 65536 ? TextMeshGenerator2::kMaxCharacters : length;
    if (generator.GetCursorPositions().size() != static_cast<size_t>(laidOut) + 1)
        std::abort();
    const Mesh* mesh = generator.GetMesh();
    if (mesh == nullptr)
        std::abort();
    const uint32_t vertices = mesh->GetVertexCount();
    if (vertices != 4u * static_cast<uint32_t>(laidOut) + 4u)
        std::abort();
    for (int submesh = 0; submesh < mesh->GetSubMeshCount(); ++submesh)
    {
        const uint32_t count = mesh->GetSubMesh(submesh).indexCount;
        const uint16_t* indices = count > 0 ? mesh->GetSubMeshIndices(submesh) : nullptr;
        for (uint32_t k = 0; k < count; ++k)
            if (indices == nullptr || indices[k] >= vertices)
                std::abort();
    }
    // The queries take any index and any point.
    generator.GetCursorPosition(Rectf(0.0f, 0.0f, 100.0f, 100.0f), length + 3);
    const int index = generator.GetCursorIndexAtPosition(Rectf(0.0f, 0.0f, 100.0f, 100.0f), Vector2f(37.0f, 11.0f));
    if (index < 0 || index > laidOut)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Font();
    RegisterClass_Mesh();
    Object::InitializeAllClasses();
    InitializeFontEngine();
    SetSystemFontDirectories({});
    // Markup sizes beyond a small texture are refused by the font: large glyphs fill textures and find
    // nothing new.
    gGraphicsCaps.maxTextureSize = 256;

    gBitmapFont = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    gBitmapFont->Reset();
    gBitmapFont->SetFontSize(16);
    gBitmapFont->SetLineSpacing(20.0f);
    gBitmapFont->SetAscent(12.0f);
    gBitmapFont->PostLoad(1);
    for (uint16_t c = 32; c < 300; ++c)
        gBitmapFont->AddCharacterInfo(Rectf(0.0f, 0.0f, 0.5f, 0.5f), Rectf(0.0f, 2.0f, 8.0f, 10.0f),
                                      static_cast<float>(c % 13), c, false, 0, 0);
    KerningPair pair;
    pair.first.first = 'A';
    pair.first.second = 'V';
    pair.second = -2.0f;
    gBitmapFont->GetKerningValues().push_back(pair);

    std::vector<char> face(static_cast<size_t>(GetFileLength(kFace)));
    if (face.empty() || !ReadFromFile(kFace, face.data(), face.size()))
        std::abort();
    gDynamicFont = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    gDynamicFont->Reset();
    texture->Reset();
    gDynamicFont->SetConvertCase(Font::kDynamicFont);
    gDynamicFont->SetFontSize(16);
    gDynamicFont->SetLineSpacing(19.0f);
    gDynamicFont->SetAscent(15.0f);
    gDynamicFont->SetFontData(face);
    gDynamicFont->SetFontNamesNoRebuild({"DejaVu Sans"});
    gDynamicFont->LoadFontData();
    gDynamicFont->SetTexture(texture);
    gDynamicFont->RebuildTexture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    Font* font = (in.Byte() & 1) != 0 ? gDynamicFont : gBitmapFont;
    const int anchor = static_cast<int>(in.Byte() % 11);
    const int alignment = static_cast<int>(in.Byte() % 5);
    const unsigned flags = in.Byte();
    const int style = static_cast<int>(in.Byte() & 3);
    int fontSize = in.Signed16();
    // Glyphs of the dynamic font up to the largest texture fill it and find nothing new: fold them small.
    if (font == gDynamicFont && fontSize > 64 && fontSize <= 4096)
        fontSize %= 64;
    const float wrap = static_cast<float>(in.Signed16()) / 16.0f;
    const float tab = static_cast<float>(in.Signed16()) / 16.0f;
    const float spacing = static_cast<float>(in.Signed16()) / 16.0f;

    UTF16String text;
    std::vector<uint16_t> units;
    if ((flags & 4) != 0)
    {
        const size_t bytes = size - in.at;
        text = UTF16String(reinterpret_cast<const char*>(data + in.at), bytes);
        if (text.length < 0 || static_cast<size_t>(text.length) > bytes || (text.length > 0) != (text.text != nullptr))
            std::abort();
    }
    else
    {
        while (in.at + 1 < size)
            units.push_back(static_cast<uint16_t>(in.Byte() | (in.Byte() << 8)));
        text.Borrow(units.data(), static_cast<int32_t>(units.size()));
    }
    CheckChanges(text);
    const TextMeshGenerator2& generator = TextMeshGenerator2::Get(
        text, font, anchor, alignment, wrap, tab, spacing, (flags & 1) != 0, (flags & 2) != 0, fontSize, style);
    CheckGenerator(generator, text.length);
    TextMeshGenerator2::Flush();
    return 0;
}
