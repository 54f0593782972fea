#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <new>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
int32_t gDefaultFont = 0;
// The nominal line height until fonts are measured.
const float kDefaultLineHeight = 16.0f;
// The nominal width of one character, in line heights.
const float kCharacterWidth = 0.5f;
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

float GUIStyle::GetLineHeight() const
{
    return m_FontSize > 0 ? static_cast<float>(m_FontSize) : kDefaultLineHeight;
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const
{
    const float textWidth = static_cast<float>(content.m_Text.size()) * GetLineHeight() * kCharacterWidth;
    const float width = m_FixedWidth != 0.0f ? m_FixedWidth : textWidth + static_cast<float>(m_Padding.GetHorizontal());
    const float height =
        m_FixedHeight != 0.0f ? m_FixedHeight : GetLineHeight() + static_cast<float>(m_Padding.GetVertical());
    return Vector2f(width, height);
}

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    float lines = 1.0f;
    const float inner = width - static_cast<float>(m_Padding.GetHorizontal());
    if (m_WordWrap && inner > 0.0f)
    {
        const float textWidth = static_cast<float>(content.m_Text.size()) * GetLineHeight() * kCharacterWidth;
        lines = std::max(1.0f, static_cast<float>(static_cast<int>((textWidth + inner - 1.0f) / inner)));
    }
    return lines * GetLineHeight() + static_cast<float>(m_Padding.GetVertical());
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& position) const
{
    const float step = GetLineHeight() * kCharacterWidth;
    const float x = position.x - rect.x - static_cast<float>(m_Padding.m_Left) - m_ContentOffset.x;
    const int index = static_cast<int>(x / step + 0.5f);
    return std::clamp(index, 0, static_cast<int>(content.m_Text.size()));
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const
{
    const int clamped = std::clamp(index, 0, static_cast<int>(content.m_Text.size()));
    const float step = GetLineHeight() * kCharacterWidth;
    return Vector2f(rect.x + static_cast<float>(m_Padding.m_Left) + m_ContentOffset.x + step * static_cast<float>(clamped),
                    rect.y + static_cast<float>(m_Padding.m_Top) + m_ContentOffset.y);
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
