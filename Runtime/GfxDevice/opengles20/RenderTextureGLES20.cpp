/*
 * Creates render surfaces, attaches them to a framebuffer, destroys them and copies the screen
 * into a render texture. The functions in TexturesGLES do the work through a table of GL calls and
 * a state record passed in, with branches on gl.gles11; the GLES20 functions below them supply the
 * ES 2.0 table and one shared state. A surface gets its GL storage when created, and
 * SetRenderTargets later attaches it to a single utility framebuffer that is reused for every
 * off-screen target. The screen's own framebuffer has to be read before that utility framebuffer
 * is first bound, so that there is a way back to it. The state points at the active surfaces, so
 * destroying one of them first switches rendering back to the screen.
 */
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLESPlatform.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLESCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Shared by all the GLES20 functions below. Its surface pointers don't own anything:
// DestroyRenderSurface takes a surface out of here before deleting it.
TexturesGLES::RenderTargetState gStateGLES20;

// Meant for the render-texture format of a colour surface. A depth surface keeps its depthFormat
// in the same field, where the numbers have another meaning, so don't ask this about one.
bool IsDepthSurfaceFormat(int format)
{
    return format == 1 || format == 3;
}

// How one colour format is allocated: format and type for a texture, renderbufferStorage when the
// surface has no texture. ES 2.0 wants the internal format of a texture to equal its format, so
// one field serves for both.
struct ColorFormatGLES
{
    GLenum format;
    GLenum type;
    GLenum renderbufferStorage;
};

// Render-texture formats 0, 4, 5 and 6; others have none (format 0).
ColorFormatGLES ColorFormatOf(int format)
{
    switch (format)
    {
    case 0:
        // Core ES 2.0 has no renderbuffer storage with eight bits a channel, so without a texture
        // this format falls back to four bits: 16 bits a pixel where the texture has 32.
        return {GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA4};
    case 4:
        return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB565};
    case 5:
        return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA4};
    case 6:
        return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1};
    default:
        return {0, 0, 0};
    }
}

// Leaves the new renderbuffer bound. The caller owns the name; it ends up in the surface, and
// DestroyRenderSurface deletes it.
unsigned MakeRenderbuffer(const TexturesGLES::Calls& gl, GLenum storage, int width, int height)
{
    GLuint name = 0;
    gl.GenRenderbuffers(1, &name);
    gl.BindRenderbuffer(GL_RENDERBUFFER, name);
    gl.RenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    return name;
}

// Fills in the record only and makes no GL object. The dimension starts as 2D and the flags as 0;
// CreateRenderColorSurface overwrites both. discardPending starts at 0, so the first bind keeps
// whatever the surface already holds.
RenderSurfaceGLES* NewSurface(TextureID texture, int width, int height, bool color, int format)
{
    RenderSurfaceGLES* surface = new RenderSurfaceGLES();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->colorSurface = color ? 1 : 0;
    surface->discardPending = 0;
    surface->renderbuffer = 0;
    surface->format = format;
    surface->dimension = kTexDim2D;
    surface->flags = 0;
    return surface;
}

// Takes the framebuffer bound at the first call as the screen's, because its name need not be 0.
// It must therefore run before the utility framebuffer is bound; a negative value means not asked
// yet, and later calls leave the answer alone.
void EnsureDefaultFramebuffer(const TexturesGLES::Calls& gl, TexturesGLES::RenderTargetState& state)
{
    if (state.defaultFramebuffer >= 0)
        return;
    GLint framebuffer = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    state.defaultFramebuffer = framebuffer;
}

