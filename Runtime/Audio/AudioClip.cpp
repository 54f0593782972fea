/*
 * Turns encoded bytes, a place in a resource file or script-supplied samples into kit sounds and
 * playing channels. After the Transfer methods have filled the fields, PostLoad calls Load, which
 * sets m_CreationMode before CreateSound reads it; InitUserSound does the same for script-made
 * clips. CreateChannel plays either one shared sound or, for software streams, an instance from
 * m_StreamData, and ReleaseSounds undoes both cases. GetData and SetData reach the samples through
 * LockFrames and unlock them afterwards.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAudioClipFile = "Runtime/Audio/AudioClip";

void LogClip(const std::string& message, int mode, InstanceID clip)
{
    LogMessageString(message, 0, kAudioClipFile, 0, mode, clip);
}

bool HasType(int type, std::initializer_list<int> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// How many of the wanted frames fit from the offset on; false (logged) for an offset outside the clip.
bool FitFrames(const AudioClip& clip, uint32_t& frames, int offset, uint32_t length, bool reading)
{
    // An offset equal to the length is accepted; room is then 0, and LockFrames stops on the zero
    // frame count.
    if (offset < 0 || static_cast<uint32_t>(offset) > length)
    {
        LogClip(std::string(reading ? "Cannot get data from " : "Cannot set data on ") + "the AudioClip " +
                    clip.GetName() + " at sample " + std::to_string(offset) + ": it holds " +
                    std::to_string(length) + " sample(s).",
                kLogModeError, clip.GetInstanceID());
        return false;
    }
    // The offset was checked above, so this cannot wrap. With 1000 frames in the clip, offset 900
    // and 250 wanted, room is 100 and frames is cut to 100; the read message reports 100 copied,
    // the write message 150 discarded.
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

// Little-endian samples of a region to floats; false for a format there is no conversion for.
bool ConvertToFloat(const unsigned char* in, int format, float* out, size_t count)
{
    // Integer samples are scaled by half their range, so that full scale is about 1: a signed byte
    // of 64 gives 0.5 and -128 gives -1.
    switch (format)
    {
    case 1:
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<int8_t>(in[i]) * (1.0f / 128.0f);
        return true;
    case 2:
        // The low byte comes first and the cast to int16_t restores the sign: bytes 00 40 make
        // 16384, which gives 0.5.
        for (size_t i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8)) * (1.0f / 32768.0f);
        return true;
    case 3:
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned char* p = in + 3 * i;
            // The three bytes fill the top of a 32-bit word, so that shifting back by 8 carries
            // the sign down: bytes 00 00 C0 make 0xC0000000, then -4194304, which scales to -0.5.
            const int32_t v =
                static_cast<int32_t>((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
            out[i] = static_cast<float>(v * (1.0 / 8388608.0));
        }
        return true;
    case 4:
        // A positive factor, as for the other widths: a negative one would invert the polarity.
        for (size_t i = 0; i < count; ++i)
        {
            int32_t v;
            std::memcpy(&v, in + 4 * i, 4);
            out[i] = static_cast<float>(v * (1.0 / 2147483648.0));
        }
        return true;
    case 5: std::memcpy(out, in, count * sizeof(float)); return true;
    default: return false;
    }
}

// Floats to the region, rounded toward zero and clamped to the integer range (1.0 would wrap to the most
// negative value otherwise). Other formats than 1, 2, 4 and 5 are left unchanged.
void ConvertFromFloat(const float* in, int format, unsigned char* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Double holds the limit 2147483647 exactly; a float would round it up to 2147483648,
        // which does not fit an int32_t. NaN becomes 0 because converting it to an integer is
        // undefined.
        const double v = std::isnan(in[i]) ? 0.0 : double(in[i]);
        switch (format)
        {
        case 1: out[i] = static_cast<unsigned char>(static_cast<int8_t>(std::max(-128.0, std::min(127.0, v * 128.0)))); break;
        case 2:
        {
            // 1.0 scales to 32768 and is held at 32767; -1.0 gives -32768 and 0.5 gives 16384.
            const int16_t s = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, v * 32768.0)));
            out[2 * i] = static_cast<unsigned char>(s & 0xFF);
            out[2 * i + 1] = static_cast<unsigned char>((s >> 8) & 0xFF);
            break;
        }
        case 4:
        {
            const int32_t s = static_cast<int32_t>(std::max(-2147483648.0, std::min(2147483647.0, v * 2147483648.0)));
            std::memcpy(out + 4 * i, &s, 4);
            break;
        }
        // Copied bit for bit from the input, without the NaN replacement and the clamping of the
        // integer formats.
        case 5: std::memcpy(out + 4 * i, &in[i], 4); break;
        default: return;
        }
    }
}

// The kit counts bytes and the hook counts floats: a length of 4096 is passed on as 1024. The clip
// comes from the userdata CreateSound set, so a sound must be released before its clip goes away.
AudioKit::Result PCMReadCallback(AudioKit::Sound* sound, void* data, unsigned int length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    if (clip != nullptr && hooks.readPCM != nullptr)
        hooks.readPCM(*clip, static_cast<float*>(data), length / 4);
    return AudioKit::kOK;
}

AudioKit::Result PCMSetPositionCallback(AudioKit::Sound* sound, int, unsigned int position, AudioKit::TimeUnit)
{
    void* user = nullptr;
    sound->getUserData(&user);
    AudioClip* clip = static_cast<AudioClip*>(user);
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    if (clip != nullptr && hooks.setPCMPosition != nullptr)
        hooks.setPCMPosition(*clip, static_cast<int>(position));
    return AudioKit::kOK;
}
} // namespace

AudioClip::AudioClip(MemoryLabel label)
    : NamedObject(label), m_Format(0), m_Type(0), m_3D(true), m_UseHardware(false), m_Stream(0), m_Frequency(0),
      m_Channels(0), m_BitsPerSample(0), m_Sound(nullptr), m_ResourceOffset(0), m_ResourceSize(0),
      m_CreationMode(0), m_ScriptMade(false), m_UserLengthSamples(0), m_UserStream(true), m_ScriptDomain(nullptr)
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

void AudioClip::PostLoad(int mode)
{
    NamedObject::PostLoad(mode);
    // A threaded load (bit 2) makes no sound on the loading thread here, so the awake makes it when the
    // clip has none; otherwise a level's clips would stay silent.
    if ((mode & 2) == 0 || (m_Sound == nullptr && m_StreamData.empty()))
        Load();
}

void AudioClip::TransferWrite(BinaryWriteTransfer& transfer)
{
    // The short form needs a streamed clip, a known resource path and a serialized file as the
    // target; otherwise the whole clip goes through Transfer. TransferRead expects size before
    // offset and then the alignment, so the order must change in both places or in neither.
    if (m_Stream != 2 || m_ResourcePath.empty() || !transfer.IsSerializedFileData())
    {
        Transfer(transfer);
        return;
    }
    // A streamed clip stores where its bytes lie in the resource file: size, then offset.
    TransferHead(transfer);
    int32_t size = static_cast<int32_t>(m_ResourceSize);
    int32_t offset = static_cast<int32_t>(m_ResourceOffset);
    transfer.Transfer(size, "size");
    transfer.Transfer(offset, "offset");
    transfer.Align();
}

void AudioClip::TransferRead(BinaryReadTransfer& transfer)
{
    CacheWrapReader& cache = transfer.GetCache();
    const ResourceImageGroup& images = cache.GetResourceImages();
    ResourceImage* image = images.m_Images[kResourceImageStreaming] != nullptr
                               ? images.m_Images[kResourceImageStreaming]
                               : images.m_Images[kResourceImageDefault];
    // Cleared first because a clip may be read again: a path left from an earlier read would make
    // GetCreationMode choose a file stream for a clip whose data is now inline.
    m_ResourcePath.clear();
    m_ResourceOffset = 0;
    m_ResourceSize = 0;
    TransferHead(transfer);
    if (m_Stream != 2 || image == nullptr || !transfer.IsSerializedFileData())
    {
        transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Align();
        return;
    }
    // Streamed from the resource file beside the serialized file: its size and offset there.
    int32_t size = 0;
    int32_t offset = 0;
    transfer.Transfer(size, "size");
    transfer.Transfer(offset, "offset");
    transfer.Align();
    m_AudioData.clear();
    if (size <= 0 || offset < 0 || cache.IsEndOfData())
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "The AudioClip %s has no valid place in the resource file %s (offset %d, %d bytes): it "
                      "stays silent",
                      GetName(), image->GetPath().c_str(), static_cast<int>(offset), static_cast<int>(size));
        // Path and audio data are both empty at this point, so CreateSound will return null for
        // the clip, and Load, which reports only failures with a path, adds no second message.
        LogClip(message, kLogModeError, GetInstanceID());
        return;
    }
    m_ResourcePath = image->GetPath();
    m_ResourceOffset = static_cast<uint32_t>(offset);
    m_ResourceSize = static_cast<uint32_t>(size);
}

void AudioClip::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioClip::TransferTypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);
    transfer.SetVersion(4);
    Transfer(transfer);
    transfer.EndTransfer();
}

// The first matching case decides where the data comes from: script callbacks, the resource file,
// or the bytes in memory. With m_Stream at 1, the listed types stay compressed in memory and the
// others are streamed from it; the remaining values simply open from memory.
uint32_t AudioClip::GetCreationMode() const
{
    uint32_t mode = AudioKit::kMode3DCustomRolloff | AudioKit::kModeMpegSearch | AudioKit::kModeSoftware |
                    AudioKit::kModeLoopNormal | (m_3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    if (m_ScriptMade)
        mode |= AudioKit::kModeOpenUser | (m_UserStream ? AudioKit::kModeCreateStream : 0u);
    else if (!m_ResourcePath.empty())
        mode |= AudioKit::kModeCreateStream;
    else if (m_Stream == 1 && HasType(m_Type, {2, 9, 10, 12, 13, 17, 20, 21, 22}))
        mode |= AudioKit::kModeOpenMemory | AudioKit::kModeCreateCompressedSample;
    else if (m_Stream == 1)
        mode |= AudioKit::kModeOpenMemory | AudioKit::kModeCreateStream;
    else
        mode |= AudioKit::kModeOpenMemory;
    if (HasType(m_Type, {10, 12, 13, 17, 21}))
        mode |= AudioKit::kModeAccurateTime;
    return mode;
}

// Reads m_CreationMode instead of computing it, so Load or InitUserSound must have set it. The
// caller has to store the result in m_Sound or m_StreamData, where ReleaseSounds finds it. Null
// means no audio system, no data or a refused creation.
AudioKit::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return nullptr;
    const uint32_t mode = m_CreationMode;
    AudioKit::CreateSoundExInfo info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    info.suggestedsoundtype = m_Type;
    info.format = m_Format;
    info.length = static_cast<unsigned>(m_AudioData.size());
    info.numchannels = m_Channels;
    info.defaultfrequency = m_Frequency;
    info.userdata = this;
    if (m_ScriptMade)
    {
        // In bytes, at 4 per float sample: 2 channels of 44100 frames give 352800.
        info.length = static_cast<unsigned>(m_Channels) * static_cast<unsigned>(m_UserLengthSamples) * 4u;
        info.pcmreadcallback = &PCMReadCallback;
        info.pcmsetposcallback = &PCMSetPositionCallback;
        // The first argument changes meaning with the mode: the clip's name here, a file path for
        // a resource, and for memory clips a pointer to the encoded bytes, whose size travels in
        // info.length.
        return manager->CreateSound(GetName(), mode, info, m_UseHardware);
    }
    if (!m_ResourcePath.empty())
    {
        info.length = m_ResourceSize;
        info.fileoffset = m_ResourceOffset;
        return manager->CreateSound(m_ResourcePath.c_str(), mode, info, m_UseHardware);
    }
    if (m_AudioData.empty())
        return nullptr;
    // The encoded bytes stay with the clip (the kit keeps its own sample), so an audio restart can make the
    // sound again without reading the file.
    return manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), mode, info, m_UseHardware);
}

// The old sounds go first, so a failed load leaves the clip with none. On success the format
// fields are refreshed from what the kit opened, and later calls such as LockFrames rely on them.
bool AudioClip::Load()
{
    ReleaseSounds();
    m_CreationMode = GetCreationMode();
    AudioKit::Sound* sound = CreateSound();
    if (sound == nullptr)
    {
        if (!m_ResourcePath.empty())
        {
            // The resource file is outside input: a missing, short or damaged one is told, not played.
            AudioManager* manager = GetAudioManagerPtr();
            char message[512];
            std::snprintf(message, sizeof(message),
                          "Could not stream the AudioClip %s from %s at offset %u (%u bytes): %s", GetName(),
                          m_ResourcePath.c_str(), m_ResourceOffset, m_ResourceSize,
                          manager != nullptr ? manager->GetLastError().c_str() : "no audio");
            LogClip(message, kLogModeError, GetInstanceID());
        }
        return false;
    }
    m_Sound = sound;
    const uint32_t mode = m_CreationMode;
    // The null channel marks the instance as idle, so the first CreateChannel plays this sound
    // instead of opening a second stream.
    if ((mode & AudioKit::kModeCreateStream) && !m_UseHardware)
        m_StreamData.push_back(std::make_pair(sound, AudioKit::Channel()));
    AudioKit::SoundType type = AudioKit::kSoundTypeUnknown;
    AudioKit::SoundFormat format = AudioKit::kFormatNone;
    int channels = 0, bits = 0;
    sound->getFormat(&type, &format, &channels, &bits);
    // Format and type are filled only while they are 0, so a stored value is kept and passed to
    // the next CreateSound. Channel count, bit depth and frequency are taken from the sound.
    if (m_Format == 0)
        m_Format = format;
    if (m_Type == 0)
        m_Type = type;
    m_Channels = channels;
    m_BitsPerSample = bits;
    float frequency = 0.0f;
    sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
    m_Frequency = static_cast<int>(frequency);
    uint32_t soundMode = 0;
    sound->getMode(&soundMode);
    m_3D = (soundMode & AudioKit::kMode3D) != 0;
    // The sound was opened only to learn its properties. Until the first play m_Sound stays null,
    // so GetSampleCount and GetLengthSec give 0.
    if (m_UseHardware && (mode & AudioKit::kModeCreateStream))
    {
        // A hardware stream is made for each play.
        sound->release();
        m_Sound = nullptr;
    }
    return true;
}

void AudioClip::Reload()
{
    Load();
}

// Without a live audio system the pointers are only dropped, with no call into the kit. The clip
// can be loaded again afterwards, which is how Load starts afresh.
void AudioClip::ReleaseSounds()
{
    AudioManager* manager = GetAudioManagerPtr();
    const bool live = manager != nullptr && manager->GetFMODSystem() != nullptr;
    if (live)
    {
        // When there are stream instances, m_Sound points at one of them, so releasing it as well
        // would free it twice.
        if (m_StreamData.empty())
        {
            if (m_Sound != nullptr)
                m_Sound->release();
        }
        else
            for (std::pair<AudioKit::Sound*, AudioKit::Channel>& instance : m_StreamData)
            {
                instance.second.stop();
                instance.first->release();
            }
    }
    m_StreamData.clear();
    m_Sound = nullptr;
}

// Gives the channel for one new play, or a null channel when there is no audio system or no sound.
// Plain samples share one sound among all plays, software streams need an instance for each play
// at the same time, and hardware streams are opened anew.
AudioKit::Channel AudioClip::CreateChannel()
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::Channel channel;
    if (manager == nullptr)
        return channel;
    const uint32_t mode = m_CreationMode;
    if ((mode & AudioKit::kModeCreateStream) == 0)
    {
        if (m_Sound == nullptr)
            return channel;
        channel = manager->PlaySound(m_Sound, true);
    }
    else if (!m_UseHardware)
    {
        // With three instances, the first still playing and the second finished, the first is
        // skipped, the second is played again and the loop ends before the third.
        for (std::pair<AudioKit::Sound*, AudioKit::Channel>& instance : m_StreamData)
        {
            m_Sound = instance.first;
            if (!instance.second.IsNull())
            {
                bool playing = false;
                // The result code decides, not the playing flag: while the kit still accepts the
                // handle, the instance counts as taken.
                if (instance.second.isPlaying(&playing) == AudioKit::kOK)
                    continue;
                // Finished: the source that had it lets go of it.
                if (AudioSource* owner = AudioSource::FromChannel(instance.second))
                    owner->Stop();
            }
            instance.second = manager->PlaySound(instance.first, true);
            if (!instance.second.IsNull())
            {
                channel = instance.second;
                break;
            }
        }
        // No instance could be played, so one more is opened. It stays in the list until
        // ReleaseSounds and can be played again once its channel has finished.
        if (channel.IsNull())
        {
            AudioKit::Sound* sound = CreateSound();
            if (sound == nullptr)
                return channel;
            channel = manager->PlaySound(sound, true);
            m_StreamData.push_back(std::make_pair(sound, channel));
            m_Sound = sound;
        }
    }
    else
    {
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateSound();
        if (m_Sound == nullptr)
            return channel;
        channel = manager->PlaySound(m_Sound, true);
    }
    if (!channel.IsNull())
        channel.setMode(m_3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    return channel;
}

size_t AudioClip::GetRuntimeMemorySize() const
{
    unsigned int used = 0;
    if (m_Sound != nullptr)
        m_Sound->getMemoryUsed(&used);
    // What counts depends on where the samples are held: in the kit's sound, in the clip's own
    // encoded bytes, or in both. Those bytes are counted by capacity, since that is what is
    // allocated. For m_Stream 2 the figure is the audio system's stream buffer size, not something
    // measured on this clip.
    switch (m_Stream)
    {
    case 0: return used;
    case 2:
    {
        unsigned int size = 0;
        AudioManager* manager = GetAudioManagerPtr();
        if (manager != nullptr && manager->GetFMODSystem() != nullptr)
            manager->GetFMODSystem()->getStreamBufferSize(&size, nullptr);
        return size;
    }
    case 1:
        if (m_Type == 9 || m_Type == 22)
            return m_AudioData.capacity();
        if (m_Type == 14)
            return m_AudioData.capacity() + used;
        return used;
    default: return 0;
    }
}

// The arguments are checked before anything is changed, so a refused call leaves the clip as it
// was. The sample total is computed in 64 bits because 1500000000 frames of 2 channels make
// 3000000000, which does not fit an int.
bool AudioClip::InitUserSound(const char* name, int frames, int channels, int frequency, bool is3D, bool stream)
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
    m_AudioData.clear();
    m_ResourcePath.clear();
    m_ScriptMade = true;
    m_UserLengthSamples = frames;
    m_UserStream = stream;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    m_Format = AudioKit::kFormatPCMFloat;
    m_BitsPerSample = 32;
    SetName(clipName.c_str());
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    m_ScriptDomain = hooks.currentDomain != nullptr ? hooks.currentDomain() : nullptr;
    // Done before CreateSound, so that a read callback arriving during the creation already finds
    // the clip bound.
    if (hooks.bindUserClip != nullptr)
        hooks.bindUserClip(*this);
    m_CreationMode = GetCreationMode();
    // An empty clip that is not streamed has nothing to open: the call succeeds without a sound,
    // and the length queries give 0.
    if (frames == 0 && !stream)
        return true;
    AudioKit::Sound* sound = CreateSound();
    m_Sound = sound;
    if (sound != nullptr && stream)
        m_StreamData.push_back(std::make_pair(sound, AudioKit::Channel()));
    return true;
}

// Counts frames, not samples over all channels; LockFrames passes it to FitFrames as the limit for
// the offset.
int AudioClip::GetSampleCount() const
{
    if (m_Sound == nullptr)
        return 0;
    unsigned int length = 0;
    m_Sound->getLength(&length, AudioKit::kTimeUnitPCM);
    return static_cast<int>(length);
}

float AudioClip::GetLengthSec() const
{
    if (m_Sound == nullptr)
        return 0.0f;
    unsigned int length = 0;
    m_Sound->getLength(&length, AudioKit::kTimeUnitMS);
    return static_cast<float>(length / 1000.0);
}

// On true the region is held and the caller must unlock it with the same pointers and lengths; on
// false nothing is held. frames is a copy, so the trimmed count comes back only in locked.frames.
bool AudioClip::LockFrames(uint32_t frames, int offset, bool reading, LockedFrames& locked) const
{
    if (m_Sound == nullptr)
        return false;
    uint32_t mode = 0;
    m_Sound->getMode(&mode);
    if (mode & AudioKit::kModeCreateStream)
    {
        LogClip(reading ? "Cannot get data from streamed sample" : "Cannot set data on streamed sample",
                kLogModeError, GetInstanceID());
        return false;
    }
    if (!FitFrames(*this, frames, offset, static_cast<uint32_t>(GetSampleCount()), reading) || frames == 0)
        return false;
    locked.frames = frames;
    // Stereo at 16 bits gives 2 * (16 / 8) = 4 bytes a frame, so offset 100 starts at byte 400.
    locked.frameBytes = static_cast<uint32_t>(m_Channels * (m_BitsPerSample / 8));
    locked.bytesPerSample = static_cast<size_t>(m_BitsPerSample / 8);
    const AudioKit::Result result = m_Sound->lock(static_cast<uint32_t>(offset) * locked.frameBytes,
                                                  frames * locked.frameBytes, &locked.p1, &locked.p2, &locked.l1,
                                                  &locked.l2);
    if (result != AudioKit::kOK)
    {
        const char* what = reading ? "Could not read the AudioClip's data: " : "Could not write the AudioClip's data: ";
        LogClip(std::string(what) + AudioKit::ResultText(result), kLogModeError, GetInstanceID());
        return false;
    }
    return true;
}

// data needs room for frames times the channel count in floats. When the clip ends sooner, the
// tail of the array is left as it was.
void AudioClip::GetData(float* data, uint32_t frames, int offset) const
{
    LockedFrames locked;
    if (!LockFrames(frames, offset, true, locked))
        return;
    const uint32_t l1 = locked.l1, l2 = locked.l2;
    // If the kit locked more bytes than were asked for, converting them would run past the
    // caller's array, so nothing is copied; control still reaches the unlock.
    if (locked.frames * locked.frameBytes < l1 + l2)
    {
        char message[256];
        std::snprintf(message, sizeof(message), "Array can not hold the number of samples (%d)",
                      static_cast<int>(l1 + l2 - locked.frames * locked.frameBytes));
        LogClip(message, kLogModeWarning, GetInstanceID());
    }
    else if (!ConvertToFloat(static_cast<unsigned char*>(locked.p1), m_Format, data, l1 / locked.bytesPerSample))
        LogClip("Conversion from this format NOT supported", kLogModeError, GetInstanceID());
    else if (locked.p2 != nullptr)
        ConvertToFloat(static_cast<unsigned char*>(locked.p2), m_Format, data + l1 / locked.bytesPerSample,
                       l2 / locked.bytesPerSample);
    m_Sound->unlock(locked.p1, locked.p2, l1, l2);
}

void AudioClip::SetData(const float* data, uint32_t frames, int offset)
{
    LockedFrames locked;
    if (!LockFrames(frames, offset, false, locked))
        return;
    ConvertFromFloat(data, m_Format, static_cast<unsigned char*>(locked.p1), locked.l1 / locked.bytesPerSample);
    // The region may come in two pieces. The second goes on in the float array where the first
    // ended: 400 bytes of 16-bit samples use up 200 floats.
    if (locked.p2 != nullptr)
        ConvertFromFloat(data + locked.l1 / locked.bytesPerSample, m_Format, static_cast<unsigned char*>(locked.p2),
                         locked.l2 / locked.bytesPerSample);
    m_Sound->unlock(locked.p1, locked.p2, locked.l1, locked.l2);
}

void RegisterClass_AudioClip()
{
    if (Object::ClassIDToRecord(CLASS_NamedObject) == nullptr)
        RegisterClass_NamedObject();
    Object::RegisterClass(CLASS_AudioClip, CLASS_NamedObject, "AudioClip", static_cast<int>(sizeof(AudioClip)),
                          &ProduceObject<AudioClip>, false);
}
