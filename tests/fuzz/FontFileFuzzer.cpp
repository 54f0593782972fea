// libFuzzer target for the system font catalogue over any files: the input is a folder of font files
// (per file: a name length byte, the name, a 16-bit little-endian length, the bytes), written to a scratch
// font folder. Every file's faces are read with GetFontFileInfo, the folder is scanned into the system
// font map, every face read is looked up there, and a dynamic font naming the first family renders a few
// characters from it. Files the built-in table knows are never opened.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/Filters/Misc/FontFileTable.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "tests/fuzz/FuzzerSetup.h"

namespace
{
std::string gRoot;
std::string gFolder;
// Faces of one file read here; a collection may claim more than the run needs to look at.
const int kFacesChecked = 16;
const size_t kFilesPerInput = 8;

// A name that stays one component of the folder.
std::string FileNameFrom(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        name = "font.ttf";
    return name;
}

struct FaceRead
{
    std::string path;
    int index;
    FontRef ref;
    bool scalable;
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
    gGraphicsCaps.maxTextureSize = 1024;
    gRoot = fuzzsetup::MakeFuzzFolder("font-files");
    std::atexit([] { DeleteFileOrDirectoryRecursive(gRoot); });
    gFolder = AppendPathName(gRoot, "fonts");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DeleteFileOrDirectoryRecursive(gFolder);
    if (!CreateDirectoryRecursive(gFolder))
        std::abort();
    std::vector<std::string> paths;
    std::set<std::string> written;
    for (size_t at = 0; at < size && paths.size() < kFilesPerInput;)
    {
        const size_t nameLength = data[at++];
        const size_t nameEnd = std::min(size, at + nameLength);
        const std::string name = FileNameFrom(std::string(reinterpret_cast<const char*>(data) + at, nameEnd - at));
        at = nameEnd;
        size_t length = 0;
        if (at + 2 <= size)
        {
            length = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
            at += 2;
        }
        length = std::min(length, size - at);
        const std::string path = AppendPathName(gFolder, name);
        if (written.insert(path).second)
        {
            if (!WriteBytesToFile(data + at, length, path))
                std::abort();
            paths.push_back(path);
        }
        at += length;
    }

    std::vector<FaceRead> faces;
    for (const std::string& path : paths)
    {
        std::string family, styleName, tableFamily, tableStyle;
        long styleFlags = 0, faceFlags = 0, tableStyleFlags = 0, tableFaceFlags = 0;
        const bool known = LookUpFontFileTable(DeletePathNameExtension(GetLastPathNameComponent(path)), tableFamily,
                                               tableStyle, tableStyleFlags, tableFaceFlags);
        int count = 1;
        for (int i = 0; i < count && i < kFacesChecked; ++i)
        {
            const int opened = GetFontFileOpenCount();
            int faceIndex = i;
            const bool read = GetFontFileInfo(path, family, styleName, styleFlags, faceFlags, faceIndex);
            // A known file answers the table's values without being opened, and its face index stays.
            if (known && (!read || GetFontFileOpenCount() != opened || faceIndex != i || family != tableFamily ||
                          styleName != tableStyle || styleFlags != tableStyleFlags || faceFlags != tableFaceFlags))
                std::abort();
            if (!known && GetFontFileOpenCount() != opened + 1)
                std::abort();
            if (!read)
                continue;
            count = faceIndex;
            unsigned style = 0;
            if ((styleFlags & 2) != 0)
                style |= 1u;
            if ((styleFlags & 1) != 0)
                style |= 2u;
            faces.push_back(FaceRead{path, i, FontRef(family, style), (faceFlags & 1) != 0});
        }
    }

    // The scan reads the folder again; every scalable face read above, of a listed file, is in the map.
    std::vector<std::string> listed;
    SetSystemFontDirectories({gFolder});
    ListSystemFontFiles(listed);
    BuildSystemFontMap();
    const std::set<std::string> listedSet(listed.begin(), listed.end());
    for (const FaceRead& face : faces)
    {
        if (!face.scalable || listedSet.count(face.path) == 0)
            continue;
        const std::pair<std::string, int>* found = FindSystemFont(face.ref);
        if (found == nullptr || listedSet.count(found->first) == 0 || found->second < 0)
            std::abort();
    }

    // A font naming the first family takes its faces from the map: any file is opened and rendered.
    if (!faces.empty())
    {
        Font* font = static_cast<Font*>(Object::CreateByClassID(CLASS_Font, 0, kMemBaseObject, CreateAndRegister));
        Texture2D* texture =
            static_cast<Texture2D*>(Object::CreateByClassID(CLASS_Texture2D, 0, kMemBaseObject, CreateAndRegister));
        font->Reset();
        texture->Reset();
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(static_cast<int>(size % 40));
        font->SetFontNamesNoRebuild({faces.front().ref.family + ((faces.front().ref.style & 1u) ? " Bold" : "")});
        font->SetTexture(texture);
        font->RebuildTexture();
        const uint16_t text[] = {'A', 'g', ' ', 0x00E9, 0x4E2D, '!'};
        font->RequestCharacters(text, sizeof(text) / sizeof(text[0]), 0, static_cast<unsigned>(size % 4));
        DestroySingleObject(font);
        DestroySingleObject(texture);
    }
    // Faces of the next input's files must not be taken for these.
    SetSystemFontDirectories({});
    return 0;
}
