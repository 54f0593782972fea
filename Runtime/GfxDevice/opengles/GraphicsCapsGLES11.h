#pragma once
// The capability source over the current OpenGL ES 1.1 context (through gGLES): strings, limits and the
// render-texture format probe over the OES framebuffer calls. GraphicsCaps::InitGLES11 runs over it.

#include "Runtime/GfxDevice/opengles20/GLCapsSource.h"

class LiveGLES11CapsSource : public LiveGLCapsSourceBase
{
public:
    const char* GetString(unsigned name) override;
    void GetInteger(unsigned name, int* value) override;
    // Without the framebuffer calls every probe answers false.
    void BeginRenderTextureProbe() override;
    bool ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type) override;
    void EndRenderTextureProbe() override;

private:
    bool m_HasFramebuffers = false;
};
