#pragma once
// Screen-space texture drawing for code below the render loops (the default cursor): a scope that
// saves and restores the device matrices, the pixel-coordinate projection and the full-rectangle GUI
// texture draw. The graphics side installs a GUITextureDrawingBackend at start-up; with none installed
// the calls draw nothing. Main thread; the installed backend must outlive its installation.

#include "core-math/Color.h"
#include "core-math/Rect.h"

class Texture;

namespace Halvo
{
class Material;
}

class GUITextureDrawingBackend
{
public:
    virtual ~GUITextureDrawingBackend() {}
    // Saves the device's world, view and projection matrices; RestoreMatrices puts the last saved back.
    virtual void SaveMatrices() = 0;
    virtual void RestoreMatrices() = 0;
    // Viewport over the screen and an orthographic projection in pixel units.
    virtual void LoadPixelMatrix() = 0;
    // The whole texture over the rectangle (x, y, width, height in pixels), tinted by the colour.
    virtual void DrawTexture(const Rectf& screenRect, Texture& texture, ColorRGBA32 color,
                             Halvo::Material* material) = 0;
    // The same with the four borders (pixels) kept unstretched; a backend that cannot slice stretches.
    virtual void DrawTextureWithBorders(const Rectf& screenRect, Texture& texture, int leftBorder,
                                        int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                                        Halvo::Material* material)
    {
        (void)leftBorder;
        (void)rightBorder;
        (void)topBorder;
        (void)bottomBorder;
        DrawTexture(screenRect, texture, color, material);
    }
    // The sourceRect part of the texture (texture coordinates 0 to 1) over the rectangle, borders kept
    // unstretched (the scripts' texture drawing); a backend that cannot take a part draws the whole.
    virtual void DrawTextureRegion(const Rectf& screenRect, Texture& texture, const Rectf& sourceRect,
                                   int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                                   ColorRGBA32 color, Halvo::Material* material)
    {
        (void)sourceRect;
        DrawTextureWithBorders(screenRect, texture, leftBorder, rightBorder, topBorder, bottomBorder, color,
                               material);
    }
};

// Null uninstalls.
void SetGUITextureDrawingBackend(GUITextureDrawingBackend* backend);
GUITextureDrawingBackend* GetGUITextureDrawingBackend();

// Saves the device matrices when made and restores them when destroyed.
class DeviceMatrixState
{
public:
    DeviceMatrixState();
    ~DeviceMatrixState();
    DeviceMatrixState(const DeviceMatrixState&) = delete;
    DeviceMatrixState& operator=(const DeviceMatrixState&) = delete;

private:
    GUITextureDrawingBackend* m_Backend;
};

void LoadPixelMatrix();

// The whole texture over the rectangle as a GUI texture with the given tint; the material may be null.
// A null texture logs "DrawGUITexture: texture is null" and draws nothing.
void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, ColorRGBA32 color,
                            Halvo::Material* material);
// The whole texture over the rectangle with the borders unstretched (the GUI styles' backgrounds).
void DrawGUITextureWithBorders(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder,
                               int topBorder, int bottomBorder, ColorRGBA32 color, Halvo::Material* material);
// A part of the texture over the rectangle: what a script's GUI texture drawing asks for. A null texture
// logs "DrawGUITexture: texture is null" and draws nothing.
void DrawGUITextureRegion(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                          int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                          Halvo::Material* material);
