/*
 * Keeps a font's stored fields and answers per-character questions about width, quad and texture
 * position. Glyph records live in m_CharacterRects; ResetCaches derives two lookup structures from
 * that table, a 256-slot array for plain characters at the font's own size and a sorted vector for
 * the rest. Lookups first bring size and style to the stored form, turn the character into an
 * index and then pick one of the two. After a read, PostLoad has to run before lookups match the
 * new table; for a dynamic font it also loads the faces and starts an empty texture, to which
 * glyphs are added on request through AddCharacterInfo.
 */
#include "Runtime/IMGUI/Font.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/IMGUI/FontInternal.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Given as the source path of each message logged through LogFontError, whichever file calls it;
// callers supply only the line.
const char* const kFontFile = "Runtime/Filters/Misc/Font";
const int kAsciiCacheSize = 256;
// Starting width and height of a dynamic texture. GrowTexture doubles one side at a time: 256 x
// 256, 256 x 512, 512 x 512.
const unsigned kDefaultTextureSize = 256;

// Stays null until a function is set; RebuildAllTextMeshes then does nothing.
RebuildAllTextMeshesFunction gRebuildAllTextMeshes = nullptr;

// Records outside the ASCII cache's range, size or style are kept in the sorted cache.
bool GoesToSortedCache(const CharacterInfo& info)
{
    // Size 0 stands for the font's own size. A character below the start offset has an index that
    // wrapped to a huge unsigned value, so it lands in the sorted cache too.
    return info.index >= static_cast<uint32_t>(kAsciiCacheSize) || info.size != 0 || info.style != 0;
}

// Type-tree nodes whose type names are the stored ones rather than the in-memory widths.
template <class T> void TypeTreeBasic(TypeTreeTransfer& transfer, T& field, const char* name, const char* type,
                                      uint32_t metaFlags)
{
    transfer.BeginTransfer(name, type, &field, metaFlags);
    transfer.TransferBasicData(field);
    transfer.EndTransfer();
}

void TypeTreeRect(TypeTreeTransfer& transfer, Rectf& rect, const char* name)
{
    transfer.BeginTransfer(name, "Rectf", &rect, 0);
    transfer.SetVersion(2);
    TypeTreeBasic(transfer, rect.x, "x", "float", 0);
    TypeTreeBasic(transfer, rect.y, "y", "float", 0);
    TypeTreeBasic(transfer, rect.width, "width", "float", 0);
    TypeTreeBasic(transfer, rect.height, "height", "float", 0);
    transfer.EndTransfer();
}

// Must list the same fields in the same order as CharacterInfo::Transfer, including the alignment
// after the bool. Size, style and last used frame are not part of a stored record.
void TypeTreeCharacterInfo(TypeTreeTransfer& transfer, CharacterInfo& info, const char* name)
{
    transfer.BeginTransfer(name, "CharacterInfo", &info, 0);
    transfer.SetVersion(2);
    TypeTreeBasic(transfer, info.index, "index", "unsigned int", 0);
    TypeTreeRect(transfer, info.uv, "uv");
    TypeTreeRect(transfer, info.vert, "vert");
    TypeTreeBasic(transfer, info.width, "width", "float", 0);
    TypeTreeBasic(transfer, info.flipped, "flipped", "bool", 0);
    transfer.Align();
    transfer.EndTransfer();
}

template <class T> void TypeTreePPtr(TypeTreeTransfer& transfer, PPtr<T>& pointer, const char* name,
                                     uint32_t metaFlags)
{
    transfer.BeginTransfer(name, PPtr<T>::GetTypeString(), &pointer, metaFlags);
    transfer.TransferPPtr(pointer);
    transfer.EndTransfer();
}
} // namespace

void LogFontError(const char* message, int line)
{
    LogMessage(message, 0, kFontFile, line, kLogModeError);
}

// Gives 0 while there is no time manager: records made then share one frame, and
// CollectUsedCharacters takes them as used in the current one.
uint32_t CurrentFontFrame()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<uint32_t>(time->GetFrameCount()) : 0u;
}

// ID 0 is a reference to nothing. RebuildTexture asks this before it resolves the texture pointer,
// and RequestCharacters uses it to decide whether a rebuild must come first.
bool IsLoadedOrLoadable(InstanceID id)
{
    return id != 0 && (Object::FindLoadedObjectByID(id) != nullptr || IsObjectAvailableFromPersistentManager(id));
}

