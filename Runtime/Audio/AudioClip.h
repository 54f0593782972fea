#pragma once
// A sound asset (class id 83): the encoded bytes of a sound file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) that
// become one audio-kit sound, or a script-made clip whose samples come from the script's callbacks. It
// hands paused kit channels to sources: all plays of a decoded or compressed sample share one kit sound,
// while a stream gets a kit sound per simultaneous play. Scripts read and write its samples.
//
// Main thread only, but for the PCM callbacks of script-made clips, which the kit may call on its mixer
// thread.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"

class AudioClip : public NamedObject
{
public:
    explicit AudioClip(MemoryLabel label);
    ~AudioClip() override;

    int GetClassID() const override;
    // Creates the sound unless the mode has bit 2 and the clip has a sound already.
    void PostLoad(int mode) override;
    void TransferWrite(BinaryWriteTransfer& transfer) override;
    void TransferRead(BinaryReadTransfer& transfer) override;
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;
    void TransferTypeTree(TypeTreeTransfer& transfer) override;

    // (Re)creates the kit sound from the stored bytes (or the script's callbacks); false without a sound.
    bool Load();
    // The audio restart: the sound again.
    void Reload();
    // Stops every channel of the clip's sounds and releases them.
    void ReleaseSounds();
    // A new paused channel for a source, or a null channel.
    AudioKit::Channel CreateChannel();
    uint32_t GetCreationMode() const;
    size_t GetRuntimeMemorySize() const override;

    // Makes this a script-made clip of frames sample frames with the name; the old sound goes first. The
    // values come from scripts: 1 to kMaxUserClipChannels channels, a length from 0 on with at most
    // kMaxUserClipSamples samples over all channels, and a frequency from 1 on; anything else is refused
    // with a logged error, leaves the clip as it was and answers false.
    bool InitUserSound(const char* name, int frames, int channels, int frequency, bool is3D, bool stream);
    static const int kMaxUserClipChannels = 8;
    // 256 MB of float samples: 25 minutes of 44.1 kHz mono, or 3 minutes of 8 channels.
    static const int64_t kMaxUserClipSamples = int64_t(1) << 26;

    // frames sample frames from frame offset on, channels interleaved, converted from and to the sound's
    // format. A stream is refused ("Cannot get data from streamed sample" / "Cannot set data on streamed
    // sample"), so is an offset outside the clip; a count running past the clip's end is cut there with a
    // warning. Nothing without a sound.
    void GetData(float* data, uint32_t frames, int offset) const;
    void SetData(const float* data, uint32_t frames, int offset);

    // No data source in this build: every clip is ready.
    bool ReadyToPlay() const { return true; }
    int GetFrequency() const { return m_Frequency; }
    int GetChannelCount() const { return m_Channels; }
    int GetBitsPerSample() const { return m_BitsPerSample; }
    // The kit's length in PCM samples; 0 without a sound.
    int GetSampleCount() const;
    // The kit's length in milliseconds / 1000; 0 without a sound.
    float GetLengthSec() const;
    bool Is3D() const { return m_3D; }
    bool IsScriptMade() const { return m_ScriptMade; }
    bool IsStreamedUserClip() const { return m_ScriptMade && m_UserStream; }
    AudioKit::Sound* GetSound() const { return m_Sound; }
    size_t GetStreamInstanceCount() const { return m_StreamData.size(); }

    void SetAudioData(const std::vector<uint8_t>& bytes, int stream, bool is3D)
    {
        m_AudioData = bytes;
        m_Stream = stream;
        m_3D = is3D;
    }
    const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }
    // A clip streamed (m_Stream 2) from size bytes at offset of the resource file at path. Written, it
    // stores the place in place of its bytes, for a reader that finds the resource file beside the file.
    void SetResourcePlace(const std::string& path, uint32_t offset, uint32_t size)
    {
        m_AudioData.clear();
        m_Stream = 2;
        m_ResourcePath = path;
        m_ResourceOffset = offset;
        m_ResourceSize = size;
    }
    const std::string& GetResourcePath() const { return m_ResourcePath; }
    uint32_t GetResourceOffset() const { return m_ResourceOffset; }
    uint32_t GetResourceSize() const { return m_ResourceSize; }
    int GetStreamMode() const { return m_Stream; }
    int GetFormat() const { return m_Format; }
    int GetType() const { return m_Type; }

    // What the scripting layer keeps for the PCM callbacks of a script-made clip.
    void* GetScriptDomain() const { return m_ScriptDomain; }
    void SetScriptDomain(void* domain) { m_ScriptDomain = domain; }
    void* m_PCMReaderCallback = nullptr;
    void* m_PCMSetPositionCallback = nullptr;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // The fields before the sound's bytes.
    template <class TransferFunction> void TransferHead(TransferFunction& transfer);

    static int GetClassIDStatic() { return CLASS_AudioClip; }
    static const char* GetClassStringStatic() { return "AudioClip"; }

private:
    AudioKit::Sound* CreateSound();
    // The sample's bytes for frames at offset (cut to the clip), locked for GetData or SetData; false (logged)
    // for a stream, an offset outside the clip, nothing to copy or a refused lock.
    struct LockedFrames
    {
        uint32_t frames = 0;
        uint32_t frameBytes = 0;
        size_t bytesPerSample = 0;
        void* p1 = nullptr;
        void* p2 = nullptr;
        unsigned int l1 = 0;
        unsigned int l2 = 0;
    };
    bool LockFrames(uint32_t frames, int offset, bool reading, LockedFrames& locked) const;

    int m_Format;
    int m_Type;
    bool m_3D;
    bool m_UseHardware;
    int m_Stream;
    std::vector<uint8_t> m_AudioData;

    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    AudioKit::Sound* m_Sound;
    std::vector<std::pair<AudioKit::Sound*, AudioKit::Channel>> m_StreamData;
    std::string m_ResourcePath;
    uint32_t m_ResourceOffset;
    uint32_t m_ResourceSize;
    // The mode the sound was made with: the type read back from the kit does not change how it plays.
    uint32_t m_CreationMode;
    bool m_ScriptMade;
    int m_UserLengthSamples;
    bool m_UserStream;
    void* m_ScriptDomain;
};

template <class TransferFunction> inline void AudioClip::TransferHead(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Format, "m_Format", 0x10);
    transfer.Transfer(m_Type, "m_Type", 0x10);
    transfer.Transfer(m_3D, "m_3D", 0x10);
    transfer.Transfer(m_UseHardware, "m_UseHardware", 0x10);
    transfer.Align();
    transfer.Transfer(m_Stream, "m_Stream", 0x10);
}

template <class TransferFunction> inline void AudioClip::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer);
    transfer.Transfer(m_AudioData, "m_AudioData");
    transfer.Align();
}

// Registers NamedObject first when it is missing.
void RegisterClass_AudioClip();
