#pragma once
// The kit's inner state, shared by its sources only.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "External/AudioKit/AudioKit.h"
#include "External/AudioKit/AudioKitLinearResampler.h"

typedef struct SRC_STATE_tag SRC_STATE;
typedef struct sf_private_tag SNDFILE;

namespace AudioKit
{
// One libsndfile reader over memory or a file range.
class Decoder
{
public:
    ~Decoder();
    // Answers 25 for bytes libsndfile does not know, 18 for a truncated or corrupt file.
    static Result OpenMemory(const unsigned char* data, size_t size, std::unique_ptr<Decoder>* out);
    static Result OpenFile(const char* path, uint64_t offset, uint64_t size, std::unique_ptr<Decoder>* out);
    // Interleaved floats; fewer frames at the end.
    size_t Read(float* out, size_t frames);
    // Interleaved 16-bit samples as stored, for a 16-bit PCM file (IsPCM16File); fewer frames at the end.
    size_t ReadShorts(int16_t* out, size_t frames);
    bool IsPCM16File() const { return m_PCM16File; }
    bool Seek(uint64_t frame);
    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }
    uint64_t Frames() const { return m_Frames; }
    SoundType Type() const { return m_Type; }
    SoundFormat Format() const { return m_Format; }
    int Bits() const { return m_Bits; }

    // Virtual I/O state.
    const unsigned char* m_Memory = nullptr;
    FILE* m_File = nullptr;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;

private:
    Decoder() = default;
    Result Open();
    SNDFILE* m_Sndfile = nullptr;
    int m_Channels = 0;
    int m_Rate = 0;
    uint64_t m_Frames = 0;
    SoundType m_Type = kSoundTypeUnknown;
    SoundFormat m_Format = kFormatNone;
    int m_Bits = 0;
    bool m_PCM16File = false;
};

struct Sound::Data
{
    System* system = nullptr;
    uint32_t mode = 0;
    SoundType type = kSoundTypeUnknown;
    SoundFormat format = kFormatNone;
    int channels = 0;
    int bits = 0;
    float frequency = 0.0f;
    uint64_t frames = 0;
    void* userData = nullptr;
    // A sample's frames in its own format; lock hands these out.
    std::vector<unsigned char> pcm;
    // Compressed samples and memory streams decode from these.
    std::vector<unsigned char> encoded;
    std::string path;
    uint64_t fileOffset = 0;
    uint64_t fileSize = 0;
    // A stream's one decoder, and the slot that plays it (-1 none).
    std::unique_ptr<Decoder> streamDecoder;
    int streamSlot = -1;
    PCMReadCallback read = nullptr;
    PCMSetPosCallback setPosition = nullptr;
    unsigned int decodeBufferBytes = 0;
    bool userStream = false;
    bool locked = false;
    bool dead = false;
    // Callbacks of this sound running with the lock let go.
    int busy = 0;
};

struct ChannelGroup::Data
{
    System* system = nullptr;
    std::string name;
    float volume = 1.0f;
    ChannelGroup* parent = nullptr;
    std::vector<ChannelGroup*> children;
    std::vector<DSP*> dsps;
    std::vector<float> buffer;
    bool dead = false;
};

struct DSP::Data
{
    System* system = nullptr;
    DSPReadCallback read = nullptr;
    DSPBufferCallback buffer = nullptr;
    void* userData = nullptr;
    bool bypass = false;
    ChannelGroup* group = nullptr;
    int slot = -1;
    bool dead = false;
    int busy = 0;
    std::thread::id busyThread;
    // Built-in types: the type (0 for a script's DSP), its parameter and the filter's state, which only
    // the mixing thread touches.
    int type = 0;
    std::atomic<float> cutoff{5000.0f};
    float designedCutoff = -1.0f;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1[kOutputChannels] = {};
    float z2[kOutputChannels] = {};
};

// The read callback of the kit's low-pass type.
Result LowPassRead(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int outChannels);

class ChannelSlot
{
public:
    uint32_t generation = 1;
    bool used = false;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    ChannelGroup* group = nullptr;
    bool paused = false;
    bool mute = false;
    float volume = 1.0f;
    float frequency = 0.0f;
    float pan = 0.0f;
    int priority = 128;
    uint32_t mode = 0;
    uint64_t startClock = 0;
    // Input frames consumed from the sound.
    uint64_t position = 0;
    bool ended = false;
    std::unique_ptr<Decoder> decoder;
    // The converter in use: the kit's linear one, or libsamplerate's (src) for the sinc methods.
    LinearResampler linear;
    bool linearInUse = false;
    SRC_STATE* src = nullptr;
    int srcMethod = -1;
    std::vector<float> srcInput;
    Vector position3D = {0, 0, 0};
    Vector velocity3D = {0, 0, 0};
    Vector coneOrientation = {0, 0, 1};
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    float coneInside = 360.0f;
    float coneOutside = 360.0f;
    float coneOutsideVolume = 1.0f;
    float spread = 0.0f;
    float panLevel = 1.0f;
    float dopplerLevel = 1.0f;
    void* userData = nullptr;
    // Worked out by System::update.
    float gain3D = 1.0f;
    float pan3D = 0.0f;
    float doppler = 1.0f;
    // The slot the mixer is inside with the lock let go: freeing waits for the mixer.
    bool mixing = false;
    bool freeRequested = false;
};

