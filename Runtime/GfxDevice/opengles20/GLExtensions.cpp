/*
 * Answers whether the current context offers an extension: HasGLExtension fetches the driver's
 * string once into file-level state and hands it to FindExtensionToken, which accepts whole words
 * alone. ResetGLExtensionCache drops the kept string, so the next query fetches again.
 */
#include "Runtime/GfxDevice/opengles20/GLExtensions.h"

#include <cstring>
#include <string>

#include "Runtime/GfxDevice/opengles20/GLFunctions.h"

namespace
{
bool gHaveExtensions = false;
std::string gExtensions;
} // namespace

bool FindExtensionToken(const char* text, const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr || text == nullptr)
        return false;
    const size_t length = std::strlen(name);
    const char* start = text;
    // strstr also hits inside longer names: searching "GL_OES_a" in "GL_OES_ab GL_OES_a" first
    // hits at 0, where the next character is 'b' (0x62, 0x42 with bit 5 cleared), so the search
    // goes on to the hit at 10, which ends the text and matches.
    while (const char* hit = std::strstr(start, name))
    {
        const bool startsWord = hit == text || hit[-1] == ' ';
        // A blank (0x20) or the end (0) after the name: both are zero with bit 5 cleared.
        const bool endsWord = (hit[length] & ~0x20) == 0;
        if (startsWord && endsWord)
            return true;
        // Skipping the whole hit loses no match: the name holds no blank, so no word can begin
        // inside it. As the name is not empty, the search also moves forward each time.
        start = hit + length;
    }
    return false;
}

bool HasGLExtension(const char* name)
{
    if (!gHaveExtensions)
    {
        const GLubyte* text = gGL.glGetString != nullptr ? gGL.glGetString(GL_EXTENSIONS) : nullptr;
        if (text == nullptr)
            return false;
        // Copied into our own string, so later queries do not depend on the driver's pointer. The
        // flag is set after the copy and not on failure, which is what makes a later call ask
        // again.
        gExtensions = reinterpret_cast<const char*>(text);
        gHaveExtensions = true;
    }
    return FindExtensionToken(gExtensions.c_str(), name);
}

void ResetGLExtensionCache()
{
    gHaveExtensions = false;
    gExtensions.clear();
}
