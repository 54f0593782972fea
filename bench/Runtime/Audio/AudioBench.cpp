// The audio kit and clips against what they are built on, in the same run:
// - one 1024-frame mix of 100 looping mono channels at pitch 1.1 on a group with one DSP, against a raw
//   loop summing the same 100 buffers into stereo unresampled; the mix is also shown as a share of the
//   real time the block lasts;
// - a one-second stereo 16-bit sample decoded through a clip (creation, then GetData of every frame)
//   against sf_open_virtual and sf_readf_float over the same bytes.

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Input/TimeManager.h"
#include "bench/RatioReporter.h"

namespace
{
// Times mixing and decoding through the audio engine against hand-written baselines that do the
// same work on the same data. main fills gTones first, then StartAudio brings up the managers and
// builds gSampleBytes and gClip, and only then do the benchmarks run, since they read these
// globals without creating them. The two mix benchmarks share gTones, the two decode benchmarks
// share one WAV image. The reporter keeps the measured times by benchmark name, and main turns
// them into ratios and a share of real time.
const int kChannels = 100;
const uint32_t kBlock = 1024;
const int kToneFrames = 44100;

// One mono tone per channel, filled by main: entry i is 200 + 7 * i Hz, so 200 to 893 Hz.
// BM_RawSum100Buffers takes its channel count from this vector, so its size has to stay kChannels
// for a like-for-like ratio.
std::vector<std::vector<float>> gTones;

// Returns interleaved samples in which channel c carries (c + 1) times the base frequency, so a
// 440 Hz stereo tone has 440 Hz on the left and 880 Hz on the right. The amplitude of 0.01 keeps
// 100 summed tones within 100 * 0.01 = 1.0.
std::vector<float> Tone(double hz, int frames, int channels)
{
    std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(i * channels + c)] =
                0.01f * static_cast<float>(std::sin(2.0 * M_PI * hz * (c + 1) * i / 44100.0));
    return out;
}

// Scales in place what out already holds and leaves the input pointer unread. length counts
// frames, so it is multiplied by the channel count: 1024 stereo frames are 2048 samples.
AudioKit::Result HalveDSP(AudioKit::DSPState*, float*, float* out, unsigned int length, int, int outChannels)
{
    const size_t n = static_cast<size_t>(length) * static_cast<size_t>(outChannels);
    for (size_t i = 0; i < n; ++i)
        out[i] *= 0.5f;
    return AudioKit::kOK;
}

void BM_KitMix100Channels(benchmark::State& state)
{
    AudioKit::System* system = nullptr;
    AudioKit::System::create(&system);
    system->setOutput(AudioKit::kOutputNoSound);
    // One voice per tone is requested, so that all the sounds can play at once.
    if (system->init(kChannels, 0, nullptr) != AudioKit::kOK)
    {
        state.SkipWithError("the kit did not start");
        return;
    }
    AudioKit::ChannelGroup* group = nullptr;
    system->createChannelGroup("bench", &group);
    AudioKit::DSPDescription description = {"halve", &HalveDSP, nullptr};
    AudioKit::DSP* dsp = nullptr;
    system->createDSP(&description, &dsp);
    group->addDSP(dsp);
    std::vector<AudioKit::Sound*> sounds;
    for (int i = 0; i < kChannels; ++i)
    {
        AudioKit::WavBytes wav = AudioKit::MakeWavBytes(gTones[static_cast<size_t>(i)].data(), kToneFrames, 1,
                                                        44100, 32);
        AudioKit::CreateSoundExInfo info = {};
        info.cbsize = sizeof(info);
        // The kit gets a bare pointer to the WAV bytes, so their size has to travel in the info
        // structure.
        info.length = static_cast<unsigned>(wav.size);
        AudioKit::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data),
                            AudioKit::kModeOpenMemory | AudioKit::kModeLoopNormal | AudioKit::kMode2D, &info, &sound);
        // The bytes are freed before the sound is played, which relies on createSound no longer
        // needing them once it returns.
        AudioKit::FreeWavBytes(wav);
        AudioKit::Channel channel;
        // The channel starts paused, so its frequency and group are in place before any of it is
        // mixed; setPaused(false) below lets it run.
        if (sound == nullptr || system->playSound(-1, sound, true, &channel) != AudioKit::kOK)
        {
            state.SkipWithError("a channel did not start");
            return;
        }
        // 48510 Hz for a sound stored at 44100 Hz: the 1.1 ratio makes the kit step through the
        // source at fractional positions, work the raw loop doesn't have.
        channel.setFrequency(44100.0f * 1.1f);
        channel.setChannelGroup(group);
        channel.setPaused(false);
        sounds.push_back(sound);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        // The update is inside the timed loop, so its cost counts as part of the mix.
        system->update();
        system->mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // A channel that had dropped out would make the mix cheaper than the 100 channels it is
    // reported for, so the count is checked once the timing is over.
    int playing = 0;
    system->getChannelsPlaying(&playing);
    if (playing != kChannels)
        state.SkipWithError("not every channel played");
    // The sounds, the DSP and the group go before the system that created them.
    for (AudioKit::Sound* sound : sounds)
        sound->release();
    dsp->release();
    group->release();
    system->release();
}
BENCHMARK(BM_KitMix100Channels);

