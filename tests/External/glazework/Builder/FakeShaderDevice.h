#pragma once
// A headless device that answers as the OpenGL ES 2.0 device (renderer 8) and makes "!!GLES" programs
// without GL, with the capabilities of an ES 2.0 device injected into GraphicsCaps. Shader texts build
// against it as they would on the device; nothing is drawn. Install one at a time.

#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/HeadlessGfxDevice.h"

class FakeGpuProgram : public GpuProgram
{
public:
    explicit FakeGpuProgram(const std::string& text) : text(text) { m_Kind = kGpuProgramKindGLSLES; }
    void ProgramHook() override {}
    std::string text;
};

class FakeShaderDevice : public HeadlessGfxDevice
{
public:
    FakeShaderDevice() : HeadlessGfxDevice(16, 16)
    {
        m_Renderer = 8;
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.maxTexUnits = 8;
        gGraphicsCaps.npotSupport = 1;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasBlendSrcDstColor = true;
        m_SavedFactory = GetCreateGLESGpuProgramFunc();
        SetCreateGLESGpuProgramFunc(&CreateProgram);
        SetGraphicsDevice(this);
    }
    ~FakeShaderDevice() override
    {
        SetGraphicsDevice(nullptr);
        SetCreateGLESGpuProgramFunc(m_SavedFactory);
        gGraphicsCaps = m_SavedCaps;
    }

private:
    static GpuProgram* CreateProgram(SubProgram*, const std::string& text) { return new FakeGpuProgram(text); }

    GraphicsCaps m_SavedCaps;
    CreateGLESGpuProgramFunc m_SavedFactory;
};
