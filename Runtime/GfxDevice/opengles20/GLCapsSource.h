#pragma once
// What the capability setup asks of the context and the machine. The live source answers from the
// current context and the platform; tests inject their own strings, limits and probe results.

class GLCapsSource
{
public:
    virtual ~GLCapsSource() = default;
    // GL_RENDERER, GL_VENDOR, GL_VERSION or GL_EXTENSIONS; null when there is no answer. The text stays
    // valid for the rest of the setup.
    virtual const char* GetString(unsigned name) = 0;
    // Writes the limit into value, or leaves it unchanged when there is no answer.
    virtual void GetInteger(unsigned name, int* value) = 0;
    // The render-texture format probe: begin, any number of tests, end.
    virtual void BeginRenderTextureProbe() = 0;
    virtual bool ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type) = 0;
    virtual void EndRenderTextureProbe() = 0;
    virtual int GetPhysicalMemoryMB() = 0;
    virtual int GetDeviceGeneration() = 0;
    virtual bool IsSystemVersionInRange(const char* lower, const char* upper) = 0;
};

// The source over the current OpenGL ES 2.0 context (through gGL) and this machine.
class LiveGLES2CapsSource : public GLCapsSource
{
public:
    LiveGLES2CapsSource();
    const char* GetString(unsigned name) override;
    void GetInteger(unsigned name, int* value) override;
    void BeginRenderTextureProbe() override;
    bool ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type) override;
    void EndRenderTextureProbe() override;
    int GetPhysicalMemoryMB() override;
    int GetDeviceGeneration() override;
    bool IsSystemVersionInRange(const char* lower, const char* upper) override;

private:
    int m_PreviousFramebuffer;
    int m_PreviousRenderbuffer;
    unsigned m_Framebuffer;
    unsigned m_Renderbuffer;
    unsigned m_Texture;
};
