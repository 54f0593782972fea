#pragma once
// The native record of a GUI style, its eight states and its four offsets, with the measuring and drawing
// of a content (text and image) in it. The managed GUIStyle and RectOffset wrappers hold a pointer to one
// of these in their first field; script data stores a style through these fields. Text is laid out by the
// text generator cache; drawing happens in repaints, clipped through the GUI clip texture. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "core-math/Color.h"
#include "core-math/Rect.h"
#include "core-math/Vector2.h"

class Font;
struct GUIContent;
struct GUIState;
class TextMeshGenerator2;
struct UTF16String;

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    // Scripts may set any two sides: the sums are formed wide and held to the int range.
    int32_t GetHorizontal() const { return SaturatedSum(m_Left, m_Right); }
    int32_t GetVertical() const { return SaturatedSum(m_Top, m_Bottom); }
    static int32_t SaturatedSum(int32_t a, int32_t b)
    {
        const int64_t sum = static_cast<int64_t>(a) + b;
        return static_cast<int32_t>(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
    }
    // Grown by the offsets / shrunk by them; the integers become floats first.
    Rectf Add(const Rectf& rect) const;
    Rectf Remove(const Rectf& rect) const;
};

struct GUIStyleState
{
    // A Texture2D by instance id; 0 is none.
    InstanceID m_Background = 0;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
};

struct GUIStyle
{
    enum
    {
        kStateCount = 8,
        kOffsetCount = 4,
    };

    std::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    // A Font by instance id; 0 is none.
    InstanceID m_Font = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    Vector2f m_ClipOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // Member-wise copy into a style being constructed in place.
    static void CopyConstruct(GUIStyle* target, const GUIStyle& source);

    // State index 0..7 (normal, hover, active, focused, then the four "on" states) and offset index 0..3
    // (border, margin, padding, overflow); null outside them.
    GUIStyleState* GetStyleState(int index);
    // The state a control shows in this situation: a state without a background never shows.
    const GUIStyleState& GetStyleState(const GUIState& state, bool isHover, bool isActive, bool on,
                                       bool hasKeyboardFocus) const;
    RectOffset* GetRectOffset(int index);

    // The style's font when set, else the default GUI font, else the built-in "Arial.ttf"; null (logged)
    // when none can be had.
    Font* GetCurrentFont() const;
    static Font* GetBuiltinFont();
    // rect less the padding.
    Rectf GetContentRect(const Rectf& rect) const;
    // The cached generator of the content's text laid out for rect; null for an image-only wrapped style.
    // Valid within the current frame.
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content) const;
    float GetLineHeight() const;
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& position) const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;

    // Background, then content, in the rect rounded to whole pixels; nothing when wholly above or below
    // the visible clip.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive,
              bool on, bool hasKeyboardFocus) const;
    // Draw with the hover, active and focus of the control with that id; marks the mouse used and sets the
    // tooltips.
    void DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID,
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

    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);

    // Where image and text go inside the content rect and how large the content is.
    struct ContentPlacement
    {
        Rectf imageRect;
        Rectf textRect;
        Vector2f contentSize;
    };
    static ContentPlacement CalcImageAndTextRects(const Rectf& contentRect, float imageWidth,
                                                  float imageHeight, float textWidth, float textHeight,
                                                  int imagePosition, int alignment,
                                                  const Vector2f& contentOffset);

private:
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content,
                     const GUIStyleState& styleState) const;
    // font: the style's current font, resolved once by the caller.
    void DrawText(const Rectf& rect, TextMeshGenerator2& generator, const ColorRGBAf& color,
                  Font* font) const;
    void DrawCursorAndSelection(GUIState& state, const Rectf& rect, const GUIContent& content,
                                int cursorIndex, int selectIndex, const ColorRGBAf& cursorColor,
                                const ColorRGBAf& selectionColor) const;
    void DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first,
                                  int last, const GUIStyleState& styleState) const;
    // The content rect for cursor and selection drawing, with the clip set for it.
    Rectf BeginTextExtras(GUIState& state, const Rectf& rect) const;
};

// The cached generator of a content's text laid out in contentRect with these settings; null for an
// image-only wrapped style. Valid within the current frame.
TextMeshGenerator2* GetGeneratorForContent(const Rectf& contentRect, const GUIContent& content, Font* font,
                                           int alignment, bool wordWrap, bool richText, int fontSize,
                                           int fontStyle, int imagePosition);

// Sees every text a style draws, after it was drawn (tools and tests); null uninstalls.
class GUIStyleTextObserver
{
public:
    virtual ~GUIStyleTextObserver() {}
    virtual void OnDrawText(const Rectf& rect, const TextMeshGenerator2& generator,
                            const ColorRGBAf& color) = 0;
};
void SetGUIStyleTextObserver(GUIStyleTextObserver* observer);
