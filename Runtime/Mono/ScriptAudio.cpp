// What the audio classes ask of scripts: the managed float arrays of the callbacks, the PCM callbacks of
// script-made clips and the OnAudioFilterRead filters of script behaviours (Runtime/Audio/AudioScriptHooks.h).
// The callbacks may run on the kit's mixer thread: that thread attaches through the attach table for each
// call and holds no engine lock while the script runs.

#include "Runtime/Mono/ScriptAudio.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <mutex>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// One pinned float array per kind and per side: the main thread and the one mixer thread each keep their
// own, so neither waits for the other while a script runs. A request for another length makes an array of
// exactly that length.
struct PinnedArray
{
    // Zero means nothing is pinned. The field holds the only handle to the array, so it must be
    // freed before it is overwritten.
    uint32_t handle = 0;
    MonoArray* array = nullptr;
    unsigned length = 0;

    // A matching length returns the same array with whatever the last call left in it, so callers
    // must overwrite the samples themselves. Asking for 1024, 1024 and then 512 allocates twice:
    // the second request reuses the first array and the third replaces it. A null result means no
    // manager or a failed allocation.
    MonoArray* Get(unsigned count)
    {
        if (array != nullptr && length == count)
            return array;
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            return nullptr;
        MonoArray* made = CreateScriptingArray(manager->GetCommonClasses().floatSingle, count);
        if (made == nullptr)
            return nullptr;
        // The old handle goes only once the new array exists, so a failed allocation leaves the
        // previous array pinned and usable. After this, element pointers taken from the old array
        // are no longer valid.
        if (handle != 0)
            mono_gchandle_free(handle);
        // The 1 asks for a pinned handle: the collector may neither free nor move the array, which
        // keeps raw element pointers valid between calls.
        handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(made), 1);
        array = made;
        length = count;
        return array;
    }
    void Release()
    {
        if (handle != 0)
            mono_gchandle_free(handle);
        handle = 0;
        array = nullptr;
        length = 0;
    }
};

class MonoScriptAudioBuffers : public ScriptAudioBuffers
{
public:
    // Only the main thread's side is filled in advance. Side 1 gets its arrays on first use by the
    // mixer thread. A failed allocation here is not reported, because the next Get tries again.
    MonoScriptAudioBuffers(unsigned readerLength, unsigned filterLength)
    {
        m_Side[0].reader.Get(readerLength);
        m_Side[0].filter.Get(filterLength);
    }
    // Frees both sides from whichever thread runs it, without any lock, so no callback may still
    // be using an array by then.
    ~MonoScriptAudioBuffers() override
    {
        for (Side& side : m_Side)
        {
            side.reader.Release();
            side.filter.Release();
        }
    }
    void* GetPCMReaderBuffer(unsigned count) override { return Current().reader.Get(count); }
    void* GetFilterBuffer(unsigned count) override { return Current().filter.Get(count); }
    float* GetElements(void* array) override { return GetScriptingArrayStart<float>(static_cast<MonoArray*>(array)); }

private:
    struct Side
    {
        PinnedArray reader;
        PinnedArray filter;
    };
    // Every thread but the main one gets side 1. Nothing guards a side, so this holds only while a
    // single other thread calls in.
    Side& Current() { return IsCurrentThread(Thread::mainThreadId) ? m_Side[0] : m_Side[1]; }
    Side m_Side[2];
};

// Needs the manager, whose common classes supply the array's element class, and a current domain
// on the calling thread. The object comes from new, and the caller takes it over.
ScriptAudioBuffers* CreateBuffers(unsigned readerLength, unsigned filterLength)
{
    if (GetMonoManagerPtr() == nullptr || mono_domain_get() == nullptr)
        return nullptr;
    return new MonoScriptAudioBuffers(readerLength, filterLength);
}

// The buffers belong to the audio manager, so callers must be ready for null when there is no
// manager or it has none.
ScriptAudioBuffers* Buffers()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetScriptBuffers() : nullptr;
}

// Attached for the call when on another thread than the main one; false when the table is full.
class ScriptThreadScope
{
public:
    explicit ScriptThreadScope(void* domain) : m_Attached(false), m_Ok(true)
    {
        // The main thread is left alone and counts as Ok even with a null domain, since m_Ok
        // starts true.
        if (IsCurrentThread(Thread::mainThreadId))
            return;
        // A null domain fails before the attach table is touched. On failure m_Attached stays
        // false, so the destructor does not detach a thread that was never attached.
        m_Ok = domain != nullptr && AttachThreadToScriptDomain(static_cast<MonoDomain*>(domain)) != nullptr;
        m_Attached = m_Ok;
    }
    ~ScriptThreadScope()
    {
        if (m_Attached)
            DetachThreadFromScriptDomain();
    }
    bool Ok() const { return m_Ok; }

private:
    bool m_Attached;
    bool m_Ok;
};

