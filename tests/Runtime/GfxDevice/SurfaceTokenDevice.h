/*
 * Tracks the active colour and depth surfaces by comparing handle pointers, with a fresh heap byte
 * standing in for a surface object. The pointers serve as identities and must not be read through.
 */
#pragma once
// A headless device whose render surfaces are opaque tokens, so render textures can become active and
// code that draws into them can be followed without GL.

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

class SurfaceTokenDevice : public HeadlessGfxDevice
{
public:
    SurfaceTokenDevice(int width, int height) : HeadlessGfxDevice(width, height) { SetMaxRenderBufferSize(1024); }

    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, TextureDimension, uint32_t, int) override
    {
        return NewSurface();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int) override { return NewSurface(); }
    // Clears the active slots first, because the comparison needs the pointer that the last line
    // wipes from the caller's handle. The byte stays in m_Tokens until the device goes, so a later
    // surface cannot get the same address and be mistaken for this one.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        if (!surface.IsValid())
            return;
        if (surface.object == m_Color.object)
            m_Color = RenderSurfaceHandle();
        if (surface.object == m_Depth.object)
            m_Depth = RenderSurfaceHandle();
        surface = RenderSurfaceHandle();
    }
    bool SetRenderTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth, int, int) override
    {
        // Taken before the members are overwritten; binding the pair that is already active
        // returns false.
        const bool changed = color.object != m_Color.object || depth.object != m_Depth.object;
        m_Color = color;
        m_Depth = depth;
        return changed;
    }
    RenderSurfaceHandle GetActiveRenderColorSurface() const override { return m_Color; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return m_Depth; }

protected:
    RenderSurfaceHandle NewSurface()
    {
        m_Tokens.emplace_back(new char);
        return RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(m_Tokens.back().get()));
    }

    RenderSurfaceHandle m_Color, m_Depth;
    std::vector<std::unique_ptr<char>> m_Tokens;
};
