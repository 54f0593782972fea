/*
 * Finds a FreeType face for a character and renders the glyph into an 8-bit bitmap. A request runs
 * from Font::RenderGlyph through the name list, and for each name through the font's own face map,
 * its fallback fonts and last the system font map; the first face that has the glyph is sized,
 * transformed and rendered. The library handle, the conversion bitmap and the system font map are
 * shared by all fonts. InitializeFontEngine has to succeed before a face can be opened.
 */
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"

#include <cmath>
#include <map>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "Runtime/Filters/Misc/FontFileTable.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IMGUI/FontInternal.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kDynamicFontFile = "Runtime/Filters/Misc/DynamicFontFreeType";

FT_Library gLibrary = nullptr;
bool gLibraryInitialized = false;
FT_Bitmap gConversionBitmap;
bool gConversionBitmapInitialized = false;

typedef std::map<FontRef, std::pair<std::string, int>> SystemFontMap;
SystemFontMap gSystemFonts;
// The folders are scanned when a face is first looked up there, not at start-up.
bool gSystemFontsBuilt = false;
std::vector<std::string> gSystemFontDirectories = {"/System/Library/Fonts/Cache",
                                                   "/usr/share/fonts/truetype/dejavu"};
int gFontFileOpenCount = 0;
// The dynamic font texture's largest side; no glyph may be larger.
const int kLargestGlyphSize = 4096;

// FreeType and FontRef number the bits the other way round: italic is 1 and bold 2 in FreeType,
// bold is 1 and italic 2 in a key. Flags of 2 therefore become bits of 1, 1 becomes 2, and 3 stays
// 3.
unsigned StyleBitsFromFlags(long styleFlags)
{
    unsigned bits = 0;
    if ((styleFlags & FT_STYLE_FLAG_BOLD) != 0)
        bits |= 1u;
    if ((styleFlags & FT_STYLE_FLAG_ITALIC) != 0)
        bits |= 2u;
    return bits;
}

bool RemoveFirst(std::string& text, const char* part)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return false;
    text.erase(at, std::strlen(part));
    return true;
}
} // namespace

bool InitializeFontEngine()
{
    // A failed start leaves the flag false, so a later call tries again. The result is true either
    // way; the flag tells whether faces can be opened.
    if (!gLibraryInitialized)
    {
        if (FT_Init_FreeType(&gLibrary) != 0)
        {
            LogMessage("Could not initialize FreeType", 0, kDynamicFontFile, 451, kLogModeError);
            gLibrary = nullptr;
        }
        else
            gLibraryInitialized = true;
    }
    return true;
}

void CleanupFontEngine()
{
    // The bitmap's buffer came from the library's allocator, so it has to go while gLibrary is
    // still valid.
    if (gConversionBitmapInitialized)
    {
        FT_Bitmap_Done(gLibrary, &gConversionBitmap);
        gConversionBitmapInitialized = false;
    }
    gSystemFonts.clear();
    gSystemFontsBuilt = false;
    if (gLibraryInitialized)
    {
        FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
        gLibraryInitialized = false;
    }
}

bool IsFontEngineInitialized()
{
    return gLibraryInitialized;
}

void DestroyFaces(FontFaceMap& faces)
{
    // FT_Done_FreeType closes the library's faces itself, so once it has run the handles are
    // dangling and only the map is emptied. Null entries stand for system files that did not open.
    for (FontFaceMap::value_type& entry : faces)
        if (entry.second != nullptr && gLibraryInitialized)
            FT_Done_Face(entry.second);
    faces.clear();
}

void Font::LoadFontData()
{
    if (m_FontData.empty() || !gLibraryInitialized)
        return;
    FT_Face face = nullptr;
    const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
    const FT_Long size = static_cast<FT_Long>(m_FontData.size());
    // FreeType reads from these bytes for as long as the face is open and makes no copy, so
    // m_FontData must not be changed or freed before the face is closed.
    if (FT_New_Memory_Face(gLibrary, bytes, size, 0, &face) != 0)
    {
        LogMessage("Failed to load font from memory", 0, kDynamicFontFile, 427, kLogModeError);
        return;
    }
    // A face without a family name is entered under the empty name.
    const std::string family = face->family_name != nullptr ? face->family_name : "";
    // Names are tried in order, so the embedded family goes in front. The comparison keeps a
    // second load of the same data from entering it twice.
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const unsigned style = StyleBitsFromFlags(face->style_flags);
    FT_Face& entry = m_FaceMap[FontRef(family, style)];
    if (entry != nullptr && entry != face)
        FT_Done_Face(entry);
    entry = face;
    if (style != 0)
    {
        // Plain requests for the family use the embedded file too.
        FT_Face plain = nullptr;
        // A second handle is opened instead of storing the first one twice, because DestroyFaces
        // closes each entry and would otherwise close the same face two times. If this open fails,
        // the styled entry still stands.
        if (FT_New_Memory_Face(gLibrary, bytes, size, 0, &plain) == 0)
        {
            FT_Face& plainEntry = m_FaceMap[FontRef(family, 0)];
            if (plainEntry != nullptr)
                FT_Done_Face(plainEntry);
            plainEntry = plain;
        }
    }
}