// The floor for the mix: the same tones added into both output channels with no resampling, voice
// handling or DSP call.
void BM_RawSum100Buffers(benchmark::State& state)
{
    std::vector<float> out(kBlock * 2);
    size_t position = 0;
    // 0.7071 is 1 / sqrt(2), the usual equal-power gain of a centred mono source, and 0.5 is the
    // factor HalveDSP applies. Folding both into one multiplication gives about 0.354.
    const float gain = 0.70710677f * 0.5f;
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const std::vector<float>& tone : gTones)
        {
            // All tones have kToneFrames samples, so one shared position serves them all and each
            // tone walks its own copy of it.
            size_t p = position;
            for (uint32_t i = 0; i < kBlock; ++i)
            {
                const float x = tone[p] * gain;
                out[2 * i] += x;
                out[2 * i + 1] += x;
                if (++p == tone.size())
                    p = 0;
            }
        }
        // Follows the wrap in the inner loop. After 43 blocks position is 44032: the next block
        // reads the last 68 samples, then 956 from the start, and (44032 + 1024) % 44100 = 956 is
        // where the one after begins.
        position = (position + kBlock) % static_cast<size_t>(kToneFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RawSum100Buffers);

// The sample both decodes read.
std::vector<uint8_t> gSampleBytes;

// The state behind libsndfile's virtual I/O callbacks, passed as their user pointer. It borrows
// the bytes, so both they and the reader have to outlive the open file.
struct MemoryReader
{
    const std::vector<uint8_t>* bytes;
    sf_count_t position;
};

sf_count_t ReaderLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes->size());
}

// Any whence other than SEEK_SET and SEEK_CUR counts from the end: offset -4 on 100 bytes gives
// 96. The target isn't clamped; ReaderRead returns 0 for a position at or past the end.
sf_count_t ReaderSeek(sf_count_t offset, int whence, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r.position : ReaderLength(user);
    r.position = base + offset;
    return r.position;
}

