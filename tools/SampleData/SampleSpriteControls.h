#pragma once
// The sample's sprite controls, built at start by the sample script SampleSpriteControls from a texture of
// four coloured cells in a row: a composite control that shows one cell through ShowAnimationFrame, and a
// control that plays the four cells once and logs kSampleSpriteAnimationDoneLine from its completion
// callback. Each stands at a pixel of the main camera's screen (from the bottom left), facing the camera,
// nearer to it than the overlay camera stands, so no other camera sees them.

const char* const kSampleSpriteControlsClass = "SampleSpriteControls";
const char* const kSampleSpriteControlsObjectName = "Sprite Controls";
const char* const kSampleSpriteAnimationDoneLine = "Sprite animation done";

struct SampleSpriteControls
{
    // The shown cell's control and the playing one.
    int compositePixel[2];
    int playerPixel[2];
    // Each quad's side on the screen, and its distance from the camera.
    float sidePixels;
    float distance;
    // Cells 0 to 3, bytes r, g, b, a.
    unsigned char cellColors[4][4];
    int shownCell;
};

// In the left third of the portrait screen, over the floor below the cube and left of the tumbling cube.
inline const SampleSpriteControls& GetSampleSpriteControls()
{
    static const SampleSpriteControls kControls = {
        {56, 300}, {56, 196}, 56.0f, 0.8f,
        {{230, 60, 60, 255}, {60, 200, 90, 255}, {250, 150, 30, 255}, {150, 70, 220, 255}}, 2};
    return kControls;
}
