#include "Runtime/IMGUI/Font.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/FontInternal.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"

// The dynamic font texture: square tiles, a free-corner packer inside the current tile, glyph uploads, and
// the rebuild and growth of the texture when a frame's characters do not fit.

namespace
{
const unsigned kMaxDynamicTextureSize = 4096;

FontTextureRebuiltFunction gFontTextureRebuilt = nullptr;
MemoryPool* gCornerNodes = nullptr;
// Fonts may be made on the loading thread (a new font's set holds one corner): the pool takes a lock.
Mutex gCornerNodesLock;
// Rebuilding text meshes may request characters again; only the outermost request tells the script.
unsigned gRebuildDepth = 0;

// Smallest power of two not below v, on 32 bits.
unsigned NextPowerOfTwo(unsigned v)
{
    v -= 1;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1;
}

// The largest side a dynamic font texture may have: the device's limit, at most 4096; 4096 while no device
// has told its own (a limit of 0 would make every texture too large and leave the packer no texture).
unsigned DynamicTextureLimit()
{
    const int deviceLimit = gGraphicsCaps.maxTextureSize;
    return deviceLimit > 0 ? std::min(kMaxDynamicTextureSize, static_cast<unsigned>(deviceLimit))
                           : kMaxDynamicTextureSize;
}

// No glyph may be larger than the texture.
unsigned GlyphSizeLimit()
{
    return DynamicTextureLimit();
}

// A power of two that wraps to 0 (a font size of 0) gives one tile over the whole width.
unsigned TileSizeFor(unsigned wanted, unsigned current, unsigned textureWidth)
{
    if (wanted == 0)
        wanted = textureWidth;
    return std::min(textureWidth, std::max(current, wanted));
}

int ClampedGlyphMargin(int margin)
{
    const int largest = static_cast<int>(kMaxDynamicTextureSize);
    if (margin >= 0 && margin <= largest)
        return margin;
    static bool logged = false;
    if (!logged)
    {
        logged = true;
        LogFontError("Font character spacing and padding are kept between 0 and 4096.", __LINE__);
    }
    return margin < 0 ? 0 : largest;
}

Texture2D* FontTexture(const PPtr<Texture>& texture)
{
    return DynamicObjectCast<Texture2D>(texture.Get());
}
} // namespace

void* AllocateFontCornerNode(size_t bytes)
{
    Mutex::AutoLock lock(gCornerNodesLock);
    // Made for the first node's size and kept: sets destroyed late in exit still give nodes back.
    if (gCornerNodes == nullptr)
        gCornerNodes =
            HALVO_NEW(MemoryPool, kMemFont)(true, "font corners", static_cast<int>(bytes), 16384, kMemFont);
    if (bytes > gCornerNodes->GetBlockSize())
        return HALVO_MALLOC(kMemFont, bytes);
    void* block = gCornerNodes->Allocate(bytes);
    // A pool that cannot grow is out of memory, which ends the process: a set never gets null.
    if (block == nullptr)
    {
        GetMemoryManager().ReportOutOfMemory(bytes, 16, kMemFont, __LINE__, __FILE__);
        std::abort();
    }
    return block;
}

void DeallocateFontCornerNode(void* block, size_t bytes)
{
    Mutex::AutoLock lock(gCornerNodesLock);
    if (gCornerNodes != nullptr && bytes <= gCornerNodes->GetBlockSize())
        gCornerNodes->Deallocate(block);
    else
        HALVO_FREE(kMemFont, block);
}

void SetFontTextureRebuiltFunction(FontTextureRebuiltFunction function)
{
    gFontTextureRebuilt = function;
}

void Font::ResetPacking()
{
    m_FreeCorners.clear();
    m_PlacedRects.clear();
    m_CellEntries.clear();
    m_UncelledRects.clear();
    m_CellTileSize = 0;
    m_FreeCorners.insert(FreeCorner{0, 0, false});
    m_SearchPosition = m_FreeCorners.begin();
}

void Font::IndexPlacedRect(int rect)
{
    const PackedRect& p = m_PlacedRects[static_cast<size_t>(rect)];
    if (p.width < 0 || p.height < 0)
    {
        m_UncelledRects.push_back(rect);
        return;
    }
    // Placed rectangles lie inside the tile, so their far edges (inclusive: an empty rectangle still
    // blocks what strictly contains it) fall in the last cell at most.
    const int x1 = std::min((p.x + p.width) / m_CellSize, m_CellsPerSide - 1);
    const int y1 = std::min((p.y + p.height) / m_CellSize, m_CellsPerSide - 1);
    for (int cy = p.y / m_CellSize; cy <= y1; ++cy)
        for (int cx = p.x / m_CellSize; cx <= x1; ++cx)
        {
            int& head = m_CellHeads[static_cast<size_t>(cy) * m_CellsPerSide + cx];
            m_CellEntries.push_back(CellEntry{rect, head});
            head = static_cast<int>(m_CellEntries.size()) - 1;
        }
}