// Contents a tile-based GPU would otherwise reload are discarded, then cleared on those families.
void DiscardContents(GfxDevice& device, bool discardColor, bool discardDepth, const RenderSurfaceGLES* depth)
{
    if (!discardColor && !discardDepth)
        return;
    if (gGraphicsCaps.hasDiscardFramebuffer && gGL.glDiscardFramebufferEXT != nullptr)
    {
        // The order matters, as the call takes a run of this array: colour alone is 1 entry from
        // the start, depth alone is the last 2 (depth and stencil), and both together are all 3.
        static const GLenum kAttachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        const GLenum* first = discardColor ? &kAttachments[0] : &kAttachments[1];
        const GLsizei count = discardColor ? (discardDepth ? 3 : 1) : 2;
        gGL.glDiscardFramebufferEXT(GL_FRAMEBUFFER, count, first);
    }
    if (!gGraphicsCaps.isPowerVRAdrenoOrMali)
        return;
    uint32_t flags = 0;
    // Bit 1 is colour and 6 is depth with stencil, so both give 7. A depth surface with neither a
    // renderbuffer nor a texture has nothing to clear: with colour also discarded the flags drop
    // to 1, otherwise to 0 and no clear happens.
    if (discardDepth && (depth == nullptr || depth->renderbuffer != 0 || depth->textureID != 0))
        flags = discardColor ? 7u : 6u;
    else if (discardColor)
        flags = 1u;
    if (flags == 0)
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.Clear(flags, black, 0.0f, 0);
}

// Binds through the device rather than through GL, so that the device's cache of what each unit
// holds stays true. Whatever unit 0 held before is replaced and not put back.
void BindTextureOnUnit0(GfxDevice& device, TextureID texture, TextureDimension dim)
{
    device.SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
}
} // namespace

// Turns channel depths into the render-texture format ids that ColorFormatOf uses. Only exact
// matches count: 5, 6, 5, 0 gives 4, while 8, 8, 8, 8 or 5, 6, 5 with some alpha gives 0.
int BackBufferFormatFromBits(int red, int green, int blue, int alpha)
{
    if (red == 4 && green == 4 && blue == 4 && alpha == 4)
        return 5;
    if (red == 5 && green == 5 && blue == 5 && alpha == 1)
        return 6;
    if (red == 5 && green == 6 && blue == 5 && alpha == 0)
        return 4;
    return 0;
}

