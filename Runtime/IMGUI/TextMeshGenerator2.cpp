/*
 * Lays texts out as meshes with one quad per character and caches them by text, font and settings.
 * Get searches the cache and on a miss creates a generator and runs Generate, which parses markup,
 * requests the characters from the font, sizes the mesh and lets TextLayoutState walk the text,
 * writing vertices, cursor positions and indices. Render and the cursor queries only read that
 * result. Get and Render stamp the current frame, by which GarbageCollect drops idle generators.
 * The static lists own the generators and have no lock.
 */
#include "Runtime/IMGUI/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/RichText.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Shaders/VertexChannels.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "core-math/AABB.h"
#include "core-math/FloatConversion.h"

namespace
{
const char* const kSourceFile = "Runtime/IMGUI/TextMeshGenerator2";
const int kUnusedFramesBeforeDrop = 6;
const int kMaterialCount = 8;
const uint32_t kHideAndDontSave = 13;

std::vector<TextMeshGenerator2*>& Generators()
{
    static std::vector<TextMeshGenerator2*> generators;
    return generators;
}

// Taken out of the cache by a font rebuild, destroyed at the next collection.
std::vector<TextMeshGenerator2*>& Unlinked()
{
    static std::vector<TextMeshGenerator2*> unlinked;
    return unlinked;
}

PPtr<Font> gFallbackFont;
int gGeneratedCount = 0;

int CurrentFrame()
{
    const TimeManager* time = GetTimeManager<TimeManager>();
    return time != nullptr ? time->GetDrawFrameCount() : 0;
}

Font* FallbackFont()
{
    // The stored pointer gives null before the first use and once the font object is gone; the
    // built-in font is then looked up again. The result can still be null, which both callers
    // check.
    Font* font = gFallbackFont.Get();
    if (font == nullptr)
    {
        font = GetBuiltinResource<Font>("Arial.ttf");
        if (font != nullptr)
            gFallbackFont = PPtr<Font>(font);
    }
    return font;
}

Font* ResolveFont(InstanceID id)
{
    if (id == 0)
        return nullptr;
    return PPtr<Font>(id).Get();
}

// Characters a text is laid out for: its length, at most what 16-bit indices reach.
int32_t LaidOutCount(int32_t length)
{
    // Every character takes four vertices and the closing slot four more. 16382 characters need 4
    // * 16382 + 4 = 65532 and stay as they are; 16383 would need 65536, so from there on the cap
    // applies. The 64-bit product keeps a huge length from overflowing.
    return 4 * static_cast<int64_t>(length) + 4 >= 65536 ? TextMeshGenerator2::kMaxCharacters : length;
}
// The vertex range and position box of a material's quads, walked a quad at a time (its six indices name
// the four vertices from the third one on) rather than an index at a time. A value never widens past a
// NaN's side, as the mesh's own recalculation.
void QuadRangeAndBox(const ColorTexVertex* vertices, const std::vector<uint16_t>& indices, uint32_t& first,
                     uint32_t& count, MinMaxBox& box)
{
    // Both start at the wrong end, so an empty list leaves highest below lowest and yields first 0
    // and count 0. Quads at slots 2 and 5 have bases 8 and 20, which gives first 8 and count 16,
    // the slots between included.
    uint32_t lowest = 0xFFFF;
    uint32_t highest = 0;
#if defined(__SSE__)
    const float inf = std::numeric_limits<float>::infinity();
    __m128 lo[4], hi[4];
    for (int k = 0; k < 4; ++k)
    {
        lo[k] = _mm_set1_ps(inf);
        hi[k] = _mm_set1_ps(-inf);
    }
#endif
    for (size_t i = 0; i + 6 <= indices.size(); i += 6)
    {
        const uint32_t base = indices[i + 2];
        lowest = std::min(lowest, base);
        highest = std::max(highest, base + 3);
        const ColorTexVertex* v = vertices + base;
#if defined(__SSE__)
        // The fourth lane reads the colour's bits and is never kept.
        for (int k = 0; k < 4; ++k)
        {
            const __m128 q = _mm_loadu_ps(&v[k].x);
            // The operand order matters: the SSE minimum and maximum return the second operand
            // when either is NaN, so a NaN coordinate leaves the running value as it was.
            lo[k] = _mm_min_ps(q, lo[k]);
            hi[k] = _mm_max_ps(q, hi[k]);
        }
#else
        for (int k = 0; k < 4; ++k)
        {
            const float p[3] = {v[k].x, v[k].y, v[k].z};
            for (int axis = 0; axis < 3; ++axis)
            {
                if (p[axis] < (&box.m_Min.x)[axis])
                    (&box.m_Min.x)[axis] = p[axis];
                if (p[axis] > (&box.m_Max.x)[axis])
                    (&box.m_Max.x)[axis] = p[axis];
            }
        }
#endif
    }
#if defined(__SSE__)
    const __m128 l = _mm_min_ps(_mm_min_ps(lo[0], lo[1]), _mm_min_ps(lo[2], lo[3]));
    const __m128 h = _mm_max_ps(_mm_max_ps(hi[0], hi[1]), _mm_max_ps(hi[2], hi[3]));
    float ls[4], hs[4];
    _mm_storeu_ps(ls, l);
    _mm_storeu_ps(hs, h);
    box = MinMaxBox(Vector3f(ls[0], ls[1], ls[2]), Vector3f(hs[0], hs[1], hs[2]));
#endif
    first = highest >= lowest ? lowest : 0;
    count = highest >= lowest ? highest - lowest + 1 : 0;
}
} // namespace

