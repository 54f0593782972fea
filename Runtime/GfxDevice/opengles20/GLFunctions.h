/*
 * Declares the table from two lists of entries, each giving a return type, a name and a parameter
 * list to whatever macro is passed in. The same lists are expanded into the members of
 * GLES2Functions, the indices in GLES2Entry and, in the source file, the name strings, the lookups
 * and the thunks. One added line therefore reaches all of them, and the list it goes into decides
 * whether its absence fails the load or leaves a null pointer. LoadGLES2Functions has to succeed
 * before a call is made through gGL; after that, extension entries still need their own capability
 * test.
 */
#pragma once
// The OpenGL ES 2.0 function table. Every GL call of the engine goes through gGL, so one place decides
// where an entry point comes from (eglGetProcAddress, then the program's own image) and a test layer can
// wrap every call (GLCallLayer.h). Filled once per process by LoadGLES2Functions with a context current
// or not; main thread only afterwards, as GL itself.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "Runtime/GfxDevice/opengles20/GLProcAddress.h"

// The core entry points: loading fails when one is missing.
#define HALVO_GLES2_CORE_ENTRIES(CORE)                                                                       \
    CORE(void, glActiveTexture, (GLenum texture))                                                            \
    CORE(void, glAttachShader, (GLuint program, GLuint shader))                                              \
    CORE(void, glBindAttribLocation, (GLuint program, GLuint index, const GLchar* name))                     \
    CORE(void, glBindBuffer, (GLenum target, GLuint buffer))                                                 \
    CORE(void, glBindFramebuffer, (GLenum target, GLuint framebuffer))                                       \
    CORE(void, glBindRenderbuffer, (GLenum target, GLuint renderbuffer))                                     \
    CORE(void, glBindTexture, (GLenum target, GLuint texture))                                               \
    CORE(void, glBlendColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                      \
    CORE(void, glBlendEquation, (GLenum mode))                                                               \
    CORE(void, glBlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha))                                  \
    CORE(void, glBlendFunc, (GLenum sfactor, GLenum dfactor))                                                \
    CORE(void, glBlendFuncSeparate,                                                                          \
         (GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha))                   \
    CORE(void, glBufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))               \
    CORE(void, glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data))         \
    CORE(GLenum, glCheckFramebufferStatus, (GLenum target))                                                  \
    CORE(void, glClear, (GLbitfield mask))                                                                   \
    CORE(void, glClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                      \
    CORE(void, glClearDepthf, (GLfloat d))                                                                   \
    CORE(void, glClearStencil, (GLint s))                                                                    \
    CORE(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha))               \
    CORE(void, glCompileShader, (GLuint shader))                                                             \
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
    CORE(GLuint, glCreateProgram, ())                                                                        \
    CORE(GLuint, glCreateShader, (GLenum type))                                                              \
    CORE(void, glCullFace, (GLenum mode))                                                                    \
    CORE(void, glDeleteBuffers, (GLsizei n, const GLuint* buffers))                                          \
    CORE(void, glDeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                                \
    CORE(void, glDeleteProgram, (GLuint program))                                                            \
    CORE(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers))                              \
    CORE(void, glDeleteShader, (GLuint shader))                                                              \
    CORE(void, glDeleteTextures, (GLsizei n, const GLuint* textures))                                        \
    CORE(void, glDepthFunc, (GLenum func))                                                                   \
    CORE(void, glDepthMask, (GLboolean flag))                                                                \
    CORE(void, glDepthRangef, (GLfloat n, GLfloat f))                                                        \
    CORE(void, glDetachShader, (GLuint program, GLuint shader))                                              \
    CORE(void, glDisable, (GLenum cap))                                                                      \
    CORE(void, glDisableVertexAttribArray, (GLuint index))                                                   \
    CORE(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count))                                      \
    CORE(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices))               \
    CORE(void, glEnable, (GLenum cap))                                                                       \
    CORE(void, glEnableVertexAttribArray, (GLuint index))                                                    \
    CORE(void, glFinish, ())                                                                                 \
    CORE(void, glFlush, ())                                                                                  \
    CORE(void, glFramebufferRenderbuffer,                                                                    \
         (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer))                 \
    CORE(void, glFramebufferTexture2D,                                                                       \
         (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))                  \
    CORE(void, glFrontFace, (GLenum mode))                                                                   \
    CORE(void, glGenBuffers, (GLsizei n, GLuint * buffers))                                                  \
    CORE(void, glGenerateMipmap, (GLenum target))                                                            \
    CORE(void, glGenFramebuffers, (GLsizei n, GLuint * framebuffers))                                        \
    CORE(void, glGenRenderbuffers, (GLsizei n, GLuint * renderbuffers))                                      \
    CORE(void, glGenTextures, (GLsizei n, GLuint * textures))                                                \
    CORE(void, glGetActiveAttrib,                                                                            \
         (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type,      \
          GLchar * name))                                                                                    \
    CORE(void, glGetActiveUniform,                                                                           \
         (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type,      \
          GLchar * name))                                                                                    \
    CORE(void, glGetAttachedShaders, (GLuint program, GLsizei maxCount, GLsizei * count, GLuint * shaders))  \
    CORE(GLint, glGetAttribLocation, (GLuint program, const GLchar* name))                                   \
    CORE(void, glGetBooleanv, (GLenum pname, GLboolean * data))                                              \
    CORE(void, glGetBufferParameteriv, (GLenum target, GLenum pname, GLint * params))                        \
    CORE(GLenum, glGetError, ())                                                                             \
    CORE(void, glGetFloatv, (GLenum pname, GLfloat * data))                                                  \
    CORE(void, glGetFramebufferAttachmentParameteriv,                                                        \
         (GLenum target, GLenum attachment, GLenum pname, GLint * params))                                   \
    CORE(void, glGetIntegerv, (GLenum pname, GLint * data))                                                  \
    CORE(void, glGetProgramiv, (GLuint program, GLenum pname, GLint * params))                               \
    CORE(void, glGetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))   \
    CORE(void, glGetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint * params))                  \
    CORE(void, glGetShaderiv, (GLuint shader, GLenum pname, GLint * params))                                 \
    CORE(void, glGetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog))     \
    CORE(void, glGetShaderPrecisionFormat,                                                                   \
         (GLenum shadertype, GLenum precisiontype, GLint * range, GLint * precision))                        \
    CORE(void, glGetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * source))       \
    CORE(const GLubyte*, glGetString, (GLenum name))                                                         \
    CORE(void, glGetTexParameterfv, (GLenum target, GLenum pname, GLfloat * params))                         \
    CORE(void, glGetTexParameteriv, (GLenum target, GLenum pname, GLint * params))                           \
    CORE(void, glGetUniformfv, (GLuint program, GLint location, GLfloat * params))                           \
    CORE(void, glGetUniformiv, (GLuint program, GLint location, GLint * params))                             \
    CORE(GLint, glGetUniformLocation, (GLuint program, const GLchar* name))                                  \
    CORE(void, glGetVertexAttribfv, (GLuint index, GLenum pname, GLfloat * params))                          \
    CORE(void, glGetVertexAttribiv, (GLuint index, GLenum pname, GLint * params))                            \
    CORE(void, glGetVertexAttribPointerv, (GLuint index, GLenum pname, void** pointer))                      \
    CORE(void, glHint, (GLenum target, GLenum mode))                                                         \
    CORE(GLboolean, glIsBuffer, (GLuint buffer))                                                             \
    CORE(GLboolean, glIsEnabled, (GLenum cap))                                                               \
    CORE(GLboolean, glIsFramebuffer, (GLuint framebuffer))                                                   \
    CORE(GLboolean, glIsProgram, (GLuint program))                                                           \
    CORE(GLboolean, glIsRenderbuffer, (GLuint renderbuffer))                                                 \
    CORE(GLboolean, glIsShader, (GLuint shader))                                                             \
    CORE(GLboolean, glIsTexture, (GLuint texture))                                                           \
    CORE(void, glLineWidth, (GLfloat width))                                                                 \
    CORE(void, glLinkProgram, (GLuint program))                                                              \
    CORE(void, glPixelStorei, (GLenum pname, GLint param))                                                   \
    CORE(void, glPolygonOffset, (GLfloat factor, GLfloat units))                                             \
    CORE(void, glReadPixels,                                                                                 \
         (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))        \
    CORE(void, glReleaseShaderCompiler, ())                                                                  \
    CORE(void, glRenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height)) \
    CORE(void, glSampleCoverage, (GLfloat value, GLboolean invert))                                          \
    CORE(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height))                                 \
    CORE(void, glShaderBinary,                                                                               \
         (GLsizei count, const GLuint* shaders, GLenum binaryFormat, const void* binary, GLsizei length))    \
    CORE(void, glShaderSource,                                                                               \
         (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))                   \
    CORE(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask))                                         \
    CORE(void, glStencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask))                    \
    CORE(void, glStencilMask, (GLuint mask))                                                                 \
    CORE(void, glStencilMaskSeparate, (GLenum face, GLuint mask))                                            \
    CORE(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                       \
    CORE(void, glStencilOpSeparate, (GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass))               \
    CORE(void, glTexImage2D,                                                                                 \
         (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,     \
          GLenum format, GLenum type, const void* pixels))                                                   \
    CORE(void, glTexParameterf, (GLenum target, GLenum pname, GLfloat param))                                \
    CORE(void, glTexParameterfv, (GLenum target, GLenum pname, const GLfloat* params))                       \
    CORE(void, glTexParameteri, (GLenum target, GLenum pname, GLint param))                                  \
    CORE(void, glTexParameteriv, (GLenum target, GLenum pname, const GLint* params))                         \
    CORE(void, glTexSubImage2D,                                                                              \
         (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,           \
          GLenum format, GLenum type, const void* pixels))                                                   \
    CORE(void, glUniform1f, (GLint location, GLfloat v0))                                                    \
    CORE(void, glUniform1fv, (GLint location, GLsizei count, const GLfloat* value))                          \
    CORE(void, glUniform1i, (GLint location, GLint v0))                                                      \
    CORE(void, glUniform1iv, (GLint location, GLsizei count, const GLint* value))                            \
    CORE(void, glUniform2f, (GLint location, GLfloat v0, GLfloat v1))                                        \
    CORE(void, glUniform2fv, (GLint location, GLsizei count, const GLfloat* value))                          \
    CORE(void, glUniform2i, (GLint location, GLint v0, GLint v1))                                            \
    CORE(void, glUniform2iv, (GLint location, GLsizei count, const GLint* value))                            \
    CORE(void, glUniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2))                            \
    CORE(void, glUniform3fv, (GLint location, GLsizei count, const GLfloat* value))                          \
    CORE(void, glUniform3i, (GLint location, GLint v0, GLint v1, GLint v2))                                  \
    CORE(void, glUniform3iv, (GLint location, GLsizei count, const GLint* value))                            \
    CORE(void, glUniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))                \
    CORE(void, glUniform4fv, (GLint location, GLsizei count, const GLfloat* value))                          \
    CORE(void, glUniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3))                        \
    CORE(void, glUniform4iv, (GLint location, GLsizei count, const GLint* value))                            \
    CORE(void, glUniformMatrix2fv,                                                                           \
         (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                         \
    CORE(void, glUniformMatrix3fv,                                                                           \
         (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                         \
    CORE(void, glUniformMatrix4fv,                                                                           \
         (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value))                         \
    CORE(void, glUseProgram, (GLuint program))                                                               \
    CORE(void, glValidateProgram, (GLuint program))                                                          \
    CORE(void, glVertexAttrib1f, (GLuint index, GLfloat x))                                                  \
    CORE(void, glVertexAttrib1fv, (GLuint index, const GLfloat* v))                                          \
    CORE(void, glVertexAttrib2f, (GLuint index, GLfloat x, GLfloat y))                                       \
    CORE(void, glVertexAttrib2fv, (GLuint index, const GLfloat* v))                                          \
    CORE(void, glVertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z))                            \
    CORE(void, glVertexAttrib3fv, (GLuint index, const GLfloat* v))                                          \
    CORE(void, glVertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w))                 \
    CORE(void, glVertexAttrib4fv, (GLuint index, const GLfloat* v))                                          \
    CORE(void, glVertexAttribPointer,                                                                        \
         (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer)) \
    CORE(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// Extension entry points: null when the implementation lacks them; callers test the capability first.
#define HALVO_GLES2_EXT_ENTRIES(EXT)                                                                         \
    EXT(void*, glMapBufferOES, (GLenum target, GLenum access))                                               \
    EXT(GLboolean, glUnmapBufferOES, (GLenum target))                                                        \
    EXT(void*, glMapBufferRangeEXT, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access))  \
    EXT(void, glGetBufferPointervOES, (GLenum target, GLenum pname, void** params))                          \
    EXT(void, glBindVertexArrayOES, (GLuint array))                                                          \
    EXT(void, glDeleteVertexArraysOES, (GLsizei n, const GLuint* arrays))                                    \
    EXT(void, glGenVertexArraysOES, (GLsizei n, GLuint * arrays))                                            \
    EXT(GLboolean, glIsVertexArrayOES, (GLuint array))                                                       \
    EXT(void, glRenderbufferStorageMultisampleAPPLE,                                                         \
        (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height))              \
    EXT(void, glResolveMultisampleFramebufferAPPLE, ())                                                      \
    EXT(void, glInsertEventMarkerEXT, (GLsizei length, const GLchar* marker))                                \
    EXT(void, glPushGroupMarkerEXT, (GLsizei length, const GLchar* marker))                                  \
    EXT(void, glPopGroupMarkerEXT, ())                                                                       \
    EXT(void, glDiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments))

// One function pointer per listed entry, with no other state. Being a plain aggregate, it can be
// cleared with = {}, which makes every pointer null, and saved or restored with one assignment,
// which is how the thunks are swapped in and out. The members carry the exact GL names, so a call
// reads gGL.glClear(mask), and the call layer can name an entry as &GLES2Functions::glClear. A
// copy taken before the thunks are installed or removed keeps the old pointers, so callers should
// go through gGL at each call.
struct GLES2Functions
{
// For glClear this expands to void(GL_APIENTRY* glClear)(GLbitfield mask); as params already
// brings its own parentheses. An entry without parameters must therefore still pass (), as
// glFinish does. GL_APIENTRY gives the pointer the calling convention of the GL headers, and the
// casts in the loader have to spell the same type. Since the looked-up address is cast without a
// check, a wrong return type or parameter in a list would compile and then misbehave at the call.
#define HALVO_GL_MEMBER(ret, name, params) ret(GL_APIENTRY* name) params;
    // Core entries come first and extension entries follow, as in the index and name expansions.
    // Members are reached by name, so their order does not affect a call, but keeping it the same
    // lets one position mean the same entry everywhere. The macro is undefined right after use, so
    // its name does not leak into files that include this header.
    HALVO_GLES2_CORE_ENTRIES(HALVO_GL_MEMBER)
    HALVO_GLES2_EXT_ENTRIES(HALVO_GL_MEMBER)
#undef HALVO_GL_MEMBER
};

// Entry indices in table order, for call counts: GLES2Entry::glClear.
namespace GLES2Entry
{
// The enumerators have the same spelling as the GL functions, which the GL headers can declare at
// global scope, so the enum sits in a namespace to keep the two apart. It is unscoped, so
// GLES2Entry::glClear converts to int without a cast and can be used directly as an array
// subscript or as the argument of GetGLES2EntryName. Code should not add using namespace
// GLES2Entry, because a bare glClear could then mean either the function or the index.
enum : int
{
// Keeps the name and drops the return type and parameters. With no explicit values the numbering
// starts at 0 and follows the list: glActiveTexture is 0, glAttachShader 1, glBindAttribLocation
// 2. Inserting an entry shifts the index of each one after it, so an index should be written by
// name and not stored as a number that outlives the build.
#define HALVO_GL_INDEX(ret, name, params) name,
    // The extension indices continue straight after the core ones: glMapBufferOES is glViewport +
    // 1. Each expansion ends in a comma, so Count can follow directly and takes the next value,
    // which is the number of entries in both lists; the last valid index, glDiscardFramebufferEXT,
    // is Count - 1. Count sizes the counter array, is checked against the number of names and
    // bounds GetGLES2EntryName, so it has to stay last and without a value of its own.
    HALVO_GLES2_CORE_ENTRIES(HALVO_GL_INDEX) HALVO_GLES2_EXT_ENTRIES(HALVO_GL_INDEX)
#undef HALVO_GL_INDEX
        Count
};
} // namespace GLES2Entry

// The table the engine calls through. All null until LoadGLES2Functions succeeds.
extern GLES2Functions gGL;

// Fills gGL; logs each missing core entry point and answers false when there was one (the table then
// stays unusable). Loading again is allowed and changes nothing once it has succeeded.
bool LoadGLES2Functions();
// True once a load has succeeded, and it stays true for the rest of the process, whether or not
// thunks are installed. It says that the core entries are present and nothing about the extension
// entries, which can still be null. After a failed load it remains false and LoadGLES2Functions
// may be tried again, which repeats the whole lookup.
bool AreGLES2FunctionsLoaded();
// The name of an entry index, or "?" outside the table.
const char* GetGLES2EntryName(int entry);
