/*
 * Describes each ES 1.1 entry point once, as a return type, a name and a parenthesised parameter
 * list, and lets the including code expand those lists into whatever it needs. Here they become
 * the members of the table struct and the entry indices; the source file expands them again into
 * the name strings, the lookups and the thunks. A new entry point therefore needs just one new
 * line in the right list, and the rest follows when everything is rebuilt. Which list a line
 * stands in decides what a failed lookup means, not the suffix of its name: glPointSizePointerOES
 * is in the core list, so loading fails without it. The parentheses around the parameters matter,
 * because they carry the commas inside them through the macro as a single argument.
 */
#pragma once
// The OpenGL ES 1.1 function table, the twin of GLFunctions.h for the fixed-function device: every ES 1.1
// call goes through gGLES, filled by LoadGLES11Functions, and the test layer (GLCallLayer.h) wraps it the
// same way. Main thread only, as GL itself.

#include <GLES/gl.h>
#include <GLES/glext.h>

// The core entry points: loading fails when one is missing.
#define HALVO_GLES11_CORE_ENTRIES(CORE)                                                                      \
    CORE(void, glAlphaFunc, (GLenum func, GLfloat ref))                                                      \
    CORE(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                      \
    CORE(void, glClearDepthf, (GLfloat d))                                                                   \
    CORE(void, glClipPlanef, (GLenum p, const GLfloat* eqn))                                                 \
    CORE(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                         \
    CORE(void, glDepthRangef, (GLfloat n, GLfloat f))                                                        \
    CORE(void, glFogf, (GLenum pname, GLfloat param))                                                        \
    CORE(void, glFogfv, (GLenum pname, const GLfloat* params))                                               \
    CORE(void, glFrustumf, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f))               \
    CORE(void, glGetClipPlanef, (GLenum plane, GLfloat * equation))                                          \
    CORE(void, glGetFloatv, (GLenum pname, GLfloat * data))                                                  \
    CORE(void, glGetLightfv, (GLenum light, GLenum pname, GLfloat * params))                                 \
    CORE(void, glGetMaterialfv, (GLenum face, GLenum pname, GLfloat * params))                               \
    CORE(void, glGetTexEnvfv, (GLenum target, GLenum pname, GLfloat * params))                               \
    CORE(void, glGetTexParameterfv, (GLenum target, GLenum pname, GLfloat * params))                         \
    CORE(void, glLightModelf, (GLenum pname, GLfloat param))                                                 \
    CORE(void, glLightModelfv, (GLenum pname, const GLfloat* params))                                        \
    CORE(void, glLightf, (GLenum light, GLenum pname, GLfloat param))                                        \
    CORE(void, glLightfv, (GLenum light, GLenum pname, const GLfloat* params))                               \
    CORE(void, glLineWidth, (GLfloat width))                                                                 \
    CORE(void, glLoadMatrixf, (const GLfloat* m))                                                            \
    CORE(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param))                                      \
    CORE(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat* params))                             \
    CORE(void, glMultMatrixf, (const GLfloat* m))                                                            \
    CORE(void, glMultiTexCoord4f, (GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q))               \
    CORE(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz))                                             \
    CORE(void, glOrthof, (GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f))                 \
    CORE(void, glPointParameterf, (GLenum pname, GLfloat param))                                             \
    CORE(void, glPointParameterfv, (GLenum pname, const GLfloat* params))                                    \
    CORE(void, glPointSize, (GLfloat size))                                                                  \
    CORE(void, glPolygonOffset, (GLfloat factor, GLfloat units))                                             \
    CORE(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                                  \
    CORE(void, glScalef, (GLfloat x, GLfloat y, GLfloat z))                                                  \
    CORE(void, glTexEnvf, (GLenum target, GLenum pname, GLfloat param))                                      \
    CORE(void, glTexEnvfv, (GLenum target, GLenum pname, const GLfloat* params))                             \
    CORE(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                                \
    CORE(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params))                       \
    CORE(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z))                                              \
    CORE(void, glActiveTexture, (GLenum texture))                                                            \
    CORE(void, glAlphaFuncx, (GLenum func, GLfixed ref))                                                     \
    CORE(void, glBindBuffer, (GLenum target, GLuint buffer))                                                 \
    CORE(void, glBindTexture, (GLenum target, GLuint texture))                                               \
    CORE(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                \
    CORE(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))               \
    CORE(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))         \
    CORE(void, glClear, (GLbitfield mask))                                                                   \
    CORE(void, glClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha))                     \
    CORE(void, glClearDepthx, (GLfixed depth))                                                               \
    CORE(void, glClearStencil, (GLint s))                                                                    \
    CORE(void, glClientActiveTexture, (GLenum texture))                                                      \
    CORE(void, glClipPlanex, (GLenum plane, const GLfixed* equation))                                        \
    CORE(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha))                        \
    CORE(void, glColor4x, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha))                         \
    CORE(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))               \
    CORE(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))               \
    CORE(void, glCompressedTexImage2D,                                                                       \
         (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,    \
          GLsizei imageSize, const void* data))                                                              \
    CORE(void, glCompressedTexSubImage2D,                                                                    \
         (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,           \
          GLenum format, GLsizei imageSize, const void* data))                                               \
    CORE(void, glCopyTexImage2D,                                                                             \
         (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,                \
          GLsizei height, GLint border))                                                                     \
    CORE(void, glCopyTexSubImage2D,                                                                          \
         (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,         \
          GLsizei height))                                                                                   \
    CORE(void, glCullFace, (GLenum mode))                                                                    \
    CORE(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                          \
    CORE(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                        \
    CORE(void, glDepthFunc, (GLenum func))                                                                   \
    CORE(void, glDepthMask, (GLboolean flag))                                                                \
    CORE(void, glDepthRangex, (GLfixed n, GLfixed f))                                                        \
    CORE(void, glDisable, (GLenum cap))                                                                      \
    CORE(void, glDisableClientState, (GLenum array))                                                         \
    CORE(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                      \
    CORE(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))               \
    CORE(void, glEnable, (GLenum cap))                                                                       \
    CORE(void, glEnableClientState, (GLenum array))                                                          \
    CORE(void, glFinish, ())                                                                                 \
    CORE(void, glFlush, ())                                                                                  \
    CORE(void, glFogx, (GLenum pname, GLfixed param))                                                        \
    CORE(void, glFogxv, (GLenum pname, const GLfixed* param))                                                \
    CORE(void, glFrontFace, (GLenum mode))                                                                   \
    CORE(void, glFrustumx, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f))               \
    CORE(void, glGetBooleanv, (GLenum pname, GLboolean * data))                                              \
    CORE(void, glGetBufferParameteriv, (GLenum target, GLenum pname, GLint * params))                        \
    CORE(void, glGetClipPlanex, (GLenum plane, GLfixed * equation))                                          \
    CORE(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                                  \
    CORE(void, glGenTextures, (GLsizei n, GLuint * textures))                                                \
    CORE(GLenum, glGetError, ())                                                                             \
    CORE(void, glGetFixedv, (GLenum pname, GLfixed * params))                                                \
    CORE(void, glGetIntegerv, (GLenum pname, GLint * data))                                                  \
    CORE(void, glGetLightxv, (GLenum light, GLenum pname, GLfixed * params))                                 \
    CORE(void, glGetMaterialxv, (GLenum face, GLenum pname, GLfixed * params))                               \
    CORE(void, glGetPointerv, (GLenum pname, void** params))                                                 \
    CORE(const GLubyte*, glGetString, (GLenum name))                                                         \
    CORE(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint * params))                                 \
    CORE(void, glGetTexEnvxv, (GLenum target, GLenum pname, GLfixed * params))                               \
    CORE(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint * params))                           \
    CORE(void, glGetTexParameterxv, (GLenum target, GLenum pname, GLfixed * params))                         \
    CORE(void, glHint, (GLenum target, GLenum mode))                                                         \
    CORE(GLboolean, glIsBuffer, (GLuint buffer))                                                             \
    CORE(GLboolean, glIsEnabled, (GLenum cap))                                                               \
    CORE(GLboolean, glIsTexture, (GLuint texture))                                                           \
    CORE(void, glLightModelx, (GLenum pname, GLfixed param))                                                 \
    CORE(void, glLightModelxv, (GLenum pname, const GLfixed* param))                                         \
    CORE(void, glLightx, (GLenum light, GLenum pname, GLfixed param))                                        \
    CORE(void, glLightxv, (GLenum light, GLenum pname, const GLfixed* params))                               \
    CORE(void, glLineWidthx, (GLfixed width))                                                                \
    CORE(void, glLoadIdentity, ())                                                                           \
    CORE(void, glLoadMatrixx, (const GLfixed* m))                                                            \
    CORE(void, glLogicOp, (GLenum opcode))                                                                   \
    CORE(void, glMaterialx, (GLenum face, GLenum pname, GLfixed param))                                      \
    CORE(void, glMaterialxv, (GLenum face, GLenum pname, const GLfixed* param))                              \
    CORE(void, glMatrixMode, (GLenum mode))                                                                  \
    CORE(void, glMultMatrixx, (const GLfixed* m))                                                            \
    CORE(void, glMultiTexCoord4x, (GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q))              \
    CORE(void, glNormal3x, (GLfixed nx, GLfixed ny, GLfixed nz))                                             \
    CORE(void, glNormalPointer, (GLenum type, GLsizei stride, const void* pointer))                          \
    CORE(void, glOrthox, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f))                 \
    CORE(void, glPixelStorei, (GLenum pname, GLint param))                                                   \
    CORE(void, glPointParameterx, (GLenum pname, GLfixed param))                                             \
    CORE(void, glPointParameterxv, (GLenum pname, const GLfixed* params))                                    \
    CORE(void, glPointSizex, (GLfixed size))                                                                 \
    CORE(void, glPolygonOffsetx, (GLfixed factor, GLfixed units))                                            \
    CORE(void, glPopMatrix, ())                                                                              \
    CORE(void, glPushMatrix, ())                                                                             \
    CORE(void, glReadPixels,                                                                                 \
         (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))        \
    CORE(void, glRotatex, (GLfixed angle, GLfixed x, GLfixed y, GLfixed z))                                  \
    CORE(void, glSampleCoverage, (GLfloat value, GLboolean invert))                                          \
    CORE(void, glSampleCoveragex, (GLclampx value, GLboolean invert))                                        \
    CORE(void, glScalex, (GLfixed x, GLfixed y, GLfixed z))                                                  \
    CORE(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                 \
    CORE(void, glShadeModel, (GLenum mode))                                                                  \
    CORE(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask))                                         \
    CORE(void, glStencilMask, (GLuint mask))                                                                 \
    CORE(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                       \
    CORE(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))            \
    CORE(void, glTexEnvi, (GLenum target, GLenum pname, GLint param))                                        \
    CORE(void, glTexEnvx, (GLenum target, GLenum pname, GLfixed param))                                      \
    CORE(void, glTexEnviv, (GLenum target, GLenum pname, const GLint* params))                               \
    CORE(void, glTexEnvxv, (GLenum target, GLenum pname, const GLfixed* params))                             \
    CORE(void, glTexImage2D,                                                                                 \
         (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,     \
          GLenum format, GLenum type, const void* pixels))                                                   \
    CORE(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                  \
    CORE(void, glTexParameterx, (GLenum target, GLenum pname, GLfixed param))                                \
    CORE(void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params))                         \
    CORE(void, glTexParameterxv, (GLenum target, GLenum pname, const GLfixed* params))                       \
    CORE(void, glTexSubImage2D,                                                                              \
         (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,           \
          GLenum format, GLenum type, const void* pixels))                                                   \
    CORE(void, glTranslatex, (GLfixed x, GLfixed y, GLfixed z))                                              \
    CORE(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer))              \
    CORE(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))                                \
    CORE(void, glPointSizePointerOES, (GLenum type, GLsizei stride, const void* pointer))

