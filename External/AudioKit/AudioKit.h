#pragma once
// The engine's audio kit: decoding over libsndfile, resampling (linear by the kit itself, band-limited over
// libsamplerate) and the device over
// PortAudio, behind a small set of objects the audio classes drive. Every operation answers a result code:
// 0 on success, else one of the codes 1 to 95 (AudioKit::ResultText gives its text; anything outside the
// table reads "Unknown error.").
//
// Pieces:
// - System: the mixer at 44100 Hz stereo with 100 virtual channels, the channel-group tree, DSP chains,
//   the 64-bit DSP clock, the 3D listener and the outputs (no sound, a 32-bit float WAV writer of the
//   master mix, PortAudio).
// - Sound: decoded from WAV, AIFF, FLAC, Ogg Vorbis or MP3 bytes (detected from the bytes; anything else
//   answers 25), held in memory or read from a file range. A sample (the default) decodes at creation; a
//   compressed sample (0x200) keeps its bytes and decodes while playing, one decoder per channel, and
//   refuses lock; a stream (0x80) decodes in chunks with one decoder of its own and plays on one channel at
//   a time; a user sound (0x400) pulls float PCM through its read callback, all at creation or, as a
//   stream, in decode-buffer chunks while playing.
// - Channel: a handle onto one virtual channel. A channel that ended, was stopped or was stolen by a more
//   important play answers 36 to every call.
// - ChannelGroup, DSP: group volumes and DSP chains (a group's DSPs run in the order added); a DSP can also
//   play on a channel of its own as a source.
//
// Threads. In manual mode (the default) nothing runs by itself: each System::update mixes the frames
// handed to System::advance on the caller's thread, so runs are deterministic. In device mode PortAudio's
// callback thread mixes and calls DSP read and PCM read callbacks there. Every call takes the system's
// lock, so main-thread calls are serialised against the mixer; the mixer lets go of the lock while a DSP
// or PCM callback runs, and releasing a DSP or a sound waits for a callback of it that is running on
// another thread. 3D attributes are turned into gains, pans and Doppler shifts in System::update on the
// caller's thread (the roll-off callback runs there, under the lock, and may call back into the kit).

#include <cstddef>
#include <cstdint>

namespace AudioKit
{
typedef int Result;

enum : Result
{
    kOK = 0,
    kErrBadCommand = 2,
    kErrFileBad = 18,
    kErrFileEOF = 21,
    kErrFileNotFound = 23,
    kErrFormat = 25,
    kErrInitialization = 33,
    kErrInitialized = 34,
    kErrInvalidHandle = 36,
    kErrInvalidParam = 37,
    kErrMemory = 43,
    kErrNeeds3D = 46,
    kErrNotReady = 58,
    kErrOutputCreateBuffer = 66,
    kErrOutputInit = 70,
    kErrUnsupported = 88,
};
// The message of a result code; "Unknown error." outside the table. Never null.
const char* ResultText(Result code);

// Sound mode bits.
enum : uint32_t
{
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    kModeSoftware = 0x40,
    kModeCreateStream = 0x80,
    kModeCreateCompressedSample = 0x200,
    kModeOpenUser = 0x400,
    kModeOpenMemory = 0x800,
    kModeAccurateTime = 0x4000,
    kModeMpegSearch = 0x8000,
    kModeUnicode = 0x1000000,
    kModeOpenMemoryPoint = 0x10000000,
    kMode3DCustomRolloff = 0x4000000,
};

// Sound types, our own table. A suggested type is only a hint: the bytes decide.
enum SoundType : int
{
    kSoundTypeUnknown = 0,
    kSoundTypeAIFF = 2,
    kSoundTypeFLAC = 7,
    kSoundTypeMPEG = 13,
    kSoundTypeOggVorbis = 14,
    kSoundTypeRaw = 16,
    kSoundTypeUser = 19,
    kSoundTypeWAV = 20,
    // MPEG through a platform decoder queue; read like kSoundTypeMPEG here.
    kSoundTypeAudioQueue = 24,
};

// Sample formats.
enum SoundFormat : int
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatPCMFloat = 5,
};

