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

struct GraphicsCaps;
class GLExtensionList;

// Steps both OpenGL ES capability setups take alike.
void InitAnisoFilterGLES(GraphicsCaps& caps, GLCapsSource& source, const GLExtensionList& extensions);
void InitMipCapsGLES(GraphicsCaps& caps, const GLExtensionList& extensions);
// Formats 5 to 36; chromiumDxt also takes the CHROMIUM names of DXT3 and DXT5.
void InitCompressedTextureFormatsGLES(GraphicsCaps& caps, const GLExtensionList& extensions, bool chromiumDxt);
// RGB 565, RGBA 4444 and RGBA 5551 as render textures, in that order.
void ProbeSixteenBitRenderTexturesGLES(GLCapsSource& source, bool supported[3]);

// What both live sources answer alike: the machine's memory, generation and system version, and the
// names the render-texture probe saves and makes.
class LiveGLCapsSourceBase : public GLCapsSource
{
public:
    int GetPhysicalMemoryMB() override;
    int GetDeviceGeneration() override;
    bool IsSystemVersionInRange(const char* lower, const char* upper) override;

protected:
    int m_PreviousFramebuffer = 0;
    int m_PreviousRenderbuffer = 0;
    unsigned m_Framebuffer = 0;
    unsigned m_Renderbuffer = 0;
    unsigned m_Texture = 0;
};

// The source over the current OpenGL ES 2.0 context (through gGL) and this machine.
class LiveGLES2CapsSource : public LiveGLCapsSourceBase
{
public:
    const char* GetString(unsigned name) override;
    void GetInteger(unsigned name, int* value) override;
    void BeginRenderTextureProbe() override;
    bool ProbeRenderTextureFormat(unsigned internalFormat, unsigned format, unsigned type) override;
    void EndRenderTextureProbe() override;
};
