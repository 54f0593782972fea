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
    int GetCharacterPadding() const { return m_CharacterPadding; }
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
    // Corners nearest the tile origin first: x + y ascending, then x.
    struct CornerOrder
    {
        bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const
        {
            const long long sa = static_cast<long long>(a.first) + a.second;
            const long long sb = static_cast<long long>(b.first) + b.second;
            return sa != sb ? sa < sb : a.first < b.first;
        }
    };
    std::vector<PackedRect> m_PlacedRects;
    std::set<std::pair<int, int>, CornerOrder> m_FreeCorners;
    unsigned m_TexWidth;
    unsigned m_TexHeight;
    unsigned m_TileSize;
    unsigned m_TileIndex;

    unsigned m_DefaultStyle;
    float m_Ascent;
    int m_FontRenderingMode;
    FontFaceMap m_FaceMap;
};

// Every live text mesh regenerates its mesh; the text mesh installs how (nothing until then).
typedef void (*RebuildAllTextMeshesFunction)();
void SetRebuildAllTextMeshesFunction(RebuildAllTextMeshesFunction function);
void RebuildAllTextMeshes();

void RegisterClass_Font();
