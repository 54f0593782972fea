#pragma once
// What a GUI control shows: text, image and tooltip. The bindings convert a script's content into the one
// shared temporary of the GUI, which the next conversion overwrites.

#include <cstdint>
#include <string>

struct GUIContent
{
    std::u16string m_Text;
    // Instance id of the texture; 0 for none.
    int32_t m_Image = 0;
    std::u16string m_Tooltip;
};

// The shared temporary content. Main thread only.
GUIContent& GetTempGUIContent();