Rectf RoundRectComponents(const Rectf& rect)
{
#if defined(__SSE2__)
    // floor(v + 0.5) without the per-value branch of a scalar floor: below 2^23 the truncation, less one
    // where it rounded up; at or above (and for NaN) the sum is already its own floor. The sum is never -0.
    static_assert(sizeof(Rectf) == 4 * sizeof(float), "four packed components");
    const __m128 v = _mm_add_ps(_mm_loadu_ps(&rect.x), _mm_set1_ps(0.5f));
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    // Truncation goes towards zero, so negative sums need the correction: -1.3 gives v = -0.8 and
    // t = 0, which is above v, and one less is -1. 2.6 gives v = 3.1 and t = 3, which stays.
    const __m128 floored = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, v), _mm_set1_ps(1.0f)));
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(8388608.0f));
    Rectf out;
    _mm_storeu_ps(&out.x, _mm_or_ps(_mm_and_ps(small, floored), _mm_andnot_ps(small, v)));
    return out;
#else
    return Rectf(Roundf(rect.x), Roundf(rect.y), Roundf(rect.width), Roundf(rect.height));
#endif
}

// The state of one generation.
struct TextLayoutState
{
    TextMeshGenerator2& generator;
    Font& font;
    std::vector<TextFormatChange> changes;
    ColorTexVertex* vertices = nullptr;
    // Each material's list is sized for every slot on its first quad and written through its count, so a
    // glyph's six indices are plain stores; Finish cuts the lists to their counts.
    std::vector<uint16_t> indices[kMaterialCount];
    size_t indexCounts[kMaterialCount] = {};
    std::vector<TextFormat> formats;
    Vector2f* cursors = nullptr;
    const uint16_t* text = nullptr;
    // Characters laid out. Vertices and cursors have one slot more, slot n, for the newline that
    // Layout adds at the end.
    int32_t n = 0;
    int32_t materialCount = 1;
    int32_t previous = -1;
    // Slots where the current word and line begin. They are equal while the line has had no space
    // or tab, which tells Glyph that it must split the word itself.
    int32_t wordStart = 0;
    int32_t lineStart = 0;
    float lineHeight = 0.0f;
    // The width used for alignment. Spaces wait in spaceRun until a glyph follows, so trailing
    // spaces do not count.
    float lineWidth = 0.0f;
    float wordWidth = 0.0f;
    // Pen x where the last run of spaces began, which is the width of the line if the word after
    // them wraps.
    float spaceStartX = 0.0f;
    float wordStartX = 0.0f;
    float spaceRun = 0.0f;
    float maxLineWidth = 0.0f;
    bool wordWrap = false;
    bool pixelCorrect = false;
    // penZ sits between the two: the cursor written after each glyph reads penX and penY right after the
    // glyph stored penX, and one 8-byte load of a fresh 4-byte store cannot be forwarded (a stall a glyph).
    float penX = 0.0f;
    float penZ = 0.0f;
    float penY = 0.0f;
    float firstLineOffset = 0.0f;

    TextLayoutState(TextMeshGenerator2& g, Font& f) : generator(g), font(f) {}

    float Snap(float v) const { return pixelCorrect ? Roundf(v) : v; }

    void EmptyQuad(int32_t j)
    {
        // Characters that draw nothing still fill their four vertices, so slot j owns vertices 4 *
        // j to 4 * j + 3 whatever the text holds. No indices are added for them here.
        ColorTexVertex* v = vertices + 4 * j;
        for (int k = 0; k < 4; ++k)
        {
            v[k].x = penX;
            v[k].y = penY;
            v[k].z = penZ;
            v[k].color = ColorRGBA32(0, 0, 0, 0);
            v[k].u = 0.0f;
            v[k].v = 0.0f;
        }
    }

