// halvo-probe-data DATA_FOLDER MANAGED_FOLDER PROBE_ASSEMBLY PROFILE CLASS...: writes a player Data folder
// whose first level is the sample level plus one game object per probe class (named after the class,
// without its namespace), each running its class from the probe assembly with the fields of a fresh
// instance. The folder's MonoManager lists a script for every behaviour and scriptable object class of the
// probe assembly. The Managed folder links every file of MANAGED_FOLDER and holds a copy of the probe assembly
// (and its symbols); PROFILE ("-" for none) is copied in as the folder's DeviceProfile.json.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "tools/SampleData/SampleDataWriter.h"
#include "tools/SampleData/SampleScripts.h"

#if HALVO_SANITIZED
#include "Runtime/Mono/ScriptingSanitizerOptions.h"

// The sanitizer settings the embedded scripting runtime needs (ScriptingSanitizerOptions.h).
extern "C" const char* __asan_default_options()
{
    return HALVO_SCRIPTING_ASAN_OPTIONS;
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_PROBE_LSAN_SUPPRESSIONS;
}
#endif

namespace fs = std::filesystem;

namespace
{
bool Fail(const std::string& message)
{
    std::fprintf(stderr, "halvo-probe-data: %s\n", message.c_str());
    return false;
}

// Links the build's Managed folder entry by entry, so the probe assembly can sit beside them.
bool MakeManagedFolder(const fs::path& data, const fs::path& managed, const fs::path& assembly)
{
    std::error_code error;
    const fs::path target = data / "Managed";
    fs::create_directories(target, error);
    if (error)
        return Fail("can't make " + target.string() + ": " + error.message());
    for (const fs::directory_entry& entry : fs::directory_iterator(managed, error))
    {
        const fs::path name = entry.path().filename();
        if (name == assembly.filename() || name.string() == assembly.filename().string() + ".mdb")
            continue;
        fs::create_symlink(fs::absolute(entry.path()), target / name, error);
        if (error)
            return Fail("can't link " + name.string() + ": " + error.message());
    }
    if (error)
        return Fail("can't read " + managed.string() + ": " + error.message());
    fs::copy_file(assembly, target / assembly.filename(), fs::copy_options::overwrite_existing, error);
    if (error)
        return Fail("can't copy " + assembly.string() + ": " + error.message());
    const fs::path symbols = assembly.string() + ".mdb";
    if (fs::exists(symbols))
        fs::copy_file(symbols, target / symbols.filename(), fs::copy_options::overwrite_existing, error);
    return !error || Fail("can't copy " + symbols.string() + ": " + error.message());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: halvo-probe-data DATA_FOLDER MANAGED_FOLDER PROBE_ASSEMBLY PROFILE|- CLASS...\n");
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]);
    const fs::path assembly = argv[3];
    const std::string profile = argv[4];
    if (!MakeManagedFolder(data, argv[2], assembly))
        return 1;
    if (profile != "-")
    {
        std::error_code error;
        fs::copy_file(profile, data / "DeviceProfile.json", fs::copy_options::overwrite_existing, error);
        if (error)
        {
            Fail("can't copy the profile " + profile + ": " + error.message());
            return 1;
        }
    }

    std::vector<ScriptObjectSpec> specs;
    for (int i = 5; i < argc; ++i)
    {
        const std::string name = argv[i];
        const size_t dot = name.rfind('.');
        ScriptObjectSpec spec;
        spec.nameSpace = dot == std::string::npos ? std::string() : name.substr(0, dot);
        spec.className = dot == std::string::npos ? name : name.substr(dot + 1);
        spec.objectName = spec.className;
        specs.push_back(spec);
    }

    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    SampleDataOptions options;
    options.assemblyNames = {kEngineAssembly, kEditorAssembly, assembly.filename().string()};
    // The manager is written with the list of every probe script.
    options.omittedSlots.insert(ManagerTable::kMonoManager);
    bool added = StartSampleScriptRuntime(data.string());
    options.addObjects = [&](DataFolderWriter& writer, std::vector<Object*>& made)
    { added = added && AddScriptObjects(writer, made, options.assemblyNames, 2, specs, true); };
    const bool written = added && WriteSampleDataFolder(data.string(), options) && added;
    StopSampleScriptRuntime();
    GetMemoryManager().ThreadCleanup();
    return written ? 0 : 1;
}
