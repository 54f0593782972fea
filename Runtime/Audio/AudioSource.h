#pragma once
// The components that play and hear sound over the engine's software output (SoftwareAudioSystem):
// AudioBehaviour (class id 180, abstract), AudioSource (82) and AudioListener (81), both derived from it.
// A source plays its clip on one main channel and any number of one-shot clips on channels of their own,
// applying its volume, pitch and loop to each. Positions, distances, groups, filters and the persistent
// fields beyond the Behaviour part come with the audio kit.
//
// Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Audio/SoftwareAudioSystem.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PersistentPointer.h"

class AudioClip;

class AudioBehaviour : public Behaviour
{
public:
    explicit AudioBehaviour(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override;

    static int GetClassIDStatic() { return CLASS_AudioBehaviour; }
    static const char* GetClassStringStatic() { return "AudioBehaviour"; }
};

class AudioSource : public AudioBehaviour
{
public:
    explicit AudioSource(MemoryLabel label);
    // Stops its channels and leaves the manager's lists.
    ~AudioSource() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Drops finished one-shots; the audio manager calls it for each playing source every frame.
    void Update() override;
    // Plays with no delay when it is set to play on awake and the world is playing.
    void AddToManager() override;
    // Stops.
    void RemoveFromManager() override;

    // Starts the clip from its beginning after delay output samples (0: at once) at the manager's next
    // update; a paused source resumes where it stood. A disabled source or one on an inactive game object
    // logs "Can not play a disabled audio source" and plays nothing; no clip plays nothing.
    void Play(uint64_t delay);
    // The clip on a channel of its own at volume × volumeScale, at once, never looping; refused like Play.
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop();
    void Pause();
    bool IsPlaying() const;

    AudioClip* GetClip() const;
    InstanceID GetClipInstanceID() const { return m_AudioClip.GetInstanceID(); }
    // The same clip does nothing; another (or null) stops the source first.
    void SetClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    // Clamped to [0, 1]; applied to the main channel and to each one-shot times its scale.
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // A streamed script-made clip keeps its pitch in [0, 3]; each channel plays at its clip's frequency
    // times the pitch.
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    // The main channel loops or not; one-shots never loop.
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }

    AudioChannelHandle GetChannel() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    AudioChannelHandle GetOneShotChannel(size_t index) const { return m_OneShots[index].channel; }
    bool IsPausedByRequest() const { return m_PausedByRequest; }

    // The Behaviour part only.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioSource; }
    static const char* GetClassStringStatic() { return "AudioSource"; }

private:
    struct OneShot
    {
        AudioChannelHandle channel;
        InstanceID clip;
        float volumeScale;
    };

    bool CanPlay();
    void ApplyAll();
    void ApplyChannel(AudioChannelHandle channel, AudioClip* clip, float volumeScale, bool loop);

    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_PausedByRequest;
    AudioChannelHandle m_Channel;
    std::vector<OneShot> m_OneShots;
};

template <class TransferFunction> inline void AudioSource::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

class AudioListener : public AudioBehaviour
{
public:
    explicit AudioListener(MemoryLabel label);
    ~AudioListener() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    // Joins and leaves the manager's listeners.
    void AddToManager() override;
    void RemoveFromManager() override;

    static int GetClassIDStatic() { return CLASS_AudioListener; }
    static const char* GetClassStringStatic() { return "AudioListener"; }
};

// Each registers its bases first when they are missing; AudioBehaviour is abstract.
void RegisterClass_AudioBehaviour();
void RegisterClass_AudioSource();
void RegisterClass_AudioListener();