    void AddIndices(int32_t j, int material)
    {
        if (material < 0 || material >= kMaterialCount)
            material = 0;
        const uint16_t base = static_cast<uint16_t>(4 * j);
        std::vector<uint16_t>& list = indices[material];
        size_t& at = indexCounts[material];
        if (at + 6 > list.size())
            list.resize(std::max(at + 6, 6 * static_cast<size_t>(n + 1)));
        uint16_t* out = list.data() + at;
        at += 6;
        // Two triangles: slot 3 gives 13, 14, 12 and 14, 15, 12. QuadRangeAndBox takes the base
        // from the third index, so that one has to stay the slot's first vertex.
        out[0] = static_cast<uint16_t>(base + 1);
        out[1] = static_cast<uint16_t>(base + 2);
        out[2] = base;
        out[3] = static_cast<uint16_t>(base + 2);
        out[4] = static_cast<uint16_t>(base + 3);
        out[5] = base;
    }

    void Move(int32_t first, int32_t count, float dx, float dy)
    {
        for (int32_t j = first; j < first + count; ++j)
        {
            ColorTexVertex* v = vertices + 4 * j;
            for (int k = 0; k < 4; ++k)
            {
                v[k].x += dx;
                v[k].y += dy;
            }
            cursors[j].x += dx;
            cursors[j].y += dy;
        }
    }

    void AlignLine(float width, int32_t first, int32_t count)
    {
        // Lines are aligned to x = 0: centred ones move left by half their width, right-aligned
        // ones by all of it. Half of a width such as 15 falls between pixels, hence the Snap.
        float dx = 0.0f;
        if (generator.m_Alignment == 1)
            dx = Snap(-width * 0.5f);
        else if (generator.m_Alignment == 2)
            dx = -width;
        else
            return;
        Move(first, std::min(count, n + 1 - first), dx, 0.0f);
    }

    void QuadImage(int32_t j, const TextFormatChange& change)
    {
        const TextFormat& top = formats.back();
        const float e = font.GetAscent();
        float f = e;
        // The side of the square is the ascent scaled to the size in force: an ascent of 12 at
        // font size 16 gives 24 for a size of 32. A font that is not dynamic keeps the plain
        // ascent.
        if (font.IsDynamic() && font.GetFontSize() != 0)
        {
            const int size = top.size != 0 ? top.size : font.GetFontSize();
            f = e * (static_cast<float>(size) / static_cast<float>(font.GetFontSize()));
        }
        const TextFormat& quad = change.format;
        ColorTexVertex* v = vertices + 4 * j;
        const float xs[4] = {penX, penX + f, penX + f, penX};
        const float ys[4] = {penY + e - f, penY + e - f, penY + e, penY + e};
        const float us[4] = {quad.quadX, quad.quadX + quad.quadWidth, quad.quadX + quad.quadWidth, quad.quadX};
        const float vs[4] = {quad.quadY + quad.quadHeight, quad.quadY + quad.quadHeight, quad.quadY, quad.quadY};
        for (int k = 0; k < 4; ++k)
        {
            v[k].x = xs[k];
            v[k].y = ys[k];
            v[k].z = penZ;
            v[k].color = top.color;
            v[k].u = us[k];
            v[k].v = vs[k];
        }
        AddIndices(j, top.material);
        penX += Snap(f);
    }

    float Kerning(uint16_t character) const
    {
        const KerningValues& table = font.GetKerningValues();
        if (table.empty() || previous == -1)
            return 0.0f;
        // Whole units: a character beyond the first 256 never kerns like its low byte.
        KerningPair key;
        key.first.first = static_cast<uint16_t>(previous);
        key.first.second = character;
        // The search needs the table sorted by pair. The comparison after it is needed because
        // lower_bound stops at the next larger pair when this one is missing.
        const auto found = std::lower_bound(table.begin(), table.end(), key,
                                            [](const KerningPair& a, const KerningPair& b) { return a.first < b.first; });
        if (found == table.end() || !(found->first == key.first))
            return 0.0f;
        float value = found->second;
        if (generator.m_FontSize != 0 && font.GetFontSize() != 0)
            value = Snap(value * static_cast<float>(generator.m_FontSize) / static_cast<float>(font.GetFontSize()));
        return value;
    }

