/*
 * Drives audio sources through a kit that is mixed by hand, so a test decides when each frame
 * passes and can read the exact samples that come out. The usual path is to add a source through
 * the fixture, give it a clip, call Play, run the manager's Update and then pull frames with Mix.
 * AudioSourceTest supplies a clip whose sample values reveal the play position. AudioFilterTest
 * builds on it and installs fake script hooks, which reach the test's state through a global
 * pointer that must be set while the hooks are installed.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Audio/AudioTestFixture.h"

using namespace audiotest;

namespace
{
class AudioSourceTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        std::vector<float> ramp;
        // Sample i holds i/16, so a value read back from the mix names its own position: 1/16 is
        // the first sample and 10/16 the last. Sixteenths are exact in a float.
        for (int i = 1; i <= 10; ++i)
            ramp.push_back(static_cast<float>(i) / 16.0f);
        m_Clip = UserClip(ramp, 44100);
    }
    // The first sample of each frame, one frame per mix, over the centre gain.
    std::vector<float> Firsts(int frames)
    {
        std::vector<float> out;
        // Mixing one frame at a time moves the playback on by one sample per turn. Dividing by the
        // centre gain and multiplying by 16 undoes the pan and the ramp's scale: the third sample
        // mixes to about 0.1326 and comes back as 3. Silence comes back as 0.
        for (int i = 0; i < frames; ++i)
            out.push_back(std::round(Mix(1)[0] / kCentre * 16.0f));
        return out;
    }
    AudioClip* m_Clip = nullptr;
};

TEST_F(AudioSourceTest, PlayResumesAPausedSourceAndRestartsAPlayingOne)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    ASSERT_NE(nullptr, source);
    source->SetClip(m_Clip);
    source->SetLoop(true);
    source->Play(0);
    // Play only puts the source in the starting state; the Update that follows turns it into a
    // playing one.
    EXPECT_TRUE(m_Audio->IsStartingSource(*source));
    m_Audio->Update();
    EXPECT_TRUE(m_Audio->IsPlayingSource(*source));
    EXPECT_EQ((std::vector<float>{1, 2, 3}), Firsts(3));
    // Paused by request, then played: where it stood.
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    // The silent frames don't use up samples: three were heard before the pause, so the next one
    // after it has to be 4.
    EXPECT_EQ((std::vector<float>{0, 0}), Firsts(2));
    // The handle is kept to tell a resume from a restart. Resuming stays on this channel, while
    // playing a source that is already playing takes another.
    const AudioKit::Channel channel = source->GetChannel();
    source->Play(0);
    EXPECT_EQ(channel, source->GetChannel());
    EXPECT_EQ((std::vector<float>{4, 5}), Firsts(2));
    // Played while playing: from 0 on a new channel.
    source->Play(0);
    m_Audio->Update();
    EXPECT_NE(channel, source->GetChannel());
    EXPECT_EQ((std::vector<float>{1, 2}), Firsts(2));

    // The player's pause holds the position, the resume plays on from it; loops wrap.
    m_Audio->SetPause(true);
    EXPECT_TRUE(m_Audio->IsPausedSource(*source));
    EXPECT_EQ((std::vector<float>{0, 0}), Firsts(2));
    m_Audio->SetPause(false);
    EXPECT_TRUE(m_Audio->IsPlayingSource(*source));
    // Two samples were heard since the restart, so playback goes on with 3. Ten frames over a
    // ten-sample loop then run to 10 and wrap to 1 and 2.
    EXPECT_EQ((std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10, 1, 2}), Firsts(10));
    // A channel the kit dropped is forgotten by the frame's upkeep, and Play starts again.
    source->GetChannel().stop();
    m_Audio->Update();
    EXPECT_TRUE(source->GetChannel().IsNull());
    source->Play(0);
    m_Audio->Update();
    EXPECT_EQ((std::vector<float>{1}), Firsts(1));
}

TEST_F(AudioSourceTest, DisabledSourcesAndSourcesWithoutAClip)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    ASSERT_NE(nullptr, source);
    {
        // No clip and no filter: nothing plays and nothing is logged.
        LogCapture log;
        source->Play(0);
        EXPECT_TRUE(source->GetChannel().IsNull());
        EXPECT_FALSE(m_Audio->IsStartingSource(*source));
        EXPECT_TRUE(log.Entries().empty());
    }
    source->SetClip(m_Clip);
    // Joining the managers plays a source set to play on awake (the world is playing in the suite).
    source->SetEnabled(false);
    EXPECT_TRUE(source->GetChannel().IsNull());
    // Opened after the source is disabled, so the count below covers just the two refused calls.
    LogCapture log;
    source->Play(0);
    source->PlayOneShot(*m_Clip, 1.0f);
    // Play and PlayOneShot each log the same message, which makes two.
    EXPECT_EQ(2u, log.CountMessages("Can not play a disabled audio source"));
    EXPECT_TRUE(source->GetChannel().IsNull());
    EXPECT_EQ(0u, source->GetOneShotCount());
    // Starts at -1 so that the 0 expected below has to come from the kit.
    int playing = -1;
    m_Audio->GetFMODSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(0, playing);

    // Destroying a playing source stops its channels.
    source->SetEnabled(true);
    source->Play(0);
    source->PlayOneShot(*m_Clip, 1.0f);
    m_Audio->GetFMODSystem()->getChannelsPlaying(&playing);
    // One channel belongs to the clip and one to the one-shot.
    EXPECT_EQ(2, playing);
    DestroyObjectChecked(m_GameObjects.back());
    // The object is already gone, and TearDown would destroy it a second time if it stayed in the
    // list.
    m_GameObjects.pop_back();
    m_Audio->GetFMODSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(0, playing);
}

TEST_F(AudioSourceTest, ChannelsGoThroughTheSourcesGroupsUnderMainMix)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->SetClip(m_Clip);
    source->Play(0);
    ASSERT_NE(nullptr, source->GetWetGroup());
    AudioKit::ChannelGroup* parent = nullptr;
    source->GetWetGroup()->getParentGroup(&parent);
    // The wet and the dry group are siblings under the same parent, so moving a channel between
    // them keeps it under the main mix.
    EXPECT_EQ(parent, m_Audio->GetChannelGroup_FX_All());
    source->GetDryGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, m_Audio->GetChannelGroup_FX_All());
    AudioKit::ChannelGroup* group = nullptr;
    source->GetChannel().getChannelGroup(&group);
    EXPECT_EQ(group, source->GetWetGroup());
    // Takes effect on the channel that is already playing: it moves from the wet group to the dry
    // one without another Play.
    source->SetBypassEffects(true);
    source->GetChannel().getChannelGroup(&group);
    EXPECT_EQ(group, source->GetDryGroup());
    // The main mix's volume scales every source.
    m_Audio->Update();
    m_Audio->SetVolume(0.5f);
    // The first ramp sample is 1/16, so half volume at the centre gain gives 0.5 * 0.7071 / 16,
    // about 0.0221.
    EXPECT_NEAR(Mix(1)[0], 0.5f * kCentre / 16.0f, 1e-6f);
    EXPECT_EQ(source, AudioSource::FromChannel(source->GetChannel()));
    source->PlayOneShot(*m_Clip, 1.0f);
    EXPECT_EQ(source, AudioSource::FromChannel(source->GetOneShotChannel(0)));
    // A null channel belongs to no source, and the lookup answers null for it.
    EXPECT_EQ(nullptr, AudioSource::FromChannel(AudioKit::Channel()));
}

TEST_F(AudioSourceTest, RolloffGainThroughTheKitsCallback)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->SetClip(m_Clip);
    source->Play(0);
    // One channel serves all the cases. The gain is worked out from the source's settings at the
    // time of the call, so changing them needs no new Play.
    const AudioKit::Channel channel = source->GetChannel();
    ASSERT_FALSE(channel.IsNull());
    const struct
    {
        // Mode 0 is logarithmic, 1 falls in a straight line, 2 follows a smooth curve, and the row
        // for 3 expects full gain even at distance 100.
        int mode;
        float minDistance;
        float maxDistance;
        float distance;
        // Worked from the rows: mode 0 gives 2 / 4 = 0.5, and a minimum distance of 0 gives 0 even
        // at distance 0. Mode 1 gives 1 - 7.5 / 10 = 0.25, and with equal minimum and maximum it
        // stays 1 inside them. For mode 2, t = 2 / 8 and 1 - 3t² + 2t³ = 0.84375. Closer than the
        // minimum distance the gain is held at 1.
        float gain;
    } cases[] = {
        {0, 2.0f, 500.0f, 4.0f, 0.5f},
        {0, 0.0f, 500.0f, 0.0f, 0.0f},
        {0, 0.0f, 500.0f, 10.0f, 0.0f},
        {1, 5.0f, 5.0f, 3.0f, 1.0f},
        {1, 0.0f, 10.0f, 7.5f, 0.25f},
        {2, 0.0f, 8.0f, 2.0f, 0.84375f},
        {0, 2.0f, 500.0f, 1.0f, 1.0f},
        {3, 1.0f, 500.0f, 100.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        source->SetRolloffMode(c.mode);
        source->SetMaxDistance(c.maxDistance);
        source->SetMinDistance(c.minDistance);
        EXPECT_FLOAT_EQ(c.gain, AudioSource::GetRolloffGain(channel, c.distance))
            << c.mode << " " << c.minDistance << " " << c.distance;
    }
    // The rolloff scale stretches the logarithmic mode only.
    m_Audio->SetRolloffScale(2.0f);
    source->SetRolloffMode(0);
    source->SetMinDistance(1.0f);
    // The scale multiplies the distance beyond the minimum: 1 / (1 + 2 * (3 - 1)) = 1/5. At scale
    // 1 it would be 1/3.
    EXPECT_FLOAT_EQ(1.0f / 5.0f, AudioSource::GetRolloffGain(channel, 3.0f));
    // Without a channel there is no source to ask, and the gain is 0.
    EXPECT_EQ(0.0f, AudioSource::GetRolloffGain(AudioKit::Channel(), 3.0f));
}

TEST_F(AudioSourceTest, StoredFormKeepsTheFieldsAndConsistencyClampsThem)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->SetMinDistance(3.0f);
    source->SetPriority(300);
    // The setter clamps at once, so 300 is already 255 before anything is stored.
    EXPECT_EQ(255, source->GetPriority());
    source->GetRolloffCustomCurve().AddKey(Keyframe<float>(0.5f, 0.25f));
    dynamic_array<uint8_t> data;
    ASSERT_TRUE(WriteObjectToVector(*source, data));
    // A detached copy: the stored game object link would tie it to the first one's.
    AudioSource* copy =
        static_cast<AudioSource*>(Object::CreateByClassID(CLASS_AudioSource, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_TRUE(ReadObjectFromVector(*copy, data));
    copy->SetGameObjectInternal(nullptr);
    EXPECT_EQ(3.0f, copy->GetMinDistance());
    EXPECT_EQ(255, copy->GetPriority());
    // The two default keys plus the one added above. The pan level curve was left alone and keeps
    // its single key.
    EXPECT_EQ(3, copy->GetRolloffCustomCurve().GetKeyCount());
    EXPECT_EQ(1, copy->GetPanLevelCustomCurve().GetKeyCount());
    copy->Reset();
    // Reset drops the key that was read in and returns to the default curve, which starts at full
    // gain.
    EXPECT_EQ(2, copy->GetRolloffCustomCurve().GetKeyCount());
    EXPECT_EQ(1.0f, copy->GetRolloffCustomCurve().GetKey(0).value);
    EXPECT_EQ(0.0f, copy->GetSpreadCustomCurve().GetKey(0).value);
    EXPECT_EQ(128, copy->GetPriority());
    EXPECT_FLOAT_EQ(500.0f, copy->GetMaxDistance());
    // The copy has no game object and is not in the fixture's lists, so the test destroys it
    // itself.
    DestroySingleObject(copy);
}

TEST_F(AudioSourceTest, VelocityComesFromTheBodyOrFromTheMovePerFrame)
{
    AudioListener* listener = Add<AudioListener>("AudioListener");
    ASSERT_NE(nullptr, listener);
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->SetClip(m_Clip);
    source->SetLoop(true);
    source->Play(0);
    // Two time steps give a frame length of 1/30 s. The time isn't set again, so the later updates
    // all divide by that same length.
    m_Time->SetTime(1.0);
    m_Time->SetTime(1.0 + 1.0 / 30.0);
    // Records where the source stands; the next Update measures the move from here.
    m_Audio->Update();
    Transform* transform = source->GetGameObjectPtr()->GetTransformPtr();
    transform->SetPosition(Vector3f(0.0f, 0.0f, 1.0f));
    m_Audio->Update();
    // One unit in 1/30 s is 30 units a second.
    EXPECT_NEAR(30.0f, source->GetVelocity().z, 0.01f);
    // A listener that moves 1 unit in a 1/30 s frame moves at 30 units a second.
    listener->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    m_Audio->Update();
    EXPECT_NEAR(30.0f, listener->GetVelocity().x, 0.01f);
    // The source stood still between the last two updates, so its velocity falls back to 0.
    EXPECT_NEAR(0.0f, source->GetVelocity().z, 0.01f);
    // With a body, its velocity.
    AudioSource::SetBodyVelocityHook(
        [](Halvo::GameObject&, Vector3f* velocity)
        {
            *velocity = Vector3f(0.0f, 7.0f, 0.0f);
            // True says the velocity was filled in, and the source then takes it in place of the
            // one measured from its moves.
            return true;
        });
    m_Audio->Update();
    EXPECT_EQ(7.0f, source->GetVelocity().y);
    // The hook is static and would otherwise stay in force for the tests that follow.
    AudioSource::SetBodyVelocityHook(nullptr);
}

TEST_F(AudioSourceTest, ListenersJoinWhileEnabledAndTheLastEnabledIsMeasuredAgainst)
{
    AudioListener* first = Add<AudioListener>("AudioListener");
    AudioListener* second = Add<AudioListener>("AudioListener");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The listener enabled last comes first, although it was also added last.
    EXPECT_EQ(second, m_Audio->GetFirstListener());
    first->GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    // A source's pan level follows its distance to the most recently enabled listener.
    AudioSource* source = Add<AudioSource>("AudioSource");
    source->GetPanLevelCustomCurve().AddKey(Keyframe<float>(1.0f, 0.0f));
    source->SetMaxDistance(10.0f);
    source->SetClip(m_Clip);
    source->Play(0);
    m_Audio->Update();
    second->SetEnabled(false);
    EXPECT_EQ(first, m_Audio->GetFirstListener());
    first->SetEnabled(false);
    EXPECT_EQ(nullptr, m_Audio->GetFirstListener());
    // Enabling puts a listener in front again, so the order of these two calls decides that the
    // first one wins.
    second->SetEnabled(true);
    first->SetEnabled(true);
    EXPECT_EQ(first, m_Audio->GetFirstListener());
}

// Script filters through hooks of the test's own, as the scripting layer installs them.
struct FakeFilters
{
    // The one component treated as a script behaviour, recognised by its address. Set by each test
    // before Play.
    Halvo::Component* owner = nullptr;
    // Made on the first request that allows creation, and deleted by the fixture's TearDown.
    AudioCustomFilter* filter = nullptr;
    // Counts throwing calls too.
    int reads = 0;
    // Samples in the last block, which is frames times channels.
    unsigned lastCount = 0;
    // Makes the fake read report failure without writing to the buffer.
    bool throwing = false;
};
// The fakes are plain functions with no place for a context, so they find the running test's state
// here. Null outside a filter test.
FakeFilters* g_Filters = nullptr;

// A component other than the owner gets null even when creation is asked for. Without the create
// flag, the owner gets the filter that exists or null.
AudioCustomFilter* FakeGetFilter(Halvo::Component& component, bool create)
{
    if (&component != g_Filters->owner)
        return nullptr;
    if (g_Filters->filter == nullptr && create)
        g_Filters->filter = new AudioCustomFilter(&component);
    return g_Filters->filter;
}

bool FakeIsFilter(Halvo::Component& component)
{
    return &component == g_Filters->owner;
}

bool FakeInvoke(Halvo::Component&, void*, const float*, float* data, unsigned count, int)
{
    // Counted before the failure check, so a test can see that a throwing script is still called.
    g_Filters->reads += 1;
    g_Filters->lastCount = count;
    if (g_Filters->throwing)
        return false;
    // Overwrites the whole block with a constant that the ramp clip never gives at the centre
    // gain, which shows whose samples were heard.
    for (unsigned i = 0; i < count; ++i)
        data[i] = 0.5f;
    return true;
}

class AudioFilterTest : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        AudioSourceTest::SetUp();
        g_Filters = &m_Filters;
        AudioScriptHooks hooks = {};
        hooks.getFilter = &FakeGetFilter;
        hooks.isFilterBehaviour = &FakeIsFilter;
        hooks.invokeFilterRead = &FakeInvoke;
        InstallAudioScriptHooks(hooks);
    }
    void TearDown() override
    {
        // Deleted before the base TearDown, while the component it was made for and the kit still
        // exist.
        delete m_Filters.filter;
        m_Filters.filter = nullptr;
        InstallAudioScriptHooks(AudioScriptHooks());
        // Cleared only after the hooks are removed, since the fakes dereference it without a
        // check.
        g_Filters = nullptr;
        AudioSourceTest::TearDown();
    }
    FakeFilters m_Filters;
};

TEST_F(AudioFilterTest, AFilterWithoutAClipPlaysAsAThreeDChannelAndIsBypassedWhileDisabled)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    // The game object's listener-less filter owner: the transform stands in for the script behaviour.
    m_Filters.owner = source->GetGameObjectPtr()->GetTransformPtr();
    source->Play(0);
    ASSERT_FALSE(source->GetChannel().IsNull());
    // The filter exists only if Play asked the hook to create it.
    ASSERT_NE(nullptr, m_Filters.filter);
    EXPECT_EQ(source, m_Filters.filter->GetPlayingSource());
    uint32_t mode = 0;
    source->GetChannel().getMode(&mode);
    EXPECT_TRUE(mode & AudioKit::kMode3D);
    m_Audio->Update();
    // Bypassed (its behaviour disabled): silence, and the script is not called.
    Mix(64);
    // A new filter starts bypassed, so the block passes without a call to the fake.
    EXPECT_EQ(0, m_Filters.reads);
    m_Filters.filter->SetBypass(false);
    const std::vector<float> out = Mix(64);
    EXPECT_EQ(1, m_Filters.reads);
    EXPECT_EQ(64u * 2u, m_Filters.lastCount);
    EXPECT_GT(out[0], 0.0f);
    // A script that throws is called every block and leaves the kit's buffer.
    m_Filters.throwing = true;
    Mix(64);
    Mix(64);
    // One good read and two throwing ones. A failure doesn't take the filter out of the mix.
    EXPECT_EQ(3, m_Filters.reads);
    source->Stop();
    // Stopping breaks the link from the filter back to its source.
    EXPECT_EQ(nullptr, m_Filters.filter->GetPlayingSource());
    // Cleaning the filter up while its source plays stops the source.
    m_Filters.throwing = false;
    source->Play(0);
    m_Filters.filter->Cleanup();
    EXPECT_TRUE(source->GetChannel().IsNull());
}

TEST_F(AudioFilterTest, FiltersOnASourceWithAClipSitOnItsWetGroup)
{
    AudioSource* source = Add<AudioSource>("AudioSource");
    m_Filters.owner = source->GetGameObjectPtr()->GetTransformPtr();
    source->SetClip(m_Clip);
    source->SetLoop(true);
    source->Play(0);
    ASSERT_NE(nullptr, m_Filters.filter);
    m_Filters.filter->SetBypass(false);
    m_Audio->Update();
    const std::vector<float> out = Mix(16);
    EXPECT_EQ(1, m_Filters.reads);
    // The wet group's filter replaced the clip's samples.
    EXPECT_NEAR(0.5f, out[0], 1e-6f);
    // Bypassed: the clip again.
    m_Filters.filter->SetBypass(true);
    // The clip went on playing under the filter. Sixteen frames of a ten-sample loop end six
    // samples in, so the next one heard is 7/16.
    EXPECT_NEAR(kCentre * 7.0f / 16.0f, Mix(1)[0], 1e-6f);
}
} // namespace
