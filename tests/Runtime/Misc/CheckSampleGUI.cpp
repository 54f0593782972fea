#include "tests/Runtime/Misc/CheckSampleGUI.h"

#include <cstdio>
#include <cstdlib>

#include "tools/SampleData/SampleGUIScript.h"

namespace
{
// Fully covered glyph pixels show the colour itself; edges blend it with what lies below.
const int kColorTolerance = 24;

bool IsTextColor(const unsigned char* pixel)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - kSampleGUITextColor[c]) > kColorTolerance)
            return false;
    return true;
}

bool Inside(const SampleGUIControl& control, float x, float y, float margin)
{
    const float* r = control.rect;
    return x >= r[0] - margin && x < r[0] + r[2] + margin && y >= r[1] - margin && y < r[1] + r[3] + margin;
}
} // namespace

bool InSampleGUIControl(float x, float yFromBottom, int height, float margin)
{
    const float y = static_cast<float>(height) - yFromBottom;
    for (const SampleGUIControl& control : kSampleGUIControls)
        if (Inside(control, x, y, margin))
            return true;
    return false;
}

int CheckSampleGUIText(const std::vector<unsigned char>& rgb, int width, int height)
{
    int inside[2] = {0, 0};
    int outside = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const unsigned char* pixel = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3];
            if (!IsTextColor(pixel))
                continue;
            bool found = false;
            for (int i = 0; i < 2; ++i)
                if (Inside(kSampleGUIControls[i], x + 0.5f, y + 0.5f, 0.0f))
                {
                    ++inside[i];
                    found = true;
                }
            if (!found && ++outside <= 5)
                std::fprintf(stderr,
                             "a pixel of the GUI text colour outside the label and button at (%d, %d) from "
                             "the top left\n",
                             x, y);
        }
    }
    int faults = outside > 0 ? 1 : 0;
    for (int i = 0; i < 2; ++i)
    {
        if (inside[i] < 20)
        {
            std::fprintf(stderr, "the GUI's \"%s\" shows %d pixels of its text colour\n",
                         kSampleGUIControls[i].text, inside[i]);
            ++faults;
        }
    }
    if (faults == 0)
        std::printf(
            "GUI text: %d and %d pixels of its colour inside the label and the button, none outside\n",
            inside[0], inside[1]);
    return faults;
}