    void Glyph(int32_t i, uint16_t c)
    {
        const TextFormat& top = formats.back();
        const unsigned style = static_cast<unsigned>(top.style);
        Rectf vr;
        Rectf tr;
        bool flipped = false;
        font.GetCharacterRenderInfo(c, top.size, style, vr, tr, flipped);
        float a = font.GetCharacterWidth(c, top.size, style);
        if (pixelCorrect)
        {
            a = Roundf(a);
            vr = RoundRectComponents(vr);
        }
        penX += Kerning(c);

        ColorTexVertex* v = vertices + 4 * i;
        // penY grows downwards while the rectangle's y is subtracted from it. The corners go round
        // the quad, 0 and 1 on the upper edge, 2 and 3 on the lower, the order the indices count
        // on.
        const float left = penX + vr.x;
        const float right = penX + vr.x + vr.width;
        const float upper = penY - vr.y;
        const float lower = penY - (vr.y + vr.height);
        v[0].x = left, v[0].y = upper;
        v[1].x = right, v[1].y = upper;
        v[2].x = right, v[2].y = lower;
        v[3].x = left, v[3].y = lower;
        v[1].u = tr.x + tr.width, v[1].v = tr.y + tr.height;
        v[3].u = tr.x, v[3].v = tr.y;
        // For a flipped glyph corners 0 and 2 exchange their texture coordinates while 1 and 3
        // keep theirs, which mirrors the image along a diagonal.
        if (!flipped)
        {
            v[0].u = tr.x, v[0].v = tr.y + tr.height;
            v[2].u = tr.x + tr.width, v[2].v = tr.y;
        }
        else
        {
            v[0].u = tr.x + tr.width, v[0].v = tr.y;
            v[2].u = tr.x, v[2].v = tr.y + tr.height;
        }
        for (int k = 0; k < 4; ++k)
        {
            v[k].z = penZ;
            v[k].color = top.color;
        }
        AddIndices(i, top.material);

        // The glyph is already placed when it turns out too wide, so the word moves afterwards,
        // this glyph and its cursor included. With glyphs 10 wide, a space of 5 and a wrap width
        // of 40, "aa bb" reaches 45 at the last b: the first line ends at 20, slots 3 and 4 move
        // by -25 and one line down, and the pen goes from 35 to 10.
        if (wordWrap && penX + a > generator.m_WrapWidth)
        {
            float lineEnd = spaceStartX;
            if (wordStart == lineStart)
            {
                // No space on this line yet: the word breaks before this character.
                wordStart = i;
                wordWidth = 0.0f;
                spaceStartX = wordStartX = penX;
                lineEnd = penX;
            }
            AlignLine(lineEnd, lineStart, wordStart - lineStart);
            Move(wordStart, i - wordStart + 1, -wordStartX, lineHeight);
            // The finished line is as wide as it was aligned: the word moving on does not count.
            maxLineWidth = std::max(maxLineWidth, lineEnd);
            penX -= wordStartX;
            lineWidth = wordWidth;
            penY += lineHeight;
            lineStart = wordStart;
            wordStartX = 0.0f;
            spaceRun = 0.0f;
        }
        wordWidth += a;
        penX += a;
        lineWidth += a + spaceRun;
        spaceRun = 0.0f;
        previous = c;
    }

    void Space(int32_t i)
    {
        EmptyQuad(i);
        const TextFormat& top = formats.back();
        const float w = font.GetCharacterWidth(' ', top.size, static_cast<unsigned>(top.style));
        // Only the first space of a run marks the end of the line, so several spaces before a
        // wrapped word all stay outside its width.
        if (spaceRun == 0.0f)
            spaceStartX = penX;
        spaceRun += w;
        wordStart = i + 1;
        wordWidth = 0.0f;
        penX += w;
        wordStartX = penX;
    }

    void Tab(int32_t i)
    {
        if (spaceRun == 0.0f)
            spaceStartX = penX;
        spaceRun = 0.0f;
        const float t = generator.m_TabSize;
        // A tab size that gives no stop leaves the pen where it is.
        float stop = penX;
        // The next stop is strictly to the right: with a tab size of 40 the pen goes from 50 to
        // 80, and from 40 to 80 as well.
        if (t > 0.0f && std::isfinite(t) && std::isfinite(penX))
            stop = t * (std::floor(penX / t) + 1.0f);
        if (wordWrap && stop > generator.m_WrapWidth)
        {
            AlignLine(lineWidth, lineStart, i - lineStart);
            maxLineWidth = std::max(maxLineWidth, lineWidth);
            penY += lineHeight;
            penX = lineWidth = std::isfinite(t) && t > 0.0f ? t : 0.0f;
            wordStart = lineStart = i + 1;
            EmptyQuad(i);
            return;
        }
        penX = lineWidth = stop;
        EmptyQuad(i);
        wordStart = i + 1;
        wordWidth = 0.0f;
        wordStartX = penX;
    }

    void Newline(int32_t i)
    {
        // The newline's own slot is aligned with its line, so a caret at the end of the line stays
        // next to the text. Its quad must be written first, while the pen is still on that line.
        EmptyQuad(i);
        AlignLine(lineWidth, lineStart, i - lineStart + 1);
        penX = 0.0f;
        penY += lineHeight;
        maxLineWidth = std::max(maxLineWidth, lineWidth);
        lineWidth = 0.0f;
        spaceRun = 0.0f;
        // wordWidth, wordStartX and spaceStartX may keep old values here: Glyph reads them for a
        // wrap only after a space or tab has set them on this line, or after setting them itself.
        wordStart = lineStart = i + 1;
    }

