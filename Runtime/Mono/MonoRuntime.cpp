#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/TrackedHandles.h"

#include <cstring>

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include "Runtime/BaseClasses/ScriptingGCHandle.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ManagedGarbageCollection.h"
#include "Runtime/Mono/ScriptPassRunner.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

// Exported by the runtime but missing from its public headers.
extern "C" void mono_set_defaults(int verboseLevel, uint32_t optimizations);
extern "C" uint32_t mono_parse_default_optimizations(const char* text);
extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackData);
extern "C" void* mono_threads_enter_gc_safe_region_unbalanced(void** stackData);
extern "C" void mono_threads_exit_gc_safe_region_unbalanced(void* cookie, void** stackData);
extern "C" void* mono_threads_enter_gc_unsafe_region_unbalanced(void** stackData);
extern "C" void mono_threads_exit_gc_unsafe_region_unbalanced(void* cookie, void** stackData);
extern "C" void mono_thread_info_detach();
extern "C" void* mono_thread_info_current_unchecked();

namespace
{
// The runtime hands the starting thread back in its GC-safe state, and marking the main thread does not
// switch to the unsafe state by itself: from the safe state a contended runtime lock aborts the process.
// Entering the unsafe state saves the stack from here down, so this frame carries no sanitizer red zones.
__attribute__((noinline, no_sanitize_address)) void SetRuntimeMainThread()
{
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_unsafe_region(&stackData);
    mono_thread_set_main(mono_thread_current());
    mono_threads_exit_gc_unsafe_region(cookie, &stackData);
}

// The state switches of attached threads. Entering the safe state and leaving the unsafe one copy the
// stack from the runtime's frame up to the marker, so the marker lives in a frame without sanitizer red
// zones, as above. The runtime answers null for a thread that is not attached, and for entering the
// unsafe state on a thread that is unsafe already; leaving with null does nothing.
__attribute__((noinline, no_sanitize_address)) void* EnterGCSafeState()
{
    void* stackData = nullptr;
    return mono_threads_enter_gc_safe_region_unbalanced(&stackData);
}

__attribute__((noinline, no_sanitize_address)) void ExitGCSafeState(void* cookie)
{
    void* stackData = nullptr;
    if (cookie != nullptr)
        mono_threads_exit_gc_safe_region_unbalanced(cookie, &stackData);
}

__attribute__((noinline, no_sanitize_address)) void* EnterGCUnsafeState()
{
    void* stackData = nullptr;
    return mono_threads_enter_gc_unsafe_region_unbalanced(&stackData);
}

__attribute__((noinline, no_sanitize_address)) void ExitGCUnsafeState(void* cookie)
{
    void* stackData = nullptr;
    if (cookie != nullptr)
        mono_threads_exit_gc_unsafe_region_unbalanced(cookie, &stackData);
}

enum RuntimeState
{
    kNotStarted,
    kStarted,
    kStopped,
};

RuntimeState gRuntimeState = kNotStarted;
bool gFullAot = false;
std::vector<std::string> gSearchPaths;
int gInstanceIDOffset = -1;
int gCachedPtrOffset = -1;

// The runtime keeps single-precision float arithmetic in single precision by default; the engine's
// scripts expect the intermediate results of double precision.
const char* const kOptimizations = "-float32";

struct AttachedThread
{
    ThreadID thread;
    // Null for a thread the runtime knew before its first attach: the table never detaches it.
    MonoThread* handle;
    // For such a thread that was GC-safe: what returns it to the safe state at its last detach.
    void* unsafeCookie;
    int32_t count;
};

AttachedThread gAttachedThreads[kMaxAttachedScriptThreads];
Mutex gAttachMutex;

// The engine's GC-handle hooks over the runtime. Strong handles pin: wrappers are also reached from
// native memory by address while their object lives.
class MonoScriptingRuntime : public ScriptingRuntimeInterface
{
public:
    uint32_t CreateStrongHandle(ScriptingObjectWrapper* wrapper) override
    {
        return mono_gchandle_new(reinterpret_cast<MonoObject*>(wrapper), 1);
    }
    uint32_t CreateWeakHandle(ScriptingObjectWrapper* wrapper) override
    {
        return mono_gchandle_new_weakref(reinterpret_cast<MonoObject*>(wrapper), 1);
    }
    void FreeHandle(uint32_t handle) override { mono_gchandle_free(handle); }
    ScriptingObjectWrapper* GetHandleTarget(uint32_t handle) override
    {
        return reinterpret_cast<ScriptingObjectWrapper*>(mono_gchandle_get_target(handle));
    }
    void SetWrapperCachedPtr(ScriptingObjectWrapper* wrapper, Object* object) override
    {
        // The field holds a native pointer, not a reference: no write barrier is needed.
        HalvoAssert(gCachedPtrOffset > 0);
        if (gCachedPtrOffset <= 0)
            return;
        std::memcpy(reinterpret_cast<char*>(wrapper) + gCachedPtrOffset, &object, sizeof(object));
    }
};

MonoScriptingRuntime gScriptingRuntime;

// The loading thread builds objects that may have managed parts: it runs attached to the script domain.
// Most of its time goes to native work (reading files, waiting for the main thread, idling), so it sits in
// the GC-safe state; reading a script object switches it to the unsafe state for that object.
void* CurrentScriptDomain()
{
    return mono_domain_get();
}

thread_local void* t_LoadingThreadSafeCookie = nullptr;

void AttachLoadingThread(void* domain)
{
    if (domain == nullptr)
        return;
    mono_thread_attach(static_cast<MonoDomain*>(domain));
    t_LoadingThreadSafeCookie = EnterGCSafeState();
}

void DetachLoadingThread()
{
    if (mono_domain_get() == nullptr)
        return;
    ExitGCSafeState(t_LoadingThreadSafeCookie);
    t_LoadingThreadSafeCookie = nullptr;
    mono_thread_detach(mono_thread_current());
}

void ReleaseFinalizedRecords()
{
    RunQueuedMainThreadReleases();
    DrainReleasedCoroutines();
}

bool HasCoreLibrary(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (IsFileCreated(AppendPathName(path, "mscorlib.dll")))
            return true;
    return false;
}
} // namespace

