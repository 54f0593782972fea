// halvo-script-field-seeds FOLDER: writes the script-field fuzzer's seeds, the fields of fuzz-class
// instances (as constructed, and varied to longer arrays, deeper chains and style records) written by
// the engine's own write pass.

#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "tests/fuzz/ScriptFieldFuzzSetup.h"

#if HALVO_SANITIZED
// The sanitizer settings the embedded runtime needs (docs/scripting-runtime.md); its never-freed
// metadata stays out of the leak report, engine code does not.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" HALVO_FUZZ_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
void DiscardConsole(const char*, void*) {}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: halvo-script-field-seeds FOLDER\n");
        return 2;
    }
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    // The fuzz class reports its unsupported enums on every pass; the build output stays quiet.
    SetConsoleSink(&DiscardConsole, nullptr);
    const std::string folder = argv[1];
    const std::string project = AppendPathName(folder, "project");
    CreateDirectory(project);
    MonoClass* klass = scriptfieldfuzz::StartRuntime(project);
    if (klass == nullptr)
    {
        std::fprintf(stderr, "the runtime or the fuzz scripts did not load\n");
        return 1;
    }
    MonoMethod* vary = mono_class_get_method_from_name(klass, "Vary", 1);
    bool written = vary != nullptr;
    const int variants[] = {0, 1, 2, 5};
    for (int variant : variants)
    {
        MonoObject* instance = scriptfieldfuzz::NewInstance(klass);
        if (instance == nullptr || vary == nullptr)
        {
            written = false;
            break;
        }
        if (variant != 0)
        {
            void* arguments[] = {&variant};
            MonoException* exception = nullptr;
            InvokeMethodLogException(vary, instance, arguments, &exception);
            written = written && exception == nullptr;
        }
        const std::vector<uint8_t> bytes = scriptfieldfuzz::WriteFields(instance, klass);
        const std::string path = AppendPathName(folder, FormatString("fields-%d", variant));
        written = written && WriteBytesToFile(bytes.data(), bytes.size(), path);
    }
    DeleteFileOrDirectoryRecursive(project);
    CleanupMono();
    GetMemoryManager().ThreadCleanup();
    return written ? 0 : 1;
}
