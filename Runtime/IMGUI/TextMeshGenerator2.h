#pragma once
// The cache of text meshes made for drawn strings. A cached mesh remembers the render frame (the time
// manager's draw frame count) it was last used in; the player loop drops those not used for 6 or more
// frames once per frame. Main thread only.
//
// Layout belongs to the font side: a layout function, when installed, gives each new generator its text
// bounds and draws its mesh. Without one, a generator made with settings and a font lays its text out
// itself: one quad per character (positions, uv0, colours), lines broken at '\n' and spaced by the font's
// line spacing times the settings' factor, each line aligned on its own; lines run downwards from y = 0.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

struct ChannelAssignments;
class Font;

struct TextMeshSettings
{
    std::u16string text;
    InstanceID font = 0;
    int anchor = 0;
    int alignment = 0;
    float wordWrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool pixelCorrect = true;
    int fontSize = 0;
    int fontStyle = 0;

    bool operator==(const TextMeshSettings& other) const;
};

class TextMeshGenerator2;
class Mesh;

struct TextMeshLayout
{
    // Bounds of the laid-out text (lines run downwards from y = 0).
    Rectf (*layout)(const TextMeshGenerator2& generator);
    // Draws the mesh with the current device matrices; may be null.
    void (*render)(const TextMeshGenerator2& generator, const ChannelAssignments& channels);
};

class TextMeshGenerator2
{
public:
    // The cached generator of text, made when missing; marked as used in the current render frame.
    // Valid until it is dropped.
    static TextMeshGenerator2& Get(const std::string& text);
    // The cached generator of exactly these settings (font null: the built-in default font).
    static TextMeshGenerator2& Get(const std::u16string& text, Font* font, int anchor, int alignment,
                                   float wordWrapWidth, float tabSize, float lineSpacing, bool richText,
                                   bool pixelCorrect, int fontSize, int fontStyle);
    // Deletes every cached mesh.
    static void Flush();
    // Deletes the meshes not used for 6 or more render frames.
    static void GarbageCollectUnused();
    static int GetCachedCount();
    // Copied; a null layout function uninstalls. Flushes the cache so no mesh keeps an old layout.
    static void SetLayout(const TextMeshLayout& layout);
    // True while a layout function is installed.
    static bool HasLayout();

    const std::string& GetText() const { return m_Text; }
    const TextMeshSettings& GetSettings() const { return m_Settings; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    const Rectf& GetBounds() const { return m_Bounds; }

    // Where the text sits in the rectangle by the anchor: left, centre or right column; upper, middle or
    // lower row; whole pixels when pixel-correct.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // Draws the mesh and marks it used in the current frame.
    void Render(const ChannelAssignments& channels);
    // The laid-out mesh (owned by the generator, hidden), or null when an installed layout function laid
    // the text out or there was no font. Valid while the generator is cached.
    Mesh* GetMesh() const { return m_Mesh; }
    // How many generators laid their text out themselves since start-up (for tests of regeneration).
    static int GetGeneratedCount();

    explicit TextMeshGenerator2(const std::string& text) : m_Text(text), m_LastUsedFrame(0) {}
    TextMeshGenerator2(const TextMeshSettings& settings, Font* font);
    ~TextMeshGenerator2();
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

private:
    std::string m_Text;
    TextMeshSettings m_Settings;
    bool m_HasSettings = false;
    int m_LastUsedFrame;
    Rectf m_Bounds;
    Mesh* m_Mesh = nullptr;

    void Generate(Font& font);
};