    void Layout()
    {
        size_t next = 0;
        // The pass for i = n feeds a newline that is not in the text, so the last line is aligned
        // and counted like the others and an empty text is one line high.
        for (int32_t i = 0; i <= n; ++i)
        {
            // A loop, since tags can follow each other directly, and >= because the closing change
            // of a quad has the same start as its opening one, which i has passed by then.
            while (next < changes.size() && i >= changes[next].start)
            {
                const TextFormatChange& change = changes[next];
                const int32_t from = i;
                const int64_t to = static_cast<int64_t>(i) + std::max(change.length, 0);
                if (to > n)
                {
                    // The tag runs past the laid-out text: it and the rest of the changes are dropped, its
                    // characters are not drawn.
                    for (int32_t j = from; j < n; ++j)
                        EmptyQuad(j);
                    i = n;
                    next = changes.size();
                    break;
                }
                i = static_cast<int32_t>(to);
                for (int32_t j = from; j < i; ++j)
                    EmptyQuad(j);
                ApplyTextFormatChange(formats, change);
                // The image takes the slot of the tag's last character, replacing the empty quad
                // written there just before. It comes after the change is applied, so a size or
                // colour given in the quad tag itself counts.
                if ((change.flags & (TextFormatChange::kQuad | TextFormatChange::kClosing)) == TextFormatChange::kQuad &&
                    i > 0)
                    QuadImage(i - 1, change);
                ++next;
            }
            // Stored before the character moves the pen, so entry i is the caret in front of
            // character i. Subtracting the offset puts the first line at y = 0.
            cursors[i] = Vector2f(penX, penY - firstLineOffset);
            const uint16_t c = i < n ? text[i] : static_cast<uint16_t>('\n');
            if (c == '\t')
                Tab(i);
            else if (c == ' ')
                Space(i);
            else if (c == '\n')
                Newline(i);
            else
                Glyph(i, c);
        }
    }
};

namespace
{
// FNV-1a over the UTF-16 units.
uint32_t HashText(const UTF16String& text)
{
    uint32_t hash = 2166136261u;
    const int32_t length = text.text != nullptr ? text.length : 0;
    for (int32_t i = 0; i < length; ++i)
        hash = (hash ^ text.text[i]) * 16777619u;
    return hash;
}
} // namespace

TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, Font* font, int anchor, int alignment,
                                            float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                            bool pixelCorrect, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = FallbackFont();
    const InstanceID fontID = font != nullptr ? font->GetInstanceID() : 0;
    bool overridden = false;
    // The overrides are cleared before the search, so requests that differ only in them share one
    // generator for a font that is not dynamic. The warning comes only when a generator is made.
    if (font != nullptr && !font->IsDynamic())
    {
        overridden = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    // Anchors run in rows of three, so the remainder is the column: anchor 5 gives 2,
    // right-aligned.
    if (alignment == kAlignmentFromAnchor)
        alignment = anchor % 3;

    const int frame = CurrentFrame();
    const uint32_t textHash = HashText(text);
    for (TextMeshGenerator2* generator : Generators())
    {
        // The cheap comparisons come first. The text itself is still compared at the end, since
        // two different texts can share a hash.
        if (generator->m_TextHash != textHash || generator->m_Font != fontID)
            continue;
        // kAnyAnchor takes the first otherwise equal generator whatever its anchor and alignment;
        // a newly made one gets anchor 0.
        if (anchor != kAnyAnchor && (generator->m_Anchor != anchor || generator->m_Alignment != alignment))
            continue;
        if (generator->m_WrapWidth != wrapWidth || generator->m_TabSize != tabSize ||
            generator->m_LineSpacing != lineSpacing)
            continue;
        if (generator->m_FontSize != fontSize || generator->m_FontStyle != fontStyle ||
            generator->m_RichText != richText || generator->m_PixelCorrect != pixelCorrect)
            continue;
        if (!(generator->m_Text == text))
            continue;
        generator->m_LastUsedFrame = frame;
        return *generator;
    }

    if (overridden)
        LogMessage("Font size and style overrides are only supported for dynamic fonts.", 0, kSourceFile, 79,
                   kLogModeWarning);
    TextMeshGenerator2* generator = HALVO_NEW(TextMeshGenerator2, kMemFont)();
    generator->m_WrapWidth = wrapWidth;
    generator->m_Anchor = anchor == kAnyAnchor ? 0 : anchor;
    generator->m_Alignment = alignment;
    generator->m_LineSpacing = lineSpacing;
    generator->m_TabSize = tabSize;
    generator->m_RichText = richText;
    generator->m_Font = fontID;
    generator->m_FontSize = fontSize;
    generator->m_FontStyle = fontStyle;
    generator->m_PixelCorrect = pixelCorrect;
    generator->m_Text = text;
    generator->m_TextHash = textHash;
    if (font != nullptr)
        generator->Generate(*font);
    else
    {
        // Nothing to lay out with: an empty generator, cursors all at the anchor.
        LogMessage("No font to lay out text with: the built-in font \"Arial.ttf\" is missing, so the text draws "
                   "nothing.",
                   0, kSourceFile, __LINE__, kLogModeWarning);
        generator->m_CursorPositions.assign(static_cast<size_t>(LaidOutCount(generator->m_Text.length)) + 1,
                                            Vector2f(0.0f, 0.0f));
    }
    // Cached only when complete, so a FlushAfterFontRebuild that runs during Generate does not
    // take the new generator out with the old ones.
    Generators().push_back(generator);
    return *generator;
}

