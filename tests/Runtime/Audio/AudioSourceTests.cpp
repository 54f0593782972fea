#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/SoftwareAudioSystem.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

namespace
{
// The first output sample of each mixed frame, one frame per mix.
std::vector<float> MixFrames(SoftwareAudioSystem& system, int frames)
{
    std::vector<float> firsts;
    std::vector<float> frame(static_cast<size_t>(system.GetSoftwareFormat().channels));
    for (int i = 0; i < frames; ++i)
    {
        system.Mix(frame.data(), 1);
        firsts.push_back(frame[0]);
    }
    return firsts;
}

// A ramp 1, 2, 3, ... over one channel.
SoftwareSound Ramp(uint32_t frames, int frequency)
{
    SoftwareSound sound(frames, 1, frequency, false);
    for (uint32_t i = 0; i < frames; ++i)
        sound.GetSamples()[i] = static_cast<float>(i + 1);
    return sound;
}

TEST(SoftwareAudioSystemTest, ChannelsPlayFromTheirStartAtTheirFrequency)
{
    SoftwareAudioSystem system;
    ASSERT_TRUE(system.SetSoftwareFormat(8, 2));
    SoftwareSound sound = Ramp(4, 8);

    const struct
    {
        float frequency;
        bool loop;
        uint64_t start;
        float volume;
        std::vector<float> heard;
    } cases[] = {
        {8.0f, false, 0, 1.0f, {1, 2, 3, 4, 0, 0}},
        {4.0f, false, 0, 1.0f, {1, 1, 2, 2, 3, 3}},
        {8.0f, true, 0, 0.5f, {0.5f, 1, 1.5f, 2, 0.5f, 1}},
        {8.0f, false, 2, 1.0f, {0, 0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        const AudioChannelHandle channel = system.PlaySound(&sound, true);
        ASSERT_NE(kNoAudioChannel, channel);
        system.SetFrequency(channel, c.frequency);
        system.SetLoop(channel, c.loop);
        system.SetVolume(channel, c.volume);
        system.SetStartClock(channel, system.GetDSPClock() + c.start);
        // Paused: silent, and the clock still runs.
        EXPECT_EQ((std::vector<float>{0}), MixFrames(system, 1));
        system.SetStartClock(channel, system.GetDSPClock() + c.start);
        system.SetPaused(channel, false);
        EXPECT_EQ(c.heard, MixFrames(system, 6)) << c.frequency << " " << c.loop << " " << c.start;
        bool playing = false;
        // A channel that ran off the end of its sound is gone; a looping one plays on.
        EXPECT_EQ(c.loop || c.frequency < 8.0f, system.IsPlaying(channel, &playing));
        system.Stop(channel);
        EXPECT_FALSE(system.IsPlaying(channel, &playing));
    }

    // A mono sound fills every output channel.
    const AudioChannelHandle channel = system.PlaySound(&sound, false);
    float frame[2] = {};
    system.Mix(frame, 1);
    EXPECT_EQ(1.0f, frame[0]);
    EXPECT_EQ(1.0f, frame[1]);
    system.ReleaseSound(&sound);
    bool playing = false;
    EXPECT_FALSE(system.IsPlaying(channel, &playing));

    LogCapture log;
    EXPECT_FALSE(system.SetSoftwareFormat(0, 2));
    EXPECT_TRUE(log.HasMessage("The audio output needs a sample rate and a channel count of at least 1."));
    EXPECT_EQ(8, system.GetSoftwareFormat().sampleRate);
}

class AudioSourceTest : public ManagerTest
{
protected:
    AudioSourceTest()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_AudioManager, &RegisterClass_AudioManager},
                       {CLASS_AudioListener, &RegisterClass_AudioListener},
                       {CLASS_AudioSource, &RegisterClass_AudioSource},
                       {CLASS_AudioClip, &RegisterClass_AudioClip},
                       {CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour}})
    {
    }

    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(nullptr, m_Audio);
        ASSERT_TRUE(m_Audio->SetOutputSampleRate(100));
        m_Clip = static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
        ASSERT_NE(nullptr, m_Clip);
        m_Clip->InitUserSound("ramp", 10, 1, 100, false, false);
        std::vector<float> ramp;
        for (int i = 1; i <= 10; ++i)
            ramp.push_back(static_cast<float>(i));
        m_Clip->SetData(ramp.data(), 10, 0);
    }

    void TearDown() override
    {
        for (Halvo::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        DestroyObjectChecked(m_Clip);
        ManagerTest::TearDown();
    }

    template <class T> T* Add(const char* component)
    {
        Halvo::GameObject* gameObject = CreateGameObject("Audio", "Transform", component, nullptr);
        EXPECT_NE(nullptr, gameObject);
        if (gameObject == nullptr)
            return nullptr;
        m_GameObjects.push_back(gameObject);
        return gameObject->QueryComponentExactType<T>();
    }

    AudioManager* m_Audio = nullptr;
    AudioClip* m_Clip = nullptr;
    std::vector<Halvo::GameObject*> m_GameObjects;
};