FT_FaceRec_* FindFace(FontFaceMap& faces, const FontRef& ref, const std::vector<PPtr<Font>>& fallbacks)
{
    FontFaceMap::iterator found = faces.find(ref);
    if (found != faces.end())
        return found->second;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        if (!IsLoadedOrLoadable(fallback.GetInstanceID()))
            continue;
        Font* font = fallback.Get();
        if (font == nullptr)
            continue;
        // A lent face stays the fallback font's property. It is not entered in faces, since both
        // maps would then close it; a system face opened below is entered and so belongs to the
        // asking map.
        FontFaceMap::iterator lent = font->GetFaceMap().find(ref);
        if (lent != font->GetFaceMap().end())
            return lent->second;
    }
    const std::pair<std::string, int>* system = FindSystemFont(ref);
    if (system != nullptr && !system->first.empty())
    {
        FT_Face face = nullptr;
        if (!gLibraryInitialized || FT_New_Face(gLibrary, system->first.c_str(), system->second, &face) != 0)
            face = nullptr;
        // An empty entry keeps a file that did not open from being tried again.
        faces[ref] = face;
        return face;
    }
    return nullptr;
}

FT_FaceRec_* FindFaceWithGlyph(FontFaceMap& faces, const FontRef& ref, const std::vector<PPtr<Font>>& fallbacks,
                               unsigned character)
{
    FT_Face face = FindFace(faces, ref, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, character) != 0)
        return face;
    // Style 0 ends the recursion, so there are at most two tries: a request for Arial with style 3
    // looks for the bold italic face, then for the plain one, not for bold alone. RenderGlyph
    // makes up the styles the plain face lacks.
    if (ref.style != 0)
        return FindFaceWithGlyph(faces, FontRef(ref.family, 0), fallbacks, character);
    return nullptr;
}

FontRef ParseFontName(const std::string& name, unsigned style)
{
    FontRef ref(name, style);
    // Both parts are removed independently and add to the given bits: "Arial Bold Italic" with
    // style 0 becomes "Arial" with style 3.
    if (RemoveFirst(ref.family, " Bold"))
        ref.style |= 1u;
    if (RemoveFirst(ref.family, " Italic"))
        ref.style |= 2u;
    return ref;
}

FT_FaceRec_* FindFaceForCharacter(FontFaceMap& faces, const std::vector<std::string>& names,
                                  const std::vector<PPtr<Font>>& fallbacks, unsigned style, unsigned character)
{
    for (const std::string& name : names)
        if (FT_Face face = FindFaceWithGlyph(faces, ParseFontName(name, style), fallbacks, character))
            return face;
    for (const std::string& name : GetFallbackFontNames())
        if (FT_Face face = FindFaceWithGlyph(faces, ParseFontName(name, style), fallbacks, character))
            return face;
    return nullptr;
}

int LoadFlagsForRenderingMode(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        LogMessage("Unknown font rendering mode.", 0, kDynamicFontFile, 321, kLogModeError);
        return FT_LOAD_NO_HINTING;
    }
}

