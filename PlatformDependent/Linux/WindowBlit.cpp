/*
 * Copies a texture over the current framebuffer as one textured quad, with a shader path for ES
 * 2.0 and a fixed-function path for ES 1.1. Each path reads the viewport, bindings and
 * capabilities it is about to change, draws the shared quad from client memory, then writes those
 * values back. The ES 2.0 program is built on first use and kept in s_Program until
 * ReleaseWindowBlit, so both need the context that owns it to be current.
 */
#include "PlatformDependent/Linux/WindowBlit.h"

#include "PlatformDependent/Linux/GlesSupport.h"
#include "Runtime/GfxDevice/opengles20/GLES11Functions.h"
#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const GLenum kVertexArrayBindingOES = 0x85B5;

GLuint s_Program = 0;

// Two triangles over the whole framebuffer: position x, y and texture coordinate u, v.
const float kQuad[] = {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
                       -1.0f, 1.0f,  0.0f, 1.0f, 1.0f, 1.0f,  1.0f, 1.0f};

// Returns 0 when compilation fails, after deleting the shader, so the caller has only successful
// shaders to clean up.
GLuint CompileShader(GLenum type, const char* source)
{
    const GLuint shader = gGL.glCreateShader(type);
    gGL.glShaderSource(shader, 1, &source, nullptr);
    gGL.glCompileShader(shader);
    GLint compiled = 0;
    gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        gGL.glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint GetProgram()
{
    if (s_Program != 0)
        return s_Program;
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, "attribute vec2 a_position;\n"
                                                          "attribute vec2 a_uv;\n"
                                                          "varying vec2 v_uv;\n"
                                                          "void main() { v_uv = a_uv; gl_Position = "
                                                          "vec4(a_position, 0.0, 1.0); }\n");
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, "precision mediump float;\n"
                                                              "uniform sampler2D u_texture;\n"
                                                              "varying vec2 v_uv;\n"
                                                              "void main() { gl_FragColor = "
                                                              "texture2D(u_texture, v_uv); }\n");
    if (vertex == 0 || fragment == 0)
    {
        ErrorString("The window copy's shaders do not compile");
        if (vertex != 0)
            gGL.glDeleteShader(vertex);
        if (fragment != 0)
            gGL.glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = gGL.glCreateProgram();
    gGL.glAttachShader(program, vertex);
    gGL.glAttachShader(program, fragment);
    // Attribute locations take effect at link time, so they are bound before it; BlitES2 relies on
    // position being 0 and texture coordinates being 1.
    gGL.glBindAttribLocation(program, 0, "a_position");
    gGL.glBindAttribLocation(program, 1, "a_uv");
    gGL.glLinkProgram(program);
    // GL keeps attached shaders alive until the program goes, so their names can be given up here
    // whether or not the link succeeds.
    gGL.glDeleteShader(vertex);
    gGL.glDeleteShader(fragment);
    GLint linked = 0;
    gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        ErrorString("The window copy's program does not link");
        gGL.glDeleteProgram(program);
        return 0;
    }
    // glUniform1i writes to the current program, so this one must be in use first. It stays
    // current on return, which is why BlitES2 reads the previous program before calling here.
    gGL.glUseProgram(program);
    gGL.glUniform1i(gGL.glGetUniformLocation(program, "u_texture"), 0);
    // Stored only after a successful link; after a failure the value stays 0 and the next call
    // builds again.
    s_Program = program;
    return s_Program;
}

// One capability and whether it was on when the blit began. Only those found on are switched off,
// and only those are switched on again.
struct SavedCapability
{
    GLenum cap;
    GLboolean enabled;
};

void BlitES2(GLuint texture, unsigned systemWidth, unsigned systemHeight)
{
    GLint previousProgram = 0;
    gGL.glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    // Nothing has to be put back when this fails, as GetProgram changes the current program only
    // on success.
    const GLuint program = GetProgram();
    if (program == 0)
        return;
    GLint activeTexture = 0, boundTexture = 0, arrayBuffer = 0, vertexArray = 0;
    GLint viewport[4] = {};
    gGL.glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // The texture binding belongs to the active unit, so unit 0 is selected before its binding is
    // read; the sampler uniform points at that unit.
    gGL.glActiveTexture(GL_TEXTURE0);
    gGL.glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    gGL.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    gGL.glGetIntegerv(GL_VIEWPORT, viewport);
    // The entry point is null without the vertex array extension. Array object 0 is bound before
    // the attribute flags are read, because those flags belong to the bound object and the
    // caller's object must stay untouched.
    if (gGL.glBindVertexArrayOES != nullptr)
    {
        gGL.glGetIntegerv(kVertexArrayBindingOES, &vertexArray);
        gGL.glBindVertexArrayOES(0);
    }
    SavedCapability caps[] = {{GL_BLEND, 0},        {GL_DEPTH_TEST, 0},   {GL_SCISSOR_TEST, 0},
                              {GL_CULL_FACE, 0},    {GL_STENCIL_TEST, 0}, {GL_DITHER, 0}};
    for (SavedCapability& saved : caps)
    {
        saved.enabled = gGL.glIsEnabled(saved.cap);
        if (saved.enabled)
            gGL.glDisable(saved.cap);
    }
    GLboolean colorMask[4] = {};
    gGL.glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    // A mask left by the frame would keep some channels of the copy from being written.
    gGL.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint attribEnabled[2] = {};
    for (GLuint i = 0; i < 2; ++i)
        gGL.glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled[i]);

    gGL.glUseProgram(program);
    gGL.glBindTexture(GL_TEXTURE_2D, texture);
    // With a buffer bound, the attribute pointers below would be taken as offsets into it instead
    // of addresses in kQuad.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glViewport(0, 0, static_cast<GLsizei>(systemWidth), static_cast<GLsizei>(systemHeight));
    gGL.glEnableVertexAttribArray(0);
    gGL.glEnableVertexAttribArray(1);
    // Each vertex is four floats, so the stride is 16 bytes; the texture coordinates start two
    // floats in, at kQuad + 2.
    gGL.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), kQuad);
    gGL.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), kQuad + 2);
    gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // Must come before the caller's array object is bound again, since the flags were read from
    // object 0.
    for (GLuint i = 0; i < 2; ++i)
        if (attribEnabled[i] == 0)
            gGL.glDisableVertexAttribArray(i);
    gGL.glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    for (const SavedCapability& saved : caps)
        if (saved.enabled)
            gGL.glEnable(saved.cap);
    gGL.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gGL.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    // The old texture goes back while unit 0 is still active; only then is the caller's unit
    // selected.
    gGL.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    gGL.glActiveTexture(static_cast<GLenum>(activeTexture));
    gGL.glUseProgram(static_cast<GLuint>(previousProgram));
    if (gGL.glBindVertexArrayOES != nullptr)
        gGL.glBindVertexArrayOES(static_cast<GLuint>(vertexArray));
}

