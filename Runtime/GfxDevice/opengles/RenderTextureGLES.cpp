/*
 * Hands the ES 1.1 call table, and where targets are tracked the file's one state object, to the
 * shared render-surface code. Creation passes just the table, while destroying, setting and
 * querying the surface format also pass the state, so the active surfaces stay known between
 * calls. GrabIntoRenderTextureGLES is the function with logic of its own: it reads the framebuffer
 * bound at that moment and copies it by a platform resolve or by glCopyTexSubImage2D.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLESCalls.h"

namespace
{
TexturesGLES::RenderTargetState gStateGLES11;
}

RenderSurfaceHandle CreateRenderColorSurfaceGLES(GfxDevice& device, TextureID texture, int width, int height,
                                                 TextureDimension dim, uint32_t createFlags, int format)
{
    return TexturesGLES::CreateRenderColorSurface(TexturesGLES::CallsGLES11(), device, texture, width, height, dim,
                                                  createFlags, format);
}

RenderSurfaceHandle CreateRenderDepthSurfaceGLES(GfxDevice& device, TextureID texture, int width, int height,
                                                 int depthFormat)
{
    return TexturesGLES::CreateRenderDepthSurface(TexturesGLES::CallsGLES11(), device, texture, width, height,
                                                  depthFormat);
}

void DestroyRenderSurfaceGLES(const RenderTargetContextGLES& context, RenderSurfaceHandle& surface)
{
    TexturesGLES::DestroyRenderSurface(TexturesGLES::CallsGLES11(), gStateGLES11, context, surface);
}

// The unnamed int is the mip level of the declaration; it is not passed on, so it has no effect
// here.
bool SetRenderTargetsGLES(const RenderTargetContextGLES& context, RenderSurfaceHandle color, RenderSurfaceHandle depth,
                          int, int face)
{
    return TexturesGLES::SetRenderTargets(TexturesGLES::CallsGLES11(), gStateGLES11, context, color, depth, face);
}

RenderSurfaceHandle GetActiveRenderColorSurfaceGLES()
{
    return RenderSurfaceHandle(gStateGLES11.activeColor);
}

RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES()
{
    return RenderSurfaceHandle(gStateGLES11.activeDepth);
}

int GetActiveSurfaceFormatGLES()
{
    return TexturesGLES::GetActiveSurfaceFormat(TexturesGLES::CallsGLES11(), gStateGLES11);
}

bool ActiveSurfaceTakesColorGLES()
{
    const RenderSurfaceGLES* color = gStateGLES11.activeColor;
    // No active colour surface counts as taking colour. Formats 1 and 3 are the depth formats,
    // whose colour surface has no storage: format 1 gives false, format 0 gives true.
    return color == nullptr || (color->format != 1 && color->format != 3);
}

void ResetRenderTargetStateGLES()
{
    // Replaces just the record of active targets and makes no GL call itself, so a framebuffer
    // that is still bound stays bound.
    gStateGLES11 = TexturesGLES::RenderTargetState();
}

void GrabIntoRenderTextureGLES(const RenderTargetContextGLES& context, RenderSurfaceHandle colorHandle,
                               RenderSurfaceHandle depthHandle, int x, int y, int width, int height)
{
    RenderSurfaceGLES* color = colorHandle.object;
    RenderSurfaceGLES* depth = depthHandle.object;
    if (color == nullptr)
        return;
    const TexturesGLES::Calls gl = TexturesGLES::CallsGLES11();
    GLint bound = 0;
    // Asks GL rather than gStateGLES11, because the resolve decision depends on the framebuffer
    // really bound now.
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    if (GLESPlatformMainMsaaNeedsResolve(static_cast<unsigned>(bound)))
    {
        // The name is generated on first need and kept in the caller's context, so later grabs
        // reuse it.
        if (*context.framebuffer == 0)
            gl.GenFramebuffers(1, context.framebuffer);
        const bool depthFormat = color->format == 1 || color->format == 3;
        // A depth-format colour surface passes texture 0, and a missing depth surface passes 0 for
        // both its names. The rectangle plays no part on this path.
        GLESPlatformResolveMainMsaaToFramebuffer(*context.framebuffer, depthFormat ? 0u : static_cast<unsigned>(color->textureID),
                                     color->renderbuffer, depth != nullptr ? static_cast<unsigned>(depth->textureID) : 0u,
                                     depth != nullptr ? depth->renderbuffer : 0u);
        return;
    }
    // The copy below writes into a texture, so a surface without one has nothing to receive it.
    if (color->textureID == 0)
        return;
    // glCopyTexSubImage2D writes to the texture bound on the active unit, so the target has to be
    // bound on unit 0 first.
    context.device->SetTexture(kShaderFragment, 0, 0, color->textureID, kTexDim2D, 0.0f);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // x and y pick the source corner in the framebuffer; the destination starts at texel 0,0 of
    // level 0. A grab of 64x32 at 16,8 fills texels 0 to 63 by 0 to 31.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}
