/*
 * Builds a small GLSL program that paints geometry in one uniform colour and registers it as the
 * cameras' solid-colour program. Installing first removes the earlier program, then Create
 * compiles, links and looks up both uniforms, and the result goes to SetSolidColorProgram. After
 * that, Bind makes the program current and sends the colour, while the matrix location sits in the
 * builtin indices for the device. gInstalled holds the object between install and uninstall.
 */
#include "Runtime/GfxDevice/opengles20/SolidColorProgramGLES20.h"

#include <string>

#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kSolidColorFile = "Runtime/GfxDevice/opengles20/SolidColorProgramGLES20";

// The attribute and matrix names are repeated as strings in Create, so a rename here must be made
// there too.
const char* const kVertexShader = "attribute highp vec4 _glesVertex;\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                  "}\n";
// GLSL ES gives fragment shaders no default float precision, so the uniform needs its own
// qualifier to compile.
const char* const kFragmentShader = "uniform lowp vec4 u_Color;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_FragColor = u_Color;\n"
                                    "}\n";

// Owned here: set by the install function, deleted by the uninstall function, null in between.
SolidColorProgramGLES20* gInstalled = nullptr;

void LogFailure(const std::string& what)
{
    LogMessageString("Solid-colour program: " + what, 0, kSolidColorFile, __LINE__, kLogModeError, 0);
}

// 0 (logged with the compiler's words) when the shader does not compile.
GLuint CompileShader(GLenum type, const char* text)
{
    const GLuint shader = gGL.glCreateShader(type);
    if (shader == 0)
        return 0;
    gGL.glShaderSource(shader, 1, &text, nullptr);
    gGL.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gGL.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        // Zero-filled and passed one byte short, so the log text is terminated even when GL writes
        // nothing.
        char info[512] = {0};
        gGL.glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
        LogFailure(std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader failed to compile: " +
                   info);
        gGL.glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

SolidColorProgramGLES20* SolidColorProgramGLES20::Create()
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    // Compiled only after the vertex shader succeeded, so a zero fragment name stands for either
    // failure.
    const GLuint fragment = vertex != 0 ? CompileShader(GL_FRAGMENT_SHADER, kFragmentShader) : 0;
    if (fragment == 0)
    {
        if (vertex != 0)
            gGL.glDeleteShader(vertex);
        return nullptr;
    }
    const GLuint program = gGL.glCreateProgram();
    gGL.glAttachShader(program, vertex);
    gGL.glAttachShader(program, fragment);
    // Attribute bindings take effect at link time, so this must come before the link.
    gGL.glBindAttribLocation(program, 0, "_glesVertex");
    LinkProgramGLES20(program);
    // The program keeps what it needs of the shaders.
    gGL.glDeleteShader(vertex);
    gGL.glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A failed link leaves both locations at -1, so the one test below catches it along with a
    // missing uniform.
    const GLint mvp = linked == GL_TRUE ? gGL.glGetUniformLocation(program, "glstate_matrix_mvp") : -1;
    const GLint color = linked == GL_TRUE ? gGL.glGetUniformLocation(program, "u_Color") : -1;
    if (mvp < 0 || color < 0)
    {
        LogFailure("the program did not link");
        DeleteProgramGLES20(program);
        return nullptr;
    }
    SolidColorProgramGLES20* result = new SolidColorProgramGLES20();
    result->m_Program = program;
    result->m_ColorLocation = color;
    BuildBuiltinParamTables();
    SetBuiltinInstanceMatrixIndex(result->m_Indices, "glstate_matrix_mvp", mvp, 4, 4);
    return result;
}

SolidColorProgramGLES20::~SolidColorProgramGLES20()
{
    DeleteProgramGLES20(m_Program);
}

bool SolidColorProgramGLES20::Bind(const ColorRGBAf& color)
{
    if (m_Program == 0)
        return false;
    // Through the device, so it knows which program is current when it prepares the draws.
    UseProgramGLES20(m_Program);
    const float value[4] = {color.r, color.g, color.b, color.a};
    // glUniform calls write to the current program, so the program has to be made current first.
    SetUniformVectorGLES20(m_ColorLocation, 4, value);
    return true;
}

bool InstallSolidColorProgramGLES20()
{
    // Removing the old program first means a failed Create leaves none installed.
    UninstallSolidColorProgramGLES20();
    gInstalled = SolidColorProgramGLES20::Create();
    SetSolidColorProgram(gInstalled);
    return gInstalled != nullptr;
}

void UninstallSolidColorProgramGLES20()
{
    // A program that something else registered since then stays in place. Ours is unregistered
    // before the delete, so the cameras keep no dangling pointer.
    if (GetSolidColorProgram() == gInstalled)
        SetSolidColorProgram(nullptr);
    delete gInstalled;
    gInstalled = nullptr;
}
