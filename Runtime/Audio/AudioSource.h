#pragma once
// The component that plays sound at a game object's position (class id 82). A source plays its clip on one
// main kit channel and any number of one-shot clips on channels of their own, or, with no clip, the DSP of
// a script filter on the same game object. It routes its channels through its "Dry Group" and "Wet Group"
// (under "MainMix"), applies its properties to every channel, feeds the kit its 3D state and answers the
// kit's roll-off callback.
//
// Main thread only (the roll-off callback runs inside the kit's update on the main thread).

#include <cstdint>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Serialize/PersistentPointer.h"

class AudioClip;

class AudioSource : public AudioBehaviour
{
public:
    explicit AudioSource(MemoryLabel label);
    // Stops its channels and leaves the manager's lists.
    ~AudioSource() override;

    int GetClassID() const override;
    void PostLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;
    void Deactivate(int mode) override;

    // Channel upkeep in the frame (update mode 2) or in the fixed step (1).
    void Update() override;
    void FixedUpdate() override;
    // Plays with no delay when it is set to play on awake and the world is playing.
    void AddToManager() override;
    // Stops.
    void RemoveFromManager() override;

    // Starts the clip from its beginning after delay output samples (0: at once) at the manager's next
    // update; a paused source resumes where it stood. A disabled source or one on an inactive game object
    // logs "Can not play a disabled audio source" and plays nothing; no clip and no script filter plays
    // nothing.
    void Play(uint64_t delay);
    // The clip on a channel of its own at volume × volumeScale, at once, never looping; refused like Play.
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop();
    void Pause();
    bool IsPlaying() const;
    // Stops, releases the filter DSPs of the game object and both groups (the audio shutdown).
    void Cleanup();
    void SetOneShotsPaused(bool paused);

    AudioClip* GetClip() const;
    InstanceID GetClipInstanceID() const { return m_audioClip.GetInstanceID(); }
    // The same clip does nothing; another (or null) stops the source first.
    void SetClip(AudioClip* clip);
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    // Not clamped (a streamed script-made clip keeps its pitch in [0, 3]).
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    void SetPan(float pan);
    void SetDopplerLevel(float level);
    void SetPriority(int priority);
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    void SetMute(bool mute);
    void SetBypassEffects(bool bypass);
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    int GetPriority() const { return m_Priority; }
    float GetDopplerLevel() const { return m_DopplerLevel; }
    AnimationCurve<>& GetRolloffCustomCurve() { return m_RolloffCustomCurve; }
    AnimationCurve<>& GetPanLevelCustomCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve<>& GetSpreadCustomCurve() { return m_SpreadCustomCurve; }
    void ApplyAll();

    AudioKit::Channel GetChannel() const { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    AudioKit::Channel GetOneShotChannel(size_t index) const { return m_OneShots[index]->channel; }
    const AudioClip* GetOneShotClip(size_t index) const { return m_OneShots[index]->clip; }
    bool IsPausedByRequest() const { return m_PausedByRequest; }
    AudioKit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    AudioKit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void ApplyFilters();

    // The source a kit channel belongs to (main or one-shot), or null.
    static AudioSource* FromChannel(AudioKit::Channel channel);
    // The kit's roll-off callback.
    static float GetRolloffGain(AudioKit::Channel channel, float distance);
    // The velocity of a Rigidbody on the game object: physics installs it; without it no game object has
    // a body and sources measure their movement.
    typedef bool (*BodyVelocityHook)(Halvo::GameObject& gameObject, Vector3f* velocity);
    static void SetBodyVelocityHook(BodyVelocityHook hook);
    // "OnDidAddComponent" applies the filters again.
    static void InitializeClass();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioSource; }
    static const char* GetClassStringStatic() { return "AudioSource"; }

private:
    struct OneShot
    {
        AudioKit::Channel channel;
        AudioClip* clip;
        float volumeScale;
        AudioSource* source;
    };

    bool CanPlay();
    void StopOwnChannels();
    void SetupGroups();
    void ReleaseGroups();
    void RouteChannel(AudioKit::Channel channel);
    void CollectFilterDSPs(bool create, std::vector<AudioKit::DSP*>& out);
    bool UpdateChannel3D(AudioKit::Channel channel);
    // The cutoff of the game object's low-pass filter from its distance curve at distance / MaxDistance.
    void UpdateLowPassByDistance(Halvo::GameObject& gameObject, float distance);
    void UpdateChannels();
    template <class Fn> void ForEachChannel(Fn fn);
    void SetDefaults();

    PPtr<AudioClip> m_audioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    int m_RolloffMode;
    bool m_BypassEffects;
    AnimationCurve<> m_RolloffCustomCurve;
    AnimationCurve<> m_PanLevelCustomCurve;
    AnimationCurve<> m_SpreadCustomCurve;

    float m_ConeInsideAngle;
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    AudioKit::Channel m_Channel;
    std::vector<OneShot*> m_OneShots;
    AudioKit::ChannelGroup* m_DryGroup;
    AudioKit::ChannelGroup* m_WetGroup;
    AudioKit::DSP* m_PlayingDSP;
    bool m_PausedByRequest;
    int m_UpdateMode;
    Vector3f m_LastPosition;
    Vector3f m_Velocity;
};

template <class TransferFunction> inline void AudioSource::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", 0x800);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}

void RegisterClass_AudioSource();