void PrepareFullAotScripting(void** const* aotModules, size_t moduleCount, bool interpreterFallback)
{
    for (size_t i = 0; i < moduleCount; ++i)
        mono_aot_register_module(const_cast<void**>(aotModules[i]));
    mono_jit_set_aot_mode(interpreterFallback ? MONO_AOT_MODE_INTERP : MONO_AOT_MODE_FULL);
    gFullAot = true;
}

bool IsFullAotScripting()
{
    return gFullAot;
}

namespace
{
// A contended engine mutex: its holder may be the thread that collects, so the waiter is safe meanwhile.
const MutexWaitBracket kMutexWait = {&BeginScriptingBlockingWait, &EndScriptingBlockingWait};
} // namespace

bool InitializeMono(const std::vector<std::string>& paths, const std::string& configFolder)
{
    if (gRuntimeState != kNotStarted || paths.empty() || !HasCoreLibrary(paths))
        return false;

    std::string joined;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        ConsolePrintf("Mono path[%d] = '%s'\n", static_cast<int>(i), paths[i].c_str());
        if (i != 0)
            joined += ":";
        joined += paths[i];
    }
    mono_set_dirs(paths[0].c_str(), configFolder.c_str());
    mono_set_assemblies_path(joined.c_str());
    gSearchPaths = paths;

    // The configuration maps the class libraries' native library names; it is read before the runtime
    // starts so the first load already sees it.
    mono_config_parse(nullptr);
    mono_set_defaults(0, mono_parse_default_optimizations(kOptimizations));
#if HALVO_SANITIZED
    // A crash in native code goes on to the sanitizer's handler, which reports it.
    mono_set_crash_chaining(1);
    mono_set_signal_chaining(1);
#endif
    // Script exceptions are reported with the file and line of their frames, which come from the debug
    // symbols the build writes beside each assembly; the runtime reads them only when asked before it starts.
    // Kept in release players too: it costs compile time and the line tables, not compiled code's speed.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);
    // This runtime refuses the 2.0 profile; the class libraries it ships are the 4.x ones.
    MonoDomain* domain = mono_jit_init_version("Halvo Root Domain", "v4.0.30319");
    if (domain == nullptr)
        return false;
    gRuntimeState = kStarted;
    SetRuntimeMainThread();
    // No platform-assembly callback: this build runs without the runtime's platform security mode, and the
    // runtime would still ask it (and print its lines) for every assembly it loads.
    SetScriptingRuntimeInterface(&gScriptingRuntime);
    InstallManagedWrapperHooks();
    PreloadThreadScriptingHooks hooks;
    hooks.currentDomain = &CurrentScriptDomain;
    hooks.attachThread = &AttachLoadingThread;
    hooks.detachThread = &DetachLoadingThread;
    SetPreloadThreadScriptingHooks(hooks);
    SetScriptingFrameStartHook(&ReleaseFinalizedRecords);
    // The unused-asset collection runs a managed collection and asks script objects before they go.
    InstallGarbageCollectScriptingHooks();
    // Every internal call is bound before the first assembly loads: the runtime resolves an extern when
    // its method is first compiled.
    GameObjectExportScriptingHooks exportHooks = GetGameObjectExportScriptingHooks();
    exportHooks.registerAllInternalCalls = &RegisterAllScriptingInternalCalls;
    SetGameObjectExportScriptingHooks(exportHooks);
    RegisterAllInternalCalls();
    // Natives run in the unsafe state (the table registers them so): a contended engine lock is waited
    // for in the safe state.
    SetMutexWaitBracket(&kMutexWait);
    return true;
}

