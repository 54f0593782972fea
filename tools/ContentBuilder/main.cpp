// halvo-content OUT [--probe] [--builders ASSEMBLY]: writes the game's Data folder OUT from the C# scene
// builders (OUT/Managed must hold the engine, the game assemblies and the class libraries). --builders runs
// another builder assembly than the build's. Exit 0 written, 1 refused (logged), 2 usage.
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "tools/ContentBuilder/ContentBuild.h"

#if HALVO_SANITIZED
// The sanitizer settings the embedded scripting runtime needs (docs/scripting-runtime.md).
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_CONTENT_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: halvo-content OUT [--probe] [--builders ASSEMBLY]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    ContentBuildOptions options;
    options.builderAssembly = HALVO_CONTENT_BUILDERS;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--probe")
            options.probe = true;
        else if (argument == "--builders" && i + 1 < argc)
            options.builderAssembly = argv[++i];
        else if (!argument.empty() && argument[0] != '-' && options.dataFolder.empty())
            options.dataFolder = argument;
        else
            return Usage();
    }
    if (options.dataFolder.empty())
        return Usage();
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    const int status = BuildGameContent(options);
    GetMemoryManager().ThreadCleanup();
    return status;
}
