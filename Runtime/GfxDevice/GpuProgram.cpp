/*
 * Sorts GPU program text by its leading marker and uses that kind both to answer whether a
 * renderer can run the text and to create programs. Creation ends in a program only for GLES text,
 * which goes to a registered factory; other kinds yield null, with a message for some of them. The
 * factory pointer is process-wide and has to be set before the first GLES program is requested.
 * Separately, the code keeps one list of raw texture pointers, which the update functions walk
 * from a snapshot.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct TextMarker
{
    const char* marker;
    GpuProgramTextKind kind;
};

// Scanned from the top, and the first marker that is a prefix of the text wins. Where one marker
// begins another, as vs_4_0 does vs_4_0_level_9, a new pair with different kinds needs the longer
// one first.
const TextMarker kTextMarkers[] = {
    {"!!ARBvp1.0", kGpuProgramTextARBVertex},
    {"3.0-!!ARBvp1.0", kGpuProgramTextARBVertex},
    {"!!ARBfp1.0", kGpuProgramTextARBFragment},
    {"3.0-!!ARBfp1.0", kGpuProgramTextARBFragment},
    {"!!GLSL", kGpuProgramTextGLSL},
    {"!!GLES", kGpuProgramTextGLES},
    {"!!ATIfs1.0", kGpuProgramTextATIFragment},
    {"vs_1_1", kGpuProgramTextDirect3D},
    {"vs_2_0", kGpuProgramTextDirect3D},
    {"vs_3_0", kGpuProgramTextDirect3D},
    {"ps_2_0", kGpuProgramTextDirect3D},
    {"ps_3_0", kGpuProgramTextDirect3D},
    {"vs_4_0_level_9", kGpuProgramTextDirect3D},
    {"ps_4_0_level_9", kGpuProgramTextDirect3D},
    {"vs_dx11", kGpuProgramTextDirect3D},
    {"vs_4_0", kGpuProgramTextDirect3D},
    {"vs_5_0", kGpuProgramTextDirect3D},
    {"ps_dx11", kGpuProgramTextDirect3D},
    {"ps_4_0", kGpuProgramTextDirect3D},
    {"ps_5_0", kGpuProgramTextDirect3D},
    {"gs_4_0", kGpuProgramTextDirect3D},
    {"gs_5_0", kGpuProgramTextDirect3D},
    {"hs_5_0", kGpuProgramTextDirect3D},
    {"ds_5_0", kGpuProgramTextDirect3D},
    {"vs_360", kGpuProgramTextConsole},
    {"ps_360", kGpuProgramTextConsole},
    {"sce_vp_rsx", kGpuProgramTextConsole},
    {"sce_fp_rsx", kGpuProgramTextConsole},
    {"agal_vs", kGpuProgramTextStage3D},
    {"agal_ps", kGpuProgramTextStage3D},
};

const char* const kATIMessage = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";
// Has to equal the length of "!!GLES", because CreateGpuProgram skips this many characters before
// handing the text on.
const size_t kGLESMarkerLength = 6;

CreateGLESGpuProgramFunc gCreateGLESProgram = nullptr;

bool IsGLESRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20Mobile || renderer == 10;
}

std::vector<TextureUpdateClient*>& TextureUpdateList()
{
    // Built on first call, so a texture registering during static initialisation still finds a
    // constructed list.
    static std::vector<TextureUpdateClient*> list;
    return list;
}
} // namespace

GpuProgramTextKind GetGpuProgramTextKind(const char* text)
{
    if (text == nullptr)
        return kGpuProgramTextUnrecognized;
    // Only the marker's own length is compared, so whatever follows it is ignored. "!!GLSL" fails
    // against "!!GLES" at the fifth character, and a text shorter than a marker fails at its
    // terminator.
    for (const TextMarker& marker : kTextMarkers)
        if (std::strncmp(text, marker.marker, std::strlen(marker.marker)) == 0)
            return marker.kind;
    return kGpuProgramTextUnrecognized;
}

bool IsGpuProgramTextSupportedOnRenderer(const char* text, int renderer)
{
    // Decided before the text is looked at, so even a null or foreign text is accepted for this
    // renderer.
    if (renderer == 4)
        return true;
    switch (GetGpuProgramTextKind(text))
    {
    case kGpuProgramTextARBVertex:
    case kGpuProgramTextARBFragment:
    case kGpuProgramTextGLSL:
        return false;
    case kGpuProgramTextGLES:
        return IsGLESRenderer(renderer);
    case kGpuProgramTextATIFragment:
        ConsolePrintf("%s", kATIMessage);
        return false;
    case kGpuProgramTextDirect3D:
    case kGpuProgramTextConsole:
    case kGpuProgramTextStage3D:
        return false;
    // Reached for null, empty and unmarked text. A yes here does not promise a program:
    // CreateGpuProgram returns null for the same text.
    default:
        return true;
    }
}

bool IsGpuProgramTextSupported(const char* text)
{
    GfxDevice* device = GetRealGraphicsDevice();
    // With no device the question is asked for renderer 0, so callers still get an answer.
    return IsGpuProgramTextSupportedOnRenderer(text, device != nullptr ? device->GetRenderer() : 0);
}

void SetCreateGLESGpuProgramFunc(CreateGLESGpuProgramFunc func)
{
    gCreateGLESProgram = func;
}

CreateGLESGpuProgramFunc GetCreateGLESGpuProgramFunc()
{
    return gCreateGLESProgram;
}

GpuProgram* GfxDevice::CreateGpuProgram(SubProgram* subProgram, const char* source, ShaderErrors* errors)
{
    // Null becomes an empty string, which lets the comparisons below read the text without further
    // checks.
    const char* text = source != nullptr ? source : "";
    switch (GetGpuProgramTextKind(text))
    {
    case kGpuProgramTextARBVertex:
    case kGpuProgramTextARBFragment:
    case kGpuProgramTextGLSL:
        return nullptr;
    case kGpuProgramTextGLES:
        // Both conditions fail quietly: the caller sees null and nothing is added to errors.
        if (!IsGLESRenderer(m_Renderer) || gCreateGLESProgram == nullptr)
            return nullptr;
        // The factory gets the text without its marker: "!!GLES\nvoid main" arrives as "\nvoid
        // main".
        return gCreateGLESProgram(subProgram, std::string(text + kGLESMarkerLength));
    case kGpuProgramTextATIFragment:
        ConsolePrintf("%s", kATIMessage);
        return nullptr;
    case kGpuProgramTextDirect3D:
    case kGpuProgramTextConsole:
    case kGpuProgramTextStage3D:
        return nullptr;
    default:
        break;
    }
    // The whole text must equal "!!error", and that case goes to the console even when errors is
    // null. Any other unmarked text is quoted by at most its first 10 characters, so "!!error
    // found" is reported as "!!error fo ...".
    if (std::strcmp(text, "!!error") == 0)
        ConsolePrintf("Shader had programs with errors, disabling subshader\n");
    else if (errors != nullptr && text[0] == '\0')
        errors->Add("Empty program string", -1, false);
    else if (errors != nullptr)
        errors->Add("Unrecognized program string: " +
                        std::string(text, std::min<size_t>(std::strlen(text), 10)) + " ...",
                    -1, false);
    return nullptr;
}

void RegisterTextureForUpdates(TextureUpdateClient* texture)
{
    std::vector<TextureUpdateClient*>& list = TextureUpdateList();
    // Null and repeated pointers are dropped here. The update loops rely on that: they call
    // through each entry unchecked and serve a texture once per pass.
    if (texture != nullptr && std::find(list.begin(), list.end(), texture) == list.end())
        list.push_back(texture);
}

void UnregisterTextureForUpdates(TextureUpdateClient* texture)
{
    std::vector<TextureUpdateClient*>& list = TextureUpdateList();
    // Removing a pointer that is not listed changes nothing, and the remaining textures keep their
    // order. The list does not own its textures, so each must be removed before it is destroyed.
    list.erase(std::remove(list.begin(), list.end(), texture), list.end());
}

int GetTextureUpdateCount()
{
    return static_cast<int>(TextureUpdateList().size());
}

void UpdateAndUnloadAllTextures()
{
    // A copy: a texture may unregister itself while it is served.
    const std::vector<TextureUpdateClient*> list = TextureUpdateList();
    // Textures registered during the loop wait for the next pass, while those in the snapshot are
    // served even if removed meanwhile, so they must stay alive until it ends.
    for (TextureUpdateClient* texture : list)
    {
        texture->UpdateImageData(true);
        texture->UnloadFromGfxDevice();
    }
}

void UpdateAllTextureImages()
{
    const std::vector<TextureUpdateClient*> list = TextureUpdateList();
    for (TextureUpdateClient* texture : list)
        texture->UpdateImageData(false);
}

void UpdateTexturesForFrame()
{
    const std::vector<TextureUpdateClient*> list = TextureUpdateList();
    for (TextureUpdateClient* texture : list)
    {
        texture->m_UpdatedThisFrame = false;
        // The upload request is read but not reset here; it repeats each frame until other code
        // clears m_NeedsUpload.
        if (texture->m_NeedsUpload)
            texture->UploadToGfxDevice();
    }
}