TEST_F(AudioSourceTest, PitchLoopAndPlayerPauseReachTheChannel)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    ASSERT_NE(nullptr, source);
    source->SetClip(m_Clip);
    source->SetPitch(0.5f);
    source->SetLoop(true);
    source->Play(0);
    EXPECT_TRUE(m_Audio->IsStartingSource(*source));
    m_Audio->Update();
    SoftwareAudioSystem& system = m_Audio->GetAudioSystem();
    float frequency = 0.0f;
    ASSERT_TRUE(system.GetFrequency(source->GetChannel(), &frequency));
    EXPECT_EQ(50.0f, frequency);
    EXPECT_EQ((std::vector<float>{1, 1, 2}), MixFrames(system, 3));

    // The player's pause holds the position; the resume plays on from it.
    m_Audio->SetPause(true);
    EXPECT_FALSE(m_Audio->IsPlayingSource(*source));
    EXPECT_EQ((std::vector<float>{0, 0}), MixFrames(system, 2));
    m_Audio->SetPause(false);
    EXPECT_TRUE(m_Audio->IsPlayingSource(*source));
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ((std::vector<float>{2, 3}), MixFrames(system, 2));

    // Looping past the end: from frame 2.5 on at full rate, the eighth frame wraps to 0.5.
    source->SetPitch(1.0f);
    EXPECT_EQ((std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10, 1, 2}), MixFrames(system, 10));
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeAndDisabledSources)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    ASSERT_NE(nullptr, source);
    source->SetClip(m_Clip);
    // Joining the managers plays a source set to play on awake.
    source->SetEnabled(false);
    EXPECT_EQ(kNoAudioChannel, source->GetChannel());
    source->SetEnabled(true);
    EXPECT_NE(kNoAudioChannel, source->GetChannel());
    EXPECT_TRUE(m_Audio->IsStartingSource(*source));
    // Leaving them stops it.
    source->SetEnabled(false);
    EXPECT_EQ(kNoAudioChannel, source->GetChannel());
    EXPECT_FALSE(m_Audio->IsStartingSource(*source));
    EXPECT_EQ(0u, m_Audio->GetAudioSystem().GetChannelCount());

    LogCapture log;
    source->Play(0);
    EXPECT_EQ(1u, log.CountMessages("Can not play a disabled audio source"));
    EXPECT_EQ(kNoAudioChannel, source->GetChannel());

    // Destroying a playing source stops its channels.
    source->SetEnabled(true);
    source->PlayOneShot(*m_Clip, 1.0f);
    EXPECT_EQ(2u, m_Audio->GetAudioSystem().GetChannelCount());
    DestroyObjectChecked(m_GameObjects.back());
    m_GameObjects.pop_back();
    EXPECT_EQ(0u, m_Audio->GetAudioSystem().GetChannelCount());
}

TEST_F(AudioSourceTest, PulledOutputFollowsRealTimeAndStartsADelayedSource)
{
    // 128 Hz: every time below is exact in binary, so the frame counts are too.
    ASSERT_TRUE(m_Audio->SetOutputSampleRate(128));
    SoftwareAudioSystem& system = m_Audio->GetAudioSystem();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double time;
        uint64_t clock;
    } pulls[] = {
        {5.0, 0},           // the first pull only notes the time
        {5.25, 32},         // a quarter second
        {5.25390625, 32},   // half a frame is kept ...
        {5.2578125, 33},    // ... and completed by the next pull
        {4.0, 33},          // time going backwards pulls nothing
        {4.5, 97},
        {100.0, 225},       // a stall pulls at most a second
        {kNaN, 225},
        {100.125, 241},
    };
    for (const auto& pull : pulls)
    {
        m_Audio->PullOutput(pull.time);
        EXPECT_EQ(system.GetDSPClock(), pull.clock) << pull.time;
    }

    // A source delayed by 32 output frames starts at clock 273; the 10 frames of the 100 Hz clip last 12.8
    // output frames, so it is over once the pulls pass clock 285.8.
    AudioSource* source = Add<AudioSource>("AudioSource");
    ASSERT_NE(nullptr, source);
    source->SetClip(m_Clip);
    source->Play(32);
    m_Audio->Update();
    uint64_t start = 0;
    ASSERT_TRUE(system.GetStartClock(source->GetChannel(), &start));
    EXPECT_EQ(start, 273u);
    m_Audio->PullOutput(100.25);
    EXPECT_EQ(system.GetDSPClock(), 257u);
    EXPECT_TRUE(source->IsPlaying());
    m_Audio->PullOutput(100.5);
    EXPECT_EQ(system.GetDSPClock(), 289u);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ListenersJoinWhileEnabled)
{
    AudioListener* first = Add<AudioListener>("AudioListener");
    AudioListener* second = Add<AudioListener>("AudioListener");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, m_Audio->GetFirstListener());
    second->SetEnabled(false);
    EXPECT_EQ(first, m_Audio->GetFirstListener());
    first->SetEnabled(false);
    EXPECT_EQ(nullptr, m_Audio->GetFirstListener());
}
} // namespace
