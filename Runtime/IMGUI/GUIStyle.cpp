/*
 * Measures, places and draws GUI content according to a style's font, padding, image position and
 * look. DrawControl works out hover, press and focus from the GUI state and passes them to Draw,
 * which picks one look and paints the background, then the content. Measuring and drawing obtain
 * their text layout through the same generator helper, so wrapping follows the same rules in both.
 * Cursor, selection and composition marks are painted between background and content, using
 * positions from that layout. The drawing steps share the device's clip rect, and those that
 * narrow it set it back to the visible rect.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "External/glazework/Library/PropertyNames.h"
#include "External/glazework/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/GUITextureDrawing.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/FontInternal.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Shaders/ChannelAssignments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "core-math/FloatConversion.h"

namespace
{
const char* const kGUIStyleFile = "Runtime/IMGUI/GUIStyle";
// Both fonts are held as instance ids and resolved at each use, so one that no longer resolves
// simply falls through to the next choice. 0 means none.
int32_t gDefaultFont = 0;
InstanceID gBuiltinFont = 0;

// The values m_ImagePosition is compared with. For any other value the placement code returns
// empty rects, so neither text nor image is drawn.
enum
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// Null both for content without an image and for an id that can't be loaded, so callers handle the
// two cases alike.
const Texture* ImageOf(const GUIContent& content)
{
    return content.m_Image != 0 && IsLoadedOrLoadable(content.m_Image) ? PPtr<Texture>(content.m_Image).Get()
                                                                       : nullptr;
}
} // namespace

// Moves each edge outward. With left 4 and right 6, a rect at x 10 of width 100 becomes x 6, width
// 110.
Rectf RectOffset::Add(const Rectf& rect) const
{
    return Rectf(rect.x - static_cast<float>(m_Left), rect.y - static_cast<float>(m_Top),
                 rect.width + static_cast<float>(m_Left) + static_cast<float>(m_Right),
                 rect.height + static_cast<float>(m_Top) + static_cast<float>(m_Bottom));
}

// The reverse of Add. Nothing is clamped: a width of 8 less 4 and 6 gives -2.
Rectf RectOffset::Remove(const Rectf& rect) const
{
    return Rectf(rect.x + static_cast<float>(m_Left), rect.y + static_cast<float>(m_Top),
                 rect.width - static_cast<float>(m_Left) - static_cast<float>(m_Right),
                 rect.height - static_cast<float>(m_Top) - static_cast<float>(m_Bottom));
}

// Constructs into raw memory, so the target must be aligned storage of sufficient size that holds
// no live style; the destructor of anything already there is not run.
void GUIStyle::CopyConstruct(GUIStyle* target, const GUIStyle& source)
{
    new (target) GUIStyle(source);
}

// The index follows the order of the array: 0 to 3 are the plain looks and 4 to 7 their "on"
// versions, so 4 gives m_OnNormal. Out of range gives null.
GUIStyleState* GUIStyle::GetStyleState(int index)
{
    GUIStyleState* states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                          &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return index >= 0 && index < kStateCount ? states[index] : nullptr;
}

// Indexed as border, margin, padding, overflow, so 2 gives m_Padding; out of range gives null.
RectOffset* GUIStyle::GetRectOffset(int index)
{
    RectOffset* offsets[kOffsetCount] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < kOffsetCount ? offsets[index] : nullptr;
}

// Tries the cached id before asking for the resource. After a failed load the id is 0, so each
// later call asks again and logs again.
Font* GUIStyle::GetBuiltinFont()
{
    if (Font* font = PPtr<Font>(gBuiltinFont).Get())
        return font;
    Font* font = GetBuiltinResource<Font>("Arial.ttf");
    gBuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        LogMessage("Couldn't load default font or font material!", 0, kGUIStyleFile, __LINE__, kLogModeError);
    return font;
}

// Tries the style's own font, then the default, then the built-in one. An id that is set but
// doesn't resolve counts as unset, and the result is null only when all three fail, so callers
// must check it.
Font* GUIStyle::GetCurrentFont() const
{
    // A reference that is set, live or loadable, resolves in one look-up.
    if (m_Font != 0)
        if (Font* font = PPtr<Font>(m_Font).Get())
            return font;
    if (gDefaultFont != 0)
        if (Font* font = PPtr<Font>(gDefaultFont).Get())
            return font;
    return GetBuiltinFont();
}

// Takes the padding off each side: x 10 and width 100 with padding 4 and 6 give x 14, width 90. A
// rect smaller than its padding yields a negative size, which the scaling code further down has to
// cope with.
Rectf GUIStyle::GetContentRect(const Rectf& r) const
{
    const float left = r.x + static_cast<float>(m_Padding.m_Left);
    const float top = r.y + static_cast<float>(m_Padding.m_Top);
    return Rectf(left, top, (r.x + r.width - static_cast<float>(m_Padding.m_Right)) - left,
                 (r.y + r.height - static_cast<float>(m_Padding.m_Bottom)) - top);
}

// Finds the text layout for content whose padding is already removed. Null comes back only for
// word-wrapped, image-only content. The caller doesn't own the generator and must not delete it.
TextMeshGenerator2* GetGeneratorForContent(const Rectf& contentRect, const GUIContent& content, Font* font,
                                           int alignment, bool wordWrap, bool richText, int fontSize,
                                           int fontStyle, int imagePosition)
{
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = contentRect.width;
        // An image to the left takes room from the text. In a 200 by 50 rect a 100 by 100 image
        // scales by min(2, 0.5) = 0.5, so 50 goes to the image and the text wraps at 150.
        if (imagePosition == kImageLeft)
        {
            if (const Texture* image = ImageOf(content))
            {
                const float w = static_cast<float>(image->GetGLWidth());
                const float h = static_cast<float>(image->GetGLHeight());
                // Guards the divisions below against an image without a size.
                if (w > 0.0f && h > 0.0f)
                {
                    // Capped at 1 so that a small image isn't enlarged, and at 0 so that a
                    // negative content rect can't widen the text.
                    const float scale =
                        std::clamp(std::min(contentRect.width / w, contentRect.height / h), 0.0f, 1.0f);
                    wrapWidth -= std::floor(w * scale + 0.5f);
                }
            }
        }
    }
    return &TextMeshGenerator2::Get(content.m_Text, font, alignment, TextMeshGenerator2::kAlignmentFromAnchor,
                                    wrapWidth, 16.0f, 1.0f, richText, true, fontSize, fontStyle);
}

// Expects the full control rect and removes the padding itself; passing a content rect would take
// the padding off twice.
TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content) const
{
    return GetGeneratorForContent(GetContentRect(rect), content, GetCurrentFont(), m_Alignment, m_WordWrap,
                                  m_RichText, m_FontSize, m_FontStyle, m_ImagePosition);
}

// Gives 0 when no font can be found, so code that steps by the line height must check for that.
float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// Measures text and image apart, then combines them by image position. Text of 60 by 14 beside a
// 16 by 16 image gives 76 by 16; a total padding of 8 across and 4 down makes it 84 by 20.
Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    // With both sizes fixed the content can't matter, so no text layout is made.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    float tw = 0.0f;
    float th = 0.0f;
    const bool hasText = !content.m_Text.IsEmpty();
    if (hasText && m_ImagePosition != kImageOnly)
        if (const TextMeshGenerator2* generator = GetGenerator(Rectf(0.0f, 0.0f, 0.0f, 0.0f), content))
        {
            tw = generator->GetTextRect().width;
            th = generator->GetTextRect().height;
        }
    float iw = 0.0f;
    float ih = 0.0f;
    const Texture* image = ImageOf(content);
    if (image != nullptr && m_ImagePosition != kTextOnly)
    {
        iw = static_cast<float>(image->GetGLWidth());
        ih = static_cast<float>(image->GetGLHeight());
    }
    float width = 0.0f;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        width = tw + iw;
        height = std::max(th, ih);
        break;
    case kImageAbove:
        width = std::max(tw, iw);
        height = th + ih;
        break;
    case kImageOnly:
        width = iw;
        height = ih;
        break;
    case kTextOnly:
        width = tw;
        height = th;
        break;
    default:
        break;
    }
    // Empty content keeps the height of one line, so that an empty text field doesn't shrink to
    // its padding.
    if (image == nullptr && !hasText && m_ImagePosition != kImageOnly)
        height = GetLineHeight();
    // A fixed size replaces its own axis entirely, with no padding added; 0 means not fixed.
    return Vector2f(
        m_FixedWidth != 0.0f ? m_FixedWidth : width + static_cast<float>(m_Padding.GetHorizontal()),
        m_FixedHeight != 0.0f ? m_FixedHeight : height + static_cast<float>(m_Padding.GetVertical()));
}

// The width matters only through word wrap, where a narrower rect makes more lines. A fixed height
// wins before any measuring.
float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const Texture* image = ImageOf(content);
    const float ih = image != nullptr ? static_cast<float>(image->GetGLHeight()) : 0.0f;
    // The height of 1000 serves as ample room: for an image no taller than that less the padding,
    // only the width limits the scale used for wrapping.
    const TextMeshGenerator2* generator = GetGenerator(Rectf(0.0f, 0.0f, width, 1000.0f), content);
    const float th = generator != nullptr ? generator->GetTextRect().height : 0.0f;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case kImageLeft:
        height = std::max(th, ih);
        break;
    case kImageAbove:
        height = th + ih;
        break;
    case kImageOnly:
        height = ih;
        break;
    case kTextOnly:
        height = th;
        break;
    default:
        break;
    }
    return height + static_cast<float>(m_Padding.GetVertical());
}

// Takes off the same offsets that GetCursorPixelPosition adds, so the two convert in opposite
// directions. With a content offset of 5 and a clip offset of -20, a position at x 40 is looked up
// at 55. A change to one method needs the same change in the other.
int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content,
                                   const Vector2f& position) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return 0;
    return generator->GetCursorIndexAtPosition(GetContentRect(rect),
                                               position - (m_ContentOffset + m_ClipOffset));
}

// The result includes the clip offset, which the drawing code below subtracts again. Without a
// generator it is (0, 0), which is not relative to the rect.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    return generator->GetCursorPosition(GetContentRect(rect), index) + m_ContentOffset + m_ClipOffset;
}

// Drawing

namespace
{
// At most one observer, not owned here; null means none.
GUIStyleTextObserver* gTextObserver = nullptr;

ShaderPropertyID ColorPropertyID()
{
    // Looked up once, on the first call, and kept for all later text drawing.
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_Color");
    return id;
}

ShaderPropertyID MainTexPropertyID()
{
    static const ShaderPropertyID id = Glazework::PropertyNameToID("_MainTex");
    return id;
}

// Decides whether a look is usable. An id that can't be loaded counts as no background, so
// GetStyleState moves on to another look.
bool HasBackground(const GUIStyleState& state)
{
    return state.m_Background != 0 && IsLoadedOrLoadable(state.m_Background);
}

Texture* BackgroundOf(const GUIStyleState& state)
{
    return state.m_Background != 0 ? PPtr<Texture>(state.m_Background).Get() : nullptr;
}

// The borders go left, right, top, bottom. All four are ints, so a swapped pair would compile and
// only show on screen. A null texture draws nothing.
void DrawStyleTexture(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom,
                      const ColorRGBAf& color)
{
    if (texture == nullptr)
        return;
    DrawGUITextureWithBorders(rect, texture, left, right, top, bottom, ColorRGBA32(color),
                              GetGUIBlendMaterial());
}

// A white texture without borders, tinted, makes a plain filled rect; cursor, selection and
// underline are all drawn this way.
void DrawWhiteRect(const Rectf& rect, const ColorRGBAf& color)
{
    DrawStyleTexture(rect, GetWhiteTexture(), 0, 0, 0, 0, color);
}
} // namespace

void SetGUIStyleTextObserver(GUIStyleTextObserver* observer)
{
    gTextObserver = observer;
}

// Later tests override earlier ones: hover, then focus, then press, then disabled. A look without
// a usable background is passed over even if it sets a text colour; only m_Normal is returned
// regardless. For a hovered "on" control whose m_OnHover has no background, the result is
// m_OnNormal, or m_Normal if that has none either.
const GUIStyleState& GUIStyle::GetStyleState(const GUIState& gui, bool isHover, bool isActive, bool on,
                                             bool hasKeyboardFocus) const
{
    const bool disabled = gui.m_Enabled == 0;
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState* candidate = nullptr;
    if (isHover && HasBackground(hover))
        candidate = &hover;
    if (hasKeyboardFocus)
    {
        // A style without a focused look shows focus as hover.
        if (HasBackground(focused))
            candidate = &focused;
        else if (HasBackground(hover))
            candidate = &hover;
    }
    // Needs hover as well as press, so a held button loses its pressed look while the mouse is off
    // it.
    if (isHover && isActive && HasBackground(active))
        candidate = &active;
    // Discards hover, focus and press; the next test then turns this into m_OnNormal for a control
    // that is on.
    if (disabled)
        candidate = &m_Normal;
    if (on && (candidate == nullptr || !HasBackground(*candidate) || disabled))
        candidate = &m_OnNormal;
    return candidate != nullptr && HasBackground(*candidate) ? *candidate : m_Normal;
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
                    bool isActive, bool on, bool hasKeyboardFocus) const
{
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Rounds the edges instead of the size, so that neighbours meet without a gap. At x 10.4 with
    // width 20.4 the edges become 10 and 31, and a control starting at 30.8 also starts at 31.
    const float x0 = Roundf(rect.x);
    const float y0 = Roundf(rect.y);
    const float x1 = Roundf(rect.x + w);
    const float y1 = Roundf(rect.y + h);
    // Only rows are culled: the clip texture hides what lies beside the clip.
    const Rectf& clip = state.m_Clip.GetVisibleRect();
    // Returns before the clip rect is touched. A control that just meets the clip's edge is still
    // drawn.
    if (y1 < clip.y || y0 > clip.y + clip.height)
        return;
    const Rectf drawn(x0, y0, x1 - x0, y1 - y0);
    const GUIStyleState& styleState = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawn, styleState);
    DrawContent(state, drawn, content, styleState);
}

// Turns the mouse, the hot control and the keyboard control into the flags Draw takes, then
// records tooltips. It reads the current event's mouse position, so that event must be set first.
void GUIStyle::DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID,
                           bool on) const
{
    const Vector2f& mouse = state.GetEvent().mousePosition;
    const int hot = state.m_EternalGUIState->m_HotControl;
    const bool enabled = state.m_Enabled != 0;
    const bool mouseInside = rect.Contains(mouse);
    const bool overVisible = mouseInside && state.m_Clip.IsMouseInside();
    // Id 0 is no control: it is never the hot or the keyboard control, though both read 0 when there is none.
    const bool ownsHot = controlID != 0 && hot == controlID;
    // While another control is hot, this one shows no hover, so dragging across a row of buttons
    // doesn't light them up.
    const bool isHover = overVisible && (ownsHot || hot == 0);
    // Marks the mouse as used even when the control is disabled or another one is hot, since the
    // pointer is over the GUI either way.
    if (overVisible)
        state.m_MouseUsed = 1;
    const bool isActive = mouseInside && enabled && ownsHot;
    const bool hasKeyboardFocus =
        controlID != 0 && state.m_KeyboardControl == controlID && enabled && state.m_ShowKeyboardFocus != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
    // Returning here leaves tooltips set by earlier controls in place. Controls drawn later
    // replace them only if they have a tooltip of their own.
    if (content.m_Tooltip.IsEmpty())
        return;
    // The hot control keeps its tooltip while the mouse is dragged off it.
    if (ownsHot || overVisible)
        state.SetMouseTooltip(content.m_Tooltip.ToU16String());
    if (hasKeyboardFocus)
        state.SetKeyboardTooltip(content.m_Tooltip.ToU16String());
}

// Works like Draw but paints the marks after the background and before the content, so the text
// stays readable over the highlight. Nothing is culled here, and cursor and selection appear only
// with keyboard focus.
void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content,
                                     bool isHover, bool isActive, bool on, bool hasKeyboardFocus,
                                     bool drawSelectionAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Position and size are rounded separately, so the width doesn't depend on where the rect
    // lies: 20.4 at x 10.4 gives 20 here, but 21 in Draw.
    const Rectf drawn(Roundf(rect.x), Roundf(rect.y), Roundf(w), Roundf(h));
    const GUIStyleState& styleState = GetStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawn, styleState);
    if (hasKeyboardFocus)
    {
        if (drawSelectionAsComposition)
        {
            // During composition the range is underlined instead of highlighted. Passing last as
            // both ends of the selection makes the second call draw a plain cursor bar there.
            DrawCompositionUnderline(state, drawn, content, first, last, styleState);
            DrawCursorAndSelection(state, drawn, content, last, last, cursorColor, selectionColor);
        }
        else
            DrawCursorAndSelection(state, drawn, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(state, drawn, content, styleState);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const
{
    // Set before the check for a background, so that the steps after this one start from the
    // visible rect even when nothing is painted.
    SetGUIClipRect(state.m_Clip.GetVisibleRect());
    Texture* background = BackgroundOf(styleState);
    if (background == nullptr)
        return;
    ColorRGBAf color = state.m_Color * state.m_BackgroundColor;
    // Disabled controls are drawn at half alpha; a tint alpha of 0.8 becomes 0.4.
    if (state.m_Enabled == 0)
        color.a *= 0.5f;
    // Overflow enlarges only the painted background and takes no part in CalcSize. At x 10 and
    // width 100, an overflow of 2 left and 3 right paints from x 8 with width 105.
    const float left = rect.x - static_cast<float>(m_Overflow.m_Left);
    const float top = rect.y - static_cast<float>(m_Overflow.m_Top);
    const Rectf grown(left, top, (rect.x + rect.width + static_cast<float>(m_Overflow.m_Right)) - left,
                      (rect.y + rect.height + static_cast<float>(m_Overflow.m_Bottom)) - top);
    DrawStyleTexture(grown, background, m_Border.m_Left, m_Border.m_Right, m_Border.m_Top, m_Border.m_Bottom,
                     color);
}

// Fits the image, aligns the combined block and splits it into two rects, using only its
// arguments. For a 100 by 40 rect at (0, 0), a 32 by 32 image, text of 50 by 16 and alignment 4
// without offset, the block is 82 by 32 and starts at (9, 4); the image goes there and the text to
// (42, 12).
GUIStyle::ContentPlacement GUIStyle::CalcImageAndTextRects(const Rectf& r, float iw, float ih, float tw,
                                                           float th, int imagePosition, int alignment,
                                                           const Vector2f& contentOffset)
{
    ContentPlacement placement;
    placement.imageRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    placement.textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    float sw = iw;
    float sh = ih;
    // An image with a zero side is left unscaled, since the scales below divide by both sides.
    const bool scalable = iw > 0.0f && ih > 0.0f;
    float cw = 0.0f;
    float ch = 0.0f;
    switch (imagePosition)
    {
    case kImageLeft:
        if (scalable)
        {
            // Text keeps its full width and the image gets what is left: 60 wide with text of 50
            // leaves 10, so an image 20 wide is halved. If the text alone is too wide, the scale
            // is 0 and the image disappears.
            const float scale = std::clamp(std::min((r.width - tw) / iw, r.height / ih), 0.0f, 1.0f);
            sw = Roundf(iw * scale);
            sh = Roundf(ih * scale);
        }
        cw = sw + tw;
        ch = std::max(sh, th);
        break;
    case kImageAbove:
        if (scalable)
        {
            // The same rule turned upright: the text keeps its height and the image shrinks into
            // the rest.
            const float scale = std::clamp(std::min((r.height - th) / ih, r.width / iw), 0.0f, 1.0f);
            sw = Roundf(iw * scale);
            sh = Roundf(ih * scale);
        }
        cw = std::max(sw, tw);
        ch = sh + th;
        break;
    case kImageOnly:
        if (scalable)
        {
            // There is no lower limit here. A negative rect gives a negative width, which the
            // hasImage test below rejects.
            const float scale = std::min(1.0f, std::min(r.width / iw, r.height / ih));
            sw = Roundf(iw * scale);
            sh = Roundf(ih * scale);
        }
        cw = sw;
        ch = sh;
        break;
    case kTextOnly:
        cw = tw;
        ch = th;
        break;
    default:
        placement.contentSize = Vector2f(0.0f, 0.0f);
        return placement;
    }
    // The unclipped size of the block; DrawContent compares it with the content rect to decide
    // whether to clip.
    placement.contentSize = Vector2f(cw, ch);

    // One row per alignment, holding the share of free space placed before the content, across and
    // down. Alignment 5 puts all of it to the left and half above. Any value outside 0 to 8 acts
    // as the upper left.
    static const float kFactors[9][2] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                         {1.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
    const float hf = alignment >= 0 && alignment < 9 ? kFactors[alignment][0] : 0.0f;
    const float vf = alignment >= 0 && alignment < 9 ? kFactors[alignment][1] : 0.0f;
    // The offset is added before rounding, so a fractional scroll still lands on whole pixels.
    // Content wider than the rect makes the free space negative: 120 in 100, centred, starts 10 to
    // the left of it.
    const float X = Roundf(r.x + (r.width - cw) * hf + contentOffset.x);
    const float Y = Roundf(r.y + (r.height - ch) * vf + contentOffset.y);
    // Tested after scaling, so an image shrunk to nothing leaves no gap before the text.
    const bool hasImage = sw > 0.0f;
    const bool hasText = tw > 0.0f;
    switch (imagePosition)
    {
    case kImageLeft:
        if (hasImage)
            placement.imageRect = Rectf(X, Y + (ch - sh) * 0.5f, sw, sh);
        if (hasText)
            placement.textRect = Rectf(hasImage ? X + sw + 1.0f : X, Y + (ch - th) * 0.5f, tw, th);
        break;
    case kImageAbove:
        if (hasImage)
            placement.imageRect = Rectf(Roundf(X + (cw - sw) * 0.5f), Y, sw, sh);
        if (hasText)
            placement.textRect = Rectf(Roundf(X + (cw - tw) * 0.5f), Y + sh, tw, th);
        break;
    case kImageOnly:
        if (hasImage)
            placement.imageRect = Rectf(Roundf(X + (cw - sw) * 0.5f), Y, sw, sh);
        break;
    default:
        if (hasText)
            placement.textRect = Rectf(X, Y, tw, th);
        break;
    }
    return placement;
}

// Lays out the text, places text and image together, then draws both under one clip. Background
// tint plays no part here; both use the content colour, and the text also uses the look's text
// colour.
void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content,
                           const GUIStyleState& styleState) const
{
    TextMeshGenerator2* generator = nullptr;
    Font* font = nullptr;
    float tw = 0.0f;
    float th = 0.0f;
    // Empty text needs no generator; its size stays 0, so its rect stays empty and no text is
    // drawn.
    if (m_ImagePosition != kImageOnly && !content.m_Text.IsEmpty())
    {
        font = GetCurrentFont();
        generator = GetGeneratorForContent(GetContentRect(rect), content, font, m_Alignment, m_WordWrap,
                                           m_RichText, m_FontSize, m_FontStyle, m_ImagePosition);
        if (generator != nullptr)
        {
            tw = generator->GetTextRect().width;
            th = generator->GetTextRect().height;
        }
    }
    Texture* image = const_cast<Texture*>(ImageOf(content));
    float iw = 0.0f;
    float ih = 0.0f;
    if (image != nullptr && m_ImagePosition != kTextOnly)
    {
        iw = static_cast<float>(image->GetGLWidth());
        ih = static_cast<float>(image->GetGLHeight());
    }
    const Rectf r = GetContentRect(rect);
    const ContentPlacement placement =
        CalcImageAndTextRects(r, iw, ih, tw, th, m_ImagePosition, m_Alignment, m_ContentOffset);

    ColorRGBAf imageColor = state.m_Color * state.m_ContentColor;
    // Computed before the alpha is halved below; doing it afterwards would halve the text's alpha
    // twice.
    ColorRGBAf textColor = styleState.m_TextColor * imageColor;
    if (state.m_Enabled == 0)
    {
        imageColor.a *= 0.5f;
        textColor.a *= 0.5f;
    }

    const Rectf& visible = state.m_Clip.GetVisibleRect();
    // The clip is narrowed only when content overflows. Content that exactly fills the rect
    // doesn't count as overflowing.
    const bool clipped =
        m_TextClipping != 0 && (placement.contentSize.x > r.width || placement.contentSize.y > r.height);
    if (clipped)
    {
        Rectf clip(r.x + m_ContentOffset.x + m_ClipOffset.x, r.y + m_ContentOffset.y + m_ClipOffset.y, r.width,
                   r.height);
        clip.Intersect(visible);
        // Nothing would show, and returning before the clip is changed means there is nothing to
        // restore.
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipRect(clip);
    }
    else
        SetGUIClipRect(visible);
    if (placement.textRect.width != 0.0f && generator != nullptr)
        DrawText(placement.textRect, *generator, textColor, font);
    if (placement.imageRect.width != 0.0f)
        DrawStyleTexture(placement.imageRect, image, 0, 0, 0, 0, imageColor);
    // Puts back the wider clip, or whatever is drawn next would be cut to this control's content.
    if (clipped)
        SetGUIClipRect(visible);
}

// Writes colour and texture into the text material, then renders the generator's mesh once per
// pass under a view matrix that only moves it to its place in the rect.
void GUIStyle::DrawText(const Rectf& rect, TextMeshGenerator2& generator, const ColorRGBAf& color,
                        Font* font) const
{
    Halvo::Material* material = GetGUITextMaterial();
    GfxDevice* device = GetGraphicsDevice();
    if (material != nullptr && device != nullptr)
    {
        // The properties must exist before a writable sheet is requested from the material.
        if (!material->HasBuiltProperties())
            material->BuildProperties();
        material->SetPropertiesChanged();
        if (Glazework::PropertySheet* sheet = material->GetWritableProperties())
        {
            sheet->SetVector(ColorPropertyID(), Vector4f(color.r, color.g, color.b, color.a));
            // Prefers the font's own texture, then the main texture of its default material. The
            // result is set even when null, so that a texture from an earlier text doesn't stay in
            // the sheet.
            Texture* texture = font != nullptr ? font->GetTexture() : nullptr;
            if (texture == nullptr && font != nullptr)
                if (Halvo::Material* fontMaterial = font->GetDefaultMaterial())
                    texture = fontMaterial->GetTexture(MainTexPropertyID());
            sheet->SetTexture(MainTexPropertyID(), texture);
        }
        // Both matrices are saved and put back after the passes, so that later drawing continues
        // with the ones it had.
        const Matrix4x4f savedView = device->GetViewMatrix();
        const Matrix4x4f savedWorld = device->GetWorldMatrix();
        const Vector2f offset = generator.GetTextOffset(rect);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
        device->SetViewMatrix(view);
        const int passes = material->GetPassCount();
        // A pass that yields no channel assignments is skipped.
        for (int i = 0; i < passes; ++i)
            if (const ChannelAssignments* channels = material->SetPass(i, 0))
                generator.Render(*channels);
        device->SetViewMatrix(savedView);
        device->SetWorldMatrix(savedWorld);
    }
    // Told of the text even when there was no material or device to draw it with.
    if (gTextObserver != nullptr)
        gTextObserver->OnDrawText(rect, generator, color);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int index,
                          const ColorRGBAf& cursorColor) const
{
    if (state.m_Enabled == 0)
        return;
    const Vector2f p = GetCursorPixelPosition(rect, content, index);
    // GetCursorPixelPosition includes the clip offset, but DrawContent places text by the content
    // offset alone, so the clip offset is taken off to line the bar up with the text.
    DrawWhiteRect(Rectf(p.x - m_ClipOffset.x, p.y - m_ClipOffset.y, 1.0f, GetLineHeight()),
                  state.m_Color * cursorColor);
}

// Sets the clip for cursor, selection and underline and returns the area whose sides bound full
// lines. When m_TextClipping is set, the clip is left narrowed and the caller must set the visible
// rect again.
Rectf GUIStyle::BeginTextExtras(GUIState& state, const Rectf& rect) const
{
    SetGUIClipRect(state.m_Clip.GetVisibleRect());
    Rectf r = GetContentRect(rect);
    if (m_TextClipping != 0)
    {
        r.Intersect(state.m_Clip.GetVisibleRect());
        r.x += m_ContentOffset.x + m_ClipOffset.x;
        r.y += m_ContentOffset.y + m_ClipOffset.y;
        SetGUIClipRect(r);
    }
    return r;
}

// Equal indices draw a one-pixel bar, different ones a highlight. The indices may come in either
// order, since a selection can be dragged backwards.
void GUIStyle::DrawCursorAndSelection(GUIState& state, const Rectf& rect, const GUIContent& content,
                                      int cursorIndex, int selectIndex, const ColorRGBAf& cursorColor,
                                      const ColorRGBAf& selectionColor) const
{
    if (state.m_Enabled == 0)
        return;
    const float lh = GetLineHeight();
    // Copied before BeginTextExtras narrows the clip, to be set again at the end.
    const Rectf visible = state.m_Clip.GetVisibleRect();
    const Rectf r = BeginTextExtras(state, rect);
    if (cursorIndex == selectIndex)
    {
        const Vector2f p = GetCursorPixelPosition(rect, content, cursorIndex);
        float x = p.x - m_ClipOffset.x;
        const float y = p.y - m_ClipOffset.y;
        // A bar at the very end of a text that fills the rect would fall outside it.
        if (cursorIndex == content.m_Text.length && x >= rect.x + rect.width)
            x -= 1.0f;
        DrawWhiteRect(Rectf(x, y, 1.0f, lh), state.m_Color * cursorColor);
    }
    else
    {
        const ColorRGBAf color = state.m_Color * selectionColor;
        const Vector2f p1 =
            GetCursorPixelPosition(rect, content, std::min(cursorIndex, selectIndex)) - m_ClipOffset;
        const Vector2f p2 =
            GetCursorPixelPosition(rect, content, std::max(cursorIndex, selectIndex)) - m_ClipOffset;
        // Both ends on one line need a single rect. The extra pixel covers the end position too:
        // from x 20 to 50 it is 31 wide.
        if (p1.y == p2.y)
            DrawWhiteRect(Rectf(p1.x, p1.y, p2.x - p1.x + 1.0f, lh), color);
        else
        {
            // A selection over several lines takes up to three rects: the first line to the right
            // edge, the full lines between, and the start of the last line. With a line height of
            // 16, a first line at y 0 and a last at 48, the middle rect starts at 16 and is 32
            // high. For two adjacent lines its height is 0.
            DrawWhiteRect(Rectf(p1.x, p1.y, (r.x + r.width) - p1.x, lh), color);
            DrawWhiteRect(Rectf(r.x, p1.y + lh, r.width, (p2.y - p1.y) - lh), color);
            // A selection that ends at the start of a line covers nothing there; without this test
            // a one-pixel sliver would show.
            if (p2.x != r.x)
                DrawWhiteRect(Rectf(r.x, p2.y, p2.x - r.x + 1.0f, lh), color);
        }
    }
    if (m_TextClipping != 0)
        SetGUIClipRect(visible);
}

// Underlines the range line by line: each line before the last runs to the right edge, and the
// last one stops at the end position. The indices may come in either order.
void GUIStyle::DrawCompositionUnderline(GUIState& state, const Rectf& rect, const GUIContent& content,
                                        int first, int last, const GUIStyleState& styleState) const
{
    if (state.m_Enabled == 0)
        return;
    const float lh = GetLineHeight();
    const Rectf visible = state.m_Clip.GetVisibleRect();
    const Rectf r = BeginTextExtras(state, rect);
    const ColorRGBAf color = styleState.m_TextColor * state.m_Color * state.m_ContentColor;
    const Vector2f p1 = GetCursorPixelPosition(rect, content, std::min(first, last)) - m_ClipOffset;
    const Vector2f p2 = GetCursorPixelPosition(rect, content, std::max(first, last)) - m_ClipOffset;
    // Three percent of the line height but at least one pixel: a height of 16 gives 1, a height of
    // 50 gives 1.5.
    const float thickness = std::max(1.0f, lh * 0.03f);
    // Rounded up to whole pixels: a line height of 15.2 steps by 16.
    const float step = std::ceil(lh);
    float x = p1.x;
    float y = p1.y;
    // Without a line height there are no lines to step over (and stepping by 0 would never end).
    if (step > 0.0f)
        while (static_cast<double>(y) < static_cast<double>(p2.y) - 0.01)
        {
            // With a step of 16 and the end 32 below the start, the loop runs twice and leaves y
            // on the last line. The 0.01 in its condition keeps a tiny float difference from
            // adding another line.
            const float lineTop = y;
            y += step;
            DrawWhiteRect(Rectf(x, lineTop + lh * 0.95f - thickness, (r.x + r.width - x) + 1.0f, thickness),
                          color);
            // Lines after the first start at the left edge, not at the start of the range.
            x = r.x;
        }
    // Draws the last line, or the only one when the loop didn't run.
    DrawWhiteRect(Rectf(x, y + lh * 0.95f - thickness, p2.x - x + 1.0f, thickness), color);
    if (m_TextClipping != 0)
        SetGUIClipRect(visible);
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.SetMouseTooltip(tooltip.ToU16String());
}

// A non-zero id is stored unchecked; if it doesn't resolve later, GetCurrentFont goes on to the
// built-in font.
void GUIStyle::SetDefaultFont(int32_t fontInstanceID)
{
    if (fontInstanceID != 0)
    {
        gDefaultFont = fontInstanceID;
        return;
    }
    // None: the built-in "Arial.ttf", or 0 (the font chain then asks for it again) when there is none.
    Font* builtin = GetBuiltinResource<Font>("Arial.ttf");
    gDefaultFont = builtin != nullptr ? builtin->GetInstanceID() : 0;
}

// May be 0, or an id whose font no longer resolves; GetCurrentFont covers both cases.
int32_t GUIStyle::GetDefaultFont()
{
    return gDefaultFont;
}

// Returns the same object to every caller, so its content lasts only until the next caller fills
// it. Use it up before running other GUI code, and don't keep the reference as storage.
GUIContent& GetTempGUIContent()
{
    static GUIContent content;
    return content;
}
