#include "tests/Runtime/Misc/CheckSampleGUI.h"

#include <cstdio>
#include <cstdlib>

#include "tools/SampleData/SampleGUIScript.h"
#include "tools/SampleData/SampleSkinTextures.h"

namespace
{
// Fully covered glyph pixels show the colour itself; edges blend it with what lies below.
const int kTextTolerance = 24;
// The default skin's label text: grey 0.9.
const int kLabelTextGrey = 230;
// Kept clear of a background's frame and of text when its fill is sampled.
const float kInset = 4.0f;

bool Inside(const SampleGUIControl& control, float x, float y, float margin)
{
    const float* r = control.rect;
    return x >= r[0] - margin && x < r[0] + r[2] + margin && y >= r[1] - margin && y < r[1] + r[3] + margin;
}

const unsigned char* PixelAt(const std::vector<unsigned char>& rgb, int width, int x, int y)
{
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
}

bool Near(const unsigned char* pixel, const int expected[3], int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(pixel[c] - expected[c]) > tolerance)
            return false;
    return true;
}

bool IsLabelText(const unsigned char* pixel)
{
    const int grey[3] = {kLabelTextGrey, kLabelTextGrey, kLabelTextGrey};
    return Near(pixel, grey, kTextTolerance);
}

// Whether the expected scene is flat around the pixel (no shape's edge within a pixel), so that what the
// GUI blends over is known there.
bool FlatBelow(const std::vector<unsigned char>& expected, int width, int height, int x, int y)
{
    if (x < 1 || y < 1 || x + 1 >= width || y + 1 >= height)
        return false;
    const unsigned char* centre = PixelAt(expected, width, x, y);
    const int colour[3] = {centre[0], centre[1], centre[2]};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!Near(PixelAt(expected, width, x + dx, y + dy), colour, 2))
                return false;
    return true;
}

// The skin texture's fill (or its frame) as drawn with alpha blending over the colour below.
void SkinColour(const char* name, bool frame, const int below[3], int out[3])
{
    const SampleSkinTexture* look = FindSampleSkinTexture(name);
    const int scale = frame ? kSampleSkinFramePercent : 100;
    const int fill[3] = {look->red * scale / 100, look->green * scale / 100, look->blue * scale / 100};
    const float alpha = look->alpha / 255.0f;
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<int>(fill[c] * alpha + below[c] * (1.0f - alpha) + 0.5f);
}

} // namespace

void SampleGUIBoxOver(const int below[3], int out[3])
{
    SkinColour("GameSkin/box.png", false, below, out);
}

bool InSampleGUIControl(float x, float yFromBottom, int height, float margin)
{
    return Inside(kSampleGUIBox, x, static_cast<float>(height) - yFromBottom, margin);
}