void Font::UpdateCells()
{
    if (m_CellTileSize == m_TileSize && m_CellTileSize != 0)
        return;
    // About 64 cells a side, never smaller than a small glyph.
    m_CellTileSize = m_TileSize;
    m_CellSize = std::max(16, static_cast<int>((m_TileSize + 63) / 64));
    m_CellsPerSide = static_cast<int>(m_TileSize / static_cast<unsigned>(m_CellSize)) + 1;
    m_CellHeads.assign(static_cast<size_t>(m_CellsPerSide) * m_CellsPerSide, -1);
    m_CellEntries.clear();
    m_UncelledRects.clear();
    for (size_t i = 0; i < m_PlacedRects.size(); ++i)
        IndexPlacedRect(static_cast<int>(i));
    // A larger tile may free a corner its edge blocked.
    for (const FreeCorner& corner : m_FreeCorners)
        corner.blocked = false;
}

bool Font::RebuildTexture()
{
    m_CharacterRects.clear();
    ResetCaches();

    const unsigned limit = DynamicTextureLimit();
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        LogFontError("Failed to generate dynamic font texture, because all the needed characters do not fit onto "
                     "a single texture. Try using less text or a smaller font size.",
                     468);
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }

    if (!IsLoadedOrLoadable(m_Texture.GetInstanceID()))
        return false;
    Texture2D* texture = FontTexture(m_Texture);
    if (texture == nullptr)
        return false;

    // The glyphs live on the device only: the CPU copy cannot bring them back.
    texture->SetIsReadable(false);
    bool cleared = false;
    if (texture->GetDataWidth() != static_cast<int>(m_TexWidth) ||
        texture->GetDataHeight() != static_cast<int>(m_TexHeight))
    {
        if (!texture->InitTexture(static_cast<int>(m_TexWidth), static_cast<int>(m_TexHeight), kTexFormatAlpha8, 0,
                                  1))
            return false;
        // A resized texture goes to the device once, already cleared: its fresh image is zeroed first.
        if (uint8_t* image = texture->GetRawImageData(0))
        {
            std::memset(image, 0, static_cast<size_t>(m_TexWidth) * m_TexHeight);
            cleared = true;
        }
        texture->UpdateImageData();
    }

    GfxDevice* device = GetGraphicsDevice();
    if (device != nullptr && !cleared)
    {
        const size_t bytes = static_cast<size_t>(m_TexWidth) * m_TexHeight;
        std::vector<uint8_t> zeros(bytes, 0);
        device->UploadTextureSubData2D(texture->GetTextureID(), zeros.data(), static_cast<int>(bytes), 0, 0, 0,
                                       static_cast<int>(m_TexWidth), static_cast<int>(m_TexHeight),
                                       kTexFormatAlpha8, texture->GetActiveTextureColorSpace());
    }

    ResetPacking();
    m_TileIndex = 0;
    const unsigned wanted = NextPowerOfTwo(8u * static_cast<unsigned>(m_FontSize));
    m_TileSize = TileSizeFor(wanted, m_TileSize, m_TexWidth);
    return true;
}

bool Font::FitsInTile(int x, int y, int width, int height) const
{
    if (x < 0 || y < 0)
        return false;
    // 64 bits: spacing and padding come from the font file and may be anything.
    const long long right = static_cast<long long>(x) + width;
    const long long bottom = static_cast<long long>(y) + height;
    if (static_cast<unsigned long long>(right) > m_TileSize || static_cast<unsigned long long>(bottom) > m_TileSize)
        return false;
    const auto overlaps = [&](const PackedRect& p) {
        return p.x + p.width > x && p.y + p.height > y && p.x < right && p.y < bottom;
    };
    if (m_CellTileSize != m_TileSize || m_CellTileSize == 0 || width < 0 || height < 0)
    {
        for (const PackedRect& p : m_PlacedRects)
            if (overlaps(p))
                return false;
        return true;
    }
    for (int rect : m_UncelledRects)
        if (overlaps(m_PlacedRects[static_cast<size_t>(rect)]))
            return false;
    // Overlapping rectangles share a point, closed edges included, so they share a cell.
    const int x1 = static_cast<int>(right / m_CellSize);
    const int y1 = static_cast<int>(bottom / m_CellSize);
    for (int cy = y / m_CellSize; cy <= y1; ++cy)
        for (int cx = x / m_CellSize; cx <= x1; ++cx)
            for (int e = m_CellHeads[static_cast<size_t>(cy) * m_CellsPerSide + cx]; e >= 0;
                 e = m_CellEntries[static_cast<size_t>(e)].next)
                if (overlaps(m_PlacedRects[static_cast<size_t>(m_CellEntries[static_cast<size_t>(e)].rect)]))
                    return false;
    return true;
}

