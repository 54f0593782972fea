#pragma once
// The native record behind a script's GUI style: name, eight states, four offsets and the layout fields.
// Measuring and drawing are the least the bindings call until the GUI text path lands: sizes come from
// the fixed sizes, the padding and a nominal line height; drawing records nothing. Main thread only.

#include <cstdint>
#include <string>

#include "core-math/Color.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

struct GUIContent;
struct GUIState;

struct GUIStyleState
{
    // Instance id of the background texture; 0 for none.
    int32_t background;
    ColorRGBAf textColor;

    GUIStyleState() : background(0), textColor(0.0f, 0.0f, 0.0f, 1.0f) {}
};

struct RectOffset
{
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;

    RectOffset() : left(0), right(0), top(0), bottom(0) {}
    RectOffset(int32_t l, int32_t r, int32_t t, int32_t b) : left(l), right(r), top(t), bottom(b) {}

    int32_t GetHorizontal() const { return left + right; }
    int32_t GetVertical() const { return top + bottom; }
    // Grown by the offsets / shrunk by them; the integers become floats first.
    Rectf Add(const Rectf& rect) const;
    Rectf Remove(const Rectf& rect) const;
};

struct GUIStyle
{
    enum
    {
        kStateCount = 8,
        kOffsetCount = 4,
    };

    std::string m_Name;
    // normal, hover, active, focused, onNormal, onHover, onActive, onFocused.
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    // border, margin, padding, overflow.
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    // Instance id of the font; 0 uses the default font.
    int32_t m_Font;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    int32_t m_Alignment;
    bool m_WordWrap;
    bool m_RichText;
    int32_t m_TextClipping;
    int32_t m_ImagePosition;
    Vector2f m_ContentOffset;
    Vector2f m_ClipOffset;
    float m_FixedWidth;
    float m_FixedHeight;
    uint8_t m_StretchWidth;
    uint8_t m_StretchHeight;

    // Empty name, fresh states and offsets, rich text on, stretch width on.
    GUIStyle();
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;
    // Member-wise copy into a style being constructed in place.
    static void CopyConstruct(GUIStyle* target, const GUIStyle& source);

    // State index 0..7 and offset index 0..3 in the orders above; null outside them.
    GUIStyleState* GetStyleState(int index);
    RectOffset* GetRectOffset(int index);

    float GetLineHeight() const;
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& position) const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;

    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    void DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID,
                           bool on) const;
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index,
                    const ColorRGBAf& cursorColor) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
                               bool isActive, bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition,
                               int first, int last, const ColorRGBAf& cursorColor,
                               const ColorRGBAf& selectionColor) const;

    // The GUI's default font by instance id; 0 asks for the built-in "Arial.ttf".
    static void SetDefaultFont(int32_t fontInstanceID);
    static int32_t GetDefaultFont();
};
