/*
 * Answers two environment variables once a frame has been presented. ReportFirstFrame prints its
 * line first and then, for a set file name, has WriteLiveGlPrograms probe the GL program names in
 * turn and write down each program's attributes and sources. The two reports are independent, and
 * a failed dump is only logged.
 */
#include "Classes/FirstFrameReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "Runtime/GfxDevice/opengles20/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Program names are small integers shared with shaders; the frame made far fewer than this.
const GLuint kMaxProgramName = 4096;

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

std::string ShaderSource(GLuint shader)
{
    GLint length = 0;
    gGL.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    // The length GL reports counts the terminating zero, so 1 already means an empty source; the
    // written count used below leaves it out.
    if (length <= 1)
        return std::string();
    std::vector<char> text(static_cast<size_t>(length));
    GLsizei written = 0;
    gGL.glGetShaderSource(shader, length, &written, text.data());
    return std::string(text.data(), static_cast<size_t>(written));
}
} // namespace

bool WriteLiveGlPrograms(const std::string& path)
{
    // Tested before the file is opened, so an existing file is not emptied when there is nothing
    // to ask GL with.
    if (gGL.glIsProgram == nullptr || gGL.glGetAttachedShaders == nullptr || gGL.glGetShaderSource == nullptr)
        return false;
    std::ofstream file(path, std::ios::binary);
    if (!file)
        return false;
    for (GLuint program = 1; program < kMaxProgramName; ++program)
    {
        if (!gGL.glIsProgram(program))
            continue;
        GLuint shaders[2] = {0, 0};
        GLsizei count = 0;
        gGL.glGetAttachedShaders(program, 2, &count, shaders);
        std::string vertex, fragment;
        for (GLsizei i = 0; i < count; ++i)
        {
            GLint type = 0;
            gGL.glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
            (type == GL_VERTEX_SHADER ? vertex : fragment) = ShaderSource(shaders[i]);
        }
        // A program without both sources, for example one whose shaders were detached after
        // linking, cannot be built again from the dump.
        if (vertex.empty() || fragment.empty())
            continue;
        GLint attributes = 0;
        gGL.glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
        file << "program " << attributes << '\n';
        for (GLint i = 0; i < attributes; ++i)
        {
            char name[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            gGL.glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
            file << "attribute " << gGL.glGetAttribLocation(program, name) << ' ' << std::string(name, length)
                 << '\n';
        }
        // The byte count lets a reader take the source whole, line breaks included, without
        // searching for its end.
        file << "vertex " << vertex.size() << '\n' << vertex << '\n';
        file << "fragment " << fragment.size() << '\n' << fragment << '\n';
    }
    return static_cast<bool>(file);
}

void ReportFirstFrame()
{
    if (IsSet(std::getenv("HALVO_REPORT_FIRST_FRAME")))
    {
        std::printf("First frame presented\n");
        // Standard output on a pipe is buffered in full; without the flush the line would sit in
        // the buffer.
        std::fflush(stdout);
    }
    const char* programs = std::getenv("HALVO_FIRST_FRAME_PROGRAMS");
    if (IsSet(programs) && !WriteLiveGlPrograms(programs))
        ConsolePrintf("The first frame's GL programs could not be written to %s\n", programs);
}