// The order matters: tag sizes and materials must be known before line height and submesh count,
// the characters requested before Layout asks for their rectangles, and the mesh sized before the
// state gets a pointer into it.
void TextMeshGenerator2::Generate(Font& font)
{
    ++gGeneratedCount;
    TextLayoutState state(*this, font);
    const int32_t length = m_Text.IsEmpty() ? 0 : m_Text.length;
    state.text = m_Text.text;
    state.pixelCorrect = m_PixelCorrect;
    state.wordWrap = m_WrapWidth != 0.0f;
    TextFormat base;
    base.style = m_FontStyle;
    base.size = m_FontSize;
    state.formats.reserve(8);
    state.formats.push_back(base);

    if (m_RichText)
        ParseRichText(m_Text, state.changes);
    const int ownSize = font.GetFontSize();
    int s = m_FontSize != 0 ? m_FontSize : ownSize;
    for (TextFormatChange& change : state.changes)
    {
        // Only tags that open a format set sizes or materials; their closing tags restore.
        if ((change.flags & TextFormatChange::kClosing) != 0)
            continue;
        // s ends as the largest size in the text and sets the height of all lines: a font of size
        // 16 with tags of 24 and 12 gives 24. A size of 0 stands for the font's own.
        if ((change.flags & TextFormatChange::kSize) != 0)
            s = std::max(s, change.format.size != 0 ? change.format.size : ownSize);
        if ((change.flags & (TextFormatChange::kMaterial | TextFormatChange::kQuad)) != 0)
        {
            int& k = change.format.material;
            if (k < 0 || k >= kMaterialCount)
            {
                LogMessageString(FormatString("Only %d materials are allowed per TextMesh.", kMaterialCount), 0,
                                 kSourceFile, __LINE__, kLogModeWarning);
                k = 0;
            }
            state.materialCount = std::max(state.materialCount, k + 1);
        }
    }
    // Closing quad changes carry their opening's material: keep them in step with the correction.
    for (size_t k = 0; k + 1 < state.changes.size(); ++k)
        if ((state.changes[k].flags & (TextFormatChange::kQuad | TextFormatChange::kClosing)) == TextFormatChange::kQuad)
            state.changes[k + 1].format.material = state.changes[k].format.material;

    if (length > 0)
        font.RequestCharacters(m_Text.text, static_cast<size_t>(length), m_FontSize,
                               static_cast<unsigned>(m_FontStyle), state.changes);

    // Larger sizes push the first line down by the extra ascent: an ascent of 12 at size 16 and a
    // largest size of 32 give 12 * (2 - 1) = 12.
    if (font.IsDynamic() && ownSize != 0)
        state.firstLineOffset =
            state.Snap(font.GetAscent() * (static_cast<float>(s) / static_cast<float>(ownSize) - 1.0f));
    state.penY = state.firstLineOffset;
    state.lineHeight = state.Snap(font.GetLineSpacing(s) * m_LineSpacing);

    const int32_t n = LaidOutCount(length);
    state.n = n;
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(CLASS_Mesh, 0, kMemBaseObject, CreateAndRegister));
        if (m_Mesh != nullptr)
        {
            m_Mesh->Reset();
            m_Mesh->PostLoad(4);
            m_Mesh->SetHideFlags(kHideAndDontSave);
        }
    }
    else
        m_Mesh->Clear(true);
    const uint32_t vertexCount = 4 * static_cast<uint32_t>(n) + 4;
    std::vector<ColorTexVertex> scratch;
    bool direct = false;
    if (m_Mesh != nullptr)
    {
        m_Mesh->ResizeVertices(vertexCount, kColorTexVertexChannels, kVertexStreamsSingle,
                               GetVertexChannelsLayout(0));
        const VertexData& data = m_Mesh->GetVertexData();
        uint8_t* base = data.GetChannelPointer(kShaderChannelVertex);
        // Layout writes straight into the mesh only if its channels lie exactly like the fields of
        // ColorTexVertex; otherwise it fills scratch, and the channels are copied one by one
        // below.
        direct = base != nullptr && data.GetChannelStride(kShaderChannelVertex) == sizeof(ColorTexVertex) &&
                 data.GetChannelPointer(kShaderChannelColor) == base + offsetof(ColorTexVertex, color) &&
                 data.GetChannelPointer(kShaderChannelTexCoord0) == base + offsetof(ColorTexVertex, u);
        if (direct)
            state.vertices = reinterpret_cast<ColorTexVertex*>(base);
    }
    if (!direct)
    {
        scratch.resize(vertexCount);
        state.vertices = scratch.data();
    }
    m_CursorPositions.assign(static_cast<size_t>(n) + 1, Vector2f(0.0f, 0.0f));
    state.cursors = m_CursorPositions.data();

    state.Layout();
    for (int k = 0; k < kMaterialCount; ++k)
        state.indices[k].resize(state.indexCounts[k]);

    // penY has gone down one line height per line, the added newline included, so this is the
    // number of lines times the line height.
    const float height = state.penY - state.firstLineOffset;
    const float W = state.Snap(state.maxLineWidth);
    switch (m_Alignment)
    {
    case 0:
        m_TextRect = Rectf(0.0f, state.firstLineOffset, W, height);
        break;
    case 1:
        m_TextRect = Rectf(-state.Snap(W * 0.5f), state.firstLineOffset, W, height);
        break;
    case 2:
        m_TextRect = Rectf(-W, state.firstLineOffset, W, height);
        break;
    default:
        m_TextRect = Rectf(0.0f, state.firstLineOffset, 0.0f, height);
        break;
    }

    if (m_Mesh == nullptr)
        return;
    if (!direct)
    {
        const VertexData& data = m_Mesh->GetVertexData();
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            if (uint8_t* p = data.GetChannelPointer(kShaderChannelVertex))
                std::memcpy(p + v * data.GetChannelStride(kShaderChannelVertex), &scratch[v].x, 12);
            if (uint8_t* p = data.GetChannelPointer(kShaderChannelColor))
                std::memcpy(p + v * data.GetChannelStride(kShaderChannelColor), &scratch[v].color, 4);
            if (uint8_t* p = data.GetChannelPointer(kShaderChannelTexCoord0))
                std::memcpy(p + v * data.GetChannelStride(kShaderChannelTexCoord0), &scratch[v].u, 8);
        }
    }
    // Submesh k holds material k, so unused materials below the highest one still take a submesh:
    // a lone material 2 makes three.
    m_Mesh->SetSubMeshCount(static_cast<uint32_t>(state.materialCount));
    for (int k = 0; k < state.materialCount; ++k)
        if (!state.indices[k].empty())
        {
            uint32_t first = 0;
            uint32_t count = 0;
            MinMaxBox box;
            // state.vertices may point into the mesh, so its vertex data must not be resized
            // between Layout and this loop.
            QuadRangeAndBox(state.vertices, state.indices[k], first, count, box);
            m_Mesh->SetIndicesWithKnownRange(state.indices[k].data(), state.indices[k].size(),
                                             static_cast<uint32_t>(k), kPrimitiveTriangles, first, count, box);
        }
    // The box covers the text rectangle and the origin: a rectangle from -20 to 20 and 0 to 16
    // gives the centre (0, 8) and half sizes (20, 8).
    const Rectf& r = m_TextRect;
    const Vector3f lo(std::min(0.0f, std::min(r.x, r.x + r.width)), std::min(0.0f, std::min(r.y, r.y + r.height)),
                      0.0f);
    const Vector3f hi(std::max(0.0f, std::max(r.x, r.x + r.width)), std::max(0.0f, std::max(r.y, r.y + r.height)),
                      0.0f);
    m_Mesh->SetBounds(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f));
    m_Mesh->SetChannelsDirty(kColorTexVertexChannels, true);
}

