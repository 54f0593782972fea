// halvo-sample-data OUTPUT_FOLDER [GLES_VERSION]: writes the sample Data folder the player starts from; the
// player settings ask for OpenGL ES 2.0 (1, the default) or ES 1.1 (0).
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleScripts.h"

#if HALVO_SANITIZED
#include "Runtime/Mono/ScriptingSanitizerOptions.h"

// The sanitizer settings the embedded scripting runtime needs (ScriptingSanitizerOptions.h), its
// never-freed memory kept out of the leak report.
extern "C" const char* __asan_default_options()
{
    return HALVO_SCRIPTING_ASAN_OPTIONS;
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_SAMPLE_LSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv)
{
    const bool versionGiven = argc == 3 && (std::string(argv[2]) == "0" || std::string(argv[2]) == "1");
    if (argc != 2 && !versionGiven)
    {
        std::fprintf(stderr, "usage: halvo-sample-data OUTPUT_FOLDER [GLES_VERSION (0 or 1)]\n");
        return 2;
    }
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    SampleDataOptions options;
    if (versionGiven)
        options.targetGlesGraphics = argv[2][0] - '0';
    bool scriptsAdded = StartSampleScriptRuntime(argv[1]);
    options.addObjects = [&](DataFolderWriter& writer, std::vector<Object*>& made)
    { scriptsAdded = scriptsAdded && AddSampleScriptObjects(writer, made); };
    const bool written = scriptsAdded && WriteSampleDataFolder(argv[1], options) && scriptsAdded;
    StopSampleScriptRuntime();
    GetMemoryManager().ThreadCleanup();
    return written ? 0 : 1;
}