// Hands out the calling thread's domain as a plain pointer. ScriptThreadScope casts such a pointer
// back to MonoDomain when another thread has to attach.
void* CurrentDomain()
{
    return mono_domain_get();
}

// Both methods are looked up by name with one parameter. One that is not found is stored as null,
// which ReadPCM and SetPCMPosition treat as nothing to call, not as an error.
void BindUserClip(AudioClip& clip)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    MonoClass* klass = manager->FindClass("HalvoEngine", "AudioClip");
    if (klass == nullptr)
        return;
    clip.m_PCMReaderCallback = mono_class_get_method_from_name(klass, "InvokePCMReaderCallback_Internal", 1);
    clip.m_PCMSetPositionCallback = mono_class_get_method_from_name(klass, "InvokePCMSetPositionCallback_Internal", 1);
}

// The clip's wrapper, looked up under the object lock the wrapping takes.
MonoObject* ClipInstance(AudioClip& clip)
{
    return reinterpret_cast<MonoObject*>(WrapObjectForScripts(&clip));
}

// Returns true with silence when the clip has no reader, and false when the script could not run
// or threw. The count is in floats: 1024 means 4096 bytes cleared and copied.
bool ReadPCM(AudioClip& clip, float* data, unsigned count)
{
    // Cleared before anything can fail, so each early return leaves silence in the caller's
    // buffer.
    std::memset(data, 0, count * sizeof(float));
    if (clip.m_PCMReaderCallback == nullptr)
        return true;
    // Must come before the wrapper and array are fetched, since both can touch the managed heap.
    // It is destroyed on every return path, which detaches the mixer thread again.
    ScriptThreadScope scope(clip.GetScriptDomain());
    ScriptAudioBuffers* buffers = Buffers();
    if (!scope.Ok() || buffers == nullptr)
        return false;
    MonoObject* instance = ClipInstance(clip);
    void* array = buffers->GetPCMReaderBuffer(count);
    if (instance == nullptr || array == nullptr)
        return false;
    float* elements = buffers->GetElements(array);
    // A callback that fills nothing gives silence, not the previous caller's samples.
    std::memset(elements, 0, count * sizeof(float));
    // Mono takes a reference argument as the object pointer itself, while a value such as the
    // position in SetPCMPosition goes by its address.
    void* arguments[] = {array};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(static_cast<MonoMethod*>(clip.m_PCMReaderCallback), instance, arguments, &exception);
    if (exception != nullptr)
    {
        // The samples written before the throw are dropped: the copy to data lies below, so the
        // caller keeps the zeros.
        ReportScriptException(reinterpret_cast<MonoException*>(exception), clip.GetInstanceID(), "");
        return false;
    }
    std::memcpy(data, elements, count * sizeof(float));
    return true;
}

// Follows ReadPCM's path without an array. A clip without the callback counts as success, so false
// means attaching, wrapping or the script itself failed.
bool SetPCMPosition(AudioClip& clip, int position)
{
    if (clip.m_PCMSetPositionCallback == nullptr)
        return true;
    ScriptThreadScope scope(clip.GetScriptDomain());
    if (!scope.Ok())
        return false;
    MonoObject* instance = ClipInstance(clip);
    if (instance == nullptr)
        return false;
    void* arguments[] = {&position};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(static_cast<MonoMethod*>(clip.m_PCMSetPositionCallback), instance, arguments, &exception);
    if (exception != nullptr)
    {
        ReportScriptException(reinterpret_cast<MonoException*>(exception), clip.GetInstanceID(), "");
        return false;
    }
    return true;
}

// With create false this only looks and may return null for a script that has no filter yet.
// Components that are not script behaviours give null either way.
AudioCustomFilter* GetFilter(Halvo::Component& component, bool create)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
    if (behaviour == nullptr)
        return nullptr;
    return create ? behaviour->GetOrCreateAudioCustomFilter() : behaviour->GetAudioCustomFilter();
}