void TextMeshGenerator2::Destroy(TextMeshGenerator2* generator)
{
    HALVO_DELETE(generator, kMemFont);
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (m_Mesh != nullptr)
        DestroySingleObject(m_Mesh);
}

void TextMeshGenerator2::GarbageCollect()
{
    TraceServiceCall("TextMeshGenerator2::GarbageCollect");
    std::vector<TextMeshGenerator2*>& unlinked = Unlinked();
    // These left the cache at a font rebuild; references handed out before it end here.
    while (!unlinked.empty())
    {
        TextMeshGenerator2* generator = unlinked.back();
        unlinked.pop_back();
        Destroy(generator);
    }
    const int frame = CurrentFrame();
    std::vector<TextMeshGenerator2*>& generators = Generators();
    for (size_t k = generators.size(); k-- > 0;)
    {
        // Last used in frame 10, a generator goes at a collection in frame 16 or later.
        if (frame - generators[k]->m_LastUsedFrame >= kUnusedFramesBeforeDrop)
        {
            Destroy(generators[k]);
            generators.erase(generators.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
}

void TextMeshGenerator2::Flush()
{
    TraceServiceCall("TextMeshGenerator2::Flush");
    // Both lists are emptied whatever the age of their entries, so no reference from Get may be
    // used after this call.
    for (std::vector<TextMeshGenerator2*>* list : {&Generators(), &Unlinked()})
    {
        while (!list->empty())
        {
            TextMeshGenerator2* generator = list->back();
            list->pop_back();
            Destroy(generator);
        }
    }
}

void TextMeshGenerator2::FlushAfterFontRebuild()
{
    // Every generator leaves the cache, whatever its font, so later requests lay out anew with the
    // rebuilt font's texture coordinates. The old ones stay alive until GarbageCollect or Flush,
    // because a reference from Get may still be in use.
    std::vector<TextMeshGenerator2*>& generators = Generators();
    Unlinked().insert(Unlinked().end(), generators.begin(), generators.end());
    generators.clear();
}

int TextMeshGenerator2::GetCachedCount()
{
    return static_cast<int>(Generators().size());
}

int TextMeshGenerator2::GetGeneratedCount()
{
    return gGeneratedCount;
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& r) const
{
    const float H = m_TextRect.height;
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    // Columns are left, centre and right, rows top, middle and bottom. The text's width does not
    // enter, as its lines are already aligned around x = 0. Anchor 4 in a rectangle at (10, 20) of
    // 100 by 50 with text 16 high gives (60, 37).
    const int column = m_Anchor % 3;
    const int row = m_Anchor / 3;
    float x = r.x;
    if (column == 1)
        x = r.x + r.width * 0.5f;
    else if (column == 2)
        x = r.x + r.width;
    float y = r.y;
    if (row == 1)
        y = (r.y + r.height + r.y - H) * 0.5f;
    else if (row == 2)
        y = r.y + r.height - H;
    if (m_PixelCorrect)
    {
        x = Roundf(x);
        y = Roundf(y);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    const Vector2f offset = GetTextOffset(rect);
    if (m_CursorPositions.empty())
        return offset;
    int i = 0;
    // A negative index means the start of the text, one past the end its end. Beyond the laid-out
    // characters the same limit as in LaidOutCount applies.
    if (index >= 0)
    {
        i = std::min(index, m_Text.IsEmpty() ? 0 : m_Text.length);
        if (4 * static_cast<int64_t>(i) + 4 > 65535)
            i = kMaxCharacters;
    }
    i = std::min(i, static_cast<int>(m_CursorPositions.size()) - 1);
    return offset + m_CursorPositions[static_cast<size_t>(i)];
}

int TextMeshGenerator2::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    if (m_CursorPositions.empty())
        return 0;
    Font* font = ResolveFont(m_Font);
    if (font == nullptr)
        font = FallbackFont();
    if (font == nullptr)
        return 0;
    const Vector2f q = point - GetTextOffset(rect);
    float lh = font->GetLineSpacing(m_FontSize);
    if (m_PixelCorrect)
        lh = Roundf(lh);
    const std::vector<Vector2f>& P = m_CursorPositions;
    const int m = static_cast<int>(P.size()) - 1;
    // Binary search that relies on carets ordered by line, then by x. A line matches from its y up
    // to lh below it; within it, the caret wins whose midpoints to both neighbours enclose the
    // point. With carets at 0, 10 and 20, x = 12 lies between 5 and 15 and gives index 1.
    int lo = 0;
    int hi = m;
    while (lo <= hi)
    {
        const int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) / 2u);
        const float y = P[mid].y;
        if (q.y - lh >= y)
            lo = mid + 1;
        else if (q.y < y)
            hi = mid - 1;
        else
        {
            const Vector2f& N = mid < m ? P[mid + 1] : P[mid];
            // A neighbour on another line is taken to lie at 10000, or -10000 on the other side,
            // so the end carets of a line also catch points far beside it.
            const float nextX = N.y == y ? N.x : 10000.0f;
            if ((P[mid].x + nextX) * 0.5f < q.x)
                lo = mid + 1;
            else
            {
                const Vector2f& V = mid > 0 ? P[mid - 1] : P[0];
                const float previousX = V.y == y ? V.x : -10000.0f;
                if (q.x >= (P[mid].x + previousX) * 0.5f)
                    return mid;
                hi = mid - 1;
            }
        }
    }
    // Without a direct hit, a point above the text has driven hi to -1 and gives 0, while one
    // below it leaves hi at the last index.
    return hi < 0 ? 0 : hi;
}

void TextMeshGenerator2::Render(const ChannelAssignments& channels)
{
    // Stamped before the early returns, so a text that draws nothing stays cached while it is in
    // use. Only submesh 0, the quads of material 0, is drawn below.
    m_LastUsedFrame = CurrentFrame();
    if (m_Mesh == nullptr || m_Mesh->GetSubMeshCount() == 0)
        return;
    const SubMesh& submesh = m_Mesh->GetSubMesh(0);
    if (submesh.indexCount == 0)
        return;
    VBO* vbo = m_Mesh->GetSharedVBO(channels.GetSourceMap());
    if (vbo == nullptr)
        return;
    vbo->DrawVBO(channels, submesh.firstByte, submesh.indexCount, submesh.topology, submesh.firstVertex,
                 submesh.vertexCount);
}
