// The low-pass filter component beside a source or listener: its kit DSP in their chains, its cutoff
// driven by the listener's distance through its curve, and what it does to the mix. The player registers
// no built-in filter class; these tests do.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioBuiltInFilter.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "tests/Runtime/Audio/AudioTestFixture.h"

using namespace audiotest;

namespace
{
class AudioLowPassTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_BuiltInAudioFilter, &RegisterClass_BuiltInAudioFilter},
                             {CLASS_AudioLowPassFilter, &RegisterClass_AudioLowPassFilter}});
        AudioFixture::SetUp();
        // A filter added beside a listener joins it through "OnDidAddComponent".
        GetMessageHandler().BuildMessageTable();
        AudioListener::InitializeClass();
        AudioSource::InitializeClass();
        BuildMessageHandlers();
    }

    // A listener at the origin.
    AudioListener* Listener() { return Add<AudioListener>("AudioListener"); }

    // A looping 2D tone on a source with a low-pass filter, at x on the axis, MaxDistance 100.
    AudioSource* FilteredTone(double hz, float x, AudioLowPassFilter** filter)
    {
        AudioSource* source = Add<AudioSource>("AudioSource");
        std::string error;
        *filter = static_cast<AudioLowPassFilter*>(
            AddComponentByName(*source->GetGameObjectPtr(), "AudioLowPassFilter", &error));
        EXPECT_NE(nullptr, *filter) << error;
        source->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        source->SetMaxDistance(100.0f);
        // 441 whole periods of the tone would need hz to divide 44100; a second is long enough either way.
        source->SetClip(WavClip(Sine(hz, 44100, 44100, 0.5f), 1, 44100, 32, 0, false));
        source->SetLoop(true);
        source->Play(0);
        m_Audio->Update();
        return source;
    }

    // The left side's RMS over frames, after the filter settled.
    double LeftRms(uint32_t frames)
    {
        Mix(2048);
        const std::vector<float> out = Mix(frames);
        double sum = 0.0;
        for (uint32_t i = 0; i < frames; ++i)
            sum += double(out[2 * i]) * out[2 * i];
        return std::sqrt(sum / frames);
    }
};

TEST_F(AudioLowPassTest, DistanceCurveSetsTheCutoffAndAOneKeyCurveLeavesIt)
{
    Listener();
    const struct
    {
        float x;
        std::vector<float> keys; // times 0, 1, ... with these values
        float cutoff;
    } cases[] = {
        {50.0f, {0.0f, 1.0f}, 11005.0f},
        {0.0f, {0.0f, 1.0f}, 22000.0f},
        {250.0f, {0.0f, 1.0f}, 10.0f},
        {25.0f, {1.0f, 0.0f}, 22000.0f - 21990.0f * 0.84375f},
        {50.0f, {0.3f}, 5000.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        AudioLowPassFilter* filter = nullptr;
        AudioSource* source = FilteredTone(441.0, c.x, &filter);
        ASSERT_NE(nullptr, filter);
        for (size_t k = 0; k < c.keys.size(); ++k)
            filter->GetDistanceCurve().AddKey(Keyframe<float>(float(k), c.keys[k]));
        m_Audio->Update();
        EXPECT_NEAR(c.cutoff, filter->GetCutoffFrequency(), 0.01f);
        // The filter's own update passed it to its DSP, which sits on the source's chain.
        ASSERT_NE(nullptr, filter->GetDSP());
        float sent = 0.0f;
        EXPECT_EQ(AudioKit::kOK, filter->GetDSP()->getParameter(AudioKit::kDSPLowPassCutoff, &sent));
        EXPECT_NEAR(c.keys.size() < 2 ? 5000.0f : c.cutoff, sent, 0.01f);
        source->Stop();
    }
}

TEST_F(AudioLowPassTest, TheCutoffShapesTheMixAndADisabledFilterIsBypassed)
{
    // Two-pole Butterworth: about 1 well below the cutoff, 1/sqrt 2 at it, little an octave and more above.
    const struct
    {
        double hz;
        float cutoff;
        double low, high;
    } cases[] = {
        {200.0, 2000.0f, 0.98, 1.01},
        {2000.0, 2000.0f, 0.68, 0.73},
        {10000.0, 2000.0f, 0.0, 0.05},
        {8000.0, 22000.0f, 0.98, 1.01},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hz);
        AudioLowPassFilter* filter = nullptr;
        AudioSource* source = FilteredTone(c.hz, 0.0f, &filter);
        ASSERT_NE(nullptr, filter);
        filter->SetEnabled(false);
        const double open = LeftRms(8820);
        filter->SetEnabled(true);
        filter->SetCutoffFrequency(c.cutoff);
        filter->Update();
        const double ratio = LeftRms(8820) / open;
        EXPECT_GE(ratio, c.low);
        EXPECT_LE(ratio, c.high);
        EXPECT_NEAR(kCentre * 0.5 / std::sqrt(2.0), open, 2e-3);
        source->Stop();
    }
}

