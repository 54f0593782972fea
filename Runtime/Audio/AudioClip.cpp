#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAudioClipFile = "Runtime/Audio/AudioClip";

void LogClip(const std::string& message, int mode, InstanceID clip)
{
    LogMessageString(message, 0, kAudioClipFile, 0, mode, clip);
}

// How many of the wanted frames fit from the offset on; false (logged) for an offset outside the clip.
bool FitFrames(const AudioClip& clip, uint32_t& frames, int offset, uint32_t length, bool reading)
{
    if (offset < 0 || static_cast<uint32_t>(offset) > length)
    {
        LogClip(std::string(reading ? "Cannot get data from " : "Cannot set data on ") + "the AudioClip " +
                    clip.GetName() + " at sample " + std::to_string(offset) + ": it holds " +
                    std::to_string(length) + " sample(s).",
                kLogModeError, clip.GetInstanceID());
        return false;
    }
    const uint32_t room = length - static_cast<uint32_t>(offset);
    if (frames > room)
    {
        char message[512];
        if (reading)
            std::snprintf(message, sizeof(message), "Data longer than the AudioClip: %s. %i sample(s) copied",
                          clip.GetName(), static_cast<int>(room));
        else
            std::snprintf(message, sizeof(message), "Data too long to fit the audioclip: %s. %i sample(s) discarded",
                          clip.GetName(), static_cast<int>(frames - room));
        LogClip(message, kLogModeWarning, clip.GetInstanceID());
        frames = room;
    }
    return true;
}
} // namespace

AudioClip::AudioClip(MemoryLabel label)
    : NamedObject(label), m_Frequency(0), m_Channels(0), m_3D(true), m_ScriptMade(false), m_Stream(false)
{
}

AudioClip::~AudioClip()
{
    ReleaseSounds();
}

int AudioClip::GetClassID() const
{
    return CLASS_AudioClip;
}

void AudioClip::TransferWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AudioClip::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioClip::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioClip::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AudioClip::ReleaseSounds()
{
    if (m_Sound == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr)
        manager->GetAudioSystem().ReleaseSound(m_Sound.get());
    m_Sound.reset();
}

bool AudioClip::InitUserSound(const char* name, int frames, int channels, int frequency, bool is3D,
                              bool stream)
{
    const std::string clipName = name != nullptr ? name : "";
    const std::string refused = "Cannot create the AudioClip " + clipName;
    std::string error;
    if (channels < 1 || channels > kMaxUserClipChannels)
        error = refused + " with " + std::to_string(channels) + " channel(s): a clip has 1 to " +
                std::to_string(kMaxUserClipChannels) + " channels.";
    else if (frames < 0)
        error = refused + " with " + std::to_string(frames) + " sample(s): the length cannot be negative.";
    else if (static_cast<int64_t>(frames) * channels > kMaxUserClipSamples)
        error = refused + " with " + std::to_string(frames) + " sample(s) of " + std::to_string(channels) +
                " channel(s): a clip holds at most " + std::to_string(kMaxUserClipSamples) +
                " samples over all its channels.";
    else if (frequency < 1)
        error = refused + " at " + std::to_string(frequency) + " Hz: the frequency must be at least 1.";
    if (!error.empty())
    {
        LogClip(error, kLogModeError, GetInstanceID());
        return false;
    }
    ReleaseSounds();
    m_ScriptMade = true;
    m_Stream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    SetName(clipName.c_str());
    const uint32_t length = static_cast<uint32_t>(frames);
    m_Sound.reset(new SoftwareSound(stream ? 0u : length, channels, frequency, stream));
    return true;
}

int AudioClip::GetSampleCount() const
{
    if (m_Sound == nullptr || (m_ScriptMade && m_Stream))
        return 0;
    return static_cast<int>(m_Sound->GetLengthFrames());
}

float AudioClip::GetLengthSec() const
{
    const int samples = GetSampleCount();
    if (samples == 0 || m_Frequency <= 0)
        return 0.0f;
    const uint64_t milliseconds = static_cast<uint64_t>(samples) * 1000u / static_cast<uint64_t>(m_Frequency);
    return static_cast<float>(milliseconds) / 1000.0f;
}

void AudioClip::GetData(float* data, uint32_t frames, int offset) const
{
    if (m_Sound == nullptr)
        return;
    if (m_Sound->IsStream())
    {
        LogClip("Cannot get data from streamed sample", kLogModeError, GetInstanceID());
        return;
    }
    if (!FitFrames(*this, frames, offset, m_Sound->GetLengthFrames(), true))
        return;
    const size_t channels = static_cast<size_t>(m_Sound->GetChannels());
    std::memcpy(data, m_Sound->GetSamples() + static_cast<size_t>(offset) * channels,
                sizeof(float) * frames * channels);
}

void AudioClip::SetData(const float* data, uint32_t frames, int offset)
{
    if (m_Sound == nullptr)
        return;
    if (m_Sound->IsStream())
    {
        LogClip("Cannot set data on streamed sample", kLogModeError, GetInstanceID());
        return;
    }
    if (!FitFrames(*this, frames, offset, m_Sound->GetLengthFrames(), false))
        return;
    const size_t channels = static_cast<size_t>(m_Sound->GetChannels());
    std::memcpy(m_Sound->GetSamples() + static_cast<size_t>(offset) * channels, data,
                sizeof(float) * frames * channels);
}

AudioChannelHandle AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_Sound == nullptr || manager == nullptr)
        return kNoAudioChannel;
    return manager->GetAudioSystem().PlaySound(m_Sound.get(), true);
}

void RegisterClass_AudioClip()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_AudioClip, CLASS_NamedObject, "AudioClip", static_cast<int>(sizeof(AudioClip)),
                          &ProduceObject<AudioClip>, false);
}
