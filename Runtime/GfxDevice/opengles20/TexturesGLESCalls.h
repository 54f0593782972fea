/*
 * Lets one body of texture and framebuffer code run over either GL API. A struct of function
 * pointers is filled from gGL or gGLES by one of two inline functions and returned by value, and
 * the shared functions that issue GL calls take it as their first parameter. The pointers are a
 * snapshot: a copy kept while a table entry is loaded or swapped still calls the old function, so
 * build a new one for each operation instead of storing it.
 */
#pragma once
// The GL entry points the shared texture and render-surface code calls, taken from the ES 2.0 or the
// ES 1.1 table at the moment of the call (the test call layer swaps table entries). The two tables
// declare these entry points with the same types; the framebuffer ones are the OES names on ES 1.1.

#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"

namespace TexturesGLES
{
// No member has a default value, so an entry point added here must be assigned in both CallsGLES20
// and CallsGLES11; otherwise calling it through the other API jumps through an indeterminate
// pointer.
struct Calls
{
    // Tells shared code which API it runs over where the pointers alone cannot, for example to
    // pick the table for GetTextureFormatGLES.
    bool gles11;
    // Taking the type from the ES 2.0 table keeps signature and calling convention exact, and an
    // ES 1.1 entry whose type does not convert fails to compile in CallsGLES11.
    decltype(GLES2Functions::glPixelStorei) PixelStorei;
    decltype(GLES2Functions::glTexImage2D) TexImage2D;
    decltype(GLES2Functions::glCompressedTexImage2D) CompressedTexImage2D;
    decltype(GLES2Functions::glTexSubImage2D) TexSubImage2D;
    decltype(GLES2Functions::glTexParameteri) TexParameteri;
    decltype(GLES2Functions::glReadPixels) ReadPixels;
    decltype(GLES2Functions::glGetIntegerv) GetIntegerv;
    decltype(GLES2Functions::glCopyTexSubImage2D) CopyTexSubImage2D;
    decltype(GLES2Functions::glGenTextures) GenTextures;
    decltype(GLES2Functions::glBindTexture) BindTexture;
    decltype(GLES2Functions::glGenFramebuffers) GenFramebuffers;
    decltype(GLES2Functions::glBindFramebuffer) BindFramebuffer;
    decltype(GLES2Functions::glFramebufferTexture2D) FramebufferTexture2D;
    decltype(GLES2Functions::glFramebufferRenderbuffer) FramebufferRenderbuffer;
    decltype(GLES2Functions::glGetFramebufferAttachmentParameteriv) GetFramebufferAttachmentParameteriv;
    decltype(GLES2Functions::glCheckFramebufferStatus) CheckFramebufferStatus;
    decltype(GLES2Functions::glGenRenderbuffers) GenRenderbuffers;
    decltype(GLES2Functions::glBindRenderbuffer) BindRenderbuffer;
    decltype(GLES2Functions::glRenderbufferStorage) RenderbufferStorage;
    decltype(GLES2Functions::glDeleteRenderbuffers) DeleteRenderbuffers;
    decltype(GLES2Functions::glGenerateMipmap) GenerateMipmap;
};

// Copies the entries unchecked: one that is null in gGL is null in the result too.
inline Calls CallsGLES20()
{
    Calls c;
    c.gles11 = false;
    c.PixelStorei = gGL.glPixelStorei;
    c.TexImage2D = gGL.glTexImage2D;
    c.CompressedTexImage2D = gGL.glCompressedTexImage2D;
    c.TexSubImage2D = gGL.glTexSubImage2D;
    c.TexParameteri = gGL.glTexParameteri;
    c.ReadPixels = gGL.glReadPixels;
    c.GetIntegerv = gGL.glGetIntegerv;
    c.CopyTexSubImage2D = gGL.glCopyTexSubImage2D;
    c.GenTextures = gGL.glGenTextures;
    c.BindTexture = gGL.glBindTexture;
    c.GenFramebuffers = gGL.glGenFramebuffers;
    c.BindFramebuffer = gGL.glBindFramebuffer;
    c.FramebufferTexture2D = gGL.glFramebufferTexture2D;
    c.FramebufferRenderbuffer = gGL.glFramebufferRenderbuffer;
    c.GetFramebufferAttachmentParameteriv = gGL.glGetFramebufferAttachmentParameteriv;
    c.CheckFramebufferStatus = gGL.glCheckFramebufferStatus;
    c.GenRenderbuffers = gGL.glGenRenderbuffers;
    c.BindRenderbuffer = gGL.glBindRenderbuffer;
    c.RenderbufferStorage = gGL.glRenderbufferStorage;
    c.DeleteRenderbuffers = gGL.glDeleteRenderbuffers;
    c.GenerateMipmap = gGL.glGenerateMipmap;
    return c;
}

inline Calls CallsGLES11()
{
    Calls c;
    c.gles11 = true;
    c.PixelStorei = gGLES.glPixelStorei;
    c.TexImage2D = gGLES.glTexImage2D;
    c.CompressedTexImage2D = gGLES.glCompressedTexImage2D;
    c.TexSubImage2D = gGLES.glTexSubImage2D;
    c.TexParameteri = gGLES.glTexParameteri;
    c.ReadPixels = gGLES.glReadPixels;
    c.GetIntegerv = gGLES.glGetIntegerv;
    c.CopyTexSubImage2D = gGLES.glCopyTexSubImage2D;
    c.GenTextures = gGLES.glGenTextures;
    c.BindTexture = gGLES.glBindTexture;
    // ES 1.1 has framebuffer objects only as an extension, so from here to GenerateMipmap these
    // entries depend on the driver offering it.
    c.GenFramebuffers = gGLES.glGenFramebuffersOES;
    c.BindFramebuffer = gGLES.glBindFramebufferOES;
    c.FramebufferTexture2D = gGLES.glFramebufferTexture2DOES;
    c.FramebufferRenderbuffer = gGLES.glFramebufferRenderbufferOES;
    c.GetFramebufferAttachmentParameteriv = gGLES.glGetFramebufferAttachmentParameterivOES;
    c.CheckFramebufferStatus = gGLES.glCheckFramebufferStatusOES;
    c.GenRenderbuffers = gGLES.glGenRenderbuffersOES;
    c.BindRenderbuffer = gGLES.glBindRenderbufferOES;
    c.RenderbufferStorage = gGLES.glRenderbufferStorageOES;
    c.DeleteRenderbuffers = gGLES.glDeleteRenderbuffersOES;
    c.GenerateMipmap = gGLES.glGenerateMipmapOES;
    return c;
}
} // namespace TexturesGLES