template <class TransferFunction> void CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
}

// Tile size 1 is a placeholder below what TileSizeFor picks, so the first successful
// RebuildTexture sets the real one. Font size 16 wants 8 * 16 = 128, which splits the 256 x 256
// texture into four tiles.
Font::Font(MemoryLabel label)
    : NamedObject(label), m_Kerning(1.0f), m_LineSpacing(0.1f), m_CharacterSpacing(1), m_CharacterPadding(0),
      m_AsciiStartOffset(0), m_FontSize(0), m_ConvertCase(0), m_PixelScale(0.1f),
      m_AsciiCharacterCache(kAsciiCacheSize), m_TexWidth(kDefaultTextureSize), m_TexHeight(kDefaultTextureSize),
      m_TileSize(1), m_TileIndex(0), m_DefaultStyle(0), m_Ascent(0.0f), m_FontRenderingMode(0)
{
    // The packer starts with the whole tile free, as one corner at the origin. The search position
    // must point into this set, because PackRectangle starts iterating from it.
    m_FreeCorners.insert(FreeCorner{0, 0, false});
    m_SearchPosition = m_FreeCorners.begin();
}

Font::~Font()
{
    DestroyFaces(m_FaceMap);
}

int Font::GetClassID() const
{
    return CLASS_Font;
}

// Restores the constructor's values for these four fields only; spacing, padding, font size,
// names, records and caches keep what they hold.
void Font::Reset()
{
    NamedObject::Reset();
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

// For a static font the caches built here from the table just read are the final ones; for a
// dynamic font RebuildTexture empties them again. Its result is not checked: RequestCharacters
// tries another rebuild while the texture cannot be loaded.
void Font::PostLoad(int mode)
{
    NamedObject::PostLoad(mode);
    ResetCaches();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            LogFontError("Font does not contain font names!", 355);
            m_FontNames.push_back("Arial");
        }
        LoadFontData();
        RebuildTexture();
    }
    // Only the lowest bit of mode counts: 0 and 2 rebuild the meshes, 1 and 3 do not. This comes
    // last so that meshes are built from the new records and texture.
    if ((mode & 1) == 0)
        RebuildAllTextMeshes();
}