bool IsFilterBehaviour(Halvo::Component& component)
{
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&component);
    // An existing filter settles the answer, so the method lookup runs only for behaviours without
    // one.
    return behaviour != nullptr && (behaviour->GetAudioCustomFilter() != nullptr ||
                                    behaviour->GetMethod(kScriptAudioFilterRead) != nullptr);
}

// The component must already be known to be a script behaviour, because the cast is unchecked. On
// false, out has not been written by the copy at the end, so the caller must not count on its
// contents.
bool InvokeFilterRead(Halvo::Component& component, void* domain, const float* in, float* out, unsigned count,
                      int channels)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
    ScriptingMethod* method = behaviour.GetMethod(kScriptAudioFilterRead);
    MonoObject* instance = behaviour.GetInstance();
    if (method == nullptr || instance == nullptr)
        return false;
    ScriptThreadScope scope(domain);
    ScriptAudioBuffers* buffers = Buffers();
    if (!scope.Ok() || buffers == nullptr)
        return false;
    // The same thread asking for the same count gets the array FilterBuffer gave it, which is how
    // in or out can already point at these elements.
    void* array = buffers->GetFilterBuffer(count);
    if (array == nullptr)
        return false;
    float* elements = buffers->GetElements(array);
    // The kit may have filled the array itself.
    if (in != elements)
        std::memcpy(elements, in, count * sizeof(float));
    void* arguments[] = {array, &channels};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method->monoMethod, instance, arguments, &exception);
    if (exception != nullptr)
    {
        ReportScriptException(reinterpret_cast<MonoException*>(exception), behaviour.GetInstanceID(), "");
        return false;
    }
    // The script changes the samples in place. When out is the array itself the result is already
    // there, and memcpy must not be given overlapping ranges.
    if (out != elements)
        std::memcpy(out, elements, count * sizeof(float));
    return true;
}

// The pointer outlives the scope's detach because the array stays pinned. It holds until the same
// side asks for a filter array of another length or the buffers are destroyed.
float* FilterBuffer(void* domain, unsigned count)
{
    ScriptThreadScope scope(domain);
    ScriptAudioBuffers* buffers = Buffers();
    if (!scope.Ok() || buffers == nullptr)
        return nullptr;
    void* array = buffers->GetFilterBuffer(count);
    return array != nullptr ? buffers->GetElements(array) : nullptr;
}

void SetFilterBypass(MonoBehaviour& behaviour, bool bypass, bool create)
{
    // Read before the filter may be created, so that only a filter made by this call joins the
    // audio. A first call with create true makes, sets and joins; a second only changes the flag.
    const bool existed = behaviour.GetAudioCustomFilter() != nullptr;
    AudioCustomFilter* filter = create ? behaviour.GetOrCreateAudioCustomFilter() : behaviour.GetAudioCustomFilter();
    if (filter == nullptr)
        return;
    // Set before joining, so a new filter enters the audio with its bypass state already in place.
    filter->SetBypass(bypass);
    if (!existed)
        AudioCustomFilter::JoinAudioOf(behaviour);
}

// A release that waits for a script callback on the mixer: that callback may collect meanwhile.
const AudioKit::WaitBracket kCallbackWait = {&BeginScriptingBlockingWait, &EndScriptingBlockingWait};
} // namespace

void InstallScriptAudio()
{
    AudioScriptHooks hooks = {};
    hooks.createBuffers = &CreateBuffers;
    hooks.bindUserClip = &BindUserClip;
    hooks.readPCM = &ReadPCM;
    hooks.setPCMPosition = &SetPCMPosition;
    hooks.getFilter = &GetFilter;
    hooks.isFilterBehaviour = &IsFilterBehaviour;
    hooks.currentDomain = &CurrentDomain;
    hooks.invokeFilterRead = &InvokeFilterRead;
    hooks.filterBuffer = &FilterBuffer;
    InstallAudioScriptHooks(hooks);
    // The bracket is passed by address, which stays valid because kCallbackWait has static
    // storage.
    AudioKit::SetCallbackWaitBracket(&kCallbackWait);
    // The behaviour hooks are one shared record that the GUI and image-filter installers also
    // write. Reading it, changing one entry and writing it back keeps their entries.
    MonoBehaviourSubsystemHooks behaviourHooks = GetMonoBehaviourSubsystemHooks();
    behaviourHooks.setAudioFilterBypass = &SetFilterBypass;
    SetMonoBehaviourSubsystemHooks(behaviourHooks);
}
