#pragma once
// What the audio classes ask of the scripting runtime, which sits above them: the managed float arrays
// the script callbacks reuse, the clips' PCM callbacks and the script filters of game objects. The
// scripting layer installs the hooks at start-up (InstallAudioScriptHooks); without them clips have no
// script callbacks and game objects no script filters.

#include <string>

class AudioClip;
class AudioCustomFilter;
namespace Halvo
{
class Component;
}

// The two managed float arrays of the script callbacks, each pinned: the reader array (PCM read) and the
// filter array (OnAudioFilterRead). Asking for n elements answers an array whose length, as scripts see
// it, is n; a request past the created length makes a larger array, so nothing writes past one.
class ScriptAudioBuffers
{
public:
    virtual ~ScriptAudioBuffers() {}
    // Managed arrays (MonoArray*), valid until the next request of the same kind or deletion.
    virtual void* GetPCMReaderBuffer(unsigned count) = 0;
    virtual void* GetFilterBuffer(unsigned count) = 0;
    // The float elements of an array the two answer.
    virtual float* GetElements(void* array) = 0;
};

struct AudioScriptHooks
{
    ScriptAudioBuffers* (*createBuffers)(unsigned readerLength, unsigned filterLength);
    // A script-made clip keeps its script domain and callback methods (looked up through its wrapper).
    void (*bindUserClip)(AudioClip& clip);
    // The callbacks, from any thread: false when the script threw (logged against it).
    bool (*readPCM)(AudioClip& clip, float* data, unsigned count);
    bool (*setPCMPosition)(AudioClip& clip, int position);
    // The filter of a script behaviour whose script has OnAudioFilterRead (made on demand when create is
    // set and the game object is active); null for any other component.
    AudioCustomFilter* (*getFilter)(Halvo::Component& component, bool create);
    // Whether the component is a script behaviour that has or can make a filter.
    bool (*isFilterBehaviour)(Halvo::Component& component);
    // The script domain of the calling thread, kept by filters and clips for their callbacks.
    void* (*currentDomain)();
    // OnAudioFilterRead of the behaviour's script over count floats of channels channels read from in,
    // attached to the domain when on another thread; the script's result goes to out only when it returned.
    // False when the script threw (logged against it) or has no instance; out is then untouched, unless it is
    // the script's array itself. in or out may be the array filterBuffer answered: it is then not copied.
    bool (*invokeFilterRead)(Halvo::Component& behaviour, void* domain, const float* in, float* out, unsigned count,
                             int channels);
    // The elements of the filter array OnAudioFilterRead will be handed for count floats on this thread,
    // attached to the domain for the request; valid until the thread's next request. Null when unavailable.
    float* (*filterBuffer)(void* domain, unsigned count);
};

void InstallAudioScriptHooks(const AudioScriptHooks& hooks);
// Zeroed until installed.
const AudioScriptHooks& GetAudioScriptHooks();