// Extension entry points: null when the implementation lacks them; callers test the capability first.
#define HALVO_GLES11_EXT_ENTRIES(EXT)                                                                        \
    EXT(GLboolean, glIsRenderbufferOES, (GLuint renderbuffer))                                               \
    EXT(void, glBindRenderbufferOES, (GLenum target, GLuint renderbuffer))                                   \
    EXT(void, glDeleteRenderbuffersOES, (GLsizei n, const GLuint* renderbuffers))                            \
    EXT(void, glGenRenderbuffersOES, (GLsizei n, GLuint * renderbuffers))                                    \
    EXT(void, glRenderbufferStorageOES,                                                                      \
        (GLenum target, GLenum internalformat, GLsizei width, GLsizei height))                               \
    EXT(void, glGetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint * params))                \
    EXT(GLboolean, glIsFramebufferOES, (GLuint framebuffer))                                                 \
    EXT(void, glBindFramebufferOES, (GLenum target, GLuint framebuffer))                                     \
    EXT(void, glDeleteFramebuffersOES, (GLsizei n, const GLuint* framebuffers))                              \
    EXT(void, glGenFramebuffersOES, (GLsizei n, GLuint * framebuffers))                                      \
    EXT(GLenum, glCheckFramebufferStatusOES, (GLenum target))                                                \
    EXT(void, glFramebufferRenderbufferOES,                                                                  \
        (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                  \
    EXT(void, glFramebufferTexture2DOES,                                                                     \
        (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                   \
    EXT(void, glGetFramebufferAttachmentParameterivOES,                                                      \
        (GLenum target, GLenum attachment, GLenum pname, GLint * params))                                    \
    EXT(void, glGenerateMipmapOES, (GLenum target))                                                          \
    EXT(void*, glMapBufferOES, (GLenum target, GLenum access))                                               \
    EXT(GLboolean, glUnmapBufferOES, (GLenum target))                                                        \
    EXT(void, glGetBufferPointervOES, (GLenum target, GLenum pname, void** params))                          \
    EXT(void, glBindVertexArrayOES, (GLuint array))                                                          \
    EXT(void, glDeleteVertexArraysOES, (GLsizei n, const GLuint* arrays))                                    \
    EXT(void, glGenVertexArraysOES, (GLsizei n, GLuint * arrays))                                            \
    EXT(GLboolean, glIsVertexArrayOES, (GLuint array))                                                       \
    EXT(void, glInsertEventMarkerEXT, (GLsizei length, const GLchar* marker))                                \
    EXT(void, glPushGroupMarkerEXT, (GLsizei length, const GLchar* marker))                                  \
    EXT(void, glPopGroupMarkerEXT, ())                                                                       \
    EXT(void, glDiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments))

// A plain aggregate of function pointers, and it has to stay one: loading, installing thunks and
// removing them each assign the whole struct, and an empty initialiser is what makes every entry
// null. Call through the table each time, as in gGLES.glClear(mask), and don't keep a copied
// pointer. One copied before the thunks go in bypasses counting, recording and error checks, and
// one copied while they are in place still runs the thunk after they have been removed.
struct GLES11Functions
{
// For glClear this gives void(GL_APIENTRY* glClear) (GLbitfield mask); so the member bears the
// name of the GL function. The loader casts the address it looked up to this same type, and
// nothing compares it with the prototype in the GL headers. A wrong parameter or return type in a
// list would compile and then go wrong at the call, so copy the signature exactly. The thunks also
// take their own parameters and result from the member's type, and need no change when a signature
// does.
#define HALVO_GL_MEMBER(ret, name, params) ret(GL_APIENTRY* name) params;
    // The order of the members carries no meaning of its own, since the code reaches them by name
    // or by member pointer. The order that counts is that of the enum and the name strings, which
    // must agree with each other. Every line in either list adds a member, whether or not the
    // driver has the function, so an absent extension shows as a null pointer at run time and not
    // as a compile error.
    HALVO_GLES11_CORE_ENTRIES(HALVO_GL_MEMBER)
    HALVO_GLES11_EXT_ENTRIES(HALVO_GL_MEMBER)
#undef HALVO_GL_MEMBER
};

// Entry indices in table order, for call counts: GLES11Entry::glClear.
namespace GLES11Entry
{
// The enumerators are unscoped so that they convert to int without a cast, as the thunk's Entry
// parameter, the array bounds and the name lookup need. The surrounding namespace is what keeps
// them apart from the functions of the same names that the GL header declares at global scope;
// without it, glClear would be declared twice as two different things. Inside this namespace a
// bare glClear means the index and not the function.
enum : int
{
// Only the name is used here; the return type and the parameters are dropped. Each entry expands
// to its name and a comma, so the numbers run from zero in list order: glAlphaFunc is 0,
// glClearColor is 1, glClearDepthf is 2. The comma after the last entry is also what separates it
// from Count.
#define HALVO_GL_INDEX(ret, name, params) name,
    // Core entries come first and the extensions carry on from them, so glIsRenderbufferOES is one
    // more than glPointSizePointerOES, and Count, which has no value of its own, ends up one more
    // than glDiscardFramebufferEXT. That makes Count the number of entries and the right size for
    // an array indexed by them. Adding or moving a line shifts the index of the entries after it,
    // so use the enumerators and don't store the numbers where another build would read them.
    HALVO_GLES11_CORE_ENTRIES(HALVO_GL_INDEX) HALVO_GLES11_EXT_ENTRIES(HALVO_GL_INDEX)
#undef HALVO_GL_INDEX
        Count
};
} // namespace GLES11Entry

// The table the ES 1.1 device calls through. All null until LoadGLES11Functions succeeds.
extern GLES11Functions gGLES;

// Fills gGLES through GetGLProcAddress (GLFunctions.h); logs each missing core entry point and answers
// false when there was one. Loading again changes nothing once it has succeeded.
bool LoadGLES11Functions();
// True from the first successful load onwards; nothing in the loader or the thunk code sets it
// back, and swapping thunks in or out doesn't affect it. It vouches for the core entries only: an
// extension entry can still be null when this answers true. After a failed load it stays false,
// and LoadGLES11Functions can be called again.
bool AreGLES11FunctionsLoaded();
// The name of an entry index, or "?" outside the table.
const char* GetGLES11EntryName(int entry);
