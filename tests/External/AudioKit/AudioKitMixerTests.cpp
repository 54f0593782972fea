/*
 * Renders audio in steps the tests choose and compares the samples with values worked out by hand.
 * Each test builds a KitSystem, starts sounds or DSPs on channels, asks for a number of frames and
 * reads the interleaved stereo result, so frame n sits at 2n on the left and 2n + 1 on the right.
 * The callbacks in the anonymous namespace are called by the system while it mixes, updates or
 * loads; they reach their data through user data pointers or file globals, and the objects behind
 * those pointers must outlive the calls. Counters are reset before each part that checks them.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>

#include "tests/External/AudioKit/AudioKitTestSupport.h"

using namespace AudioKit;

namespace
{
// About 0.7071, the gain a centred mono sound gets on each side: cos² + sin² = 1 keeps the power
// constant across the pan range.
const double kLeftGain = std::cos(M_PI / 4);

// Counts steps from below zero to zero or above, so a period adds one even if a sample lands
// exactly on zero. A tone that starts at 0 has no crossing there, hence the tolerance of 2 in the
// callers.
int CountRisingZeroCrossings(const std::vector<float>& v)
{
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i)
        n += (v[i - 1] < 0.0f && v[i] >= 0.0f) ? 1 : 0;
    return n;
}

// The rolloff callback has no context argument, so it leaves what it saw here for the test to read
// after update().
float g_SeenDistance = -1.0f;
void* g_SeenUserData = nullptr;
// Answers half gain at any distance, so the levels checked later depend on the pan and this
// constant, not on a built-in curve.
float HalfGainRolloff(Channel channel, float distance)
{
    g_SeenDistance = distance;
    channel.getUserData(&g_SeenUserData);
    return 0.5f;
}

// Changes the block already present in out and ignores the input pointer. Together with Double it
// makes the order audible: (x + 1) × 2 differs from 2x + 1.
Result AddOne(DSPState*, float*, float* out, unsigned length, int channels, int)
{
    // length counts frames, so the number of samples is length times channels.
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] += 1.0f;
    return kOK;
}

Result Double(DSPState*, float*, float* out, unsigned length, int channels, int)
{
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] *= 2.0f;
    return kOK;
}

// Overwrites the block with the float its user data points to. The value is read at each call, so
// that float has to live as long as the DSP is played.
Result ConstantSource(DSPState* state, float*, float* out, unsigned length, int channels, int)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    const float value = *static_cast<float*>(data);
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] = value;
    return kOK;
}

int g_UserReads = 0;
// Fills mono float frames from a counter that carries on from call to call: frame n holds n /
// 100000 however the calls are split, so a skipped or repeated frame would show.
Result CountingRamp(Sound* sound, void* data, unsigned length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    float* out = static_cast<float*>(data);
    int& next = *static_cast<int*>(user);
    // length is in bytes here, four for each float sample.
    for (unsigned i = 0; i < length / 4; ++i)
        out[i] = static_cast<float>(next++) / 100000.0f;
    ++g_UserReads;
    return kOK;
}
// A DSP that works in place on a buffer of its own: it adds 1 and answers what its user data says.
struct InPlace
{
    // Filled with -7 so that stale content is recognisable in the output. 4096 samples hold 2048
    // stereo frames.
    std::vector<float> own = std::vector<float>(4096, -7.0f);
    bool giveBuffer = true;
    Result answer = kOK;
    int reads = 0;
    bool lastInPlace = false;
};

// Offers the probe's own buffer when it is large enough for the block and the test allows it. With
// nullptr the kit falls back to a buffer of its own.
float* InPlaceBuffer(DSPState* state, unsigned samples)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    InPlace& probe = *static_cast<InPlace*>(data);
    return probe.giveBuffer && samples <= probe.own.size() ? probe.own.data() : nullptr;
}

// Adds 1 before it answers, so the buffer is already changed when the answer is an error. That
// lets the test see whether a failed result is dropped.
Result InPlaceAddOne(DSPState* state, float* in, float* out, unsigned length, int channels, int)
{
    void* data = nullptr;
    state->instance->getUserData(&data);
    InPlace& probe = *static_cast<InPlace*>(data);
    ++probe.reads;
    probe.lastInPlace = in == probe.own.data() && out == probe.own.data();
    for (unsigned i = 0; i < length * static_cast<unsigned>(channels); ++i)
        out[i] += 1.0f;
    return probe.answer;
}
} // namespace

TEST(AudioKitMixerTest, DelayedMonoToneStartsOnItsSampleAtThePanLawAndKeepsPhaseOverAPause)
{
    kittest::KitSystem kit;
    Sound* tone = kit.FromWav(kittest::Tone(440.0, 44100, 44100, 1.0f), 1, 44100, 32, kMode2D);
    ASSERT_EQ(kit.createResult, kOK);
    Channel channel;
    ASSERT_EQ(kit.system->playSound(-1, tone, true, &channel), kOK);
    channel.setVolume(0.5f);
    // The start time is a clock value in a high and a low half, here frame 44100. It is set while
    // the channel is paused, so nothing can sound early.
    channel.setDelay(1, 0, 44100);
    channel.setPaused(false);
    const std::vector<float> first = kit.Mix(44100 + 22050);
    for (size_t i = 0; i < 2 * 44100; ++i)
        ASSERT_EQ(first[i], 0.0f) << i;
    // The tone starts with sin(0) = 0, so frame 44100 is zero even when on time; the first frame
    // that can prove the start is 44101.
    EXPECT_NE(first[2 * 44101], 0.0f);
    const std::vector<float> left = kittest::Side(first, 0, 44100, 44100 + 22050);
    const std::vector<float> right = kittest::Side(first, 1, 44100, 44100 + 22050);
    // A full-scale sine has an RMS of 1/√2; with volume 0.5 and the centre gain 0.7071 that gives
    // 0.25 on each side.
    const double expected = 0.5 / std::sqrt(2.0) * kLeftGain;
    EXPECT_NEAR(kittest::Rms(left), expected, expected * 0.01);
    EXPECT_NEAR(kittest::Rms(right), expected, expected * 0.01);
    // Pan law: fully right is silent on the left.
    channel.setPan(1.0f);
    const std::vector<float> panned = kit.Mix(441);
    EXPECT_NEAR(kittest::Rms(kittest::Side(panned, 0, 0, 441)), 0.0, 1e-6);
    channel.setPan(0.0f);
    uint32_t before = 0;
    // 22050 + 441 = 22491 frames of the tone have sounded by now. The paused mix that follows must
    // not move this position.
    channel.getPosition(&before, kTimeUnitPCM);
    channel.setPaused(true);
    const std::vector<float> silent = kit.Mix(1000);
    EXPECT_EQ(kittest::Rms(silent), 0.0);
    channel.setPaused(false);
    const std::vector<float> resumed = kit.Mix(100);
    uint32_t after = 0;
    channel.getPosition(&after, kTimeUnitPCM);
    EXPECT_EQ(after, before + 100);
    // The tone formula taken at the position read before the pause: a restart, or frames lost
    // during the silence, would give another value.
    const float expect0 = static_cast<float>(0.5 * kLeftGain * std::sin(2.0 * M_PI * 440.0 * before / 44100));
    EXPECT_NEAR(resumed[0], expect0, 1e-5);
}

TEST(AudioKitMixerTest, FrequencyResamplesThroughTheConverter)
{
    kittest::KitSystem kit;
    Sound* tone = kit.FromWav(kittest::Tone(440.0, 44100, 44100, 1.0f), 1, 44100, 16, kMode2D);
    Sound* low = kit.FromWav(kittest::Tone(440.0, 22050, 22050, 1.0f), 1, 22050, 16, kMode2D);
    Channel fast, slow;
    kit.system->playSound(-1, tone, false, &fast);
    // Twice the sound's own rate turns 440 Hz into 880 Hz. The one-second tone then lasts exactly
    // the 22050 frames mixed, which hold 440 periods.
    fast.setFrequency(88200.0f);
    const std::vector<float> out = kit.Mix(22050);
    const std::vector<float> left = kittest::Side(out, 0, 0, 22050);
    EXPECT_NEAR(CountRisingZeroCrossings(left), 440, 2);
    EXPECT_GT(kittest::Magnitude(left, 880.0, 44100), 0.6);
    // Stopped first so that the second mix holds the other tone alone.
    fast.stop();
    kit.system->playSound(-1, low, false, &slow);
    // A 22050 Hz sound at its own rate must keep its pitch in the 44100 Hz mix: half a second of
    // 440 Hz has 220 periods. Without conversion it would have twice as many.
    const std::vector<float> out2 = kit.Mix(22050);
    EXPECT_NEAR(CountRisingZeroCrossings(kittest::Side(out2, 0, 0, 22050)), 220, 2);
}

TEST(AudioKitMixerTest, GroupsScaleTheirChannelsAndRunTheirDSPsInTheOrderAdded)
{
    kittest::KitSystem kit;
    float value = 0.25f;
    DSPDescription source = {"source", &ConstantSource, &value};
    DSP* generator = nullptr;
    ASSERT_EQ(kit.system->createDSP(&source, &generator), kOK);
    ChannelGroup* master = nullptr;
    ChannelGroup* mix = nullptr;
    ChannelGroup* sub = nullptr;
    kit.system->getMasterChannelGroup(&master);
    kit.system->createChannelGroup("mix", &mix);
    kit.system->createChannelGroup("sub", &sub);
    master->addGroup(mix);
    mix->addGroup(sub);
    // sub already hangs below mix, so this would close a loop. The call is refused and the parent
    // checked below is unchanged.
    EXPECT_EQ(sub->addGroup(mix), kErrInvalidParam);
    ChannelGroup* parent = nullptr;
    sub->getParentGroup(&parent);
    EXPECT_EQ(parent, mix);
    Channel channel;
    ASSERT_EQ(kit.system->playDSP(-1, generator, false, &channel), kOK);
    channel.setChannelGroup(sub);
    // A stereo DSP channel is balanced: at pan 0 both sides keep their level.
    EXPECT_NEAR(kit.Mix(64)[0], 0.25f, 1e-6);
    // The group volume scales what its channels deliver: 0.25 × 0.5 = 0.125.
    sub->setVolume(0.5f);
    EXPECT_NEAR(kit.Mix(64)[0], 0.125f, 1e-6);
    DSPDescription addOne = {"add", &AddOne, nullptr};
    DSPDescription twice = {"double", &Double, nullptr};
    DSP* a = nullptr;
    DSP* b = nullptr;
    kit.system->createDSP(&addOne, &a);
    kit.system->createDSP(&twice, &b);
    sub->addDSP(a);
    sub->addDSP(b);
    // (0.25 + 1) × 2 × 0.5.
    EXPECT_NEAR(kit.Mix(64)[1], 1.25f, 1e-6);
    // A bypassed DSP passes its block through, leaving (0.25 + 1) × 0.5 = 0.625.
    b->setBypass(true);
    EXPECT_NEAR(kit.Mix(64)[1], 0.625f, 1e-6);
    // With a taken out and b still bypassed only the group volume is left: 0.25 × 0.5 = 0.125.
    a->remove();
    EXPECT_NEAR(kit.Mix(64)[1], 0.125f, 1e-6);
    // A released group's channels fall back onto the master.
    sub->release();
    // The level is back at 0.25 because the volume of 0.5 went with the group.
    EXPECT_NEAR(kit.Mix(64)[0], 0.25f, 1e-6);
    a->release();
    b->release();
    // Releasing the DSP a channel plays ends that channel, so its handle is invalid afterwards.
    generator->release();
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
}

TEST(AudioKitMixerTest, ChannelsAreStolenByPriorityAndEndedOnesAnswerInvalidHandle)
{
    kittest::KitSystem kit;
    Sound* click = kit.FromWav(std::vector<float>(100, 0.1f), 1, 44100, 16, kMode2D);
    // KitSystem initialises with 100 channels, so this many paused sounds take them all and the
    // next play has to steal one.
    std::vector<Channel> channels(100);
    for (size_t i = 0; i < channels.size(); ++i)
    {
        ASSERT_EQ(kit.system->playSound(-1, click, true, &channels[i]), kOK);
        // A larger number means less important, which makes channel 42 the one to lose its place.
        channels[i].setPriority(i == 42 ? 200 : 10);
    }
    Channel extra;
    ASSERT_EQ(kit.system->playSound(-1, click, false, &extra), kOK);
    bool paused = false;
    EXPECT_EQ(channels[42].getPaused(&paused), kErrInvalidHandle);
    EXPECT_EQ(channels[41].getPaused(&paused), kOK);
    int count = 0;
    kit.system->getChannelsPlaying(&count);
    // Paused channels count as playing: the 99 that are left plus the new one.
    EXPECT_EQ(count, 100);
    // 200 frames run past the 100-frame click, so the channel ends and its handle goes stale.
    kit.Mix(200);
    bool playing = false;
    EXPECT_EQ(extra.isPlaying(&playing), kErrInvalidHandle);
    // Looping channels go on.
    Channel loop;
    kit.system->playSound(-1, click, false, &loop);
    loop.setMode(kModeLoopNormal);
    // Ten passes through the 100-frame click.
    kit.Mix(1000);
    EXPECT_EQ(loop.isPlaying(&playing), kOK);
    EXPECT_TRUE(playing);
    // high starts at 1 so that the check below fails if the call leaves it untouched. The clock
    // counts mixed frames: 200 + 1000 = 1200.
    uint32_t high = 1, low = 0;
    kit.system->getDSPClock(&high, &low);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 1200u);
}

TEST(AudioKitMixerTest, ThreeDChannelsTakeTheRolloffCallbackPanAndDoppler)
{
    kittest::KitSystem kit;
    kit.system->set3DRolloffCallback(&HalfGainRolloff);
    Sound* tone = kit.FromWav(kittest::Tone(441.0, 44100, 44100, 1.0f), 1, 44100, 32,
                              kMode3D | kMode3DCustomRolloff | kModeLoopNormal);
    Channel channel;
    kit.system->playSound(-1, tone, false, &channel);
    int tag = 7;
    channel.setUserData(&tag);
    // Lies √(3² + 4²) = 5 from the listener, and its sideways share 3/5 = 0.6 becomes the pan.
    const Vector right = {3, 0, 4};
    channel.set3DAttributes(&right, nullptr);
    // Distance, pan and Doppler are worked out in update(), so each change in this test needs one
    // before the levels are read.
    kit.system->update();
    EXPECT_FLOAT_EQ(g_SeenDistance, 5.0f);
    EXPECT_EQ(g_SeenUserData, &tag);
    float l = 0, r = 0, f = 0;
    channel.getMixLevels(&l, &r, &f);
    // Listener-relative pan 0.6 to the right at half gain.
    const double angle = (0.6 + 1.0) * M_PI / 4;
    EXPECT_NEAR(l, 0.5 * std::cos(angle), 1e-5);
    EXPECT_NEAR(r, 0.5 * std::sin(angle), 1e-5);
    EXPECT_FLOAT_EQ(f, 44100.0f);
    // Pan level 0 is the 2D channel; half way blends both.
    channel.set3DPanLevel(0.0f);
    kit.system->update();
    // At level 0 neither the rolloff gain nor the position counts, so the left side is back at the
    // centred 0.7071.
    channel.getMixLevels(&l, &r, nullptr);
    EXPECT_NEAR(l, kLeftGain, 1e-5);
    channel.set3DPanLevel(1.0f);
    // Coming at the listener at a tenth of the speed of sound raises the pitch by c / (c - v).
    const Vector toward = {-0.6f * kSpeedOfSound / 10, 0, -0.8f * kSpeedOfSound / 10};
    // A null position keeps the one set earlier. The speed is c / 10 straight at the listener, so
    // the rate becomes 44100 / 0.9 = 49000.
    channel.set3DAttributes(nullptr, &toward);
    kit.system->update();
    channel.getMixLevels(nullptr, nullptr, &f);
    EXPECT_NEAR(f, 44100.0f / 0.9f, 1.0f);
    // Level 0 switches the shift off although the velocity is still set.
    channel.set3DDopplerLevel(0.0f);
    kit.system->update();
    channel.getMixLevels(nullptr, nullptr, &f);
    EXPECT_FLOAT_EQ(f, 44100.0f);
    // A cone pointing away leaves the outside volume.
    const Vector away = {1, 0, 0};
    // The listener lies 127 degrees off the cone's axis, beyond half the outer angle (90), so the
    // outside volume applies in full: 0.5 × 0.2 = 0.1.
    channel.set3DConeSettings(90.0f, 180.0f, 0.2f);
    channel.set3DConeOrientation(&away);
    kit.system->update();
    channel.getMixLevels(&l, &r, nullptr);
    EXPECT_NEAR(r, 0.1 * std::sin(angle), 1e-5);
}

TEST(AudioKitMixerTest, UserSoundsPullTheirFramesThroughTheReadCallback)
{
    kittest::KitSystem kit;
    int next = 0;
    CreateSoundExInfo info = {};
    // Must match the size of the structure; the last case of this test shows another value being
    // refused.
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = 44100;
    info.format = kFormatPCMFloat;
    // Given in bytes: 5000 mono float frames.
    info.length = 5000 * 4;
    // Given in frames: no call of the read callback asks for more than this.
    info.decodebuffersize = 1000;
    info.pcmreadcallback = &CountingRamp;
    info.userdata = &next;
    g_UserReads = 0;
    Sound* sample = nullptr;
    ASSERT_EQ(kit.system->createSound("made", kModeOpenUser | kMode2D, &info, &sample), kOK);
    // A sound that is not a stream is read completely at creation, 5000 / 1000 = 5 calls.
    EXPECT_EQ(g_UserReads, 5);
    EXPECT_EQ(next, 5000);
    // Both sounds share this counter through info.userdata, so it goes back to 0 for the stream to
    // start at frame 0.
    next = 0;
    g_UserReads = 0;
    Sound* stream = nullptr;
    ASSERT_EQ(kit.system->createSound("made", kModeOpenUser | kModeCreateStream | kMode2D, &info, &stream), kOK);
    // A stream reads nothing until it is mixed.
    EXPECT_EQ(g_UserReads, 0);
    Channel channel;
    kit.system->playSound(-1, stream, false, &channel);
    const std::vector<float> out = kit.Mix(2500);
    // Blocks of 1024 frames, calls of at most 1000.
    EXPECT_EQ(g_UserReads, 5);
    EXPECT_NEAR(out[2 * 1234], 1234 / 100000.0 * kLeftGain, 1e-6);
    void *p1, *p2;
    unsigned l1, l2;
    // A stream does not hold its whole data in memory, so there is no region to lock.
    EXPECT_EQ(stream->lock(0, 4, &p1, &p2, &l1, &l2), kErrBadCommand);
    // Offsets are in bytes: 19960 + 40 ends exactly at 20000, so the second part stays empty.
    ASSERT_EQ(sample->lock(4 * 4990, 40, &p1, &p2, &l1, &l2), kOK);
    EXPECT_EQ(l1, 40u);
    EXPECT_EQ(l2, 0u);
    sample->unlock(p1, p2, l1, l2);
    // A region past the end wraps to the start.
    ASSERT_EQ(sample->lock(4 * 4995, 40, &p1, &p2, &l1, &l2), kOK);
    // From byte 19980 there are 20 bytes to the end; the other 20 come from the start.
    EXPECT_EQ(l1, 20u);
    EXPECT_EQ(l2, 20u);
    // An offset equal to the length is already outside and does not wrap.
    EXPECT_EQ(sample->lock(5000 * 4, 4, &p1, &p2, &l1, &l2), kErrInvalidParam);
    // Each refused description is a copy of the working one with a single field spoiled, so the
    // answer can only come from that field.
    CreateSoundExInfo bad = info;
    bad.numchannels = 0;
    Sound* refused = nullptr;
    EXPECT_EQ(kit.system->createSound("bad", kModeOpenUser, &bad, &refused), kErrInvalidParam);
    bad = info;
    bad.cbsize = 100;
    EXPECT_EQ(kit.system->createSound("bad", kModeOpenUser, &bad, &refused), kErrInvalidParam);
}

TEST(AudioKitMixerTest, TheWavWriterRecordsTheMasterMix)
{
    const std::string path = "audio_kit_mix.wav";
    {
        // The inner scope releases the system before the file is opened for reading below.
        kittest::KitSystem kit(kOutputWavWriter, path.c_str());
        ASSERT_EQ(kit.result, kOK);
        int drivers = -1;
        kit.system->getNumDrivers(&drivers);
        EXPECT_EQ(drivers, 0);
        Sound* tone = kit.FromWav(kittest::Tone(440.0, 44100, 44100, 1.0f), 1, 44100, 16, kMode2D);
        Channel channel;
        kit.system->playSound(-1, tone, false, &channel);
        // 3000 + 1410 = 4410 frames, neither part a multiple of the 1024-frame block. The file
        // must hold exactly these, whatever updates follow.
        kit.system->advance(3000);
        kit.system->advance(1410);
        kit.system->update();
        kit.system->update();
    }
    SF_INFO info = {};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    EXPECT_EQ(info.frames, 4410);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    std::vector<float> mix(4410 * 2);
    sf_readf_float(sf, mix.data(), 4410);
    sf_close(sf);
    // 4410 frames hold exactly 44 periods of 440 Hz, so the measured magnitude is the tone's
    // amplitude times the centre gain.
    EXPECT_NEAR(kittest::Magnitude(kittest::Side(mix, 0, 0, 4410), 440.0, 44100), kLeftGain, 0.01);
    remove(path.c_str());

    // Without a file the writer cannot start.
    System* system = nullptr;
    System::create(&system);
    system->setOutput(kOutputWavWriter);
    system->setOutputFile("no-such-folder/mix.wav");
    // The folder does not exist, so the file cannot be opened and init reports it. The system
    // still has to be released.
    EXPECT_EQ(system->init(100, 0, nullptr), kErrOutputInit);
    EXPECT_FALSE(system->IsInitialized());
    system->release();
}

TEST(AudioKitMixerTest, ADSPWithItsOwnBufferWorksInPlaceAndAFailedReadKeepsTheBlock)
{
    kittest::KitSystem kit;
    float value = 0.25f;
    DSPDescription source = {"source", &ConstantSource, &value};
    DSP* generator = nullptr;
    ASSERT_EQ(kit.system->createDSP(&source, &generator), kOK);
    Channel channel;
    ASSERT_EQ(kit.system->playDSP(-1, generator, false, &channel), kOK);
    InPlace probe;
    DSPDescription add = {"in place", &InPlaceAddOne, &probe};
    DSP* dsp = nullptr;
    ASSERT_EQ(kit.system->createDSP(&add, &dsp), kOK);
    // The buffer callback is not part of the description; it is set on the finished DSP.
    ASSERT_EQ(dsp->setBufferCallback(&InPlaceBuffer), kOK);
    ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    master->addDSP(dsp);
    struct Case
    {
        const char* what;
        bool giveBuffer;
        Result answer;
        float expected;
    };
    // The source gives 0.25. A read that succeeds adds 1 with either buffer; after a failed one
    // the 1.25 left in the probe's buffer must not reach the mix.
    const Case cases[] = {
        {"the result is taken", true, kOK, 1.25f},
        {"a failed read leaves the block", true, kErrNotReady, 0.25f},
        {"no buffer: the kit's own", false, kOK, 1.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        probe.giveBuffer = c.giveBuffer;
        probe.answer = c.answer;
        probe.reads = 0;
        const std::vector<float> out = kit.Mix(64);
        EXPECT_EQ(probe.reads, 1);
        EXPECT_EQ(probe.lastInPlace, c.giveBuffer);
        EXPECT_NEAR(out[0], c.expected, 1e-6);
        // Sample 127 is the last of 64 stereo frames, so the whole block is covered.
        EXPECT_NEAR(out[127], c.expected, 1e-6);
    }
    // Taken off the master first, as the same DSP is now going to be a channel's source.
    dsp->remove();
    // Played as a channel's source it starts from silence in its own buffer.
    channel.stop();
    probe.giveBuffer = true;
    probe.answer = kOK;
    Channel own;
    ASSERT_EQ(kit.system->playDSP(-1, dsp, false, &own), kOK);
    // 0 + 1: the buffer was cleared before the read. The fill value or the previous block would
    // show up here otherwise.
    EXPECT_NEAR(kit.Mix(64)[0], 1.0f, 1e-6);
    probe.answer = kErrNotReady;
    // A failed source has no earlier block to fall back on, so the channel is silent even though
    // the callback added its 1.
    EXPECT_NEAR(kit.Mix(64)[0], 0.0f, 1e-6);
    EXPECT_TRUE(probe.lastInPlace);
    own.stop();
    dsp->release();
    generator->release();
}
