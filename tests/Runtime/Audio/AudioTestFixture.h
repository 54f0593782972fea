/*
 * Brings up a time manager and an audio manager for each test and takes them down again
 * afterwards. Tests create sources, listeners and clips through the helpers, which enter them in
 * lists that TearDown empties through DestroyObjectChecked. No sound is produced until a test
 * calls Mix, and Mix doesn't run the manager's Update, so a test calls both in the order it needs.
 */
#pragma once
// The audio classes over a started kit (no-sound output, manual mixing), with clips made from WAV bytes
// our kit writes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

namespace audiotest
{
// The phase is computed from the frame index and not summed up, so long runs don't drift. The
// first sample is 0; 441 Hz at a rate of 44100 repeats every 100 frames and peaks at frame 25.
inline std::vector<float> Sine(double hz, int frames, int rate, float amplitude)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
    return out;
}

// The samples are interleaved and the kit wants frames, so the size is divided by the channel
// count: 8 samples in 2 channels are 4 frames. The channel count must not be 0.
inline std::vector<uint8_t> WavOf(const std::vector<float>& samples, int channels, int rate, int bits)
{
    AudioKit::WavBytes wav = AudioKit::MakeWavBytes(samples.data(), samples.size() / static_cast<size_t>(channels),
                                                    channels, rate, bits);
    // Copied out because the kit owns its buffer, which is released on the next line.
    std::vector<uint8_t> bytes(wav.data, wav.data + wav.size);
    AudioKit::FreeWavBytes(wav);
    return bytes;
}

class AudioFixture : public ManagerTest
{
protected:
    // Components are asked for by name in Add, so a test that needs another class has to have it
    // registered here as well.
    AudioFixture()
        : ManagerTest({{CLASS_EditorExtension, &RegisterClass_EditorExtension},
                       {CLASS_GameObject, &RegisterClass_GameObject},
                       {CLASS_Component, &RegisterClass_Component},
                       {CLASS_Behaviour, &RegisterClass_Behaviour},
                       {CLASS_Transform, &RegisterClass_Transform},
                       {CLASS_NamedObject, &RegisterClass_NamedObject},
                       {CLASS_TimeManager, &RegisterClass_TimeManager},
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
        m_Time = MakeManager<TimeManager>(CLASS_TimeManager, ManagerTable::kTimeManager);
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(nullptr, m_Audio);
        // Has to come before PostLoad, which starts the kit with these options. A derived fixture
        // that wants another output changes the two members before it calls this SetUp.
        AudioManager::SetOutputOptions(m_OutputMode, m_WavPath);
        m_Audio->PostLoad(0);
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
    }

    void TearDown() override
    {
        // Game objects go before clips: destroying a source stops its channels, so no channel
        // still plays a clip when that clip is destroyed. The managers go last.
        for (Halvo::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        for (AudioClip* clip : m_Clips)
            DestroyObjectChecked(clip);
        ManagerTest::TearDown();
        // The options are static and outlive the manager, so the next test would inherit a changed
        // output.
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
    }

    // Puts each component on a game object of its own, so two calls give objects that can be moved
    // and destroyed separately. The name must be that of T, because the component is looked up by
    // its exact type.
    template <class T> T* Add(const char* component)
    {
        Halvo::GameObject* gameObject = CreateGameObject("Audio", "Transform", component, nullptr);
        EXPECT_NE(nullptr, gameObject);
        // An EXPECT doesn't leave the function, and an ASSERT can't be used in one that returns a
        // value, so null is handled by hand.
        if (gameObject == nullptr)
            return nullptr;
        m_GameObjects.push_back(gameObject);
        return gameObject->QueryComponentExactType<T>();
    }

    AudioClip* NewClip()
    {
        AudioClip* clip =
            static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
        // Listed for TearDown; the caller must not destroy the clip without taking it out.
        m_Clips.push_back(clip);
        return clip;
    }

    // A clip over WAV bytes, loaded into a kit sound (stream 0 sample, 1 compressed or streamed).
    AudioClip* WavClip(const std::vector<float>& samples, int channels, int rate, int bits, int stream, bool is3D)
    {
        AudioClip* clip = NewClip();
        clip->SetName("wav");
        clip->SetAudioData(WavOf(samples, channels, rate, bits), stream, is3D);
        // A failed load marks the test as failed, but the clip is still returned.
        EXPECT_TRUE(clip->Load());
        return clip;
    }

    // A script-made mono clip (no script callbacks) holding the samples.
    AudioClip* UserClip(const std::vector<float>& samples, int rate)
    {
        AudioClip* clip = NewClip();
        EXPECT_TRUE(clip->InitUserSound("user", static_cast<int>(samples.size()), 1, rate, false, false));
        // The clip was created with exactly this many frames. With one channel, samples and frames
        // are the same number, and the data fills it from offset 0.
        clip->SetData(samples.data(), static_cast<uint32_t>(samples.size()), 0);
        return clip;
    }

    // The output is interleaved stereo: frame i is at out[2 * i] and out[2 * i + 1]. Each call
    // moves playback on by the given number of frames.
    std::vector<float> Mix(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        m_Audio->GetFMODSystem()->mix(out.data(), frames);
        return out;
    }

    AudioManager::OutputMode m_OutputMode = AudioManager::kOutputNoSound;
    std::string m_WavPath;
    TimeManager* m_Time = nullptr;
    AudioManager* m_Audio = nullptr;
    // A test that destroys one of these itself must also remove it from the list.
    std::vector<Halvo::GameObject*> m_GameObjects;
    std::vector<AudioClip*> m_Clips;
};

// The gain of a mono 2D channel in the middle of the pan law.
const float kCentre = 0.70710677f;
} // namespace audiotest