struct System::Impl
{
    explicit Impl(System* owner) : self(owner) {}
    System* self;
    mutable std::recursive_mutex lock;
    std::condition_variable_any idle;
    bool initialized = false;
    OutputType output = kOutputAutoDetect;
    bool deviceMode = false;
    int outputRate = kOutputRate;
    Resampler resampler = kResamplerLinear;
    int driver = 0;
    SpeakerMode speakerMode = kSpeakerModeStereo;
    unsigned int dspLength = kDefaultDSPBufferLength;
    int dspCount = 4;
    unsigned int streamBufferSize = 16384;
    TimeUnit streamBufferUnit = kTimeUnitRawBytes;
    SystemCallback callback = nullptr;
    RolloffCallback rolloff = nullptr;
    std::string outputFile;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    Vector listenerPosition = {0, 0, 0};
    Vector listenerVelocity = {0, 0, 0};
    Vector listenerForward = {0, 0, 1};
    Vector listenerUp = {0, 1, 0};
    std::vector<ChannelSlot> slots;
    ChannelGroup* master = nullptr;
    std::vector<ChannelGroup*> groups;
    std::vector<Sound*> sounds;
    std::vector<DSP*> dsps;
    uint64_t clock = 0;
    uint32_t pendingFrames = 0;
    bool inMix = false;
    std::thread::id mixThread;
    // Objects released while the mixer had let go of the lock, freed at the end of its block.
    std::vector<Sound*> deadSounds;
    std::vector<ChannelGroup*> deadGroups;
    std::vector<DSP*> deadDSPs;
    int probedDrivers = -1;
    // Outputs.
    FILE* wavFile = nullptr;
    uint64_t wavFrames = 0;
    void* stream = nullptr;
    std::thread freeRunner;
    bool stopRunner = false;
    bool portAudioUp = false;
    std::vector<float> scratch;

    ChannelSlot* Find(uint32_t index, uint32_t generation);
    // Stops the slot: its handle answers 36 from now on.
    void FreeSlot(ChannelSlot& slot);
    void ReleaseSlotResources(ChannelSlot& slot);
    // Runs a DSP that has a buffer callback over samples floats of input (null: silence) in its own buffer,
    // with the lock let go. False when the DSP gave no buffer (the kit's own buffers serve then); else result
    // is the buffer holding the result, or null when the read failed.
    bool RunInPlace(DSP* dsp, const float* input, size_t samples, uint32_t frames, const float** result);
    // Forgets the slot's converter state (its buffered input goes with it).
    void DropConverters(ChannelSlot& slot);
    Result Play(int index, Sound* sound, DSP* dsp, bool paused, Channel* channel);
    // Called with the lock held once; lets go of it around callbacks.
    void MixBlock(float* out, uint32_t frames);
    bool MixChannel(ChannelSlot& slot, uint32_t index, uint32_t frames);
    void Update3D();
    void RemoveDSP(DSP* dsp);
    void DetachGroup(ChannelGroup* group);
    void FreeSound(Sound* sound);
    void FreeGroup(ChannelGroup* group);
    void FreeDSP(DSP* dsp);
    // Waits until no callback of busy runs on another thread (the lock is held and let go while waiting).
    void WaitIdle(std::unique_lock<std::recursive_mutex>& guard, const int& busy, std::thread::id busyThread);
    void FreeGraveyard();
    void CloseOutput();
    Result OpenOutput();
    int ProbeDevices();
    // Reads up to frames of the slot's source into out (sound channels interleaved); fewer at its end.
    size_t ReadSource(ChannelSlot& slot, uint32_t generation, float* out, size_t frames);
    std::vector<float> channelScratch;
    std::vector<float> resampled;
    std::vector<float> dspInput;
    void WriteWavHeader();
};

// Sample format helpers.
int BytesPerSample(SoundFormat format);
void ToFloat(const unsigned char* in, SoundFormat format, float* out, size_t count);
void FromFloat(const float* in, SoundFormat format, unsigned char* out, size_t count);
} // namespace AudioKit
