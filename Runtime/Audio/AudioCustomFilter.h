#pragma once
// A script's audio filter: one kit DSP whose read callback hands each block, on the kit's mixer thread,
// to OnAudioFilterRead of the owning script behaviour. Not an engine object: the behaviour makes it on
// demand and owns it. Where the DSP is connected is decided by others (a source's wet group, the master
// group for a listener, or a channel of its own when a source without a clip plays it).
//
// Threads: made, switched and released on the main thread; the read callback runs on the mixer thread and
// reads only the filter's own atomics. Releasing the DSP waits for a callback that is running.

#include <atomic>

#include "External/AudioKit/AudioKit.h"

class AudioSource;
namespace Halvo
{
class Component;
}

class AudioCustomFilter
{
public:
    // Creates the DSP (bypassed) at once.
    explicit AudioCustomFilter(Halvo::Component* behaviour);
    virtual ~AudioCustomFilter();

    void Init();
    AudioKit::DSP* GetDSP() const { return m_DSP; }
    AudioKit::DSP* GetOrCreateDSP();
    // Stops the source that plays the DSP, then releases it.
    void Cleanup();
    // The owning behaviour calls it with !enabled; bypassed filters are not called by the mixer, and a read
    // that still arrives leaves the output untouched.
    void SetBypass(bool bypass);
    // A filter made after its behaviour joined the game object (a script set on a component added at run
    // time, after "OnDidAddComponent" went out) is put on the listener's or the source's chain there.
    static void JoinAudioOf(Halvo::Component& behaviour);

    Halvo::Component* GetBehaviour() const { return m_Behaviour; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    bool IsInCallback() const { return m_InCallback.load(); }

    // Handed the script's own array as both buffers (see BufferCallback) the block goes to the script and back
    // without a copy; any other buffers are copied into the array and out of it. Answers 0 when the output
    // holds the script's result or was left as handed over, an error when the script threw.
    static AudioKit::Result ReadCallback(AudioKit::DSPState* state, float* inBuffer, float* outBuffer,
                                         unsigned int length, int inChannels, int outChannels);
    // The elements of the managed array the script will be handed for samples floats, so the kit can fill it
    // in place; null while the behaviour is not enabled or without a script runtime.
    static float* BufferCallback(AudioKit::DSPState* state, unsigned int samples);

private:
    AudioKit::DSP* m_DSP;
    Halvo::Component* m_Behaviour;
    void* m_ScriptDomain;
    std::atomic<bool> m_Enabled;
    std::atomic<bool> m_InCallback;
    AudioSource* m_PlayingSource;
};