int CheckSampleGUI(const std::vector<unsigned char>& rgb, const std::vector<unsigned char>& expected, int width,
                   int height, const int clear[3], int tolerance)
{
    const float* box = kSampleGUIBox.rect;
    if (width < box[0] + box[2] + 12 || height < box[1] + box[3] + 12)
    {
        std::fprintf(stderr, "the screenshot is too small for the GUI box\n");
        return 1;
    }
    int faults = 0;
    const auto below = [&](int x, int y, int out[3])
    {
        const unsigned char* pixel = PixelAt(expected, width, x, y);
        for (int c = 0; c < 3; ++c)
            out[c] = pixel[c];
    };

    // The box's fill over the scene, around the label and the button, where the scene below is flat.
    int boxFound = 0;
    int boxTotal = 0;
    for (int y = static_cast<int>(box[1] + kInset); y < static_cast<int>(box[1] + box[3] - kInset); ++y)
        for (int x = static_cast<int>(box[0] + kInset); x < static_cast<int>(box[0] + box[2] - kInset); ++x)
        {
            if (Inside(kSampleGUILabel, x + 0.5f, y + 0.5f, 2.0f) || Inside(kSampleGUIButton, x + 0.5f, y + 0.5f, 2.0f) ||
                !FlatBelow(expected, width, height, x, y))
                continue;
            int under[3];
            int fill[3];
            below(x, y, under);
            SkinColour("GameSkin/box.png", false, under, fill);
            ++boxTotal;
            if (Near(PixelAt(rgb, width, x, y), fill, tolerance))
                ++boxFound;
            else if (boxTotal - boxFound <= 5)
            {
                const unsigned char* p = PixelAt(rgb, width, x, y);
                std::fprintf(stderr, "the GUI box at (%d, %d) shows (%d, %d, %d), not (%d, %d, %d)\n", x, y, p[0], p[1],
                             p[2], fill[0], fill[1], fill[2]);
            }
        }
    if (boxTotal < 1000 || boxFound != boxTotal)
    {
        std::fprintf(stderr, "the GUI box shows its background at %d of %d pixels\n", boxFound, boxTotal);
        ++faults;
    }

    // The button is opaque: its fill at its ends (away from its centred text) and its frame down its left
    // edge are the default skin's button texture itself.
    const int none[3] = {0, 0, 0};
    int buttonFill[3];
    int buttonFrame[3];
    SkinColour("GameSkin/button.png", false, none, buttonFill);
    SkinColour("GameSkin/button.png", true, none, buttonFrame);
    const float* button = kSampleGUIButton.rect;
    int buttonFound = 0;
    int buttonTotal = 0;
    int frameFound = 0;
    int frameTotal = 0;
    for (int y = static_cast<int>(button[1] + kInset); y < static_cast<int>(button[1] + button[3] - kInset); ++y)
    {
        for (int x = static_cast<int>(button[0] + kInset); x < static_cast<int>(button[0] + button[2] - kInset); ++x)
        {
            if (x > button[0] + 20.0f && x < button[0] + button[2] - 20.0f)
                continue;
            ++buttonTotal;
            if (Near(PixelAt(rgb, width, x, y), buttonFill, tolerance))
                ++buttonFound;
        }
        ++frameTotal;
        if (Near(PixelAt(rgb, width, static_cast<int>(button[0]), y), buttonFrame, tolerance))
            ++frameFound;
    }
    if (buttonTotal == 0 || buttonFound != buttonTotal || frameFound != frameTotal)
    {
        std::fprintf(stderr,
                     "the GUI button shows its fill (%d, %d, %d) at %d of %d pixels and its frame (%d, %d, %d) at "
                     "%d of %d\n",
                     buttonFill[0], buttonFill[1], buttonFill[2], buttonFound, buttonTotal, buttonFrame[0],
                     buttonFrame[1], buttonFrame[2], frameFound, frameTotal);
        ++faults;
    }

    // The label's text shows inside its rectangle and nowhere else in the box (the button's own text
    // stands inside the button).
    int labelText = 0;
    int strayText = 0;
    for (int y = static_cast<int>(box[1]); y < static_cast<int>(box[1] + box[3]); ++y)
        for (int x = static_cast<int>(box[0]); x < static_cast<int>(box[0] + box[2]); ++x)
        {
            if (!IsLabelText(PixelAt(rgb, width, x, y)))
                continue;
            if (Inside(kSampleGUILabel, x + 0.5f, y + 0.5f, 0.0f))
                ++labelText;
            else if (!Inside(kSampleGUIButton, x + 0.5f, y + 0.5f, 0.0f) && ++strayText <= 5)
                std::fprintf(stderr, "a pixel of the label's text colour outside the label at (%d, %d)\n", x, y);
        }
    if (labelText < 20 || strayText > 0)
    {
        std::fprintf(stderr, "the GUI label shows %d pixels of its text, %d outside it\n", labelText, strayText);
        ++faults;
    }

    // Around the box, from 3 to 10 pixels outside it: the scene itself, where it is flat; the clear
    // colour must be among what shows there.
    int ringFound = 0;
    int ringTotal = 0;
    int ringClear = 0;
    for (int y = static_cast<int>(box[1]) - 10; y < static_cast<int>(box[1] + box[3]) + 10; ++y)
        for (int x = static_cast<int>(box[0]) - 10; x < static_cast<int>(box[0] + box[2]) + 10; ++x)
        {
            if (Inside(kSampleGUIBox, x + 0.5f, y + 0.5f, 3.0f) || !FlatBelow(expected, width, height, x, y))
                continue;
            int under[3];
            below(x, y, under);
            ++ringTotal;
            if (Near(PixelAt(rgb, width, x, y), under, tolerance))
            {
                ++ringFound;
                if (Near(PixelAt(rgb, width, x, y), clear, tolerance))
                    ++ringClear;
            }
        }
    if (ringFound != ringTotal || ringClear < 200)
    {
        std::fprintf(stderr, "around the GUI box %d of %d pixels show the scene, %d of them the clear colour\n",
                     ringFound, ringTotal, ringClear);
        ++faults;
    }
    if (faults == 0)
        std::printf("GUI: the box's background at %d pixels, the button's, %d pixels of the label's text inside "
                    "it and none outside, the scene and %d pixels of the clear colour around the box\n",
                    boxTotal, labelText, ringClear);
    return faults;
}
