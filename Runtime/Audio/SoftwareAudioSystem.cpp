/*
 * Mixes playing sounds into interleaved float frames. PlaySound stores a channel record in a map
 * under a new handle, the setters find that record by handle and change it, and Mix walks the map,
 * adds each channel's samples to the output, erases the finished channels and then moves the
 * shared clock on. A channel holds a bare pointer to its sound, so ReleaseSound has to run before
 * a sound that still has channels is destroyed. The clock and the start clocks count output
 * frames, while a channel's position counts frames of its own sound.
 */
#include "Runtime/Audio/SoftwareAudioSystem.h"

#include <cmath>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

// The buffer size reads the clamped m_Channels, so that member has to stay declared before
// m_Samples. A negative channel count becomes 0, which leaves the buffer empty and makes Mix
// finish such a channel at once.
SoftwareSound::SoftwareSound(uint32_t frames, int channels, int frequency, bool stream)
    : m_Frames(frames), m_Channels(channels > 0 ? channels : 0), m_Frequency(frequency), m_Stream(stream),
      m_Samples(static_cast<size_t>(frames) * static_cast<size_t>(m_Channels), 0.0f)
{
}

SoftwareAudioSystem::SoftwareAudioSystem() : m_Format{44100, 2}, m_Clock(0), m_NextHandle(1) {}

bool SoftwareAudioSystem::SetSoftwareFormat(int sampleRate, int channels)
{
    if (sampleRate < 1 || channels < 1)
    {
        ErrorString("The audio output needs a sample rate and a channel count of at least 1.");
        return false;
    }
    // The clock is not rescaled, so start clocks already set keep their frame numbers and fall at
    // another time in seconds after a rate change.
    m_Format.sampleRate = sampleRate;
    m_Format.channels = channels;
    return true;
}

SoftwareAudioSystem::Channel* SoftwareAudioSystem::Find(AudioChannelHandle channel)
{
    std::map<AudioChannelHandle, Channel>::iterator it = m_Channels.find(channel);
    return it != m_Channels.end() ? &it->second : nullptr;
}

const SoftwareAudioSystem::Channel* SoftwareAudioSystem::Find(AudioChannelHandle channel) const
{
    std::map<AudioChannelHandle, Channel>::const_iterator it = m_Channels.find(channel);
    return it != m_Channels.end() ? &it->second : nullptr;
}

AudioChannelHandle SoftwareAudioSystem::PlaySound(SoftwareSound* sound, bool paused)
{
    if (sound == nullptr)
        return kNoAudioChannel;
    AudioChannelHandle handle = m_NextHandle++;
    // Handle 0 means none; the counter wraps only after four billion plays.
    if (handle == kNoAudioChannel)
        handle = m_NextHandle++;
    // Starting at the sound's own frequency gives natural pitch at any output rate. Start clock 0
    // has already been reached, so the channel sounds from the next Mix.
    m_Channels[handle] = Channel{sound, paused, false, 1.0f, static_cast<float>(sound->GetFrequency()), 0, 0.0};
    return handle;
}

bool SoftwareAudioSystem::Stop(AudioChannelHandle channel)
{
    return m_Channels.erase(channel) != 0;
}

// Defines the setter and getter of one channel field. For an unknown handle the getter leaves
// *value untouched, so callers must check the result before they use it.
#define HALVO_CHANNEL_SETTER(Name, Type, field)                                                             \
    bool SoftwareAudioSystem::Set##Name(AudioChannelHandle channel, Type value)                             \
    {                                                                                                       \
        Channel* found = Find(channel);                                                                     \
        if (found == nullptr)                                                                               \
            return false;                                                                                   \
        found->field = value;                                                                               \
        return true;                                                                                        \
    }                                                                                                       \
    bool SoftwareAudioSystem::Get##Name(AudioChannelHandle channel, Type* value) const                      \
    {                                                                                                       \
        const Channel* found = Find(channel);                                                               \
        if (found == nullptr)                                                                               \
            return false;                                                                                   \
        *value = found->field;                                                                              \
        return true;                                                                                        \
    }

