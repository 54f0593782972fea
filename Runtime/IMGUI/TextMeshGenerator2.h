#pragma once
// The cached layout and mesh of one text for one combination of font and layout settings. The GUI, the GUI
// text element and the text mesh ask for a generator every frame they show a text; the cache (one list in
// creation order) hands back the generator of equal settings and throws generators away six frames after
// they were last asked for or drawn. A generator is laid out once, when made, and never changes; callers
// hold it only within the current frame. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

struct ChannelAssignments;
class Font;
class Mesh;

class TextMeshGenerator2
{
public:
    enum
    {
        // Anchor of a request that matches a cached generator of any anchor and alignment.
        kAnyAnchor = 9,
        // Alignment of a request that takes it from the anchor's column.
        kAlignmentFromAnchor = 3,
        // Texts are laid out up to this many characters: four 16-bit-indexed vertices each, plus the end.
        kMaxCharacters = 16382,
    };

    // The cached generator for these settings, made and laid out on a miss; never null. A null font asks
    // for the built-in "Arial.ttf"; without any font the generator is empty (nothing drawn, zero rect).
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                   float tabSize, float lineSpacing, bool richText, bool pixelCorrect, int fontSize,
                                   int fontStyle);
    // Destroys the generators not asked for or drawn in the last 6 frames (and those a font rebuild took out
    // of the cache). Once per frame from the player loop.
    static void GarbageCollect();
    // Destroys every generator.
    static void Flush();
    // A dynamic font rebuilt its texture, so every mesh has stale texture coordinates: the generators leave
    // the cache at once (new requests make new ones) and are destroyed at the next GarbageCollect, since
    // callers of this frame may still hold them.
    static void FlushAfterFontRebuild();
    static int GetCachedCount();

    // The anchor point of the text in rect.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // Where a cursor before the character at index stands in rect (index clamped to the text).
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // The string index whose cursor position is nearest point on its line.
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    // Draws the font's characters (submesh 0) with the current matrices; marks the generator used.
    void Render(const ChannelAssignments& channels);

    // Extent of the text relative to its anchor point.
    const Rectf& GetTextRect() const { return m_TextRect; }
    // Owned by the generator; null for an empty generator.
    Mesh* GetMesh() const { return m_Mesh; }
    const UTF16String& GetText() const { return m_Text; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    InstanceID GetFontID() const { return m_Font; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    int GetFontSize() const { return m_FontSize; }
    int GetFontStyle() const { return m_FontStyle; }
    // How many generators were laid out since start-up (for tests of regeneration).
    static int GetGeneratedCount();

    // Made and destroyed by the cache only.
    TextMeshGenerator2() = default;
    ~TextMeshGenerator2();
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

private:
    static void Destroy(TextMeshGenerator2* generator);
    // Lays the text out into the mesh, the cursor positions and the text rect.
    void Generate(Font& font);

    float m_WrapWidth = 0.0f;
    int32_t m_Anchor = 0;
    int32_t m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 0.0f;
    bool m_RichText = false;
    InstanceID m_Font = 0;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_PixelCorrect = false;
    Rectf m_TextRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    UTF16String m_Text;
    // Checked before the text itself: most cached generators differ from a request by their text alone.
    uint32_t m_TextHash = 0;
    Mesh* m_Mesh = nullptr;
    std::vector<Vector2f> m_CursorPositions;
    int32_t m_LastUsedFrame = 0;

    friend struct TextLayoutState;
};

// The pixel snap of a glyph's rectangle: each component as Roundf rounds it (halves up), all four at once.
Rectf RoundRectComponents(const Rectf& rect);
