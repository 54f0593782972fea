#pragma once
// The capability source over the current OpenGL ES 1.1 context (through gGLES): strings, limits and the
// render-texture format probe over the OES framebuffer calls. GraphicsCaps::InitGLES11 runs over it.

#include "Runtime/GfxDevice/opengles20/GLCapsSource.h"

class LiveGLES11CapsSource : public GLCapsSource
{
public:
    LiveGLES11CapsSource();
    const char* GetString(unsigned name) override;
    void GetInteger(unsigned name, int* value) override;
    // Without the framebuffer calls every probe answers false.
    void BeginRenderTextureProbe() override;
    bool ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type) override;
    void EndRenderTextureProbe() override;
    int GetPhysicalMemoryMB() override;
    int GetDeviceGeneration() override;
    bool IsSystemVersionInRange(const char* lower, const char* upper) override;

private:
    bool m_HasFramebuffers;
    int m_PreviousFramebuffer;
    int m_PreviousRenderbuffer;
    unsigned m_Framebuffer;
    unsigned m_Renderbuffer;
    unsigned m_Texture;
};
