#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioSource.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

AudioManager::AudioManager(MemoryLabel label)
    : GlobalGameManager(label), m_IsPaused(false), m_System(new SoftwareAudioSystem()), m_LastPullTime(-1.0),
      m_PullFraction(0.0)
{
}

AudioManager::~AudioManager() = default;

int AudioManager::GetClassID() const
{
    return CLASS_AudioManager;
}

void AudioManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AudioManager::FixedUpdate()
{
    TraceServiceCall("AudioManager::FixedUpdate");
}

void AudioManager::Update()
{
    TraceServiceCall("AudioManager::Update");
    // The clock is read once, so every source started in one update shares it.
    const uint64_t clock = m_System->GetDSPClock();
    std::vector<StartingSource> starting;
    starting.swap(m_StartingSources);
    for (const StartingSource& entry : starting)
    {
        const AudioChannelHandle channel = entry.source->GetChannel();
        if (entry.delay != 0)
            m_System->SetStartClock(channel, clock + entry.delay);
        m_System->SetPaused(channel, entry.source->IsPausedByRequest());
        AddPlayingSource(*entry.source);
    }
    // A source's update may stop it, which takes it out of the list.
    const std::vector<AudioSource*> playing = m_PlayingSources;
    for (AudioSource* source : playing)
        if (IsPlayingSource(*source))
            source->Update();
}

void AudioManager::PullOutput(double realTime)
{
    if (!std::isfinite(realTime))
        return;
    if (m_LastPullTime < 0.0 || realTime < m_LastPullTime)
    {
        m_LastPullTime = realTime;
        m_PullFraction = 0.0;
        return;
    }
    const double elapsed = std::min(realTime - m_LastPullTime, kMaxPullSeconds);
    m_LastPullTime = realTime;
    const AudioOutputFormat format = m_System->GetSoftwareFormat();
    const double exact = elapsed * format.sampleRate + m_PullFraction;
    uint64_t frames = static_cast<uint64_t>(exact);
    // Kept so that frames of many short frames add up to the real time.
    m_PullFraction = exact - static_cast<double>(frames);
    // Mixed in blocks so a long pull needs no buffer of its length.
    const uint32_t kBlockFrames = 1024;
    m_PullScratch.resize(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(format.channels));
    while (frames > 0)
    {
        const uint32_t block = static_cast<uint32_t>(std::min<uint64_t>(frames, kBlockFrames));
        m_System->Mix(m_PullScratch.data(), block);
        frames -= block;
    }
}

void AudioManager::SetPause(bool pause)
{
    TraceServiceCall("AudioManager::SetPause");
    m_IsPaused = pause;
    if (pause)
    {
        const std::vector<AudioSource*> playing = m_PlayingSources;
        for (AudioSource* source : playing)
        {
            for (size_t i = 0; i < source->GetOneShotCount(); ++i)
                m_System->SetPaused(source->GetOneShotChannel(i), true);
            if (!source->IsPlaying())
                continue;
            source->Pause();
            RemoveSource(*source);
            m_PausedSources.push_back(source);
        }
        return;
    }
    const std::vector<AudioSource*> paused = m_PausedSources;
    m_PausedSources.clear();
    for (AudioSource* source : paused)
        source->Play(0);
    for (AudioSource* source : m_PlayingSources)
        for (size_t i = 0; i < source->GetOneShotCount(); ++i)
            m_System->SetPaused(source->GetOneShotChannel(i), false);
}

bool AudioManager::SetOutputSampleRate(int sampleRate)
{
    return m_System->SetSoftwareFormat(sampleRate, m_System->GetSoftwareFormat().channels);
}

void AudioManager::AddPlayingSource(AudioSource& source)
{
    RemoveSource(source);
    m_PlayingSources.push_back(&source);
}

void AudioManager::AddStartingSource(AudioSource& source, uint64_t delay)
{
    RemoveSource(source);
    m_StartingSources.push_back(StartingSource{&source, delay});
}

void AudioManager::RemoveSource(AudioSource& source)
{
    m_PlayingSources.erase(std::remove(m_PlayingSources.begin(), m_PlayingSources.end(), &source),
                           m_PlayingSources.end());
    m_PausedSources.erase(std::remove(m_PausedSources.begin(), m_PausedSources.end(), &source),
                          m_PausedSources.end());
    m_StartingSources.erase(std::remove_if(m_StartingSources.begin(), m_StartingSources.end(),
                                           [&source](const StartingSource& entry)
                                           { return entry.source == &source; }),
                            m_StartingSources.end());
}

bool AudioManager::IsPlayingSource(const AudioSource& source) const
{
    return std::find(m_PlayingSources.begin(), m_PlayingSources.end(), &source) != m_PlayingSources.end();
}

bool AudioManager::IsStartingSource(const AudioSource& source) const
{
    for (const StartingSource& entry : m_StartingSources)
        if (entry.source == &source)
            return true;
    return false;
}

void AudioManager::AddListener(AudioListener& listener)
{
    RemoveListener(listener);
    m_Listeners.push_back(&listener);
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}

AudioListener* AudioManager::GetFirstListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.back();
}

AudioManager* GetAudioManagerPtr()
{
    return GetAudioManager<AudioManager>();
}

void RegisterClass_AudioManager()
{
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_AudioManager, CLASS_GlobalGameManager, "AudioManager",
                          static_cast<int>(sizeof(AudioManager)), &ProduceObject<AudioManager>, false);
}