// Returns coverage bytes owned by the face's glyph slot or by the shared conversion bitmap, so
// they must be used before the next glyph is rendered. The outputs are written only once a bitmap
// exists; earlier failures leave them as they were.
const uint8_t* Font::RenderGlyph(uint16_t character, int size, unsigned style, unsigned& width, unsigned& rows,
                                 int& pitch, Rectf& vert, float& advance)
{
    if (size == 0)
        size = m_FontSize;
    // The texture limit bounds every glyph; larger sizes would have FreeType render huge bitmaps.
    const int deviceLimit = gGraphicsCaps.maxTextureSize;
    const int limit = deviceLimit > 0 && deviceLimit < kLargestGlyphSize ? deviceLimit : kLargestGlyphSize;
    if (size <= 0 || size > limit)
        return nullptr;
    FT_Face face = FindFaceForCharacter(m_FaceMap, m_FontNames, m_FallbackFonts, style, character);
    if (face == nullptr)
    {
        Font* builtin = GetBuiltinResource<Font>("Arial.ttf");
        if (builtin == nullptr || builtin == this)
            return nullptr;
        // The names are the same, but the faces and fallbacks are the built-in font's. System
        // faces opened on the way go into its map and belong to it.
        face = FindFaceForCharacter(builtin->m_FaceMap, m_FontNames, builtin->m_FallbackFonts, style, character);
        if (face == nullptr)
            return nullptr;
    }

    // Styles the face lacks are made up: a wider glyph for bold, a shear for italic.
    FT_Matrix matrix;
    // The matrix is 16.16 fixed point: 0x10000 is 1.0, 0x14000 widens by 1.25 and 0x4000 shifts x
    // by a quarter of y.
    matrix.xx = ((style & 1u) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0) ? 0x14000 : 0x10000;
    matrix.xy = ((style & 2u) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays on the face until it is set again, so it is set for plain glyphs too;
    // otherwise they would inherit the made-up bold or italic of the glyph before.
    FT_Set_Transform(face, &matrix, nullptr);

    // 72 dots per inch: one point is one pixel.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(static_cast<float>(size) * 64.0f), 72, 72) != 0)
        return nullptr;
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0)
        return nullptr;
    const int flags = LoadFlagsForRenderingMode(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // An embedded bitmap comes out of the load ready made; an outline has to be rendered first.
    // The render mode sits in bits 16 to 19 of the load flags: rendering mode 2 yields (0x20000 >>
    // 16) & 15 = 2, FreeType's one-bit mode, and the others yield 0, normal grey.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, static_cast<FT_Render_Mode>((flags >> 16) & 15)) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!gConversionBitmapInitialized)
        {
            FT_Bitmap_Init(&gConversionBitmap);
            gConversionBitmapInitialized = true;
        }
        if (FT_Bitmap_Convert(gLibrary, bitmap, &gConversionBitmap, 4) != 0)
            return nullptr;
        // Converted values run from 0 to num_grays - 1. A one-bit glyph has 2 levels, so the scale
        // is 255 and its pixels become 0 or 255. A count of 1 would divide by zero.
        if (gConversionBitmap.num_grays != 256 && gConversionBitmap.num_grays > 1)
        {
            const float scale = 1.0f / static_cast<float>(gConversionBitmap.num_grays - 1) * 255.0f;
            const size_t bytes = static_cast<size_t>(gConversionBitmap.rows) *
                                 static_cast<size_t>(std::abs(gConversionBitmap.pitch));
            for (size_t i = 0; i < bytes; ++i)
                gConversionBitmap.buffer[i] =
                    static_cast<unsigned char>(static_cast<int>(gConversionBitmap.buffer[i] * scale));
        }
        bitmap = &gConversionBitmap;
    }

    width = bitmap->width;
    rows = bitmap->rows;
    pitch = bitmap->pitch;
    // The height is negative because rows run down from the top edge: with a top of 12, an ascent
    // of 15 and 12 rows, y is -3 and the box ends at -15.
    vert = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - m_Ascent,
                 static_cast<float>(bitmap->width), -static_cast<float>(bitmap->rows));
    // Advances are in 1/64 pixel and rounded to whole pixels: 611 / 64 is about 9.55 and becomes
    // 10.
    advance = static_cast<float>(std::floor(static_cast<double>(slot->metrics.horiAdvance) / 64.0 + 0.5));
    // A blank glyph such as a space has no pixels to return, yet its advance has already been set
    // for the caller.
    if (static_cast<size_t>(width) * rows == 0)
        return nullptr;
    return bitmap->buffer;
}

const std::vector<std::string>& GetFallbackFontNames()
{
    static const std::vector<std::string> names = {"Arial",
                                                   "Arial Unicode MS",
                                                   "Microsoft Sans Serif",
                                                   "Microsoft YaHei",
                                                   "Gulim",
                                                   "MS Gothic",
                                                   "Hiragino Kaku Gothic ProN",
                                                   "Heiti TC",
                                                   "AppleGothic",
                                                   ".LastResort",
                                                   "LastResort"};
    return names;
}

