#pragma once
// The screenshot check's part for the sample GUI script's box, label and button in the default skin: whether
// a pixel lies under the box, and the box's and the button's backgrounds, the label's text only inside its
// rectangle, and the clear colour around the box.

#include <vector>

// Whether the pixel (x, y from the bottom left of a screen `height` rows high) lies within margin of the
// GUI's box (the label and the button stand inside it).
bool InSampleGUIControl(float x, float yFromBottom, int height, float margin);
// The colour the box's fill shows over a colour of the scene (bytes).
void SampleGUIBoxOver(const int below[3], int out[3]);
// rgb holds the file's rows from the top, expected the scene without the GUI the same way (what the box
// blends over); clear is the main camera's clear colour (bytes), which must show around the box. Answers
// the number of faults (printed).
int CheckSampleGUI(const std::vector<unsigned char>& rgb, const std::vector<unsigned char>& expected, int width,
                   int height, const int clear[3], int tolerance);