void CleanupMono()
{
    if (gRuntimeState != kStarted)
        return;
    gRuntimeState = kStopped;
    SetLogEntryCallback(nullptr);
    SetScriptingRuntimeInterface(nullptr);
    SetTextAssetStringCheck(nullptr);
    SetPreloadThreadScriptingHooks(PreloadThreadScriptingHooks());
    SetScriptingFrameStartHook(nullptr);
    UninstallGarbageCollectScriptingHooks();
    UninstallScriptPassRunner();
    SetMutexWaitBracket(nullptr);
    RunQueuedMainThreadReleases();
    ClearTrackedHandles();
    mono_runtime_set_shutting_down();
    mono_jit_cleanup(mono_get_root_domain());
}

bool IsMonoInitialized()
{
    return gRuntimeState == kStarted;
}

const std::vector<std::string>& GetMonoSearchPaths()
{
    return gSearchPaths;
}

bool IsPlatformAssembly(const char* imagePath)
{
    std::string folder = imagePath != nullptr ? imagePath : "";
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    bool platform = false;
    for (const std::string& path : gSearchPaths)
        if (folder == path)
            platform = true;
    ConsolePrintf(platform ? "Platform assembly: %s (this message is harmless)\n"
                           : "Non platform assembly: %s (this message is harmless)\n",
                  imagePath != nullptr ? imagePath : "");
    return platform;
}

ScriptingGCUnsafeScope::ScriptingGCUnsafeScope() : m_Cookie(EnterGCUnsafeState()) {}

ScriptingGCUnsafeScope::~ScriptingGCUnsafeScope()
{
    ExitGCUnsafeState(m_Cookie);
}


void* BeginScriptingBlockingWait()
{
    // Any thread comes here, most of them unknown to the runtime, whose state switches end the process
    // on such a thread: only the runtime's own threads are asked.
    if (gRuntimeState != kStarted || mono_thread_info_current_unchecked() == nullptr)
        return nullptr;
    return IsCurrentThreadGCSafe() ? nullptr : EnterGCSafeState();
}

void EndScriptingBlockingWait(void* cookie)
{
    ExitGCSafeState(cookie);
}

ScriptingGCSafeScope::ScriptingGCSafeScope() : m_Cookie(BeginScriptingBlockingWait()) {}

ScriptingGCSafeScope::~ScriptingGCSafeScope()
{
    EndScriptingBlockingWait(m_Cookie);
}

bool IsCurrentThreadGCSafe()
{
    // Only a thread that was safe gets a cookie back; leaving puts it back where it was.
    void* cookie = EnterGCUnsafeState();
    ExitGCUnsafeState(cookie);
    return cookie != nullptr;
}

void* AttachThreadToScriptDomain(MonoDomain* domain)
{
    const ThreadID self = Thread::GetCurrentThreadID();
    Mutex::AutoLock lock(gAttachMutex);
    for (AttachedThread& entry : gAttachedThreads)
    {
        if (entry.count > 0 && pthread_equal(entry.thread, self))
        {
            ++entry.count;
            return reinterpret_cast<void*>(entry.thread);
        }
    }
    for (AttachedThread& entry : gAttachedThreads)
    {
        if (entry.count == 0)
        {
            entry.thread = self;
            if (mono_domain_get() != nullptr)
            {
                // Attached before (the loading thread logging): detaching it here would cut it off.
                entry.handle = nullptr;
                entry.unsafeCookie = EnterGCUnsafeState();
            }
            else
            {
                entry.handle = mono_thread_attach(domain);
                entry.unsafeCookie = nullptr;
            }
            entry.count = 1;
            return reinterpret_cast<void*>(entry.thread);
        }
    }
    return nullptr;
}

bool DetachThreadFromScriptDomain()
{
    const ThreadID self = Thread::GetCurrentThreadID();
    Mutex::AutoLock lock(gAttachMutex);
    for (AttachedThread& entry : gAttachedThreads)
    {
        if (entry.count > 0 && pthread_equal(entry.thread, self))
        {
            if (--entry.count == 0)
            {
                if (entry.handle != nullptr)
                {
                    // Detaching from the runtime leaves the thread registered with the collector, in the
                    // unsafe state: every later collection would wait for it. It leaves the collector too.
                    mono_thread_detach(entry.handle);
                    mono_thread_info_detach();
                }
                else
                    ExitGCUnsafeState(entry.unsafeCookie);
                entry = AttachedThread();
            }
            return true;
        }
    }
    return false;
}

void SetScriptingWrapperLayout(int instanceIDOffset, int cachedPtrOffset)
{
    gInstanceIDOffset = instanceIDOffset;
    gCachedPtrOffset = cachedPtrOffset;
}

int GetScriptingWrapperInstanceIDOffset()
{
    return gInstanceIDOffset;
}

int GetScriptingWrapperCachedPtrOffset()
{
    return gCachedPtrOffset;
}