// Reads are cut at the end of the data: with 100 bytes, position 90 and count 32, it copies 10
// bytes and returns 10.
sf_count_t ReaderRead(void* out, sf_count_t count, void* user)
{
    MemoryReader& r = *static_cast<MemoryReader*>(user);
    const sf_count_t size = ReaderLength(user);
    const sf_count_t n = r.position >= size ? 0 : std::min(count, size - r.position);
    if (n > 0)
        std::memcpy(out, r.bytes->data() + r.position, static_cast<size_t>(n));
    r.position += n;
    return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the file is opened with SFM_READ, so there is nothing to
// write.
sf_count_t ReaderWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t ReaderTell(void* user)
{
    return static_cast<MemoryReader*>(user)->position;
}

void BM_SndfileReadFloat(benchmark::State& state)
{
    std::vector<float> samples(static_cast<size_t>(kToneFrames) * 2);
    for (auto _ : state)
    {
        SF_VIRTUAL_IO io = {&ReaderLength, &ReaderSeek, &ReaderRead, &ReaderWrite, &ReaderTell};
        // A new reader starts at byte 0 in each iteration, so opening and header parsing are timed
        // along with the decode.
        MemoryReader reader = {&gSampleBytes, 0};
        // libsndfile expects the format field to be zero when a file is opened for reading, hence
        // the cleared structure.
        SF_INFO info = {};
        SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
        if (file == nullptr || sf_readf_float(file, samples.data(), kToneFrames) != kToneFrames)
        {
            state.SkipWithError("libsndfile did not read the sample");
            break;
        }
        sf_close(file);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_SndfileReadFloat);

AudioClip* gClip = nullptr;

// The clip counterpart of BM_SndfileReadFloat: Load and GetData are both timed, and the buffer has
// two floats per frame because the sample is stereo.
void BM_ClipDecode(benchmark::State& state)
{
    std::vector<float> samples(static_cast<size_t>(kToneFrames) * 2);
    for (auto _ : state)
    {
        if (!gClip->Load() || gClip->GetSampleCount() != kToneFrames)
        {
            state.SkipWithError("the clip did not load");
            break;
        }
        gClip->GetData(samples.data(), kToneFrames, 0);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_ClipDecode);

// The order matters: classes are registered before InitializeAllClasses, objects are created after
// it, the time manager is in its table before the audio manager exists, and the output option is
// set before PostLoad.
void StartAudio()
{
    RegisterClass_Object();
    RegisterClass_NamedObject();
    RegisterClass_TimeManager();
    RegisterClass_AudioManager();
    RegisterClass_AudioClip();
    Object::InitializeAllClasses();
    SetManagerInTable(ManagerTable::kTimeManager,
                      static_cast<TimeManager*>(
                          Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister)));
    AudioManager* audio =
        static_cast<AudioManager*>(Object::CreateByClassID(CLASS_AudioManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kAudioManager, audio);
    AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
    audio->PostLoad(0);
    const std::vector<float> stereo = Tone(440.0, kToneFrames, 2);
    AudioKit::WavBytes wav = AudioKit::MakeWavBytes(stereo.data(), kToneFrames, 2, 44100, 16);
    // The clip and libsndfile must decode identical input, so the WAV image is copied into
    // gSampleBytes before its own memory is freed.
    gSampleBytes.assign(wav.data, wav.data + wav.size);
    AudioKit::FreeWavBytes(wav);
    gClip = static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
    gClip->SetName("bench");
    gClip->SetAudioData(gSampleBytes, 0, false);
}
} // namespace

int main(int argc, char** argv)
{
    GetMemoryManager().ThreadInitialize(kMainThreadTempStackSize);
    for (int i = 0; i < kChannels; ++i)
        gTones.push_back(Tone(200.0 + 7.0 * i, kToneFrames, 1));
    StartAudio();
    InitializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Mix of 100 channels, pitch 1.1, one group DSP", "BM_KitMix100Channels", "BM_RawSum100Buffers",
                        4.0);
    const double mix = reporter.Time("BM_KitMix100Channels");
    if (mix > 0)
    {
        // Times are in nanoseconds; the block lasts kBlock / 44100 seconds.
        const double share = 100.0 * mix / (kBlock * 1e9 / 44100.0);
        // A block lasts 1024 / 44100 s, about 23.2 ms, so a mix that takes 1 ms is 4.3 % and meets
        // the goal, while the limit of 5 % lies near 1.16 ms.
        printf("%-48s %6.2f %% of one core (goal: below 5 %%) %s\n", "Mix of 100 channels in real time", share,
               share < 5.0 ? "met" : "MISSED");
    }
    reporter.PrintRatio("Decode of a 1 s stereo sample through a clip", "BM_ClipDecode", "BM_SndfileReadFloat", 1.2);
    DestroySingleObject(gClip);
    benchmark::Shutdown();
    return 0;
}
