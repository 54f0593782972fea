#pragma once
// The audio manager: a global game manager (manager-table slot 3) with the per-frame and fixed-step
// audio updates and the pause state. It owns the engine's software audio output (no audio kit is linked),
// whose sample rate the player or a test sets, and the lists of listeners and of starting and playing
// sources. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Audio/SoftwareAudioSystem.h"
#include "Runtime/BaseClasses/GameManager.h"

class AudioListener;
class AudioSource;

class AudioManager : public GlobalGameManager
{
public:
    explicit AudioManager(MemoryLabel label);
    ~AudioManager() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Each registered listener's and source's fixed-step update.
    void FixedUpdate();
    // The per-frame audio update: the starting sources start (a delayed one at the output clock plus its
    // delay), then each playing source's update.
    void Update();
    // No sound device pulls the software output, so the player does once a frame: the frames of the real
    // time (in seconds, monotonic) passed since the previous pull are mixed and discarded, moving the
    // output clock on as a device would; delayed starts and finished sounds follow it. The first pull only
    // notes the time. Time that goes backwards pulls nothing; more than kMaxPullSeconds at once (a stall,
    // a suspended process) pulls only that much, as a device's buffer would drop the rest.
    void PullOutput(double realTime);
    static constexpr double kMaxPullSeconds = 1.0;

    // Pausing pauses the playing sources, resuming resumes them.
    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }

    SoftwareAudioSystem& GetAudioSystem() { return *m_System; }
    // The output's current format; the bindings read its sample rate.
    AudioOutputFormat GetSoftwareFormat() const { return m_System->GetSoftwareFormat(); }
    // A rate below 1 is refused with a logged error.
    bool SetOutputSampleRate(int sampleRate);

    // Source and listener lists. A source is in at most one of playing and starting.
    void AddPlayingSource(AudioSource& source);
    void AddStartingSource(AudioSource& source, uint64_t delay);
    void RemoveSource(AudioSource& source);
    bool IsPlayingSource(const AudioSource& source) const;
    bool IsStartingSource(const AudioSource& source) const;
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    // The most recently added listener, or null.
    AudioListener* GetFirstListener() const;

    // No fields of its own yet.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioManager; }
    static const char* GetClassStringStatic() { return "AudioManager"; }

private:
    struct StartingSource
    {
        AudioSource* source;
        uint64_t delay;
    };

    bool m_IsPaused;
    std::unique_ptr<SoftwareAudioSystem> m_System;
    double m_LastPullTime;     // negative before the first pull
    double m_PullFraction;     // the part of a frame the last pull left over
    std::vector<float> m_PullScratch;
    std::vector<AudioSource*> m_PlayingSources;
    std::vector<AudioSource*> m_PausedSources;
    std::vector<StartingSource> m_StartingSources;
    std::vector<AudioListener*> m_Listeners;
};

template <class TransferFunction> inline void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}

// The manager of slot 3, null when the slot is empty.
AudioManager* GetAudioManagerPtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_AudioManager();
