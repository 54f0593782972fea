/*
 * Holds the process-wide state that the scripting tests share: the embedded Mono runtime, a cache
 * of opened images and one project folder per process. LoadAssembly goes through Start before it
 * touches Mono, while the path and folder helpers work without a runtime. ProjectFolder builds the
 * folder on first use and registers its removal at exit, and CopyIntoManaged fills it.
 * ExceptionMessage and ClassFullName call Mono directly, so a non-null argument needs a running
 * runtime.
 */
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>
#include <map>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

#if HALVO_SANITIZED
#include "Runtime/Mono/ScriptingSanitizerOptions.h"

// The sanitizer settings the runtime needs (ScriptingSanitizerOptions.h), also when a suite runs outside
// ctest, and its never-freed memory kept out of the leak report.
extern "C" const char* __asan_default_options()
{
    return HALVO_SCRIPTING_ASAN_OPTIONS;
}
extern "C" const char* __lsan_default_options()
{
    // The two literals are joined at compile time, so the macro must expand to a string literal.
    return "suppressions=" HALVO_TEST_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
// Stops the shared runtime after the last test.
class RuntimeEnvironment : public testing::Environment
{
public:
    void TearDown() override { CleanupMono(); }
};

// GoogleTest owns the registered environment and deletes it, so it must come from new and nothing
// here may free it.
testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new RuntimeEnvironment);

// Keyed by the exact path text, so two spellings of one file are two entries. Failed loads are not
// stored and are tried again.
std::map<std::string, MonoImage*> gLoaded;
} // namespace

namespace ScriptingTestRuntime
{
MonoDomain* Start()
{
    (void)gEnvironment;
    // The variable has to be set before InitializeMono to be there when the runtime starts; the
    // last argument 0 keeps a value the environment already has.
    if (!IsMonoInitialized())
    {
        // A crash must not wait for the runtime's debugger attach.
        setenv("MONO_DEBUG", "no-gdb-backtrace", 0);
        const std::vector<std::string> paths{ManagedFolder()};
        if (!InitializeMono(paths, ManagedFolder()))
        {
            ADD_FAILURE() << "the runtime did not start over " << ManagedFolder();
            return nullptr;
        }
    }
    return mono_get_root_domain();
}

const std::string& ManagedFolder()
{
    static const std::string folder = HALVO_TEST_MANAGED_FOLDER;
    return folder;
}

std::string FixtureAssemblyPath(const std::string& fileName)
{
    return AppendPathName(HALVO_TEST_FIXTURE_FOLDER, fileName);
}

// ProjectFolder appends the process ID, as in halvo-scripting-project-1234, and
// DeleteFoldersOfEndedProcesses parses it back, so both must keep this format.
const char kProjectFolderPrefix[] = "halvo-scripting-project-";

// Death-test children end with _exit and leave their folders behind; the next process to start takes
// away those whose process is gone.
void DeleteFoldersOfEndedProcesses(const std::string& parent)
{
    DIR* folder = opendir(parent.c_str());
    if (folder == nullptr)
        return;
    // sizeof counts the terminating zero, which is not part of the prefix.
    const size_t prefixLength = sizeof(kProjectFolderPrefix) - 1;
    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefixLength, kProjectFolderPrefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefixLength, &end, 10);
        // The rest of the name must be one positive number: "1234" passes, "12a" stops at the a.
        // Zero and negative values must not reach kill, which takes them as process groups.
        if (end == nullptr || *end != '\0' || pid <= 0)
            continue;
        // Signal 0 delivers nothing and only tests for existence. Another error, such as EPERM for
        // another user's live process, keeps the folder.
        if (kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
            DeleteFileOrDirectoryRecursive(AppendPathName(parent, name));
    }
    closedir(folder);
}

void DeleteOwnProjectFolder();

const std::string& ProjectFolder()
{
    // Never destroyed: the exit handler below still reads it.
    static const std::string* const folder = []
    {
        DeleteFoldersOfEndedProcesses(testing::TempDir());
        std::string* path = new std::string(
            AppendPathName(testing::TempDir(), kProjectFolderPrefix + std::to_string(getpid())));
        CreateDirectory(*path);
        CreateDirectory(AppendPathName(*path, "Managed"));
        std::atexit(&DeleteOwnProjectFolder);
        return path;
    }();
    return *folder;
}

void DeleteOwnProjectFolder()
{
    DeleteFileOrDirectoryRecursive(ProjectFolder());
}

void CopyIntoManaged(const std::string& source, const std::string& name)
{
    std::string bytes;
    // ASSERT_TRUE returns from this function only; the calling test goes on after a failed copy.
    ASSERT_TRUE(ReadStringFromFile(&bytes, source)) << source;
    ASSERT_TRUE(
        WriteBytesToFile(bytes.data(), bytes.size(), AppendPathName(ProjectFolder(), "Managed/" + name)));
}

MonoImage* LoadAssembly(const std::string& path)
{
    if (Start() == nullptr)
        return nullptr;
    auto found = gLoaded.find(path);
    if (found != gLoaded.end())
        return found->second;
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = mono_assembly_open(path.c_str(), &status);
    if (assembly == nullptr || status != MONO_IMAGE_OK)
    {
        ADD_FAILURE() << "the assembly " << path << " did not load";
        return nullptr;
    }
    MonoImage* image = mono_assembly_get_image(assembly);
    gLoaded[path] = image;
    return image;
}

std::string ExceptionMessage(MonoObject* exception)
{
    if (exception == nullptr)
        return "";
    MonoClass* klass = mono_object_get_class(exception);
    MonoProperty* property = mono_class_get_property_from_name(klass, "Message");
    if (property == nullptr)
        return "";
    MonoObject* inner = nullptr;
    // An exception thrown by the getter lands in inner and gives "" instead of a half-read
    // message.
    MonoObject* text = mono_property_get_value(property, exception, nullptr, &inner);
    if (inner != nullptr || text == nullptr)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::string result = utf8 != nullptr ? utf8 : "";
    // mono_string_to_utf8 hands out a buffer the caller must free, here after the copy.
    mono_free(utf8);
    return result;
}

std::string ClassFullName(MonoClass* klass)
{
    if (klass == nullptr)
        return "";
    const std::string space = mono_class_get_namespace(klass);
    return space.empty() ? mono_class_get_name(klass) : space + "." + mono_class_get_name(klass);
}
} // namespace ScriptingTestRuntime
