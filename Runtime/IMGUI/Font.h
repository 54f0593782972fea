#pragma once
// The font asset. A bitmap font stores its character table and uses an ordinary texture; a dynamic font
// (m_ConvertCase -2) keeps an embedded font file, renders glyphs through FreeType faces
// (Runtime/Filters/Misc/DynamicFontFreeType) and packs them into an Alpha8 texture at run time.
// Lookups for text layout go through two caches rebuilt from the character table: a 256-entry ASCII
// cache for the font's own size without style, and a sorted cache for everything else. Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Filters/Misc/FontRef.h"
#include "Runtime/IMGUI/TextFormat.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "core-math/Rect.h"

namespace Halvo
{
class Material;
}
class Texture;
struct FT_FaceRec_;

struct CharacterInfo
{
    // Character code minus the font's start offset; -1 marks an empty ASCII-cache entry. Compared unsigned.
    uint32_t index = 0xFFFFFFFFu;
    Rectf uv;
    Rectf vert;
    // Advance in font pixels, before the font's kerning scale.
    float width = 0.0f;
    // 0 is the font's own size.
    int32_t size = 0;
    uint32_t style = 0;
    uint32_t lastUsedInFrame = 0;
    bool flipped = false;

    CharacterInfo() : uv(0.0f, 0.0f, 0.0f, 0.0f), vert(0.0f, 0.0f, 0.0f, 0.0f) {}

    // Cache key order: index (unsigned), then size (signed), then style (unsigned).
    bool operator<(const CharacterInfo& other) const
    {
        if (index != other.index)
            return index < other.index;
        if (size != other.size)
            return size < other.size;
        return style < other.style;
    }

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A kerning pair: (first character, second character) and the adjustment, ordered by the characters.
struct KerningCharacters
{
    uint16_t first = 0;
    uint16_t second = 0;

    bool operator<(const KerningCharacters& other) const
    {
        return first != other.first ? first < other.first : second < other.second;
    }
    bool operator==(const KerningCharacters& other) const
    {
        return first == other.first && second == other.second;
    }
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

struct KerningPair
{
    KerningCharacters first;
    float second = 0.0f;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
typedef std::vector<KerningPair> KerningValues;

typedef std::map<FontRef, FT_FaceRec_*> FontFaceMap;

// Single tree nodes of the packers' corner sets come from one shared fixed-size pool, so placing a glyph
// makes no call to the general allocator; other requests go to it.
void* AllocateFontCornerNode(size_t bytes);
void DeallocateFontCornerNode(void* block, size_t bytes);
template <class T> struct FontCornerNodeAllocator
{
    typedef T value_type;
    FontCornerNodeAllocator() = default;
    template <class U> FontCornerNodeAllocator(const FontCornerNodeAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(AllocateFontCornerNode(sizeof(T) * count)); }
    void deallocate(T* block, size_t count) { DeallocateFontCornerNode(block, sizeof(T) * count); }
    template <class U> bool operator==(const FontCornerNodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const FontCornerNodeAllocator<U>&) const { return false; }
};

class Font : public NamedObject
{
public:
    enum
    {
        kDynamicFont = -2,
        kUpperCase = 1,
        kLowerCase = 2,
    };

    explicit Font(MemoryLabel label);
    // Closes the faces this font opened.
    ~Font() override;

    int GetClassID() const override;
    void Reset() override;
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    uint32_t CharToIndex(uint16_t character) const;
    float GetLineSpacing(int size = 0) const;
    float GetCharacterWidth(uint16_t character, int size = 0, unsigned style = 0);
    // Stamps a found character with the current frame.
    bool HasCharacterInTexture(uint16_t character, int size = 0, unsigned style = 0);
    bool HasCharacter(uint16_t character, int size = 0, unsigned style = 0);
    void GetCharacterRenderInfo(uint16_t character, int size, unsigned style, Rectf& vert, Rectf& uv,
                                bool& flipped);

    void ResetCaches();
    void CacheCharacterInfo(const CharacterInfo& info);
    void AddCharacterInfo(const Rectf& uv, const Rectf& vert, float advance, uint16_t character, bool flipped,
                          int size, unsigned style);
    // Dynamic fonts only; an equal list changes nothing, another one rebuilds the texture.
    void SetFontNames(const std::vector<std::string>& names);

    // Dynamic texture: clears the font texture and restarts packing; false when the texture is missing,
    // cannot be sized, or is larger than the device allows.
    bool RebuildTexture();
    void ResetPacking();
    // Makes every character of the text (UTF-16) available in a dynamic font's texture, rebuilding or
    // growing it when they do not fit; true at once for bitmap fonts. False when the texture cannot hold
    // this frame's characters.
    bool RequestCharacters(const uint16_t* text, size_t length, int size, unsigned style,
                           const std::vector<TextFormatChange>& changes = std::vector<TextFormatChange>());
    // Renders, packs and uploads one glyph; false when no tile has room left.
    bool AddCharacterToTexture(uint16_t character, int size, unsigned style);
    void GrowTexture(int largestSize);
    // (x, y, width, height) in tile coordinates against the rectangles placed in the current tile.
    bool FitsInTile(int x, int y, int width, int height) const;
    // Finds room for a width x height rectangle, moving on to further tiles when the current one is full,
    // and records it; x and y are tile coordinates. False when no tile is left.
    bool PackRectangle(int width, int height, int& x, int& y);
    // The candidate corners of the current tile, in search order.
    std::vector<std::pair<int, int>> GetFreeCorners() const;
    // The text followed by every character used in this frame, with per-character sizes and styles (-1 for
    // the text's own characters).
    std::vector<uint16_t> CollectUsedCharacters(const uint16_t* text, size_t length, std::vector<int>& sizes,
                                                std::vector<int>& styles) const;

