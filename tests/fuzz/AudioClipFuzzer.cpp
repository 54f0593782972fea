// libFuzzer target for clip bytes: any bytes as a clip's sound file (after a selector byte, see
// AudioClipFuzzSetup.h) through the kit's creation, then GetData over the whole sample and past its end,
// and a short mix with the clip playing. A file the kit cannot read fails creation; one it reads gives a
// sound of sane channels, bits and rate whose integer samples decode within [-1, 1].

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/fuzz/AudioClipFuzzSetup.h"
#include "tests/fuzz/FuzzerSetup.h"

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0:suppressions=" HALVO_FUZZ_AUDIO_LSAN_SUPPRESSIONS;
}

namespace
{
AudioManager* gAudio = nullptr;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Setup()
{
    fuzzsetup::InitializeFuzzerThread();
    RegisterClass_Object();
    RegisterClass_NamedObject();
    RegisterClass_TimeManager();
    RegisterClass_AudioManager();
    RegisterClass_AudioClip();
    Object::InitializeAllClasses();
    TimeManager* time =
        static_cast<TimeManager*>(Object::CreateByClassID(CLASS_TimeManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kTimeManager, time);
    gAudio =
        static_cast<AudioManager*>(Object::CreateByClassID(CLASS_AudioManager, 0, kMemBaseObject, CreateAndRegister));
    SetManagerInTable(ManagerTable::kAudioManager, gAudio);
    AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
    gAudio->PostLoad(0);
    Require(gAudio->GetFMODSystem() != nullptr);
}

void CheckSamples(const AudioClip& clip)
{
    const int channels = clip.GetChannelCount();
    const int frames = clip.GetSampleCount();
    Require(channels >= 1 && channels <= 32 && frames >= 0);
    Require(clip.GetFrequency() > 0);
    const int bits = clip.GetBitsPerSample();
    Require(bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // Decoded samples of a small input stay few; a larger count is read in part.
    const uint32_t read = static_cast<uint32_t>(frames < 65536 ? frames : 65536);
    std::vector<float> data(static_cast<size_t>(read + 8) * static_cast<size_t>(channels), 2.0f);
    clip.GetData(data.data(), read, 0);
    // Float files carry whatever floats they hold; integer samples convert into [-1, 1].
    const bool integer = clip.GetFormat() != AudioKit::kFormatPCMFloat;
    for (size_t i = 0; i < static_cast<size_t>(read) * static_cast<size_t>(channels) && integer; ++i)
        Require(data[i] >= -1.0f && data[i] <= 1.0f);
    // A count past the end is cut at the last frame: nothing after it is written.
    if (frames > 0)
    {
        std::fill(data.begin(), data.end(), 2.0f);
        clip.GetData(data.data(), 8, frames - 1);
        for (size_t i = static_cast<size_t>(channels); i < data.size(); ++i)
            Require(data[i] == 2.0f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        Setup();
        ready = true;
    }
    if (size < 1)
        return 0;
    AudioClip* clip =
        static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
    clip->SetName("fuzz");
    clip->SetAudioData(std::vector<uint8_t>(data + 1, data + size), AudioFuzzStreamMode(data[0]),
                       AudioFuzzIs3D(data[0]));
    if (clip->Load())
    {
        if (clip->GetStreamMode() == 0)
            CheckSamples(*clip);
        AudioKit::Channel channel = clip->CreateChannel();
        if (!channel.IsNull())
            channel.setPaused(false);
        // Mixed output is not checked for finiteness: a float file may hold any floats.
        std::vector<float> mix(1024 * 2);
        gAudio->GetFMODSystem()->mix(mix.data(), 1024);
    }
    DestroySingleObject(clip);
    return 0;
}
