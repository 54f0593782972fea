#pragma once
// A sound asset (class id 83). This build has no audio kit and no sound decoding: a clip carries sound only
// when a script makes it (InitUserSound), as 32-bit float sample frames in the engine's software output
// (SoftwareAudioSystem). Sources get paused channels over that sound from CreateChannel. Reading sound
// files, streaming and the scripts' sample callbacks come with the audio kit.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Runtime/Audio/SoftwareAudioSystem.h"
#include "Runtime/BaseClasses/NamedObject.h"

class AudioClip : public NamedObject
{
public:
    explicit AudioClip(MemoryLabel label);
    ~AudioClip() override;

    int GetClassID() const override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // Makes this a script-made clip of frames × channels float samples (all zero) with the name; the old
    // sound goes first. A stream clip keeps no samples here (its data would come from the script's reader).
    // The values come from scripts: 1 to kMaxUserClipChannels channels, a length from 0 on with at most
    // kMaxUserClipSamples samples over all channels, and a frequency from 1 on; anything else is refused
    // with a logged error, leaves the clip as it was and answers false.
    bool InitUserSound(const char* name, int frames, int channels, int frequency, bool is3D, bool stream);
    static const int kMaxUserClipChannels = 8;
    // 256 MB of float samples: 25 minutes of 44.1 kHz mono, or 3 minutes of 8 channels.
    static const int64_t kMaxUserClipSamples = int64_t(1) << 26;

    // Samples of frames sample frames starting at frame offset, channels interleaved. A streamed clip is
    // refused ("Cannot get data from streamed sample" / "Cannot set data on streamed sample"), so is an
    // offset outside the clip; a count running past the clip's end is cut there with a warning. Nothing
    // without a sound.
    void GetData(float* data, uint32_t frames, int offset) const;
    void SetData(const float* data, uint32_t frames, int offset);

    // No data source in this build: every clip is ready.
    bool ReadyToPlay() const { return true; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    // 0 for a streamed script-made clip and without a sound.
    int GetSampleCount() const;
    // The sound's length in whole milliseconds, in seconds; 0 where GetSampleCount is 0.
    float GetLengthSec() const;
    bool Is3D() const { return m_3D; }
    bool IsScriptMade() const { return m_ScriptMade; }
    // A script-made clip whose samples would stream from the script.
    bool IsStreamedUserClip() const { return m_ScriptMade && m_Stream; }

    // A new paused channel over the clip's sound in the audio manager's output; kNoAudioChannel without a
    // sound or an audio manager.
    AudioChannelHandle CreateChannel();
    // Stops every channel of the clip's sound and drops the sound.
    void ReleaseSounds();

    // NamedObject's fields only: the clip's stored form comes with the sound formats.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioClip; }
    static const char* GetClassStringStatic() { return "AudioClip"; }

private:
    std::unique_ptr<SoftwareSound> m_Sound;
    int m_Frequency;
    int m_Channels;
    bool m_3D;
    bool m_ScriptMade;
    bool m_Stream;
};

template <class TransferFunction> inline void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

// Registers NamedObject first when it is missing.
void RegisterClass_AudioClip();