namespace TexturesGLES
{
RenderSurfaceHandle CreateRenderColorSurface(const Calls& gl, GfxDevice& device, TextureID texture, int width,
                                             int height, TextureDimension dim, uint32_t createFlags, int format)
{
    // The range test has to come before the table lookup, since format is used as the index. A
    // refusal here is silent and answers an empty handle; a bad size below is logged.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRenderTextureFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return RenderSurfaceHandle();
    if (width <= 0 || height <= 0)
    {
        ErrorString(FormatString("Render surface of %d x %d pixels: the size must be positive", width, height));
        return RenderSurfaceHandle();
    }
    RenderSurfaceGLES* surface = NewSurface(texture, width, height, true, format);
    surface->dimension = dim;
    surface->flags = createFlags;
    // No storage is given to the texture here, even if one was passed in. The surface still
    // records its name, and SetRenderTargets attaches the renderbuffer for these formats instead.
    if (IsDepthSurfaceFormat(format))
    {
        // Depth-only targets still need a colour attachment on ES 2.0 for a complete framebuffer.
        if (!gl.gles11)
            surface->renderbuffer = MakeRenderbuffer(gl, GL_RGBA4, width, height);
        return RenderSurfaceHandle(surface);
    }
    const ColorFormatGLES color = ColorFormatOf(format);
    if (color.format == 0)
    {
        delete surface;
        return RenderSurfaceHandle();
    }
    if (texture == 0)
    {
        // Without a texture the colour goes to a renderbuffer, so the target still draws.
        surface->renderbuffer = MakeRenderbuffer(gl, color.renderbufferStorage, width, height);
        return RenderSurfaceHandle(surface);
    }
    if (!gl.gles11 && dim == kTexDimCUBE)
    {
        BindTextureOnUnit0(device, texture, kTexDimCUBE);
        // Each of the six faces needs storage of the same size before the cube can be complete;
        // SetRenderTargets later attaches one face at a time.
        for (int face = 0; face < 6; ++face)
            gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0,
                          static_cast<GLint>(color.format), width, height, 0, color.format, color.type, nullptr);
        return RenderSurfaceHandle(surface);
    }
    BindTextureOnUnit0(device, texture, kTexDim2D);
    // A new texture's default minifying filter reads mip levels, and with only level 0 present it
    // would count as incomplete. Clamping is needed as well, because core ES 2.0 can't repeat
    // textures whose sizes are not powers of two.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(color.format), width, height, 0, color.format, color.type,
                  nullptr);
    if ((createFlags & kRenderSurfaceMipmapFlag) != 0)
    {
        if (!gl.gles11)
            ConsolePrintf("WARNING: Render target created with mip-map chain - potential performance penalty!\n");
        // Allocates the smaller levels from the still undefined level 0. Their contents are made
        // again when SetRenderTargets moves away from this surface.
        gl.GenerateMipmap(GL_TEXTURE_2D);
    }
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle CreateRenderDepthSurface(const Calls& gl, GfxDevice& device, TextureID texture, int width,
                                             int height, int depthFormat)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return RenderSurfaceHandle();
    if (width <= 0 || height <= 0)
    {
        ErrorString(FormatString("Render surface of %d x %d pixels: the size must be positive", width, height));
        return RenderSurfaceHandle();
    }
    RenderSurfaceGLES* surface = NewSurface(texture, width, height, false, depthFormat);
    if (gl.gles11)
    {
        // This device has no depth textures: a sampled depth surface gets a depth renderbuffer instead.
        surface->textureID = 0;
        // Only format 0 without a texture gets no storage. Since the test looks at the texture
        // parameter, a request for a sampled depth surface of format 0 still gets a renderbuffer.
        if (depthFormat != 0 || texture != 0)
        {
            const GLenum storage = depthFormat != 1 && gGraphicsCaps.gles11HasDepth24 ? GL_DEPTH_COMPONENT24_OES
                                                                                       : GL_DEPTH_COMPONENT16_OES;
            surface->renderbuffer = MakeRenderbuffer(gl, storage, width, height);
        }
        return RenderSurfaceHandle(surface);
    }
    // The first two values describe a depth texture and storage a depth renderbuffer; just one of
    // the two sets is used below. Format 2 falls back step by step: packed depth and stencil, then
    // 24-bit depth, then these 16-bit defaults.
    GLenum textureFormat = GL_DEPTH_COMPONENT;
    GLenum textureType = GL_UNSIGNED_INT;
    GLenum storage = GL_DEPTH_COMPONENT16;
    if (depthFormat == 2 && gGraphicsCaps.hasPackedDepthStencil)
    {
        textureFormat = GL_DEPTH_STENCIL_OES;
        textureType = GL_UNSIGNED_INT_24_8_OES;
        storage = GL_DEPTH24_STENCIL8_OES;
    }
    else if (depthFormat == 2 && gGraphicsCaps.hasDepth24)
    {
        // Unsigned bytes are no depth texture type: the 24-bit depth texture takes unsigned ints.
        storage = GL_DEPTH_COMPONENT24_OES;
    }
    if (texture != 0)
    {
        BindTextureOnUnit0(device, texture, kTexDim2D);
        gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(textureFormat), width, height, 0, textureFormat,
                      textureType, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else if (depthFormat != 0)
        surface->renderbuffer = MakeRenderbuffer(gl, storage, width, height);
    // With depthFormat 0 and no texture the surface is valid but has no GL object behind it;
    // binding it leaves the depth attachment empty.
    return RenderSurfaceHandle(surface);
}

