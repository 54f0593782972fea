#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <new>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/Font.h"
#include "Runtime/IMGUI/FontInternal.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentPointer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kGUIStyleFile = "Runtime/IMGUI/GUIStyle";
int32_t gDefaultFont = 0;
InstanceID gBuiltinFont = 0;

enum
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

const Texture* ImageOf(const GUIContent& content)
{
    return content.m_Image != 0 && IsLoadedOrLoadable(content.m_Image) ? PPtr<Texture>(content.m_Image).Get() : nullptr;
}
} // namespace

Rectf RectOffset::Add(const Rectf& rect) const
{
    return Rectf(rect.x - static_cast<float>(m_Left), rect.y - static_cast<float>(m_Top),
                 rect.width + static_cast<float>(m_Left) + static_cast<float>(m_Right),
                 rect.height + static_cast<float>(m_Top) + static_cast<float>(m_Bottom));
}

Rectf RectOffset::Remove(const Rectf& rect) const
{
    return Rectf(rect.x + static_cast<float>(m_Left), rect.y + static_cast<float>(m_Top),
                 rect.width - static_cast<float>(m_Left) - static_cast<float>(m_Right),
                 rect.height - static_cast<float>(m_Top) - static_cast<float>(m_Bottom));
}

void GUIStyle::CopyConstruct(GUIStyle* target, const GUIStyle& source)
{
    new (target) GUIStyle(source);
}

GUIStyleState* GUIStyle::GetStyleState(int index)
{
    GUIStyleState* states[kStateCount] = {&m_Normal,   &m_Hover,   &m_Active,   &m_Focused,
                                          &m_OnNormal, &m_OnHover, &m_OnActive, &m_OnFocused};
    return index >= 0 && index < kStateCount ? states[index] : nullptr;
}

RectOffset* GUIStyle::GetRectOffset(int index)
{
    RectOffset* offsets[kOffsetCount] = {&m_Border, &m_Margin, &m_Padding, &m_Overflow};
    return index >= 0 && index < kOffsetCount ? offsets[index] : nullptr;
}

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

Font* GUIStyle::GetCurrentFont() const
{
    if (IsLoadedOrLoadable(m_Font))
        if (Font* font = PPtr<Font>(m_Font).Get())
            return font;
    if (IsLoadedOrLoadable(gDefaultFont))
        if (Font* font = PPtr<Font>(gDefaultFont).Get())
            return font;
    return GetBuiltinFont();
}

Rectf GUIStyle::GetContentRect(const Rectf& r) const
{
    const float left = r.x + static_cast<float>(m_Padding.m_Left);
    const float top = r.y + static_cast<float>(m_Padding.m_Top);
    return Rectf(left, top, (r.x + r.width - static_cast<float>(m_Padding.m_Right)) - left,
                 (r.y + r.height - static_cast<float>(m_Padding.m_Bottom)) - top);
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content) const
{
    const Rectf contentRect = GetContentRect(rect);
    float wrapWidth = 0.0f;
    if (m_WordWrap)
    {
        if (m_ImagePosition == kImageOnly)
            return nullptr;
        wrapWidth = contentRect.width;
        if (m_ImagePosition == kImageLeft)
        {
            if (const Texture* image = ImageOf(content))
            {
                const float w = static_cast<float>(image->GetGLWidth());
                const float h = static_cast<float>(image->GetGLHeight());
                if (w > 0.0f && h > 0.0f)
                {
                    const float scale = std::clamp(std::min(contentRect.width / w, contentRect.height / h), 0.0f, 1.0f);
                    wrapWidth -= std::floor(w * scale + 0.5f);
                }
            }
        }
    }
    return &TextMeshGenerator2::Get(content.m_Text, GetCurrentFont(), m_Alignment,
                                    TextMeshGenerator2::kAlignmentFromAnchor, wrapWidth, 16.0f, 1.0f, m_RichText,
                                    true, m_FontSize, m_FontStyle);
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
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
    if (image == nullptr && !hasText && m_ImagePosition != kImageOnly)
        height = GetLineHeight();
    return Vector2f(m_FixedWidth != 0.0f ? m_FixedWidth : width + static_cast<float>(m_Padding.GetHorizontal()),
                    m_FixedHeight != 0.0f ? m_FixedHeight : height + static_cast<float>(m_Padding.GetVertical()));
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const Texture* image = ImageOf(content);
    const float ih = image != nullptr ? static_cast<float>(image->GetGLHeight()) : 0.0f;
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

int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& position) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return 0;
    return generator->GetCursorIndexAtPosition(GetContentRect(rect), position - (m_ContentOffset + m_ClipOffset));
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const TextMeshGenerator2* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    return generator->GetCursorPosition(GetContentRect(rect), index) + m_ContentOffset + m_ClipOffset;
}

// Drawing comes with the GUI's text and texture path; until then a style draws nothing.
void GUIStyle::Draw(GUIState&, const Rectf&, const GUIContent&, bool, bool, bool, bool) const {}

void GUIStyle::DrawWithControlID(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID,
                                 bool on) const
{
    const bool active = state.m_EternalGUIState->m_HotControl == controlID;
    const bool focus = state.m_KeyboardControl == controlID;
    Draw(state, rect, content, false, active, on, focus);
}

void GUIStyle::DrawCursor(GUIState&, const Rectf&, const GUIContent&, int, const ColorRGBAf&) const {}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover,
                                     bool isActive, bool on, bool hasKeyboardFocus, bool, int, int,
                                     const ColorRGBAf&, const ColorRGBAf&) const
{
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
}

void GUIStyle::SetDefaultFont(int32_t fontInstanceID)
{
    // 0 stands for the built-in "Arial.ttf", loaded by the text path when it first draws.
    gDefaultFont = fontInstanceID;
}

int32_t GUIStyle::GetDefaultFont()
{
    return gDefaultFont;
}

GUIContent& GetTempGUIContent()
{
    static GUIContent content;
    return content;
}