TEST_F(AudioLowPassTest, BuiltInFiltersJoinTheChainsAndAreReleased)
{
    // On the listener: the whole mix is filtered.
    AudioListener* listener = Listener();
    std::string error;
    AudioLowPassFilter* master = static_cast<AudioLowPassFilter*>(
        AddComponentByName(*listener->GetGameObjectPtr(), "AudioLowPassFilter", &error));
    ASSERT_NE(nullptr, master) << error;
    ASSERT_NE(nullptr, master->GetDSP());
    master->SetCutoffFrequency(10.0f);
    master->Update();
    AudioLowPassFilter* own = nullptr;
    AudioSource* source = FilteredTone(5000.0, 0.0f, &own);
    own->SetEnabled(false);
    EXPECT_LT(LeftRms(4410), 1e-3);
    master->SetEnabled(false);
    EXPECT_GT(LeftRms(4410), 0.1);

    // A disabled filter's DSP is made bypassed.
    Halvo::GameObject* quiet = CreateGameObject("Quiet", "Transform", "AudioSource", nullptr);
    m_GameObjects.push_back(quiet);
    AudioLowPassFilter* disabled =
        static_cast<AudioLowPassFilter*>(AddComponentByName(*quiet, "AudioLowPassFilter", &error));
    disabled->SetEnabled(false);
    AudioSource* quietSource = quiet->QueryComponentExactType<AudioSource>();
    LogCapture log;
    // Without a clip only a script filter can be played.
    quietSource->Play(0);
    EXPECT_EQ(1u, log.CountMessages("Only custom filters can be played. Please add a custom filter or an "
                                    "audioclip to the audiosource (Quiet)."));
    EXPECT_TRUE(quietSource->GetChannel().IsNull());
    ASSERT_NE(nullptr, disabled->GetDSP());
    bool bypass = false;
    disabled->GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);

    // A filter left without its source (attached past the requirement here) still holds its DSP.
    Halvo::GameObject* bare = CreateGameObject("Bare", "Transform", nullptr);
    m_GameObjects.push_back(bare);
    AudioLowPassFilter* loose = static_cast<AudioLowPassFilter*>(
        Object::CreateByClassID(CLASS_AudioLowPassFilter, 0, kMemBaseObject, CreateAndRegister));
    bare->AttachComponent(*loose);
    ASSERT_NE(nullptr, loose->GetOrCreateDSP());

    // The source's clean-up and the manager's shut-down release the DSPs, which closing the kit frees.
    source->Cleanup();
    EXPECT_EQ(nullptr, own->GetDSP());
    m_Audio->ShutdownFMOD();
    EXPECT_EQ(nullptr, master->GetDSP());
    EXPECT_EQ(nullptr, disabled->GetDSP());
    EXPECT_EQ(nullptr, loose->GetDSP());
}
} // namespace
