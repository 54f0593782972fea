/*
 * Forwards screen-space texture drawing to one installed backend, held in a global pointer that
 * nothing here deletes. The draw functions check the texture first and the backend second, then
 * pass their arguments on unchanged. DeviceMatrixState brackets such drawing: it saves the
 * matrices on construction and restores them on destruction.
 */
#include "Runtime/Graphics/GUITextureDrawing.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
GUITextureDrawingBackend* gBackend = nullptr;
}

void SetGUITextureDrawingBackend(GUITextureDrawingBackend* backend)
{
    gBackend = backend;
}

GUITextureDrawingBackend* GetGUITextureDrawingBackend()
{
    return gBackend;
}

// The backend is kept so that the matrices go back to the device that saved them.
DeviceMatrixState::DeviceMatrixState() : m_Backend(gBackend)
{
    // Saves through the remembered pointer. If none was installed, the destructor does nothing
    // either, even when a backend has been installed in between, so saves and restores stay
    // paired.
    if (m_Backend != nullptr)
        m_Backend->SaveMatrices();
}

DeviceMatrixState::~DeviceMatrixState()
{
    if (m_Backend != nullptr)
        m_Backend->RestoreMatrices();
}

void LoadPixelMatrix()
{
    // Replaces the device's matrices without saving them; a DeviceMatrixState around the call
    // brings the earlier ones back.
    if (gBackend != nullptr)
        gBackend->LoadPixelMatrix();
}

void DrawGUITextureFullRect(const Rectf& screenRect, Texture* texture, ColorRGBA32 color,
                            Halvo::Material* material)
{
    // Checked before the backend, so the error is logged even when none is installed, and before
    // the pointer is dereferenced for the reference parameter.
    if (texture == nullptr)
    {
        LogMessage("DrawGUITexture: texture is null", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    if (gBackend != nullptr)
        gBackend->DrawTexture(screenRect, *texture, color, material);
}

void DrawGUITextureWithBorders(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder,
                               int topBorder, int bottomBorder, ColorRGBA32 color, Halvo::Material* material)
{
    if (texture == nullptr)
    {
        LogMessage("DrawGUITexture: texture is null", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    if (gBackend != nullptr)
        gBackend->DrawTextureWithBorders(screenRect, *texture, leftBorder, rightBorder, topBorder,
                                         bottomBorder, color, material);
}

void DrawGUITextureRegion(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder,
                          int rightBorder, int topBorder, int bottomBorder, ColorRGBA32 color,
                          Halvo::Material* material)
{
    if (texture == nullptr)
    {
        LogMessage("DrawGUITexture: texture is null", 0, __FILE__, __LINE__, kLogModeError);
        return;
    }
    if (gBackend != nullptr)
        gBackend->DrawTextureRegion(screenRect, *texture, sourceRect, leftBorder, rightBorder, topBorder,
                                    bottomBorder, color, material);
}