std::vector<std::pair<int, int>> Font::GetFreeCorners() const
{
    std::vector<std::pair<int, int>> corners;
    for (const FreeCorner& corner : m_FreeCorners)
        corners.push_back(std::make_pair(corner.x, corner.y));
    return corners;
}

int Font::SlideTowardsEdge(bool alongX, int x, int y, int width, int height) const
{
    const int start = alongX ? x : y;
    if (start <= 1)
        return start;
    if (width < 0 || height < 0 || m_CellTileSize != m_TileSize || m_CellTileSize == 0)
    {
        int at = start;
        for (int n = start - 1; n > 0 && (alongX ? FitsInTile(n, y, width, height) : FitsInTile(x, n, width, height));
             --n)
            at = n;
        return at;
    }
    // Moved from n + 1 to n, a rectangle that fitted newly overlaps exactly the placed rectangles whose far
    // edge is at n + 1 and that still reach into it: it stops at the furthest such edge at or before its
    // start, or at 1 when there is none.
    const int length = alongX ? width : height;
    const int across = alongX ? y : x;
    const int acrossLength = alongX ? height : width;
    int stop = 1;
    const auto consider = [&](const PackedRect& p) {
        const int begin = alongX ? p.x : p.y;
        const int edge = begin + (alongX ? p.width : p.height);
        const int pAcross = alongX ? p.y : p.x;
        const int pAcrossEnd = pAcross + (alongX ? p.height : p.width);
        if (edge > stop && edge <= start && pAcrossEnd > across && pAcross < across + acrossLength &&
            begin < edge - 1 + length)
            stop = edge;
    };
    for (int rect : m_UncelledRects)
        consider(m_PlacedRects[static_cast<size_t>(rect)]);
    // Lines of cells from the start back towards 0. A rectangle is listed in the cell of its far edge, so
    // once a stop reaches the current line, the lines before it hold only nearer edges.
    const int first = across / m_CellSize;
    const int last = (across + acrossLength) / m_CellSize;
    for (int line = start / m_CellSize; line >= 0 && stop < (line + 1) * m_CellSize; --line)
    {
        for (int a = first; a <= last; ++a)
        {
            const int cx = alongX ? line : a;
            const int cy = alongX ? a : line;
            for (int e = m_CellHeads[static_cast<size_t>(cy) * m_CellsPerSide + cx]; e >= 0;
                 e = m_CellEntries[static_cast<size_t>(e)].next)
                consider(m_PlacedRects[static_cast<size_t>(m_CellEntries[static_cast<size_t>(e)].rect)]);
        }
    }
    return stop;
}

bool Font::PackRectangle(int width, int height, int& outX, int& outY)
{
    const unsigned tileCount = (m_TexHeight / m_TileSize) * (m_TexWidth / m_TileSize);
    CornerSet::iterator chosen = m_FreeCorners.end();
    const bool solid = width >= 1 && height >= 1;
    for (;;)
    {
        UpdateCells();
        for (CornerSet::iterator it = m_SearchPosition; it != m_FreeCorners.end(); ++it)
        {
            // Blocked corners fail every rectangle of at least 1 x 1 without a test.
            if (solid && it->blocked)
                continue;
            if (FitsInTile(it->x, it->y, width, height))
            {
                chosen = it;
                break;
            }
            if (solid && !FitsInTile(it->x, it->y, 1, 1))
                it->blocked = true;
        }
        if (chosen == m_FreeCorners.end() && m_SearchPosition != m_FreeCorners.begin())
        {
            m_SearchPosition = m_FreeCorners.begin();
            continue;
        }
        if (chosen != m_FreeCorners.end())
            break;
        if (m_TileIndex + 1 >= tileCount)
            return false;
        ++m_TileIndex;
        ResetPacking();
    }

    int x = chosen->x;
    int y = chosen->y;
    // Slide towards the tile's edges while the rectangle still fits; only a corner at 0 gives 0.
    x = SlideTowardsEdge(true, x, y, width, height);
    y = SlideTowardsEdge(false, x, y, width, height);

    m_PlacedRects.push_back(PackedRect{x, y, width, height});
    IndexPlacedRect(static_cast<int>(m_PlacedRects.size()) - 1);
    CornerSet::iterator next = std::next(chosen);
    m_FreeCorners.erase(chosen);
    m_SearchPosition = next;
    m_FreeCorners.insert(FreeCorner{x + width, y, false});
    m_FreeCorners.insert(FreeCorner{x, y + height, false});
    outX = x;
    outY = y;
    return true;
}