enum TimeUnit : uint32_t
{
    kTimeUnitMS = 1,
    kTimeUnitPCM = 2,
    kTimeUnitPCMBytes = 4,
    kTimeUnitRawBytes = 8,
};

enum OutputType : int
{
    kOutputAutoDetect = 0,
    kOutputNoSound = 2,
    kOutputWavWriter = 3,
    kOutputPortAudio = 4,
    // Device mode without a device: a thread of the kit's own mixes block after block as fast as it can
    // (soak and thread tests; nothing is heard).
    kOutputFreeRunningThread = 5,
};

enum SpeakerMode : int
{
    kSpeakerModeRaw = 0,
    kSpeakerModeMono = 1,
    kSpeakerModeStereo = 2,
    kSpeakerModeQuad = 3,
    kSpeakerModeSurround = 4,
    kSpeakerMode5Point1 = 5,
    kSpeakerMode7Point1 = 6,
    kSpeakerModeSRS5_1Matrix = 7,
    kSpeakerModeMax = 8,
};

const int kOutputRate = 44100;
const int kOutputChannels = 2;
const int kMaxInputChannels = 8;
const unsigned kDefaultDSPBufferLength = 1024;
const float kSpeedOfSound = 340.0f;

class System;
class Sound;
class ChannelGroup;
class DSP;
class ChannelSlot;

struct Vector
{
    float x, y, z;
};

// A handle onto a virtual channel; a default one names no channel. Copies name the same channel.
class Channel
{
public:
    Channel() : m_System(nullptr), m_Index(0), m_Generation(0) {}
    bool IsNull() const { return m_System == nullptr; }
    bool operator==(const Channel& other) const
    {
        return m_System == other.m_System && m_Index == other.m_Index && m_Generation == other.m_Generation;
    }
    bool operator!=(const Channel& other) const { return !(*this == other); }

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setFrequency(float frequency);
    Result getFrequency(float* frequency) const;
    Result setPan(float pan);
    // Type 1: the channel starts when the DSP clock reaches (high, low).
    Result setDelay(int type, uint32_t high, uint32_t low);
    Result getDelay(int type, uint32_t* high, uint32_t* low) const;
    Result setMute(bool mute);
    Result setPriority(int priority);
    Result setPosition(uint32_t position, TimeUnit unit);
    Result getPosition(uint32_t* position, TimeUnit unit) const;
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group) const;
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    Result set3DConeOrientation(const Vector* orientation);
    Result set3DSpread(float degrees);
    Result set3DPanLevel(float level);
    Result set3DDopplerLevel(float level);
    Result isPlaying(bool* playing) const;
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode) const;
    Result setUserData(void* data);
    Result getUserData(void** data) const;
    // The gains and frequency System::update worked out for the channel (tests and tools).
    Result getMixLevels(float* left, float* right, float* frequency) const;

private:
    friend class System;
    Channel(System* system, uint32_t index, uint32_t generation)
        : m_System(system), m_Index(index), m_Generation(generation)
    {
    }
    System* m_System;
    uint32_t m_Index;
    uint32_t m_Generation;
};

// Callbacks. The PCM read callback fills dataLength bytes of interleaved floats.
typedef Result (*PCMReadCallback)(Sound* sound, void* data, unsigned int dataLength);
typedef Result (*PCMSetPosCallback)(Sound* sound, int subsound, unsigned int position, TimeUnit unit);
// Distance to gain of a 3D channel with kMode3DCustomRolloff.
typedef float (*RolloffCallback)(Channel channel, float distance);
// Called from System::update when the list of devices changed; type 0 is that change.
typedef Result (*SystemCallback)(System* system, int type, void* data1, void* data2);

struct DSPState
{
    DSP* instance;
};
// The output arrives holding a copy of the input; the callback may leave it so.
typedef Result (*DSPReadCallback)(DSPState* state, float* inBuffer, float* outBuffer, unsigned int length,
                                  int inChannels, int outChannels);
// A buffer of at least samples floats that the DSP works on in place (null: none this time). Asked for on the
// thread that then runs the read callback, just before it, without the kit's lock.
typedef float* (*DSPBufferCallback)(DSPState* state, unsigned int samples);

