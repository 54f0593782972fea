#pragma once
// How immediate-mode GUI drawing is clipped: not by scissor but by a 16 x 16 alpha texture that every GUI
// material samples through eye-linear texgen and the device's "_GUIClipTextureMatrix", which maps the
// active clip rect onto the texture's opaque interior; everything outside lands on its transparent
// border. Also the GUI's text material (the blend and blit materials are declared with the GUI state).
// All made on first use and kept; main thread only.

#include "core-math/Matrix4x4.h"
#include "core-math/Rect.h"

class Texture2D;
namespace Halvo
{
class Material;
}

// The clip texture, made (and bound as the global "_GUIClipTexture") when missing. Null only when no
// texture could be made.
Texture2D* GetGUIClipTexture();
// Alpha of the clip texture's pixel: 255 inside the one-pixel border, 0 on it.
unsigned char GUIClipTexturePixel(int x, int y);

// The material every style text is drawn with ("Internal-GUITextureClipText.shader").
Halvo::Material* GetGUITextMaterial();

// Makes r the active clip rect and writes the device's clip texture matrix for it. A rect without area
// maps every point onto the transparent border, so nothing drawn is visible.
void SetGUIClipRect(const Rectf& r);
const Rectf& GetGUIClipRect();
// The matrix SetGUIClipRect writes for r.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& r);
