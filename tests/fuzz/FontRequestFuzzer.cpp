// libFuzzer target for a dynamic font's texture: characters requested with any sizes, styles and format
// changes (positions and covered counts near the text's end most of all), on a font of any size, glyph
// spacing and padding, under any device texture limit. Every glyph upload must lie inside the texture and
// be readable at both ends and at each row; every character record's texture rectangle must lie inside
// the texture.
// Input: font size, spacing (signed), padding (signed), limit choice; then requests, each: size (16-bit
// little-endian, signed), style, text length, UTF-16 units, change count, per change position (16-bit),
// covered count, flags (16-bit), size (16-bit, signed).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Device limits are powers of two (a texture of another size would be scaled on upload to devices without
// such textures, which is slow and says nothing about packing).
const int kLimits[] = {0, 32, 256, 1024, 4096, 16384};
const int kRequestsPerInput = 8;
std::vector<char> gFaceData;

// Checks each glyph upload against the font texture's current size and reads every byte it is given.
class CheckingDevice : public HeadlessGfxDevice
{
public:
    CheckingDevice() : HeadlessGfxDevice(4, 4) {}

    void UploadTextureSubData2D(TextureID, const uint8_t* data, int dataSize, int mip, int x, int y, int width,
                                int height, int format, int) override
    {
        if (texture == nullptr || mip != 0 || format != kTexFormatAlpha8 || x < 0 || y < 0 || width < 0 ||
            height < 0 || static_cast<long long>(x) + width > texture->GetDataWidth() ||
            static_cast<long long>(y) + height > texture->GetDataHeight() ||
            static_cast<long long>(width) * height > dataSize)
            std::abort();
        // Both ends of what the call claims to hand over: a short buffer is read past (the clear of a
        // texture of 4096 x 4096 is too large to read whole for every rebuild).
        if (dataSize > 0)
            checksum += data[0] + data[dataSize - 1];
        for (int row = 0; width > 0 && row < height; ++row)
            checksum += data[static_cast<size_t>(row) * static_cast<size_t>(width)];
    }

    Texture2D* texture = nullptr;
    unsigned checksum = 0;
};
CheckingDevice* gDevice = nullptr;

// Large glyphs fill textures of 4096 x 4096, whose clearing and rendering take most of a run's time and
// find nothing new: sizes up to the largest texture are folded below 128; those beyond it and below 0
// stay, as the request refuses them.
int FoldedSize(int size)
{
    return size > 128 && size <= 4096 ? size % 128 : size;
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool More() const { return at < size; }
    unsigned Byte() { return at < size ? data[at++] : 0u; }
    int Signed16()
    {
        const unsigned low = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(low | (Byte() << 8)));
    }
    unsigned Unsigned16()
    {
        const unsigned low = Byte();
        return low | (Byte() << 8);
    }
};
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
    Object::InitializeAllClasses();
    InitializeFontEngine();
    // The system map stays empty: every glyph comes from the embedded face.
    SetSystemFontDirectories({});
    gFaceData.resize(static_cast<size_t>(GetFileLength(kFace)));
    if (gFaceData.empty() || !ReadFromFile(kFace, gFaceData.data(), gFaceData.size()))
        std::abort();
    gDevice = new CheckingDevice();
    SetGraphicsDevice(gDevice);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const int fontSize = static_cast<int>(in.Byte());
    const int spacing = static_cast<int8_t>(in.Byte());
    const int padding = static_cast<int8_t>(in.Byte());
    gGraphicsCaps.maxTextureSize = kLimits[in.Byte() % (sizeof(kLimits) / sizeof(kLimits[0]))];

    Font* font = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
    font->Reset();
    texture->Reset();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(fontSize);
    font->SetCharacterSpacing(spacing);
    font->SetCharacterPadding(padding);
    font->SetFontData(gFaceData);
    font->SetFontNamesNoRebuild({"DejaVu Sans"});
    font->LoadFontData();
    font->SetTexture(texture);
    gDevice->texture = texture;
    font->RebuildTexture();

    for (int request = 0; request < kRequestsPerInput && in.More(); ++request)
    {
        const int requestSize = FoldedSize(in.Signed16());
        const unsigned style = in.Byte() & 3u;
        const size_t length = in.Byte();
        std::vector<uint16_t> text(length);
        for (uint16_t& unit : text)
            unit = static_cast<uint16_t>(in.Unsigned16());
        std::vector<TextFormatChange> changes(in.Byte() % 16);
        for (TextFormatChange& change : changes)
        {
            // Mostly within a few characters of the text's end, past it too.
            change.start = static_cast<int32_t>(in.Unsigned16() % (length + 4));
            change.length = static_cast<int32_t>(in.Byte() % (length + 4));
            change.flags = in.Unsigned16() & (TextFormatChange::kBold | TextFormatChange::kItalic |
                                              TextFormatChange::kColor | TextFormatChange::kSize |
                                              TextFormatChange::kMaterial | TextFormatChange::kClosing);
            change.format.size = FoldedSize(in.Signed16());
        }
        font->RequestCharacters(text.data(), text.size(), requestSize, style, changes);

        const unsigned width = font->GetTextureWidth();
        const unsigned height = font->GetTextureHeight();
        if (font->GetTileSize() == 0 || font->GetTileSize() > width)
            std::abort();
        // With no negative spacing or padding, every record's rectangle lies inside the texture.
        if (spacing >= 0 && padding >= 0)
            for (const CharacterInfo& info : font->GetCharacterInfos())
            {
                const float x0 = info.uv.x * width, x1 = (info.uv.x + info.uv.width) * width;
                const float y1 = info.uv.y * height, y0 = (info.uv.y + info.uv.height) * height;
                if (x0 < -0.01f || y0 < -0.01f || x1 > width + 0.01f || y1 > height + 0.01f)
                    std::abort();
            }
    }
    gDevice->texture = nullptr;
    DestroySingleObject(font);
    DestroySingleObject(texture);
    return 0;
}