void BlitES11(GLuint texture, unsigned systemWidth, unsigned systemHeight)
{
    GLint viewport[4] = {};
    gGLES.glGetIntegerv(GL_VIEWPORT, viewport);
    GLint boundTexture = 0;
    // Texture binding, texture enable and the texture matrix are per unit, and the coordinate
    // array follows the client's active unit, so both selectors move to unit 0 before anything is
    // read.
    gGLES.glActiveTexture(GL_TEXTURE0);
    gGLES.glClientActiveTexture(GL_TEXTURE0);
    gGLES.glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    const GLboolean textureEnabled = gGLES.glIsEnabled(GL_TEXTURE_2D);
    GLint arrayBuffer = 0;
    gGLES.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    const GLboolean vertexArray = gGLES.glIsEnabled(GL_VERTEX_ARRAY);
    const GLboolean uvArray = gGLES.glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    // Lighting, fog and the alpha test are fixed-function stages that could change or drop the
    // copied pixels.
    SavedCapability caps[] = {{GL_BLEND, 0},     {GL_DEPTH_TEST, 0}, {GL_SCISSOR_TEST, 0}, {GL_CULL_FACE, 0},
                              {GL_LIGHTING, 0},  {GL_FOG, 0},        {GL_ALPHA_TEST, 0}};
    for (SavedCapability& saved : caps)
    {
        saved.enabled = gGLES.glIsEnabled(saved.cap);
        if (saved.enabled)
            gGLES.glDisable(saved.cap);
    }
    gGLES.glViewport(0, 0, static_cast<GLsizei>(systemWidth), static_cast<GLsizei>(systemHeight));
    // With all three matrices at identity, kQuad's corners at -1 and 1 land on the viewport's
    // edges and its texture coordinates pass through unchanged. Each push is matched by a pop in
    // the same mode after the draw.
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE})
    {
        gGLES.glMatrixMode(mode);
        gGLES.glPushMatrix();
        gGLES.glLoadIdentity();
    }
    gGLES.glEnable(GL_TEXTURE_2D);
    gGLES.glBindTexture(GL_TEXTURE_2D, texture);
    // Replace mode takes the texture's colour as it is, without mixing in the current vertex
    // colour.
    gGLES.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGLES.glEnableClientState(GL_VERTEX_ARRAY);
    gGLES.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGLES.glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), kQuad);
    gGLES.glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), kQuad + 2);
    gGLES.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (!vertexArray)
        gGLES.glDisableClientState(GL_VERTEX_ARRAY);
    if (!uvArray)
        gGLES.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    for (GLenum mode : {GL_TEXTURE, GL_MODELVIEW, GL_PROJECTION})
    {
        gGLES.glMatrixMode(mode);
        gGLES.glPopMatrix();
    }
    gGLES.glMatrixMode(GL_MODELVIEW);
    gGLES.glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    gGLES.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    if (!textureEnabled)
        gGLES.glDisable(GL_TEXTURE_2D);
    for (const SavedCapability& saved : caps)
        if (saved.enabled)
            gGLES.glEnable(saved.cap);
    gGLES.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
} // namespace

// Texture 0 and any other api value draw nothing. The caller chooses the target: the quad goes to
// whichever framebuffer is bound.
void DrawTextureOverWindow(int api, unsigned texture, unsigned width, unsigned height)
{
    if (texture == 0)
        return;
    if (api == kGlesApi20)
        BlitES2(texture, width, height);
    else if (api == kGlesApi11)
        BlitES11(texture, width, height);
}

void ReleaseWindowBlit()
{
    // The function pointer is tested because the ES 2.0 table may not be loaded. The name is
    // cleared in either case, so a later blit builds a new program in its own context.
    if (s_Program != 0 && gGL.glDeleteProgram != nullptr)
        gGL.glDeleteProgram(s_Program);
    s_Program = 0;
}
