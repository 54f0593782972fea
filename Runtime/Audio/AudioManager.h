#pragma once
// The audio manager: a global game manager (manager-table slot 3) that owns the audio kit's system
// (External/AudioKit) and its channel groups "MainMix", "IgnoreMix" and "Preview", keeps the listeners and
// the playing, paused and starting sources, runs the per-frame and fixed-step audio steps and the pause,
// and creates the kit sounds and channels of clips and sources.
//
// Outputs: the player chooses one before the manager loads (SetOutputOptions). No sound (the default) and
// the WAV writer mix on the main thread: the frames a frame advances (AdvanceOutput, PullOutput) are mixed
// by that frame's update. The device output mixes on PortAudio's thread when a device answers; without
// one it logs one line and falls back to no sound.
//
// Main thread only; the script audio callbacks reach ScriptAudioBuffers from the kit's threads.

#include <cstdint>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "core-math/Vector3.h"

class AudioListener;
class AudioSource;
class ScriptAudioBuffers;
namespace Halvo
{
class GameObject;
}

class AudioManager : public GlobalGameManager
{
public:
    explicit AudioManager(MemoryLabel label);
    // Shuts the kit down and releases it.
    ~AudioManager() override;

    int GetClassID() const override;
    // Starts the kit on first use and applies the stored volume and 3D settings.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    enum OutputMode
    {
        kOutputNoSound,
        kOutputWav,
        kOutputDevice,
    };
    // Taken by the next start of the kit. kOutputWav writes the master mix to the path.
    static void SetOutputOptions(OutputMode mode, const std::string& wavPath);
    static OutputMode GetOutputMode();
    // Tests hand the manager a kit of their own (a recording kit); null restores AudioKit::System::create.
    typedef AudioKit::System* (*KitFactory)();
    static void SetKitFactory(KitFactory factory);

    bool InitFMOD();
    bool SetupFMODSystem();
    void ShutdownFMOD();
    void Restart();
    // Code 0 answers true; otherwise the prefix + the kit's message is logged and stored as the last error.
    bool CheckFMODError(AudioKit::Result code, const char* prefix);

    void FixedUpdate();
    void Update();
    void StartPendingSources();
    void SetPause(bool pause);
    bool IsPaused() const { return m_IsPaused; }

    // Manual outputs: the frames of the given time join the next update's mix; fractions of a frame are
    // carried. Non-finite or negative times add nothing, more than kMaxPullSeconds at once only that much.
    void AdvanceOutput(double seconds);
    // The no-sound output follows real time (seconds, monotonic): the time since the last pull is advanced.
    void PullOutput(double realTime);
    static constexpr double kMaxPullSeconds = 1.0;

    AudioKit::System* GetFMODSystem() const { return m_FMODSystem; }
    // Output frames mixed so far; 0 without a kit.
    uint64_t GetDSPClock() const;
    AudioKit::ChannelGroup* GetChannelGroup_FX_All() const { return m_ChannelGroup_FX_All; }
    AudioKit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    AudioKit::ChannelGroup* GetChannelGroup_Preview() const { return m_ChannelGroup_Preview; }
    const std::string& GetLastError() const { return m_LastErrorString; }
    AudioKit::Result GetLastErrorCode() const { return m_LastFMODErrorResult; }
    int GetOutputSampleRate() const;
    // The mix rate the kit starts with (44100 unless set); a running kit restarts at the new rate. A rate the
    // kit refuses is logged and answers false.
    bool SetOutputSampleRate(int sampleRate);
    int GetSpeakerModeCaps() const { return m_SpeakerModeCaps; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    // Null before the kit started or without a scripting runtime.
    ScriptAudioBuffers* GetScriptBuffers() const { return m_ScriptBuffers; }

    AudioKit::Channel PlaySound(AudioKit::Sound* sound, bool paused);
    AudioKit::Sound* CreateSound(const char* nameOrData, uint32_t mode, AudioKit::CreateSoundExInfo& info,
                                 bool useHardware);
    void SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                               const Vector3f& forward);
    // 1 when the game object or an ancestor has a Rigidbody, else 2.
    static int GetUpdateMode(Halvo::GameObject& gameObject);

    // Source and listener lists. A source is in at most one of playing and paused, and may be starting.
    void AddPlayingSource(AudioSource& source);
    void AddStartingSource(AudioSource& source, uint64_t delay);
    void RemoveSource(AudioSource& source);
    bool IsPlayingSource(const AudioSource& source) const;
    bool IsPausedSource(const AudioSource& source) const;
    bool IsStartingSource(const AudioSource& source) const;
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    // The most recently added listener, or null.
    AudioListener* GetFirstListener() const;

    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
    void SetDefaultSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioManager; }
    static const char* GetClassStringStatic() { return "AudioManager"; }

private:
    struct StartingSource
    {
        AudioSource* source;
        uint64_t delay;
    };
    void ApplySettings();

    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int m_DefaultSpeakerMode;
    int m_DSPBufferSize;

    AudioKit::System* m_FMODSystem;
    AudioKit::ChannelGroup* m_ChannelGroup_FMODMaster;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_All;
    AudioKit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume;
    AudioKit::ChannelGroup* m_ChannelGroup_Preview;
    int m_ActiveSpeakerMode;
    int m_SpeakerModeCaps;
    int m_DriverSpeakerMode;
    bool m_IsPaused;
    std::string m_LastErrorString;
    AudioKit::Result m_LastFMODErrorResult;
    ScriptAudioBuffers* m_ScriptBuffers;
    int m_OutputRate;
    double m_LastPullTime;
    double m_PullFraction;
    std::vector<AudioSource*> m_PlayingSources;
    std::vector<AudioSource*> m_PausedSources;
    std::vector<StartingSource> m_StartingSources;
    std::vector<AudioListener*> m_Listeners;
};

template <class TransferFunction> inline void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 0x800);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
}

// The manager of slot 3, null when the slot is empty.
AudioManager* GetAudioManagerPtr();

// Registers GlobalGameManager (and its bases) first when they are missing.
void RegisterClass_AudioManager();