// Values are stored unchecked; Mix is where an odd frequency is brought into range.
HALVO_CHANNEL_SETTER(Paused, bool, paused)
HALVO_CHANNEL_SETTER(Volume, float, volume)
HALVO_CHANNEL_SETTER(Frequency, float, frequency)
HALVO_CHANNEL_SETTER(Loop, bool, loop)
HALVO_CHANNEL_SETTER(StartClock, uint64_t, startClock)
#undef HALVO_CHANNEL_SETTER

bool SoftwareAudioSystem::SetPosition(AudioChannelHandle channel, uint32_t frame)
{
    Channel* found = Find(channel);
    if (found == nullptr)
        return false;
    // A frame at or past the end is accepted: the next Mix finishes a channel without loop, and a
    // looping one wraps when it next plays.
    found->position = frame;
    return true;
}

bool SoftwareAudioSystem::IsPlaying(AudioChannelHandle channel, bool* playing) const
{
    const Channel* found = Find(channel);
    if (found == nullptr)
        return false;
    // A channel lives until it finishes or is stopped; paused counts as playing, as the kit reports it.
    *playing = true;
    return true;
}

void SoftwareAudioSystem::ReleaseSound(const SoftwareSound* sound)
{
    for (std::map<AudioChannelHandle, Channel>::iterator it = m_Channels.begin(); it != m_Channels.end();)
    {
        if (it->second.sound == sound)
            it = m_Channels.erase(it);
        else
            ++it;
    }
}

void SoftwareAudioSystem::Mix(float* output, uint32_t frames)
{
    const int outChannels = m_Format.channels;
    // Channels add to the buffer, so it has to start at zero; with no channels the result is
    // silence.
    std::memset(output, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(outChannels));
    for (std::map<AudioChannelHandle, Channel>::iterator it = m_Channels.begin(); it != m_Channels.end();)
    {
        Channel& channel = it->second;
        const SoftwareSound& sound = *channel.sound;
        const uint32_t length = sound.GetLengthFrames();
        const int soundChannels = sound.GetChannels();
        // An empty sound never enters the frame loop, where a length or channel count of 0 would
        // be used as a divisor.
        bool finished = length == 0 || soundChannels == 0;
        // A pitch far out of range (even infinite, from scripts) moves at most the whole sound a frame: a
        // larger step would carry the position past any frame index.
        double step = channel.frequency / static_cast<double>(m_Format.sampleRate);
        // The negated test also turns a NaN into step 0, which repeats one frame without moving. A
        // 22050 Hz sound at 44100 Hz output has step 0.5, so each of its frames is written twice.
        if (!(step > 0.0))
            step = 0.0;
        else if (step > static_cast<double>(length))
            step = static_cast<double>(length);
        for (uint32_t i = 0; i < frames && !finished && !channel.paused; ++i)
        {
            // Tested per frame so that a start can fall inside a block: with the clock at 1000 and
            // start clock 1010, the first sound lands on output frame 10.
            if (m_Clock + i < channel.startClock)
                continue;
            if (channel.position >= length)
            {
                if (!channel.loop)
                {
                    finished = true;
                    break;
                }
                // Keeps the fraction so that loops don't drift: with length 100, position 100.5
                // becomes 0.5.
                channel.position = std::fmod(channel.position, static_cast<double>(length));
            }
            // The cast drops the fraction, so there is no interpolation between frames. The wrap
            // above keeps the index below length.
            const float* frame = sound.GetSamples() + static_cast<size_t>(channel.position) * soundChannels;
            // Sound channels repeat over the output channels: mono fills both sides of a stereo
            // output, while a stereo sound on a mono output gives only its first channel. The sum
            // is not clamped.
            for (int c = 0; c < outChannels; ++c)
                output[static_cast<size_t>(i) * outChannels + c] += frame[c % soundChannels] * channel.volume;
            channel.position += step;
        }
        // Catches a sound that ended exactly with the block, so its handle stops answering now and
        // not one Mix later.
        if (!finished && !channel.loop && channel.position >= length)
            finished = true;
        if (finished)
            it = m_Channels.erase(it);
        else
            ++it;
    }
    // Moved only after the loop, because every channel compares its start clock with the same
    // block start.
    m_Clock += frames;
}
