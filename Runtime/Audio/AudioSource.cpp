#include "Runtime/Audio/AudioSource.h"

#include <algorithm>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAudioSourceFile = "Runtime/Audio/AudioSource";

SoftwareAudioSystem* GetSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? &manager->GetAudioSystem() : nullptr;
}
} // namespace

int AudioBehaviour::GetClassID() const
{
    return CLASS_AudioBehaviour;
}

AudioSource::AudioSource(MemoryLabel label)
    : AudioBehaviour(label), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false),
      m_PausedByRequest(true), m_Channel(kNoAudioChannel)
{
}

AudioSource::~AudioSource()
{
    Stop();
}

int AudioSource::GetClassID() const
{
    return CLASS_AudioSource;
}

void AudioSource::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioSource::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioSource::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioSource::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

bool AudioSource::CanPlay()
{
    if (GetEnabled() && IsActive())
        return true;
    LogMessage("Can not play a disabled audio source", 0, kAudioSourceFile, 0, kLogModeWarning, GetInstanceID());
    return false;
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip.Get();
}

void AudioSource::ApplyChannel(AudioChannelHandle channel, AudioClip* clip, float volumeScale, bool loop)
{
    SoftwareAudioSystem* system = GetSystem();
    if (system == nullptr || channel == kNoAudioChannel)
        return;
    system->SetVolume(channel, m_Volume * volumeScale);
    system->SetLoop(channel, loop);
    if (clip != nullptr)
        system->SetFrequency(channel, m_Pitch * static_cast<float>(clip->GetFrequency()));
}

void AudioSource::ApplyAll()
{
    ApplyChannel(m_Channel, GetClip(), 1.0f, m_Loop);
    for (const OneShot& shot : m_OneShots)
        ApplyChannel(shot.channel, PPtr<AudioClip>(shot.clip).Get(), shot.volumeScale, false);
}

void AudioSource::Play(uint64_t delay)
{
    if (!CanPlay())
        return;
    SoftwareAudioSystem* system = GetSystem();
    AudioManager* manager = GetAudioManagerPtr();
    if (system == nullptr || manager == nullptr)
        return;
    AudioClip* clip = GetClip();
    if (clip != nullptr && !clip->ReadyToPlay())
        return;
    bool paused = false;
    if (m_Channel != kNoAudioChannel && system->GetPaused(m_Channel, &paused))
    {
        if (paused)
        {
            // A resume keeps the play position.
            ApplyAll();
            system->SetPaused(m_Channel, false);
            manager->AddPlayingSource(*this);
            return;
        }
    }
    Stop();
    if (clip == nullptr)
        return;
    m_Channel = clip->CreateChannel();
    if (m_Channel == kNoAudioChannel)
        return;
    ApplyAll();
    system->SetPosition(m_Channel, 0);
    manager->AddStartingSource(*this, delay);
    m_PausedByRequest = false;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!CanPlay())
        return;
    SoftwareAudioSystem* system = GetSystem();
    AudioManager* manager = GetAudioManagerPtr();
    if (system == nullptr || manager == nullptr)
        return;
    const AudioChannelHandle channel = clip.CreateChannel();
    if (channel == kNoAudioChannel)
        return;
    m_OneShots.push_back(OneShot{channel, clip.GetInstanceID(), volumeScale});
    ApplyAll();
    system->SetPaused(channel, false);
    manager->AddPlayingSource(*this);
}

void AudioSource::Stop()
{
    SoftwareAudioSystem* system = GetSystem();
    if (system != nullptr)
    {
        if (m_Channel != kNoAudioChannel)
            system->Stop(m_Channel);
        for (const OneShot& shot : m_OneShots)
            system->Stop(shot.channel);
    }
    m_Channel = kNoAudioChannel;
    m_OneShots.clear();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
}

void AudioSource::Pause()
{
    m_PausedByRequest = true;
    if (SoftwareAudioSystem* system = GetSystem())
        system->SetPaused(m_Channel, true);
}

bool AudioSource::IsPlaying() const
{
    SoftwareAudioSystem* system = GetSystem();
    bool paused = false;
    if (system == nullptr || m_Channel == kNoAudioChannel || !system->GetPaused(m_Channel, &paused))
        return false;
    if (!m_PausedByRequest)
        return true;
    bool playing = false;
    return system->IsPlaying(m_Channel, &playing) && playing && !paused;
}

void AudioSource::SetClip(AudioClip* clip)
{
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop();
    m_AudioClip.SetInstanceID(id);
}

void AudioSource::SetVolume(float volume)
{
    // NaN reads as silence.
    m_Volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    ApplyAll();
}

void AudioSource::SetPitch(float pitch)
{
    AudioClip* clip = GetClip();
    if (clip != nullptr && clip->IsStreamedUserClip())
        pitch = std::max(0.0f, std::min(pitch, 3.0f));
    m_Pitch = pitch;
    ApplyAll();
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ApplyAll();
}

void AudioSource::Update()
{
    SoftwareAudioSystem* system = GetSystem();
    if (system == nullptr)
        return;
    bool playing = false;
    m_OneShots.erase(std::remove_if(m_OneShots.begin(), m_OneShots.end(),
                                    [system, &playing](const OneShot& shot)
                                    { return !system->IsPlaying(shot.channel, &playing); }),
                     m_OneShots.end());
    bool paused = false;
    if (m_Channel != kNoAudioChannel && !system->GetPaused(m_Channel, &paused))
        m_Channel = kNoAudioChannel;
}

void AudioSource::AddToManager()
{
    if (m_PlayOnAwake && IsGameRunning() && !IsPlaying() && IsActive() && GetEnabled())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop();
}

AudioListener::AudioListener(MemoryLabel label) : AudioBehaviour(label) {}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

int AudioListener::GetClassID() const
{
    return CLASS_AudioListener;
}

void AudioListener::TransferWrite(BinaryWriteTransfer& transfer)
{
    Behaviour::Transfer(transfer);
}

void AudioListener::TransferRead(BinaryReadTransfer& transfer)
{
    Behaviour::Transfer(transfer);
}

void AudioListener::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Behaviour::Transfer(transfer);
}

void AudioListener::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AudioListener::AddToManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(*this);
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(*this);
}

void RegisterClass_AudioBehaviour()
{
    if (Object::ClassIDToRecord(CLASS_Behaviour) == nullptr)
        RegisterClass_Behaviour();
    Object::RegisterClass(CLASS_AudioBehaviour, CLASS_Behaviour, "AudioBehaviour",
                          static_cast<int>(sizeof(AudioBehaviour)), nullptr, true);
}

void RegisterClass_AudioSource()
{
    if (Object::ClassIDToRecord(CLASS_AudioBehaviour) == nullptr)
        RegisterClass_AudioBehaviour();
    Object::RegisterClass(CLASS_AudioSource, CLASS_AudioBehaviour, "AudioSource",
                          static_cast<int>(sizeof(AudioSource)), &ProduceObject<AudioSource>, false);
}

void RegisterClass_AudioListener()
{
    if (Object::ClassIDToRecord(CLASS_AudioBehaviour) == nullptr)
        RegisterClass_AudioBehaviour();
    Object::RegisterClass(CLASS_AudioListener, CLASS_AudioBehaviour, "AudioListener",
                          static_cast<int>(sizeof(AudioListener)), &ProduceObject<AudioListener>, false);
}