// Answers true when the targets changed and false when colour, depth and face are all the same as
// now, in which case GL isn't touched and a pending discard keeps waiting. Two null surfaces mean
// the screen.
bool SetRenderTargets(const Calls& gl, RenderTargetState& state, const RenderTargetContextGLES& context,
                      RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle, int face)
{
    RenderSurfaceGLES* color = colorHandle.object;
    RenderSurfaceGLES* depth = depthHandle.object;
    if (color == state.activeColor && depth == state.activeDepth && face == state.activeFace)
        return false;
    GfxDevice& device = *context.device;
    // Must come before the bind below, or the utility framebuffer itself would be recorded as the
    // screen's.
    EnsureDefaultFramebuffer(gl, state);
    ++device.GetFrameStats().renderTargetChanges;
    if (color != nullptr || depth != nullptr)
    {
        // The name is written back through the context's pointer, so it is generated once and
        // found again by later calls.
        if (*context.framebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
            gl.GenFramebuffers(1, context.framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, *context.framebuffer);
        // The framebuffer is reused, so an attachment from the previous target stays until it is
        // replaced. A missing colour surface must be detached explicitly, and the same goes for
        // depth below.
        if (color == nullptr)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        else if (IsDepthSurfaceFormat(color->format) || color->textureID == 0)
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderbuffer);
        else
        {
            GLenum target = GL_TEXTURE_2D;
            // GL numbers the cube faces in a row from positive X, so face 3 is negative Y. A face
            // outside 1 to 5, such as the -1 passed for no face, selects positive X.
            if (!gl.gles11 && color->dimension == kTexDimCUBE)
                target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face > 0 && face < 6 ? face : 0);
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target,
                                    static_cast<GLuint>(color->textureID), 0);
        }
        if (depth != nullptr && depth->textureID != 0)
            gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                    static_cast<GLuint>(depth->textureID), 0);
        else
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                       depth != nullptr ? depth->renderbuffer : 0);
        // Discarding acts on what is attached to the bound framebuffer, so it has to follow the
        // attachments above and come before any drawing. The marks are then cleared, so each one
        // counts for a single bind.
        if (!gl.gles11)
        {
            DiscardContents(device, color != nullptr && color->discardPending != 0,
                            depth != nullptr && depth->discardPending != 0, depth);
            if (color != nullptr)
                color->discardPending = 0;
            if (depth != nullptr)
                depth->discardPending = 0;
            gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        }
    }
    else
    {
        GLint bound = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        // The attachments are taken off while the off-screen framebuffer is still bound; after the
        // switch the same calls would go to the screen's framebuffer. If the screen is already
        // bound there is nothing to take off.
        if (bound != state.defaultFramebuffer)
        {
            if (!gl.gles11)
                gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            else
            {
                GLint type = GL_NONE;
                // Asks what kind of object is attached so that it is detached with the call of the
                // same kind; with nothing attached neither call is made.
                gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                       GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
                if (type == GL_TEXTURE)
                    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                else if (type == GL_RENDERBUFFER)
                    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
            }
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(state.defaultFramebuffer));
        }
    }
    RenderSurfaceGLES* previous = state.activeColor;
    // Rendering fills level 0 only, so the smaller levels are rebuilt once the surface is no
    // longer the colour target. Changing just the depth surface or the face doesn't trigger this.
    if (previous != nullptr && previous != color && (previous->flags & kRenderSurfaceMipmapFlag) != 0 &&
        previous->textureID != 0)
    {
        BindTextureOnUnit0(device, previous->textureID, kTexDim2D);
        gl.GenerateMipmap(GL_TEXTURE_2D);
    }
    state.activeColor = color;
    state.activeDepth = depth;
    state.activeFace = face;
    return true;
}

// Deletes the surface with its texture and renderbuffer and empties the caller's handle. Other
// copies of the handle are left pointing at freed memory. An empty handle is ignored.
void DestroyRenderSurface(const Calls& gl, RenderTargetState& state, const RenderTargetContextGLES& context,
                          RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES* surface = handle.object;
    if (surface == nullptr)
        return;
    if (surface->textureID != 0)
        context.device->DeleteTexture(surface->textureID);
    if (surface == state.activeColor || surface == state.activeDepth)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        // Its texture is gone: leaving it must not rebuild its mips.
        surface->flags &= ~static_cast<uint32_t>(kRenderSurfaceMipmapFlag);
        // Has to run before the delete below, since the state still points at this surface. It
        // drops both targets, even if only the depth surface is being destroyed.
        SetRenderTargets(gl, state, context, RenderSurfaceHandle(), RenderSurfaceHandle(), -1);
    }
    if (surface->renderbuffer != 0)
    {
        const GLuint name = surface->renderbuffer;
        gl.DeleteRenderbuffers(1, &name);
    }
    delete surface;
    handle = RenderSurfaceHandle();
}

