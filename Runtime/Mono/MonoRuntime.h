#pragma once
// The embedded Mono runtime: one per process, started once on the main thread before the engine
// initialises and stopped once at shutdown; it is never restarted. Its root domain is the script domain
// for the whole run. While it runs, the engine's GC-handle hooks (ScriptingGCHandle.h) are backed by it.
//
// Rules for native code that touches managed memory: managed objects kept past a call are held through
// GC handles (the collector moves objects); references stored into managed memory go through the
// runtime's write barriers; every invoke passes an exception out-parameter.

#include <cstddef>
#include <string>
#include <vector>

typedef struct _MonoDomain MonoDomain;

// Before InitializeMono, in builds whose script modules are compiled ahead of time and linked in:
// registers each module's AOT info with the runtime and switches it to full-AOT mode (no code
// generation at run time). Each entry is a module's mono_aot_module_<name>_info symbol. With
// interpreterFallback, a method the runtime does not take from a module is interpreted instead of
// failing; the modules must then be compiled for that mode.
void PrepareFullAotScripting(void** const* aotModules, size_t moduleCount, bool interpreterFallback = false);
bool IsFullAotScripting();

// Starts the runtime over the search paths (the first also serves as its assembly root) with its
// configuration read below configFolder ("mono/config"). False without starting when no path holds
// "mscorlib.dll" (the runtime would end the process by itself), when the runtime gives no domain, or
// when the runtime was started before. The caller reports the failure.
bool InitializeMono(const std::vector<std::string>& paths, const std::string& configFolder);
// Stops the runtime; safe to call when it never started, and a second call does nothing.
void CleanupMono();
bool IsMonoInitialized();

// The search paths given to InitializeMono (empty before).
const std::vector<std::string>& GetMonoSearchPaths();

// The runtime's check whether an image belongs to the platform: its folder ("\" read as "/") is one of
// the search paths exactly. Prints which it is.
bool IsPlatformAssembly(const char* imagePath);

// Collections and threads. The runtime stops the world by waiting for every attached thread that is in
// the GC-unsafe state to reach a safe point, and native code never reaches one: one such thread waiting
// in native code (a sleep, a lock, a file read) holds every collection, and the player, forever. So:
// - a thread that stays attached while it mostly runs native code (the loading thread) sits in the
//   GC-safe state and is unsafe only inside ScriptingGCUnsafeScope, around its managed work;
// - a thread attached through the table below is unsafe from its attach to its last detach, so it
//   attaches only around its calls into managed code and never waits for another thread in between.

// Makes the calling thread GC-unsafe for the scope when it is attached and GC-safe; nothing on a thread
// that is unsafe already or not attached. Scopes nest. Managed memory is touched, and the runtime
// called, only in the unsafe state. Any thread.
class ScriptingGCUnsafeScope
{
public:
    ScriptingGCUnsafeScope();
    ~ScriptingGCUnsafeScope();
    ScriptingGCUnsafeScope(const ScriptingGCUnsafeScope&) = delete;
    ScriptingGCUnsafeScope& operator=(const ScriptingGCUnsafeScope&) = delete;

private:
    void* m_Cookie;
};

// The opposite, for native work that may wait for a thread running scripts (an audio callback on the
// mixer): makes an attached, GC-unsafe thread safe for the scope, so a collection that thread starts does
// not wait for this one; nothing on a thread that is safe already or not attached. No managed memory is
// touched and the runtime is not called inside. Any thread.
class ScriptingGCSafeScope
{
public:
    ScriptingGCSafeScope();
    ~ScriptingGCSafeScope();
    ScriptingGCSafeScope(const ScriptingGCSafeScope&) = delete;
    ScriptingGCSafeScope& operator=(const ScriptingGCSafeScope&) = delete;

private:
    void* m_Cookie;
};

// The same as a pair of calls, for waits in code below the scripting layer (engine locks, the audio kit's
// releases): the answer of the first goes to the second.
void* BeginScriptingBlockingWait();
void EndScriptingBlockingWait(void* cookie);

// Whether the calling thread is attached and in the GC-safe state (a collection does not wait for it).
bool IsCurrentThreadGCSafe();

// Attaches the calling thread (other than the main thread) to the domain before it calls managed code:
// a thread attached before only counts up. A thread the runtime knows already (the loading thread) is
// not attached again: it is made GC-unsafe until its last detach, and stays attached after it. Answers
// the thread's handle, or null when the table's four entries are held by other threads; then the
// thread must not run managed code. Any thread.
void* AttachThreadToScriptDomain(MonoDomain* domain);
// Counts the calling thread's attach down; at zero it detaches the thread from the runtime, or returns a
// thread that was attached before to the GC-safe state. False when the thread is not attached.
bool DetachThreadFromScriptDomain();
// The table's size.
const int kMaxAttachedScriptThreads = 4;

// Where the engine's wrapper class keeps the instance id and the cached native pointer: byte offsets
// from the object's start, found by field name when the engine assembly loads; -1 until then.
void SetScriptingWrapperLayout(int instanceIDOffset, int cachedPtrOffset);
int GetScriptingWrapperInstanceIDOffset();
int GetScriptingWrapperCachedPtrOffset();