bool Font::AddCharacterToTexture(uint16_t character, int size, unsigned style)
{
    unsigned width = 0;
    unsigned rows = 0;
    int pitch = 0;
    Rectf vert(0.0f, 0.0f, 0.0f, 0.0f);
    float advance = 0.0f;
    const uint8_t* pixels = RenderGlyph(character, size, style | m_DefaultStyle, width, rows, pitch, vert, advance);
    // A pitch narrower than the row cannot be copied row by row: such a glyph is treated as empty too.
    if ((pixels == nullptr || pitch < static_cast<int>(width)) && width * rows != 0)
    {
        pixels = nullptr;
        width = 0;
        rows = 0;
        advance = 0.0f;
    }

    std::vector<uint8_t> buffer;
    bool flipped = false;
    unsigned storedWidth = width;
    unsigned storedRows = rows;
    int storedPitch = pitch;
    if (width > rows)
    {
        // Reflected across the anti-diagonal, so the stored glyph is taller than wide.
        buffer.resize(static_cast<size_t>(width) * rows);
        for (unsigned j = 0; j < rows; ++j)
            for (unsigned i = 0; i < width; ++i)
                buffer[static_cast<size_t>(width - 1 - i) * rows + (rows - 1 - j)] =
                    pixels[static_cast<size_t>(j) * static_cast<size_t>(pitch) + i];
        storedWidth = rows;
        storedRows = width;
        storedPitch = static_cast<int>(rows);
        flipped = true;
        pixels = buffer.data();
    }
    else if (pixels != nullptr && pitch > static_cast<int>(width))
    {
        buffer.resize(static_cast<size_t>(width) * rows);
        for (unsigned j = 0; j < rows; ++j)
            std::memcpy(&buffer[static_cast<size_t>(j) * width], pixels + static_cast<size_t>(j) * pitch, width);
        storedPitch = static_cast<int>(width);
        pixels = buffer.data();
    }

    // Spacing and padding come from the file. Below 0 the glyph would be uploaded outside its rectangle
    // (and outside the texture at its edges); above the largest texture nothing fits, and doubling could
    // overflow. Both are kept within 0 and that size.
    const int padding = ClampedGlyphMargin(m_CharacterPadding);
    const int spacing = ClampedGlyphMargin(m_CharacterSpacing);
    const Rectf quad(vert.x - padding, vert.y + padding, vert.width + 2 * padding, vert.height - 2 * padding);
    const int wantedWidth = static_cast<int>(storedWidth) + spacing + 2 * padding;
    const int wantedHeight = static_cast<int>(storedRows) + spacing + 2 * padding;
    // The packer places glyphs on a texture of m_TexWidth x m_TexHeight; after a failed rebuild the texture
    // may not have that size yet, and nothing is placed until a rebuild gives it that size.
    Texture2D* target = FontTexture(m_Texture);
    if (target != nullptr &&
        (target->GetDataWidth() != static_cast<int>(m_TexWidth) || target->GetDataHeight() != static_cast<int>(m_TexHeight)))
        return false;
    int x = 0;
    int y = 0;
    if (!PackRectangle(wantedWidth, wantedHeight, x, y))
        return false;

    const unsigned origin = m_TileIndex * m_TileSize;
    const int texX = x + static_cast<int>(origin % m_TexWidth);
    const int texY = y + static_cast<int>(m_TileSize * (origin / m_TexWidth));
    if (pixels != nullptr && storedWidth * storedRows != 0)
    {
        Texture2D* texture = FontTexture(m_Texture);
        GfxDevice* device = GetGraphicsDevice();
        if (texture != nullptr && device != nullptr)
            device->UploadTextureSubData2D(texture->GetTextureID(), pixels, storedPitch * static_cast<int>(storedRows),
                                           0, texX + padding, texY + padding, storedPitch,
                                           static_cast<int>(storedRows), kTexFormatAlpha8,
                                           texture->GetActiveTextureColorSpace());
    }

    const float texWidth = static_cast<float>(m_TexWidth);
    const float texHeight = static_cast<float>(m_TexHeight);
    const Rectf uv(static_cast<float>(texX) / texWidth,
                   static_cast<float>(texY + static_cast<int>(storedRows) + 2 * padding) / texHeight,
                   static_cast<float>(static_cast<int>(storedWidth) + 2 * padding) / texWidth,
                   -static_cast<float>(static_cast<int>(storedRows) + 2 * padding) / texHeight);
    AddCharacterInfo(uv, quad, advance, character, flipped, size, style);
    return true;
}