void SetSystemFontDirectories(const std::vector<std::string>& directories)
{
    gSystemFontDirectories = directories;
    // The next lookup scans the new folders.
    gSystemFonts.clear();
    gSystemFontsBuilt = false;
}

void ListSystemFontFiles(std::vector<std::string>& paths)
{
    paths.clear();
    // The set puts the paths in byte order and drops duplicates, so the scan order, and with it
    // the winner between equal keys, does not depend on how a folder is listed.
    std::set<std::string> entries;
    for (const std::string& directory : gSystemFontDirectories)
        if (IsDirectoryCreated(directory))
            GetFolderContents(directory, entries);
    for (const std::string& path : entries)
        if (EndsWith(path, "ttf") || EndsWith(path, "ttc") || EndsWith(path, "otf") || EndsWith(path, "dfont"))
            paths.push_back(path);
}

bool GetFontFileInfo(const std::string& path, std::string& family, std::string& styleName, long& styleFlags,
                     long& faceFlags, int& faceIndex)
{
    // Known files are not opened: the table gives their first face, and the face index stays.
    const std::string baseName = DeletePathNameExtension(GetLastPathNameComponent(path));
    if (LookUpFontFileTable(baseName, family, styleName, styleFlags, faceFlags))
        return true;
    if (!gLibraryInitialized)
        return false;
    FT_Face face = nullptr;
    ++gFontFileOpenCount;
    if (FT_New_Face(gLibrary, path.c_str(), faceIndex, &face) != 0)
        return false;
    faceIndex = static_cast<int>(face->num_faces);
    const bool named = face->family_name != nullptr;
    if (named)
    {
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = face->style_flags;
        faceFlags = face->face_flags;
    }
    FT_Done_Face(face);
    return named;
}

int GetFontFileOpenCount()
{
    return gFontFileOpenCount;
}

void BuildSystemFontMap()
{
    static const char* const kCanonicalStyleNames[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
    gSystemFonts.clear();
    // Without FreeType nothing can be read yet; a later lookup tries again.
    gSystemFontsBuilt = gLibraryInitialized;
    std::vector<std::string> paths;
    ListSystemFontFiles(paths);
    for (const std::string& path : paths)
    {
        int faceCount = 1;
        for (int i = 0; i < faceCount; ++i)
        {
            std::string family;
            std::string styleName;
            long styleFlags = 0;
            long faceFlags = 0;
            int faceIndex = i;
            if (!GetFontFileInfo(path, family, styleName, styleFlags, faceFlags, faceIndex))
                continue;
            // The call replaces faceIndex with the face count of an opened file: a collection of 4
            // faces sets it to 4 and the loop goes on through index 3. For a table file it stays
            // i, here 0, which ends the loop after the first face.
            faceCount = faceIndex;
            if ((faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const FontRef key(family, StyleBitsFromFlags(styleFlags));
            const std::pair<std::string, int> value(path, i);
            // The first file for a key keeps it unless a later one carries the plain name of that
            // style. A Light face and a Regular face may both have flags 0, and Regular then takes
            // the entry whichever comes first.
            SystemFontMap::iterator found = gSystemFonts.find(key);
            if (found == gSystemFonts.end())
                gSystemFonts.insert(std::make_pair(key, value));
            else if (found->second != value && styleName == kCanonicalStyleNames[key.style & 3u])
                found->second = value;
        }
    }
}

const std::pair<std::string, int>* FindSystemFont(const FontRef& ref)
{
    if (!gSystemFontsBuilt)
        BuildSystemFontMap();
    SystemFontMap::const_iterator found = gSystemFonts.find(ref);
    return found != gSystemFonts.end() ? &found->second : nullptr;
}

bool MeasureFontFile(const std::vector<char>& data, int size, float& lineSpacing, float& ascent)
{
    if (!gLibraryInitialized || data.empty())
        return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(gLibrary, reinterpret_cast<const FT_Byte*>(data.data()),
                           static_cast<FT_Long>(data.size()), 0, &face) != 0)
        return false;
    const bool sized = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72) == 0;
    if (sized)
    {
        // Metrics are in 1/64 pixel: 1184 gives 18.5. A failed sizing leaves both outputs
        // unchanged.
        lineSpacing = static_cast<float>(face->size->metrics.height) / 64.0f;
        ascent = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    }
    FT_Done_Face(face);
    return sized;
}