    // Faces (Runtime/Filters/Misc/DynamicFontFreeType).
    void LoadFontData();
    // 8-bit coverage of one glyph valid until the next glyph is rendered, or null (outputs untouched when
    // no face has the glyph).
    const uint8_t* RenderGlyph(uint16_t character, int size, unsigned style, unsigned& width, unsigned& rows,
                               int& pitch, Rectf& vert, float& advance);
    FontFaceMap& GetFaceMap() { return m_FaceMap; }

    // Null when unset or not loadable.
    Halvo::Material* GetDefaultMaterial() const;
    void SetDefaultMaterial(Halvo::Material* material);
    // Stores the id as it is, without looking the object up (scripts hand over a wrapper's id).
    void SetDefaultMaterialID(InstanceID id) { m_DefaultMaterial.SetInstanceID(id); }
    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetLineSpacingValue() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned style) { m_DefaultStyle = style; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    const std::vector<CharacterInfo>& GetCharacterInfos() const { return m_CharacterRects; }
    // Replaces the table and rebuilds the caches.
    void SetCharacterInfos(const std::vector<CharacterInfo>& infos);
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    std::vector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    const std::vector<char>& GetFontData() const { return m_FontData; }
    // Only before the faces are opened: faces read these bytes in place.
    void SetFontData(const std::vector<char>& data) { m_FontData = data; }
    // Replaces the names without touching the texture (for building fonts).
    void SetFontNamesNoRebuild(const std::vector<std::string>& names) { m_FontNames = names; }

    unsigned GetTextureWidth() const { return m_TexWidth; }
    unsigned GetTextureHeight() const { return m_TexHeight; }
    unsigned GetTileSize() const { return m_TileSize; }
    unsigned GetTileIndex() const { return m_TileIndex; }

    static int GetClassIDStatic() { return CLASS_Font; }
    static const char* GetClassStringStatic() { return "Font"; }

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
    // Size equal to the font's own counts as 0; overrides on a bitmap font log and become 0.
    void NormalizeSizeAndStyle(int& size, unsigned& style, int line) const;
    // The cached record, or null.
    CharacterInfo* FindCachedCharacter(uint32_t index, int size, unsigned style);

    KerningValues m_KerningValues;
    float m_Kerning;
    float m_LineSpacing;
    int m_CharacterSpacing;
    int m_CharacterPadding;
    int m_AsciiStartOffset;
    int m_FontSize;
    int m_ConvertCase;
    PPtr<Halvo::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<CharacterInfo> m_UnicodeCharacterCache;
    std::vector<CharacterInfo> m_AsciiCharacterCache;
    std::vector<char> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;

    // Packing state of the dynamic texture.
    struct PackedRect
    {
        int x, y, width, height;
    };
    // A candidate corner. Blocked: its unit square is covered, so no rectangle of at least 1 x 1 fits
    // there again in this tile (placed rectangles only accumulate).
    struct FreeCorner
    {
        int x, y;
        mutable bool blocked;
    };
    // Corners nearest the tile origin first: x + y ascending, then x.
    struct CornerOrder
    {
        bool operator()(const FreeCorner& a, const FreeCorner& b) const
        {
            const long long sa = static_cast<long long>(a.x) + a.y;
            const long long sb = static_cast<long long>(b.x) + b.y;
            return sa != sb ? sa < sb : a.x < b.x;
        }
    };
    std::vector<PackedRect> m_PlacedRects;
    // The placed rectangles by square cells of the tile, so a fit test looks only at the rectangles near
    // it instead of all of them. Built for the tile size it was made at; rectangles with a negative side
    // are few and kept apart.
    struct CellEntry
    {
        int rect;
        int next;
    };
    std::vector<int> m_CellHeads;
    std::vector<CellEntry> m_CellEntries;
    std::vector<int> m_UncelledRects;
    unsigned m_CellTileSize = 0;
    int m_CellSize = 1;
    int m_CellsPerSide = 0;
    void IndexPlacedRect(int rect);
    // Where a rectangle that fits at (x, y) comes to rest when moved towards 0 along one axis one step at
    // a time while it still fits, never onto 0; the start when it is 0 or 1.
    int SlideTowardsEdge(bool alongX, int x, int y, int width, int height) const;
    // Makes the cells match the current tile size, indexing what is placed already.
    void UpdateCells();
    typedef std::set<FreeCorner, CornerOrder, FontCornerNodeAllocator<FreeCorner>> CornerSet;
    CornerSet m_FreeCorners;
    CornerSet::iterator m_SearchPosition;
    unsigned m_TexWidth;
    unsigned m_TexHeight;
    unsigned m_TileSize;
    unsigned m_TileIndex;

    unsigned m_DefaultStyle;
    float m_Ascent;
    int m_FontRenderingMode;
    FontFaceMap m_FaceMap;
};

// Runs once after the outermost texture rebuild of a request: the scripting side installs what calls the
// font's managed callback.
typedef void (*FontTextureRebuiltFunction)(Font& font);
void SetFontTextureRebuiltFunction(FontTextureRebuiltFunction function);

// Every live text mesh regenerates its mesh; the text mesh installs how (nothing until then).
typedef void (*RebuildAllTextMeshesFunction)();
void SetRebuildAllTextMeshesFunction(RebuildAllTextMeshesFunction function);
void RebuildAllTextMeshes();

void RegisterClass_Font();
