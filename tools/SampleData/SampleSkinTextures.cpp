/*
 * Keeps one fixed table of skin looks and turns it into textures in a data folder. The two lookups
 * hand out pointers into that table, while the add function walks it in order, creating a texture
 * for each row, painting it and registering it with the writer under the row's identifier. Callers
 * get the results through two containers: a list of the created objects, and a map keyed by the
 * full table name, extension included. The first failure ends the walk, and the rows already done
 * stay in both containers.
 */
#include "tools/SampleData/SampleSkinTextures.h"

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
// Greys for the controls, a blue for the "on" looks; hover is lighter, active darker.
const SampleSkinTexture kSkinTextures[] = {
    {"GameSkin/box.png", 11001, 64, 64, 72, 204},
    {"GameSkin/button active.png", 11002, 60, 60, 68, 255},
    {"GameSkin/button hover.png", 11003, 140, 140, 150, 255},
    {"GameSkin/button on hover.png", 11004, 96, 128, 196, 255},
    {"GameSkin/button on.png", 11005, 72, 104, 168, 255},
    {"GameSkin/button.png", 11006, 104, 104, 112, 255},
    {"GameSkin/horizontal scrollbar thumb.png", 11007, 128, 128, 136, 255},
    {"GameSkin/horizontal scrollbar.png", 11008, 40, 40, 46, 204},
    {"GameSkin/horizontalslider.png", 11009, 40, 40, 46, 204},
    {"GameSkin/slider thumb active.png", 11010, 80, 80, 88, 255},
    {"GameSkin/slider thumb.png", 11011, 128, 128, 136, 255},
    {"GameSkin/slidert humb hover.png", 11012, 168, 168, 176, 255},
    {"GameSkin/toggle active.png", 11013, 60, 60, 68, 255},
    {"GameSkin/toggle hover.png", 11014, 140, 140, 150, 255},
    {"GameSkin/toggle on hover.png", 11015, 96, 128, 196, 255},
    {"GameSkin/toggle on.png", 11016, 72, 104, 168, 255},
    {"GameSkin/toggle on active.png", 11017, 48, 72, 128, 255},
    {"GameSkin/toggle.png", 11018, 104, 104, 112, 255},
    {"GameSkin/vertical scrollbar thumb.png", 11019, 128, 128, 136, 255},
    {"GameSkin/vertical scrollbar.png", 11020, 40, 40, 46, 204},
    {"GameSkin/verticalslider.png", 11021, 40, 40, 46, 204},
    {"GameSkin/window on.png", 11022, 72, 72, 80, 240},
    {"GameSkin/window.png", 11023, 48, 48, 54, 240},
    {"GameSkin/textfield.png", 11024, 24, 24, 28, 255},
    {"GameSkin/textfield on.png", 11025, 16, 16, 20, 255},
    {"GameSkin/textfield hover.png", 11026, 36, 36, 42, 255},
};

// A flat fill in a darker frame; clamped, so a stretched control never samples the opposite edge.
void FillSkinTexture(Texture2D& texture, const SampleSkinTexture& look)
{
    // InitTexture has to come before the pixel pointer is fetched, since the loop writes straight
    // into the texture's own image data, four bytes a pixel in red, green, blue, alpha order.
    const int size = kSampleSkinTextureSize;
    texture.InitTexture(size, size, kTexFormatRGBA32, 0, 1);
    texture.GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
    texture.GetSettings().m_FilterMode = TextureSettings::kFilterBilinear;
    uint8_t* pixel = texture.GetRawImageData(0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // With size 16 and frame width 2, columns and rows 0, 1, 14 and 15 are frame, leaving
            // a 12 by 12 fill. The pattern is symmetric, so it looks the same whichever row is
            // stored first.
            const bool frame = x < kSampleSkinFrameWidth || y < kSampleSkinFrameWidth ||
                               x >= size - kSampleSkinFrameWidth || y >= size - kSampleSkinFrameWidth;
            // The division rounds down: a red of 104 becomes 104 * 60 / 100 = 62 in the frame.
            // Alpha is not scaled, so frame and fill are equally opaque.
            const int scale = frame ? kSampleSkinFramePercent : 100;
            *pixel++ = static_cast<uint8_t>(look.red * scale / 100);
            *pixel++ = static_cast<uint8_t>(look.green * scale / 100);
            *pixel++ = static_cast<uint8_t>(look.blue * scale / 100);
            *pixel++ = look.alpha;
        }
}

} // namespace

const SampleSkinTexture* GetSampleSkinTextures(int* count)
{
    *count = static_cast<int>(sizeof(kSkinTextures) / sizeof(kSkinTextures[0]));
    return kSkinTextures;
}

const SampleSkinTexture* FindSampleSkinTexture(const std::string& name)
{
    // Compares whole names, case and extension included, so "GameSkin/button" finds nothing.
    for (const SampleSkinTexture& look : kSkinTextures)
        if (name == look.name)
            return &look;
    return nullptr;
}

bool AddSampleSkinTextures(DataFolderWriter& writer, std::vector<Object*>& made,
                           std::map<std::string, Object*>& byName)
{
    for (const SampleSkinTexture& look : kSkinTextures)
    {
        Texture2D* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
        if (texture == nullptr)
            return false;
        // Listed before the writer sees it, so a texture whose registration fails is still in
        // made.
        made.push_back(texture);
        texture->Reset();
        texture->ApplyReset();
        // Built-in assets are named without their source file's extension.
        const std::string name = look.name;
        // Cuts from the last dot: "GameSkin/button.png" is stored as "GameSkin/button". The folder
        // part stays.
        texture->SetName(name.substr(0, name.rfind('.')).c_str());
        FillSkinTexture(*texture, look);
        if (!writer.AddBuiltinResource(*texture, look.localIdentifier))
            return false;
        byName[look.name] = texture;
    }
    return true;
}
