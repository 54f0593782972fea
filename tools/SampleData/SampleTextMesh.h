#pragma once
// The sample level's text mesh: an upright line of text in the built-in font, drawn with the built-in
// "Font.mat", low in the middle of the main camera's view (clear of the checker quad on its right, the
// GUI texture on its left and the overlay camera's quarter). Its script sets the text at its start; the
// screenshot check looks for the text's pixels inside the box the description allows.

#include <vector>

namespace Halvo
{
class GameObject;
}
class Object;

struct SampleTextMesh
{
    const char* name;
    // The script sets it; the stored text mesh starts empty.
    const char* text;
    float position[3];
    float characterSize;
    // The built-in font's own size (the text mesh asks for no other): font pixels per em.
    int emPixels;
    // Middle centre, centred lines: the text's middle sits on the position.
    int anchor;
    int alignment;
    // Bounds of the laid-out text in ems of the font size: the whole line's width (the built-in face's
    // advances of the text sum to under 2.9 em) and the line's height.
    float widthEms;
    float heightEms;
};
const SampleTextMesh& GetSampleTextMesh();
// The script class on the text mesh's object.
const char* const kSampleTextMeshScriptClass = "SampleTextMesh";

// The text mesh's game object (transform, mesh renderer, text mesh), or null when a part is missing;
// fontMaterial is the built-in "Font.mat".
Halvo::GameObject* CreateSampleTextMesh(Object* fontMaterial);
// The world box (min and max corners) the text must stay inside, from the description.
void GetSampleTextMeshWorldBox(float minCorner[3], float maxCorner[3]);