struct DSPDescription
{
    char name[32];
    DSPReadCallback read;
    void* userData;
};

// The kit's own DSP types (createDSPByType), a table of our own. kDSPTypeNone stands for "no DSP".
enum DSPType
{
    kDSPTypeLowPass = 1,
    kDSPTypeNone = 0x10000,
};
// The low-pass's parameter: the cutoff in Hz, kept in [10, 22000]; 5000 at creation. A two-pole
// Butterworth section per output channel.
const int kDSPLowPassCutoff = 0;

// The extended creation record: 136 bytes, cbsize 136.
struct CreateSoundExInfo
{
    int cbsize;
    unsigned int length;
    unsigned int fileoffset;
    int numchannels;
    int defaultfrequency;
    int format;
    unsigned int decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    int suggestedsoundtype;
    PCMReadCallback pcmreadcallback;
    PCMSetPosCallback pcmsetposcallback;
    void* userdata;
    // 1: decode compressed streams in software; 0: let a hardware decoder have them.
    int audioqueuepolicy;
    int maxpolyphony;
    unsigned char reserved[64];
};
static_assert(sizeof(CreateSoundExInfo) == 136, "the creation record is 136 bytes");

class Sound
{
public:
    Result release();
    // Refused (2) by streams, compressed samples and user streams.
    Result lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                unsigned int* len2);
    Result unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority) const;
    Result getLength(unsigned int* length, TimeUnit unit) const;
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits) const;
    Result setMode(uint32_t mode);
    Result getMode(uint32_t* mode) const;
    Result setUserData(void* data);
    Result getUserData(void** data) const;
    Result getMemoryUsed(unsigned int* bytes) const;

    // The kit's inner state.
    struct Data;
    Data* m_Data = nullptr;

private:
    friend class System;
    Sound() = default;
    ~Sound() = default;
};

class ChannelGroup
{
public:
    Result release();
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result addGroup(ChannelGroup* child);
    Result getParentGroup(ChannelGroup** parent) const;
    Result addDSP(DSP* dsp);
    Result getName(char* name, int length) const;

    // The kit's inner state.
    struct Data;
    Data* m_Data = nullptr;

private:
    friend class System;
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    // Waits for a read callback of this DSP that runs on another thread.
    Result release();
    // Takes the DSP out of the group chain or channel it is on.
    Result remove();
    Result setBypass(bool bypass);
    Result getBypass(bool* bypass) const;
    // With a buffer callback the kit copies each block into the DSP's own buffer and runs the read callback
    // in place on it (input and output the same buffer); the block takes the result only when the read
    // answers 0, so a failed read leaves the kit's block as it was. Given no buffer, the kit's own serve.
    Result setBufferCallback(DSPBufferCallback callback);
    Result setUserData(void* data);
    Result getUserData(void** data) const;
    // A built-in type's parameter by index; 37 for an index the type does not have.
    Result setParameter(int index, float value);
    Result getParameter(int index, float* value) const;

    // The kit's inner state.
    struct Data;
    Data* m_Data = nullptr;

private:
    friend class System;
    DSP() = default;
    ~DSP() = default;
};

// What System::getDriverCaps reports.
struct DriverCaps
{
    unsigned int caps;
    int minFrequency;
    int maxFrequency;
    SpeakerMode speakerMode;
};

// How channels whose rate differs from the mix rate are converted: the kit's own linear interpolation (the
// default, cheap), or libsamplerate's band-limited sinc converters (better, costlier).
enum Resampler : int
{
    kResamplerLinear = 0,
    kResamplerSincFastest = 1,
    kResamplerSincMedium = 2,
    kResamplerSincBest = 3,
};

class System
{
public:
    // Manual mode, no output chosen yet.
    static Result create(System** system);
    virtual ~System();
    // Closes first.
    Result release();

