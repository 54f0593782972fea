/*
 * Runs a script's sound filter inside the audio kit, as one DSP whose callbacks find the filter
 * object through the DSP's user data and pass each block to the script hooks. Init makes the DSP
 * bypassed and records the current script domain, GetOrCreateDSP tries again while there is no
 * DSP, and Cleanup stops the playing source before it releases the DSP. The main thread and the
 * mixer thread share the state in m_Enabled and m_InCallback, which are atomic for that reason.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <cstring>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAudioCustomFilterFile = "Runtime/Audio/AudioCustomFilter";

void LogKitError(const char* what, AudioKit::Result result)
{
    // The last argument is 0 because the filter is no engine object and has no instance ID to log.
    LogMessageString(std::string(what) + AudioKit::ResultText(result), 0, kAudioCustomFilterFile, 0, kLogModeError,
                     0);
}
} // namespace

AudioCustomFilter::AudioCustomFilter(Halvo::Component* behaviour)
    : m_DSP(nullptr), m_Behaviour(behaviour), m_ScriptDomain(nullptr), m_Enabled(false), m_InCallback(false),
      m_PlayingSource(nullptr)
{
    Init();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

// Keeps a DSP that exists already. Without a manager or a kit system m_DSP stays null, and a later
// GetOrCreateDSP can still make it. The script domain is read anew on each call, with or without a
// DSP.
void AudioCustomFilter::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP == nullptr && manager != nullptr && manager->GetFMODSystem() != nullptr)
    {
        AudioKit::DSPDescription description;
        std::memset(&description, 0, sizeof(description));
        // Copying at most size - 1 characters leaves the last byte at the zero from memset, so the
        // name stays terminated.
        std::strncpy(description.name, "AudioCustomFilter", sizeof(description.name) - 1);
        description.read = &ReadCallback;
        description.userData = this;
        const AudioKit::Result result = manager->GetFMODSystem()->createDSP(&description, &m_DSP);
        if (result != AudioKit::kOK)
        {
            LogKitError("Could not create the filter's DSP: ", result);
            m_DSP = nullptr;
        }
        else
        {
            m_DSP->setBypass(true);
            m_DSP->setBufferCallback(&BufferCallback);
        }
    }
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    m_ScriptDomain = hooks.currentDomain != nullptr ? hooks.currentDomain() : nullptr;
}

AudioKit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    // The source has to stop while the DSP it plays still exists, so this comes before the
    // release.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop();
    m_PlayingSource = nullptr;
    // Waits for a read callback that runs on the mixer thread.
    const AudioKit::Result result = m_DSP->release();
    if (result != AudioKit::kOK)
        LogKitError("Could not release the filter's DSP: ", result);
    m_DSP = nullptr;
}

void AudioCustomFilter::JoinAudioOf(Halvo::Component& behaviour)
{
    Halvo::GameObject* gameObject = behaviour.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (AudioListener* listener = gameObject->QueryComponentExactType<AudioListener>())
        listener->ApplyFilters();
    if (AudioSource* source = gameObject->QueryComponentExactType<AudioSource>())
        source->ApplyFilters();
}

void AudioCustomFilter::SetBypass(bool bypass)
{
    // Kept even without a DSP. It is set before the kit call, so a callback that arrives in
    // between already sees the new state.
    m_Enabled = !bypass;
    if (m_DSP != nullptr)
        m_DSP->setBypass(bypass);
}

AudioKit::Result AudioCustomFilter::ReadCallback(AudioKit::DSPState* state, float* inBuffer, float* outBuffer,
                                                 unsigned int length, int inChannels, int)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(data);
    if (filter == nullptr || !filter->m_Enabled.load() || filter->m_Behaviour == nullptr)
        return AudioKit::kOK;
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    if (hooks.invokeFilterRead == nullptr)
        return AudioKit::kOK;
    filter->m_InCallback = true;
    // length counts sample frames: 1024 frames of 2 channels make 2048 floats.
    const unsigned count = length * static_cast<unsigned>(inChannels);
    // The script works on the input in its own array; its result is the output only when it returned.
    const bool returned =
        hooks.invokeFilterRead(*filter->m_Behaviour, filter->m_ScriptDomain, inBuffer, outBuffer, count, inChannels);
    filter->m_InCallback = false;
    // After a failed script call, separate buffers still answer kOK because the output was left
    // alone. With one shared buffer the script may have changed part of the block already, so the
    // kit gets an error.
    return returned || inBuffer != outBuffer ? AudioKit::kOK : AudioKit::kErrNotReady;
}

float* AudioCustomFilter::BufferCallback(AudioKit::DSPState* state, unsigned int samples)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    AudioCustomFilter* filter = static_cast<AudioCustomFilter*>(data);
    if (filter == nullptr || !filter->m_Enabled.load() || filter->m_Behaviour == nullptr)
        return nullptr;
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    // samples already counts floats, so it is not multiplied by the channels as in ReadCallback.
    return hooks.filterBuffer != nullptr ? hooks.filterBuffer(filter->m_ScriptDomain, samples) : nullptr;
}