// Binary write, read and reference remapping share this order; the type tree is written out below.
template <class TransferFunction> void Font::TransferFields(TransferFunction& transfer)
{
    // The sequence of fields and Align calls is the stored layout. TransferTypeTree repeats it by
    // hand, so a field added or moved here has to change there as well.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's table is rebuilt from its faces: an empty table is stored, and a stored one is
    // read past and dropped.
    if (IsDynamic())
    {
        std::vector<CharacterInfo> scratch;
        transfer.Transfer(scratch, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    // Held as an integer, stored as a float; reading truncates.
    float fontSize = static_cast<float>(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if (transfer.IsReading())
    {
        // A float no int can hold (damaged data, NaN) reads as 0 instead of an undefined conversion.
        const bool representable = fontSize >= -2147483648.0f && fontSize < 2147483648.0f;
        // The lower bound is itself an int and passes; the upper one is one past the largest int
        // and does not. NaN fails both comparisons. So 12.9 gives 12 and 3e9 gives 0.
        m_FontSize = representable ? static_cast<int>(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

void Font::TransferWrite(BinaryWriteTransfer& transfer)
{
    TransferFields(transfer);
}

// The clear matters for a dynamic font: its stored table is read into a scratch vector, so records
// from before the read would otherwise survive. The lookup caches still describe the old table
// until PostLoad calls ResetCaches.
void Font::TransferRead(BinaryReadTransfer& transfer)
{
    // The stored case decides whether the table that follows is kept.
    m_CharacterRects.clear();
    TransferFields(transfer);
    // Lookups binary-search the pairs; a file may list them in any order. Stable, so the first of equal
    // pairs stays first.
    std::stable_sort(m_KerningValues.begin(), m_KerningValues.end(),
                     [](const KerningPair& a, const KerningPair& b) { return a.first < b.first; });
}

// Visits just the fields that refer to other objects. A new PPtr field needs a line here besides
// those in TransferFields and TransferTypeTree.
void Font::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.TransferSTLStyleArray(m_FallbackFonts, 1);
}

void Font::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(4);
    NamedObject::Transfer(transfer);
    TypeTreeBasic(transfer, m_AsciiStartOffset, "m_AsciiStartOffset", "int", 0);
    TypeTreeBasic(transfer, m_Kerning, "m_Kerning", "float", 0);
    TypeTreeBasic(transfer, m_LineSpacing, "m_LineSpacing", "float", 0);
    TypeTreeBasic(transfer, m_CharacterSpacing, "m_CharacterSpacing", "int", 0);
    TypeTreeBasic(transfer, m_CharacterPadding, "m_CharacterPadding", "int", 0);
    TypeTreeBasic(transfer, m_ConvertCase, "m_ConvertCase", "int", 0);
    TypeTreePPtr(transfer, m_DefaultMaterial, "m_DefaultMaterial", 0);

    // A variable-length container takes two nodes, the container and its Array, and both close
    // with EndVariableSizeTransfer rather than EndTransfer. One throwaway element describes the
    // layout of all elements, so the real contents are not walked.
    transfer.BeginTransfer("m_CharacterRects", "vector", &m_CharacterRects, 0);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    CharacterInfo element;
    TypeTreeCharacterInfo(transfer, element, "data");
    transfer.EndVariableSizeTransfer();
    transfer.EndVariableSizeTransfer();

    TypeTreePPtr(transfer, m_Texture, "m_Texture", 1);

    // Described as a map although the field is a sequence that TransferRead sorts. Each element is
    // a pair whose first half is again a pair, of two UInt16 values, hence the nested nodes.
    transfer.BeginTransfer("m_KerningValues", "map", &m_KerningValues, 1);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    KerningPair pair;
    transfer.BeginTransfer("data", "pair", nullptr, 0);
    transfer.BeginTransfer("first", "pair", nullptr, 0);
    TypeTreeBasic(transfer, pair.first.first, "first", "UInt16", 0);
    TypeTreeBasic(transfer, pair.first.second, "second", "UInt16", 0);
    transfer.EndTransfer();
    TypeTreeBasic(transfer, pair.second, "second", "float", 0);
    transfer.EndTransfer();
    transfer.EndVariableSizeTransfer();
    transfer.EndVariableSizeTransfer();

    TypeTreeBasic(transfer, m_PixelScale, "m_PixelScale", "float", 1);
    transfer.Align();
    transfer.BeginTransfer("m_FontData", "vector", &m_FontData, 1);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    char byte = 0;
    TypeTreeBasic(transfer, byte, "data", "char", 0);
    transfer.EndVariableSizeTransfer();
    transfer.EndVariableSizeTransfer();
    transfer.Align();
    // The member is an int but the stored type is float, so the node is made from a float local,
    // as in TransferFields.
    float fontSize = static_cast<float>(m_FontSize);
    TypeTreeBasic(transfer, fontSize, "m_FontSize", "float", 1);
    TypeTreeBasic(transfer, m_Ascent, "m_Ascent", "float", 1);
    TypeTreeBasic(transfer, m_DefaultStyle, "m_DefaultStyle", "unsigned int", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);

    transfer.BeginTransfer("m_FallbackFonts", "vector", &m_FallbackFonts, 1);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    PPtr<Font> fallback;
    TypeTreePPtr(transfer, fallback, "data", 0);
    transfer.EndVariableSizeTransfer();
    transfer.EndVariableSizeTransfer();
    transfer.Align();
    TypeTreeBasic(transfer, m_FontRenderingMode, "m_FontRenderingMode", "int", 0);
    transfer.EndTransfer();
}

// In the two converting modes only the low byte counts, read as signed: with kUpperCase, 0x0161
// becomes 0x61 and then 'A'. Otherwise the full 16 bits are used.
uint32_t Font::CharToIndex(uint16_t character) const
{
    int code = character;
    if (m_ConvertCase == kUpperCase || m_ConvertCase == kLowerCase)
    {
        code = static_cast<signed char>(character & 0xFF);
        if (m_ConvertCase == kUpperCase && code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        else if (m_ConvertCase == kLowerCase && code >= 'A' && code <= 'Z')
            code += 'a' - 'A';
    }
    // A code below the offset wraps instead of going negative: 20 with offset 32 gives 4294967284.
    // Callers rely on this, as their single unsigned comparison with 256 then rejects it before
    // the array is indexed.
    return static_cast<uint32_t>(code - m_AsciiStartOffset);
}

// The stored spacing belongs to m_FontSize and scales in proportion: 18 at font size 12 becomes 36
// at size 24. Size 0 means the font's own size, and a font size of 0 would divide by zero, so both
// return the spacing unscaled.
float Font::GetLineSpacing(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * static_cast<float>(size) / static_cast<float>(m_FontSize);
    return m_LineSpacing;
}

// Gives size and style the form records are stored in, so asking a size 16 font for 16 or for 0
// finds the same record. Static fonts have one size and style: an override is logged with the
// caller's line and dropped, and the lookup goes on.
void Font::NormalizeSizeAndStyle(int& size, unsigned& style, int line) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        LogFontError("Font size and style overrides are only supported for dynamic fonts.", line);
        size = 0;
        style = 0;
    }
}

// Needs the sorted cache in order. The search yields the first record not below the key, so the
// second comparison tells a match from the next larger record. The pointer goes into the vector
// and is good only until a record is inserted or the caches are reset.
CharacterInfo* Font::FindCachedCharacter(uint32_t index, int size, unsigned style)
{
    CharacterInfo key;
    key.index = index;
    key.size = size;
    key.style = style;
    std::vector<CharacterInfo>::iterator found =
        std::lower_bound(m_UnicodeCharacterCache.begin(), m_UnicodeCharacterCache.end(), key);
    if (found == m_UnicodeCharacterCache.end() || key < *found)
        return nullptr;
    return &*found;
}

// m_Kerning is a factor on the advance: a width of 10 with 1.2 gives 12. The pair table
// m_KerningValues is not consulted here. A character missing from the sorted cache has width 0.
float Font::GetCharacterWidth(uint16_t character, int size, unsigned style)
{
    NormalizeSizeAndStyle(size, style, 175);
    const uint32_t index = CharToIndex(character);
    if (index < static_cast<uint32_t>(kAsciiCacheSize) && size == 0 && style == 0)
        return m_Kerning * m_AsciiCharacterCache[index].width;
    const CharacterInfo* info = FindCachedCharacter(index, size, style);
    return info != nullptr ? m_Kerning * info->width : 0.0f;
}

bool Font::HasCharacterInTexture(uint16_t character, int size, unsigned style)
{
    NormalizeSizeAndStyle(size, style, 132);
    const uint32_t index = CharToIndex(character);
    if (index < static_cast<uint32_t>(kAsciiCacheSize) && size == 0 && style == 0)
    {
        CharacterInfo& entry = m_AsciiCharacterCache[index];
        // Every slot of the array exists, so a width of 0 is what marks one as unfilled.
        if (entry.width != 0.0f)
        {
            entry.lastUsedInFrame = CurrentFontFrame();
            return true;
        }
    }
    CharacterInfo* info = FindCachedCharacter(index, size, style);
    if (info == nullptr)
        return false;
    info->lastUsedInFrame = CurrentFontFrame();
    return true;
}

// A dynamic font can be asked for a glyph later, so the answer does not depend on what is in the
// texture now. Codes below 32 are refused, and RequestCharacters never renders them.
bool Font::HasCharacter(uint16_t character, int size, unsigned style)
{
    if (IsDynamic())
        return character >= 32;
    return HasCharacterInTexture(character, size, style);
}

// A true flipped means the glyph lies reflected across its anti-diagonal in the texture, as
// AddCharacterToTexture stores glyphs wider than tall, so the corners of uv do not map straight
// onto those of vert.
void Font::GetCharacterRenderInfo(uint16_t character, int size, unsigned style, Rectf& vert, Rectf& uv,
                                  bool& flipped)
{
    NormalizeSizeAndStyle(size, style, 90);
    const uint32_t index = CharToIndex(character);
    const CharacterInfo* info = nullptr;
    if (index < static_cast<uint32_t>(kAsciiCacheSize) && size == 0 && style == 0)
        info = &m_AsciiCharacterCache[index];
    else
        info = FindCachedCharacter(index, size, style);
    if (info == nullptr)
    {
        // A miss clears all three outputs, leaving the caller an empty quad rather than values
        // from an earlier character.
        vert = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        uv = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        flipped = false;
        return;
    }
    vert = info->vert;
    uv = info->uv;
    flipped = info->flipped;
}

// Inserts at the sorted place, because FindCachedCharacter's binary search fails on an unordered
// vector.
void Font::CacheCharacterInfo(const CharacterInfo& info)
{
    if (GoesToSortedCache(info))
    {
        std::vector<CharacterInfo>::iterator place =
            std::lower_bound(m_UnicodeCharacterCache.begin(), m_UnicodeCharacterCache.end(), info);
        // The first record of a key stays.
        if (place == m_UnicodeCharacterCache.end() || info < *place)
            m_UnicodeCharacterCache.insert(place, info);
        return;
    }
    // Here the last record for an index wins, unlike in the sorted cache.
    m_AsciiCharacterCache[info.index] = info;
}

// Derives both caches from m_CharacterRects alone. RebuildTexture empties the table first, so the
// same call leaves no glyph findable.
void Font::ResetCaches()
{
    m_AsciiCharacterCache.assign(kAsciiCacheSize, CharacterInfo());
    m_UnicodeCharacterCache.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // An index of all ones stands for the record's position in the table: the fifth record
        // gets 4. It is written back to the table, so the next reset sees a plain index.
        if (info.index == 0xFFFFFFFFu)
            info.index = static_cast<uint32_t>(i);
        if (GoesToSortedCache(info))
            m_UnicodeCharacterCache.push_back(info);
        else
            m_AsciiCharacterCache[info.index] = info;
    }
    // Sorted once for the whole table; the stable sort keeps table order within a key, so the first
    // record of a key stays, as when records are cached one by one.
    std::stable_sort(m_UnicodeCharacterCache.begin(), m_UnicodeCharacterCache.end());
    // Unique only drops neighbours, so it relies on the sort above. Two records count as equal
    // when neither is less than the other, the same test the lookups use.
    m_UnicodeCharacterCache.erase(std::unique(m_UnicodeCharacterCache.begin(), m_UnicodeCharacterCache.end(),
                                              [](const CharacterInfo& a, const CharacterInfo& b)
                                              { return !(a < b) && !(b < a); }),
                                  m_UnicodeCharacterCache.end());
}

void Font::AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, uint16_t character, bool flipped,
                            int size, unsigned style)
{
    CharacterInfo info;
    info.index = static_cast<uint32_t>(static_cast<int>(character) - m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    // Must match NormalizeSizeAndStyle: lookups at the font's own size search for 0, so a record
    // holding the real number would never be found.
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedInFrame = CurrentFontFrame();
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    // Cached at once, so the next lookup finds the glyph without a ResetCaches over the whole
    // table.
    CacheCharacterInfo(info);
}

// Replaces the whole table, after which the caches must be derived again. The texture is
// untouched, so the uv rectangles have to fit the one in use.
void Font::SetCharacterInfos(const std::vector<CharacterInfo>& infos)
{
    m_CharacterRects = infos;
    ResetCaches();
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        LogFontError("Font.names can only be set for dynamic fonts.", 445);
        return;
    }
    // An unchanged list returns early because RebuildTexture discards all glyph records, and each
    // character would have to be rendered again.
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    RebuildTexture();
}

Halvo::Material* Font::GetDefaultMaterial() const
{
    return m_DefaultMaterial.Get();
}

void Font::SetDefaultMaterial(Halvo::Material* material)
{
    m_DefaultMaterial = PPtr<Halvo::Material>(material);
}

Texture* Font::GetTexture() const
{
    return m_Texture.Get();
}

// Changes only the reference. For a dynamic font m_TexWidth and m_TexHeight stay, and
// AddCharacterToTexture places nothing on a loaded texture of another size until a rebuild resizes
// it.
void Font::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
}

// Holds one function: a later call replaces the earlier one, and null switches the rebuild off.
void SetRebuildAllTextMeshesFunction(RebuildAllTextMeshesFunction function)
{
    gRebuildAllTextMeshes = function;
}

// Needed after a texture rebuild because glyphs may land elsewhere, which leaves the uv values in
// existing meshes pointing at the wrong places.
void RebuildAllTextMeshes()
{
    if (gRebuildAllTextMeshes != nullptr)
        gRebuildAllTextMeshes();
}

// The base class has to be known before Font is registered under it; the check lets this run
// whether or not NamedObject was registered earlier.
void RegisterClass_Font()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_Font, CLASS_NamedObject, "Font", static_cast<int>(sizeof(Font)),
                          &ProduceObject<Font>, false);
}