// Without a colour surface the channel depths are read from whatever framebuffer is bound at that
// moment, then matched to a format id.
int GetActiveSurfaceFormat(const Calls& gl, const RenderTargetState& state)
{
    if (state.activeColor != nullptr)
        return state.activeColor->format;
    GLint bits[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_RED_BITS, &bits[0]);
    gl.GetIntegerv(GL_GREEN_BITS, &bits[1]);
    gl.GetIntegerv(GL_BLUE_BITS, &bits[2]);
    gl.GetIntegerv(GL_ALPHA_BITS, &bits[3]);
    return BackBufferFormatFromBits(bits[0], bits[1], bits[2], bits[3]);
}
} // namespace TexturesGLES

RenderSurfaceHandle CreateRenderColorSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height,
                                                   TextureDimension dim, uint32_t createFlags, int format)
{
    return TexturesGLES::CreateRenderColorSurface(TexturesGLES::CallsGLES20(), device, texture, width, height, dim,
                                                  createFlags, format);
}

RenderSurfaceHandle CreateRenderDepthSurfaceGLES20(GfxDevice& device, TextureID texture, int width, int height,
                                                   int depthFormat)
{
    return TexturesGLES::CreateRenderDepthSurface(TexturesGLES::CallsGLES20(), device, texture, width, height,
                                                  depthFormat);
}

void DestroyRenderSurfaceGLES20(const RenderTargetContextGLES& context, RenderSurfaceHandle& surface)
{
    TexturesGLES::DestroyRenderSurface(TexturesGLES::CallsGLES20(), gStateGLES20, context, surface);
}

// The unnamed parameter is the mip level, which is ignored: level 0 is what gets attached.
bool SetRenderTargetsGLES20(const RenderTargetContextGLES& context, RenderSurfaceHandle color,
                            RenderSurfaceHandle depth, int, int face)
{
    return TexturesGLES::SetRenderTargets(TexturesGLES::CallsGLES20(), gStateGLES20, context, color, depth, face);
}

// Only sets a mark. It takes effect the next time SetRenderTargets attaches the surface as part of
// a change, so marking a surface that is already bound does nothing until it is bound again.
void MarkSurfaceForDiscardGLES20(RenderSurfaceHandle surface)
{
    if (surface.object != nullptr)
        surface.object->discardPending = 1;
}

RenderSurfaceHandle GetActiveRenderColorSurfaceGLES20()
{
    return RenderSurfaceHandle(gStateGLES20.activeColor);
}

RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES20()
{
    return RenderSurfaceHandle(gStateGLES20.activeDepth);
}

int GetActiveSurfaceFormatGLES20()
{
    return TexturesGLES::GetActiveSurfaceFormat(TexturesGLES::CallsGLES20(), gStateGLES20);
}

// The screen counts as taking colour, and so does a depth surface bound without a colour one.
bool ActiveSurfaceTakesColorGLES20()
{
    return gStateGLES20.activeColor == nullptr || !IsDepthSurfaceFormat(gStateGLES20.activeColor->format);
}

// Forgets the active surfaces without deleting them and without any GL call; the framebuffer bound
// in GL stays as it is.
void ResetRenderTargetStateGLES20()
{
    gStateGLES20 = TexturesGLES::RenderTargetState();
}

