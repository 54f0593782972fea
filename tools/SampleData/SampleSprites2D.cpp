/*
 * Holds the layout of the 2D sprite panel, answers whether a screen pixel lies on it, and stores
 * the small picture the sprite script loads. The picture is painted in memory, encoded as PNG and
 * kept as the bytes of a text asset, which is then listed in the resource manager under a
 * lower-case path. That manager must already be among the made objects when the picture is added.
 */
#include "tools/SampleData/SampleSprites2D.h"

#include <string>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageIO.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/DataFolderWriter/DataFolderWriter.h"

namespace
{
const char* const kSampleSprites2DFile = "tools/SampleData/SampleSprites2D";

// Right of the on-screen stick and below the checker quad, clear of the cube, the GUI and the sprites of
// the screen's upper thirds.
const SampleSprites2D kSampleSprites2D = {{440, 8, 320, 148},
                                          {40, 20, 60, 255},
                                          {8, 8},
                                          96,
                                          {24, 8, 32, 32},
                                          {116, 8},
                                          200,
                                          16,
                                          0.5f,
                                          {240, 120, 20, 255},
                                          {116, 76},
                                          {116, 92},
                                          {120, 48},
                                          {{220, 30, 30, 255}, {30, 200, 90, 255}},
                                          "Sprites2DPicture",
                                          // The byte loader's resource prefix and the material's name.
                                          "LoadedTextures/Sprites2DPicture"};

void LogFailure(const std::string& message, int line)
{
    LogMessageString(message, 0, kSampleSprites2DFile, line, kLogModeError);
}
} // namespace

const SampleSprites2D& GetSampleSprites2D()
{
    return kSampleSprites2D;
}

bool InSampleSprites2DPanel(float x, float y, float margin)
{
    // The panel is stored as corner and size, and the far edges are exclusive: with no margin x
    // runs from 440 up to but not including 760, and y from 8 up to 156. A margin of 2 widens x to
    // 438 up to 762.
    const int* panel = kSampleSprites2D.panel;
    return x >= panel[0] - margin && x < panel[0] + panel[2] + margin && y >= panel[1] - margin &&
           y < panel[1] + panel[3] + margin;
}

bool AddSampleSprites2DPicture(DataFolderWriter& writer, std::vector<Object*>& made)
{
    ResourceManager* resources = nullptr;
    for (Object* object : made)
        if (object->GetClassID() == CLASS_ResourceManager)
            resources = static_cast<ResourceManager*>(object);
    // Checked before the asset is created, so a missing manager leaves nothing half made.
    if (resources == nullptr)
    {
        LogFailure("The sprite picture needs the level's resource manager", __LINE__);
        return false;
    }
    TextAsset* asset =
        static_cast<TextAsset*>(Object::CreateByClassID(CLASS_TextAsset, 0, kMemBaseObject, CreateAndRegister));
    if (asset == nullptr)
        return false;
    asset->Reset();
    asset->ApplyReset();
    asset->SetName(kSampleSprites2D.pictureMaterial);
    made.push_back(asset);
    // One row of two texels, one for each entry of pictureColors.
    Image picture(kTexFormatRGBA32, 2, 1);
    for (int x = 0; x < 2; ++x)
        picture.SetPixelRGBA(x, 0, kSampleSprites2D.pictureColors[x]);
    dynamic_array<uint8_t> png;
    if (!EncodeImageToPNG(picture, png))
    {
        LogFailure("The sprite picture could not be encoded", __LINE__);
        return false;
    }
    // The length is passed explicitly because PNG data contains zero bytes; read as a C string it
    // would end right after the eight-byte signature.
    asset->SetScriptText(TextAsset::ScriptString(reinterpret_cast<const char*>(png.data()), png.size(),
                                                 STLAllocator<char>(kMemTextAsset)));
    writer.AddSharedAsset(0, *asset);
    // The container's paths are lower case: scripts' paths are lowered before the look-up.
    std::string path = kSampleSprites2D.pictureResource;
    // Only ASCII capitals change, whatever the locale: the path becomes
    // "loadedtextures/sprites2dpicture", while the asset's own name keeps its case.
    for (char& c : path)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    resources->AddResource(path, asset);
    return true;
}