    Result setDebugOutput(bool on);
    // PortAudio's output devices (probed quietly, once); 0 with an output type that has no devices.
    virtual Result getNumDrivers(int* count);
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output) const;
    Result setDriver(int driver);
    Result getDriver(int* driver) const;
    virtual Result getDriverCaps(int driver, DriverCaps* caps);
    virtual Result setSpeakerMode(SpeakerMode mode);
    Result getSpeakerMode(SpeakerMode* mode) const;
    virtual Result setDSPBufferSize(unsigned int length, int count);
    Result getDSPBufferSize(unsigned int* length, int* count) const;
    // The mix rate (44100 by default; 8000 to 192000), set before init.
    Result setSoftwareFormat(int sampleRate);
    Result getSoftwareFormat(int* sampleRate, int* outputChannels, int* maxInputChannels) const;
    // Takes effect from the next mixed block; channels being converted start their converter afresh.
    Result setResampler(Resampler method);
    Result getResampler(Resampler* method) const;
    Result setCallback(SystemCallback callback);
    Result set3DRolloffCallback(RolloffCallback callback);
    Result setStreamBufferSize(unsigned int size, TimeUnit unit);
    Result getStreamBufferSize(unsigned int* size, TimeUnit* unit) const;
    // The WAV writer's file; set before init.
    Result setOutputFile(const char* path);
    // Device mode mixes on PortAudio's thread; set before init. Without a device init answers 70.
    Result setDeviceMode(bool device);
    // driverData: unused here.
    virtual Result init(int maxChannels, unsigned int flags, void* driverData);
    // Stops the output and every channel, frees every sound, group and DSP left; the system can be
    // initialised again.
    Result close();
    bool IsInitialized() const;

    Result createChannelGroup(const char* name, ChannelGroup** group);
    Result getMasterChannelGroup(ChannelGroup** group);
    // nameOrData: a path (UTF-8, or UTF-16 with kModeUnicode), or the bytes with kModeOpenMemory. info may be
    // null except for user sounds and memory.
    Result createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* info, Sound** sound);
    Result createDSP(const DSPDescription* description, DSP** dsp);
    // A DSP of one of the kit's own types; 88 for any other type.
    Result createDSPByType(DSPType type, DSP** dsp);
    // channelIndex -1: any free channel, else the lowest-priority one is stolen.
    Result playSound(int channelIndex, Sound* sound, bool paused, Channel* channel);
    Result playDSP(int channelIndex, DSP* dsp, bool paused, Channel* channel);
    Result getDSPClock(uint32_t* high, uint32_t* low) const;
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const;
    Result set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    // Works out the 3D state of every channel; in manual mode then mixes the frames advanced so far.
    Result update();
    // Manual mode: frames for the next update to mix.
    Result advance(uint32_t frames);
    // Manual mode: mixes frames now into out (frames × 2 floats, may be null).
    Result mix(float* out, uint32_t frames);
    Result getChannelsPlaying(int* count) const;
    Result getMemoryUsed(unsigned int* bytes) const;

    struct Impl;
    Impl* GetImpl() const { return m_Impl; }

protected:
    System();

private:
    static Channel MakeChannel(System* system, uint32_t index, uint32_t generation)
    {
        return Channel(system, index, generation);
    }
    friend class Channel;
    friend class ChannelSlot;
    friend class Sound;
    friend class ChannelGroup;
    friend class DSP;
    Impl* m_Impl;
};

// Writes a 32-bit float or 16-bit PCM WAV image of interleaved samples (tools and tests make their clip
// bytes with it).
// bitsPerSample 16 or 32 (float). The result owns its bytes; free it with FreeWavBytes.
struct WavBytes
{
    unsigned char* data;
    size_t size;
};
WavBytes MakeWavBytes(const float* samples, size_t frames, int channels, int rate, int bitsPerSample);
void FreeWavBytes(WavBytes& bytes);

// Around a release that waits for a callback running on another thread: the host's scripting runtime
// lets its collector go on without the waiting thread meanwhile (the callback may be collecting). begin's
// answer goes to end. Null (the default): plain waits. The bracket must live for the rest of the process.
struct WaitBracket
{
    void* (*begin)();
    void (*end)(void* cookie);
};
void SetCallbackWaitBracket(const WaitBracket* bracket);
} // namespace AudioKit
