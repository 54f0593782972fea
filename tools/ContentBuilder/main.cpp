// halvo-content OUT [--probe] [--builders ASSEMBLY] [--scenes NAME,...]: writes the game's Data folder OUT
// from the C# scene builders (OUT/Managed must hold the engine, the game assemblies and the class
// libraries). --builders runs another builder assembly than the build's; --scenes builds the resources and
// only the named scenes and writes nothing (a check). Exit 0 written (or checked), 1 refused (logged), 2
// usage.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "tools/ContentBuilder/ContentBuild.h"

#if HALVO_SANITIZED
#include "Runtime/Mono/ScriptingSanitizerOptions.h"

// The sanitizer settings the embedded scripting runtime needs (ScriptingSanitizerOptions.h); the
// runtime's frame the leak suppression matches lies near the top of the eight-frame stacks.
extern "C" const char* __asan_default_options()
{
    return HALVO_SCRIPTING_ASAN_OPTIONS;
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
    std::fprintf(stderr, "usage: halvo-content OUT [--probe] [--builders ASSEMBLY] [--scenes NAME,...]\n");
    return 2;
}

// The comma-separated names; false when one is empty.
bool SplitNames(const std::string& list, std::vector<std::string>& names)
{
    size_t start = 0;
    for (;;)
    {
        const size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (names.back().empty())
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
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
        else if (argument == "--scenes" && i + 1 < argc && options.scenes.empty())
        {
            if (!SplitNames(argv[++i], options.scenes))
                return Usage();
        }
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
