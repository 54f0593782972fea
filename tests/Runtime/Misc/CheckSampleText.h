#pragma once
// The screenshot check's part for the sample level's text mesh: the text's allowed box on the screen, and
// the count of text pixels inside it and around it.

#include <vector>

#include "core-math/Matrix4x4.h"

struct SampleTextScreenBox
{
    float left, bottom, right, top;

    bool Contains(float x, float y, float margin) const
    {
        return x >= left - margin && x < right + margin && y >= bottom - margin && y < top + margin;
    }
};

// The box of the text's world bounds through the camera's matrix, in pixels of the viewport whose bottom
// left is (viewportLeft, viewportBottom).
SampleTextScreenBox ProjectSampleTextBox(const Matrix4x4f& worldToClip, int viewportLeft, int viewportBottom,
                                         int viewportWidth, int viewportHeight);
// Text pixels (near white: the font material draws white) must be found inside the box and none in the band
// of ring pixels around it. rgb holds the file's rows from the top. Answers the number of faults (printed).
int CheckSampleTextPixels(const std::vector<unsigned char>& rgb, int width, int height, const SampleTextScreenBox& box,
                          int ring);