// Copies a rectangle of the bound framebuffer to the lower left corner of the colour surface's
// texture. A multisampled screen can't be copied directly and is resolved first: straight into the
// surfaces for the whole screen, through temporaries for a part.
void GrabIntoRenderTextureGLES20(const RenderTargetContextGLES& context, RenderSurfaceHandle colorHandle,
                                 RenderSurfaceHandle depthHandle, int x, int y, int width, int height)
{
    RenderSurfaceGLES* color = colorHandle.object;
    RenderSurfaceGLES* depth = depthHandle.object;
    if (color == nullptr)
        return;
    const TexturesGLES::Calls gl = TexturesGLES::CallsGLES20();
    GfxDevice& device = *context.device;
    GLint bound = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    if (!GLESPlatformMainMsaaNeedsResolve(static_cast<unsigned>(bound)))
    {
        if (color->textureID == 0)
            return;
        BindTextureOnUnit0(device, color->textureID, kTexDim2D);
        // Copies into storage that already exists, so the rectangle has to fit inside the texture
        // made by CreateRenderColorSurface.
        gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }
    if (*context.framebuffer == 0)
        gl.GenFramebuffers(1, context.framebuffer);
    const GLESMainSurfaceInfo screen = GLESPlatformMainSurface();
    // The target size is used when it is set, and the plain surface size stands in when it is 0.
    // Width and height are chosen separately.
    const int screenWidth = screen.targetWidth != 0 ? static_cast<int>(screen.targetWidth) : screen.width;
    const int screenHeight = screen.targetHeight != 0 ? static_cast<int>(screen.targetHeight) : screen.height;
    if (x == 0 && y == 0 && width == screenWidth && height == screenHeight)
    {
        // A depth-only colour surface passes texture 0, because its texture has no colour storage;
        // its renderbuffer takes the colour instead.
        GLESPlatformResolveMainMsaaToFramebuffer(*context.framebuffer,
                                     IsDepthSurfaceFormat(color->format) ? 0u : static_cast<unsigned>(color->textureID),
                                     color->renderbuffer, depth != nullptr ? static_cast<unsigned>(depth->textureID) : 0u,
                                     depth != nullptr ? depth->renderbuffer : 0u);
        return;
    }
    // A part of the screen: resolve the whole screen into temporaries, then copy the part.
    GLuint names[2] = {0, 0};
    gl.GenTextures(2, names);
    // The temporaries cover the whole screen, as the resolve can't be limited to a rectangle here.
    // Each surface takes over its texture name, which DestroyRenderSurface deletes with it.
    RenderSurfaceHandle tempColor = TexturesGLES::CreateRenderColorSurface(
        gl, device, static_cast<TextureID>(names[0]), screenWidth, screenHeight, kTexDim2D, 0, color->format);
    RenderSurfaceHandle tempDepth = TexturesGLES::CreateRenderDepthSurface(
        gl, device, static_cast<TextureID>(names[1]), screenWidth, screenHeight, depth != nullptr ? depth->format : 0);
    if (tempColor.IsValid())
    {
        GLESPlatformResolveMainMsaaToFramebuffer(*context.framebuffer, static_cast<unsigned>(tempColor.object->textureID),
                                     tempColor.object->renderbuffer,
                                     tempDepth.IsValid() ? static_cast<unsigned>(tempDepth.object->textureID) : 0u,
                                     tempDepth.IsValid() ? tempDepth.object->renderbuffer : 0u);
        // Kept because binding the temporaries overwrites the shared state, and the caller's
        // targets must be active again afterwards.
        const RenderSurfaceHandle previousColor(gStateGLES20.activeColor);
        const RenderSurfaceHandle previousDepth(gStateGLES20.activeDepth);
        const int previousFace = gStateGLES20.activeFace;
        // Makes the resolved image the one that the copy below reads from. The new surfaces carry
        // no discard mark, so attaching them doesn't throw the image away.
        TexturesGLES::SetRenderTargets(gl, gStateGLES20, context, tempColor, tempDepth, -1);
        if (color->textureID != 0)
        {
            BindTextureOnUnit0(device, color->textureID, kTexDim2D);
            gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        TexturesGLES::SetRenderTargets(gl, gStateGLES20, context, previousColor, previousDepth, previousFace);
        // SetRenderTargets chooses a framebuffer by its own rules, so the one found at the start
        // is bound once more to leave GL as the caller had it.
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    }
    // Comes after the old targets are back; a temporary that was still active would log the
    // warning about destroying an active texture and switch to the screen. An empty handle passes
    // through without effect.
    TexturesGLES::DestroyRenderSurface(gl, gStateGLES20, context, tempColor);
    TexturesGLES::DestroyRenderSurface(gl, gStateGLES20, context, tempDepth);
}
