#pragma once
// The native record of a GUI style, its eight states and its four offsets. The managed GUIStyle and
// RectOffset wrappers hold a pointer to one of these in their first field; script data stores a style
// through these fields. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "core-math/Color.h"
#include "core-math/Vector2.h"

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;
};

struct GUIStyleState
{
    // A Texture2D by instance id; 0 is none.
    InstanceID m_Background = 0;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
};

struct GUIStyle
{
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
};
