#pragma once
// What a GUI control shows: text, image and tooltip. The bindings convert a script's content into the one
// shared temporary of the GUI, which the next conversion overwrites; its texts borrow the script's strings
// for the one internal call.

#include <cstdint>

#include "Runtime/IMGUI/TextUtil.h"

struct GUIContent
{
    UTF16String m_Text;
    // Instance id of the texture; 0 for none.
    int32_t m_Image = 0;
    UTF16String m_Tooltip;
};

// The shared temporary content. Main thread only.
GUIContent& GetTempGUIContent();