void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const unsigned wanted = NextPowerOfTwo(4u * static_cast<unsigned>(largestSize));
    m_TileSize = TileSizeFor(wanted, m_TileSize, m_TexWidth);
}

std::vector<uint16_t> Font::CollectUsedCharacters(const uint16_t* text, size_t length, std::vector<int>& sizes,
                                                  std::vector<int>& styles) const
{
    const uint32_t frame = CurrentFontFrame();
    std::vector<uint16_t> collected(text, text + length);
    sizes.assign(length, -1);
    styles.assign(length, -1);
    for (const CharacterInfo& info : m_CharacterRects)
        if (info.lastUsedInFrame == frame)
        {
            collected.push_back(static_cast<uint16_t>(info.index));
            sizes.push_back(info.size);
            styles.push_back(static_cast<int>(info.style));
        }
    return collected;
}

bool Font::RequestCharacters(const uint16_t* text, size_t length, int size, unsigned style,
                             const std::vector<TextFormatChange>& changes)
{
    if (!IsDynamic())
        return true;
    if (!IsLoadedOrLoadable(m_Texture.GetInstanceID()) && !RebuildTexture())
        return false;

    bool kept = false;
    std::vector<uint16_t> keptText;
    std::vector<int> keptSizes;
    std::vector<int> keptStyles;
    const uint16_t* current = text;
    size_t currentLength = length;
    int largest = 0;
    for (bool again = true; again;)
    {
        again = false;
        std::vector<TextFormat> stack(1);
        stack[0].size = size;
        stack[0].style = static_cast<int32_t>(style);
        size_t nextChange = 0;
        for (size_t i = 0;;)
        {
            while (nextChange < changes.size() && changes[nextChange].start >= 0 &&
                   i >= static_cast<size_t>(changes[nextChange].start))
            {
                ApplyTextFormatChange(stack, changes[nextChange]);
                i += static_cast<size_t>(std::max(changes[nextChange].length, 0));
                ++nextChange;
            }
            if (i >= currentLength)
                break;
            int characterSize = stack.back().size;
            unsigned characterStyle = static_cast<unsigned>(stack.back().style);
            if (kept && keptSizes[i] != -1)
            {
                characterSize = keptSizes[i];
                characterStyle = static_cast<unsigned>(keptStyles[i]);
            }
            if (characterSize == 0)
                characterSize = m_FontSize;
            // A glyph larger than any texture can hold is never rendered: FreeType would make a bitmap of
            // that size first.
            if (characterSize < 0 || static_cast<unsigned>(characterSize) > GlyphSizeLimit())
            {
                static bool logged = false;
                if (!logged)
                {
                    logged = true;
                    LogFontError("Font size is out of range: characters larger than the largest font texture are "
                                 "not rendered.",
                                 __LINE__);
                }
                return false;
            }
            largest = std::max(largest, characterSize);
            const uint16_t character = current[i];
            if (character < 32 || HasCharacterInTexture(character, characterSize, characterStyle) ||
                AddCharacterToTexture(character, characterSize, characterStyle))
            {
                ++i;
                continue;
            }
            if (kept)
                GrowTexture(largest);
            else
            {
                keptText = CollectUsedCharacters(text, length, keptSizes, keptStyles);
                current = keptText.data();
                currentLength = keptText.size();
                kept = true;
            }
            if (!RebuildTexture())
                return false;
            again = true;
            break;
        }
    }

    if (kept)
    {
        ++gRebuildDepth;
        TextMeshGenerator2::FlushAfterFontRebuild();
        RebuildAllTextMeshes();
        --gRebuildDepth;
        if (gRebuildDepth == 0 && gFontTextureRebuilt != nullptr)
            gFontTextureRebuilt(*this);
    }
    return true;
}
