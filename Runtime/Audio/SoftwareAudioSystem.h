#pragma once
// The engine's own audio output while no audio kit is linked: sounds of 32-bit float sample frames,
// channels that play them from a start clock with volume, frequency, pause and loop, and a mixer that
// writes the output format's interleaved frames and moves the output clock (counted in output sample
// frames) on. Nothing plays by itself: whoever owns the device pulls frames through Mix; without one the
// clock stands. Channels are reached by handle: a finished or stopped channel's handle no longer answers,
// as a kit's channel becomes an invalid handle.
//
// Threading: main thread only, no locks.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct AudioOutputFormat
{
    int sampleRate;
    int channels;
};

// A sample the engine filled itself (a script-made clip): frames × channels floats, interleaved.
class SoftwareSound
{
public:
    SoftwareSound(uint32_t frames, int channels, int frequency, bool stream);

    uint32_t GetLengthFrames() const { return m_Frames; }
    int GetChannels() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    bool IsStream() const { return m_Stream; }
    float* GetSamples() { return m_Samples.data(); }
    const float* GetSamples() const { return m_Samples.data(); }

private:
    uint32_t m_Frames;
    int m_Channels;
    int m_Frequency;
    bool m_Stream;
    std::vector<float> m_Samples;
};

typedef uint32_t AudioChannelHandle;
const AudioChannelHandle kNoAudioChannel = 0;

class SoftwareAudioSystem
{
public:
    // 44100 Hz stereo.
    SoftwareAudioSystem();

    // A rate or channel count below 1 is refused with a logged error and changes nothing.
    bool SetSoftwareFormat(int sampleRate, int channels);
    AudioOutputFormat GetSoftwareFormat() const { return m_Format; }
    // Output frames mixed so far.
    uint64_t GetDSPClock() const { return m_Clock; }

    // A new channel over the sound (which must outlive it or be released first), at the sound's frequency,
    // volume 1, no loop, starting at once unless paused. kNoAudioChannel for a null sound.
    AudioChannelHandle PlaySound(SoftwareSound* sound, bool paused);
    // Each answers false for a handle that no longer names a channel.
    bool Stop(AudioChannelHandle channel);
    bool SetPaused(AudioChannelHandle channel, bool paused);
    bool GetPaused(AudioChannelHandle channel, bool* paused) const;
    bool SetVolume(AudioChannelHandle channel, float volume);
    bool GetVolume(AudioChannelHandle channel, float* volume) const;
    bool SetFrequency(AudioChannelHandle channel, float frequency);
    bool GetFrequency(AudioChannelHandle channel, float* frequency) const;
    bool SetLoop(AudioChannelHandle channel, bool loop);
    bool GetLoop(AudioChannelHandle channel, bool* loop) const;
    // The channel makes no sound before the output clock reaches the given clock.
    bool SetStartClock(AudioChannelHandle channel, uint64_t clock);
    bool GetStartClock(AudioChannelHandle channel, uint64_t* clock) const;
    // Position in the sound's frames.
    bool SetPosition(AudioChannelHandle channel, uint32_t frame);
    bool IsPlaying(AudioChannelHandle channel, bool* playing) const;
    // Stops every channel that plays the sound.
    void ReleaseSound(const SoftwareSound* sound);
    size_t GetChannelCount() const { return m_Channels.size(); }

    // Writes frames × output channels floats (the sum of the audible channels) and moves the clock on.
    // Channels that reach the end of a sound without loop finish and are stopped.
    void Mix(float* output, uint32_t frames);

private:
    struct Channel
    {
        SoftwareSound* sound;
        bool paused;
        bool loop;
        float volume;
        float frequency;
        uint64_t startClock;
        double position;
    };
    Channel* Find(AudioChannelHandle channel);
    const Channel* Find(AudioChannelHandle channel) const;

    AudioOutputFormat m_Format;
    uint64_t m_Clock;
    AudioChannelHandle m_NextHandle;
    std::map<AudioChannelHandle, Channel> m_Channels;
};
