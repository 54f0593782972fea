// libFuzzer target for what program text from shader assets goes through before GL sees it: block
// extraction and the fog patch. The first input byte picks the fog mode (1 to 3) and the per-vertex
// colour flag; the rest is the program text after its "!!GLES" marker.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/opengles20/GLSLUtilitiesGLES20.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsetup::InitializeFuzzerThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int fogMode = 1 + data[0] % 3;
    const bool perVertexColor = (data[0] & 4) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string remainder = text;
    const std::string block = ExtractDefineBlock("VERTEX", text, &remainder);
    // A found block and the remainder come from the text: together never longer than it.
    if (block.size() + remainder.size() > text.size())
        __builtin_trap();

    std::string vertex, fragment;
    SplitGLSLProgramText(text, vertex, fragment);
    if (PatchGLSLForFog(vertex, fragment, fogMode, perVertexColor))
    {
        // A patched pair declares the fog inputs and writes the output through the copy.
        if (vertex.find("_halvo_FogVar") == std::string::npos ||
            fragment.find("lowp vec4 _patchFragColor;\n") == std::string::npos ||
            fragment.find(" = _patchFragColor;\n") == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
