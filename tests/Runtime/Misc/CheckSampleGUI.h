#pragma once
// The screenshot check's part for the sample GUI script's label and button: whether a pixel lies in one of
// their rectangles, and the text-colour pixels inside and outside them.

#include <vector>

// Whether the pixel (x, y from the bottom left of a screen `height` rows high) lies within margin of a
// control's rectangle.
bool InSampleGUIControl(float x, float yFromBottom, int height, float margin);
// Each rectangle must show text-colour pixels, and no pixel of the whole screen outside them may have that
// colour. rgb holds the file's rows from the top. Answers the number of faults (printed).
int CheckSampleGUIText(const std::vector<unsigned char>& rgb, int width, int height);
