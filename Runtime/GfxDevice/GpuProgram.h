#pragma once
// GPU programs: the program objects the devices make from a pass's program text, how that text is
// recognised, and the process-wide list of textures that want per-frame service. The devices create
// programs through GfxDevice::CreateGpuProgram; a program is owned by its sub-program and freed with it.

#include <cstdint>
#include <string>

class SubProgram;
class ShaderErrors;

enum GpuProgramKind
{
    kGpuProgramKindNone = -1,
    kGpuProgramKindGLSLES = 6,
};

// What the leading marker of a program text says it is.
enum GpuProgramTextKind
{
    kGpuProgramTextUnrecognized = 0,
    kGpuProgramTextARBVertex,
    kGpuProgramTextARBFragment,
    kGpuProgramTextGLSL,
    kGpuProgramTextGLES,
    kGpuProgramTextATIFragment,
    kGpuProgramTextDirect3D,
    kGpuProgramTextConsole,
    kGpuProgramTextStage3D,
};

// The kind of a text by its marker (compared over the marker's length); null is unrecognised.
GpuProgramTextKind GetGpuProgramTextKind(const char* text);

class GpuProgram
{
public:
    GpuProgram() : m_Kind(kGpuProgramKindNone), m_NotSupported(false), m_UnusedFlag(false), m_UnusedValue(0)
    {
    }
    virtual ~GpuProgram() {}
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // The program-specific service each class supplies (GLSL programs on ES 2.0 do nothing here).
    virtual void ProgramHook() = 0;

    int GetKind() const { return m_Kind; }
    bool IsSupported() const { return !m_NotSupported; }
    void SetNotSupported(bool notSupported) { m_NotSupported = notSupported; }

protected:
    int32_t m_Kind;
    bool m_NotSupported;
    bool m_UnusedFlag;
    int32_t m_UnusedValue;
};

// A program of the OpenGL family: its text and one GL program name per fog mode (0 when not made).
class GpuProgramGL : public GpuProgram
{
public:
    enum
    {
        kFogModeCount = 4
    };

    GpuProgramGL() : m_Programs{0, 0, 0, 0} {}

    const std::string& GetSourceText() const { return m_SourceText; }
    // The GL program of a fog mode 0 to 3; 0 when none was made.
    unsigned GetGLProgram(int fogMode) const { return m_Programs[fogMode]; }

protected:
    std::string m_SourceText;
    unsigned m_Programs[kFogModeCount];
};

// Whether the current device (its renderer type) can run a program text; the shader parser asks it to
// decide whether a subshader's programs are usable. Unknown texts count as supported.
bool IsGpuProgramTextSupported(const char* text);
// The same answer for a given renderer type.
bool IsGpuProgramTextSupportedOnRenderer(const char* text, int renderer);

// What makes a GLSL ES program object from the text after its marker; the ES 2.0 device registers it.
typedef GpuProgram* (*CreateGLESGpuProgramFunc)(SubProgram* subProgram, const std::string& text);
void SetCreateGLESGpuProgramFunc(CreateGLESGpuProgramFunc func);
CreateGLESGpuProgramFunc GetCreateGLESGpuProgramFunc();

// Textures that want service from the player each frame. Nothing in the graphics device registers one;
// texture code adds and removes itself.
class TextureUpdateClient
{
public:
    virtual ~TextureUpdateClient() {}
    // Brings the image up to date; keepMipMaps keeps the mip chain.
    virtual void UpdateImageData(bool keepMipMaps) = 0;
    virtual void UnloadFromGfxDevice() = 0;
    virtual void UploadToGfxDevice() = 0;
    // Per-frame flags: cleared every frame, the second asks for an upload.
    bool m_UpdatedThisFrame = false;
    bool m_NeedsUpload = false;
};

void RegisterTextureForUpdates(TextureUpdateClient* texture);
void UnregisterTextureForUpdates(TextureUpdateClient* texture);
int GetTextureUpdateCount();
// Every listed texture: its image update keeping mips, then its unload.
void UpdateAndUnloadAllTextures();
// Every listed texture: its image update.
void UpdateAllTextureImages();
// Each frame: clears every texture's first flag and uploads those whose second flag is set.
void UpdateTexturesForFrame();
