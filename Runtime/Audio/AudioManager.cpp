/*
 * Starts, steps, restarts and closes the audio kit, and moves sources between its starting,
 * playing and paused lists. PostLoad brings the kit up through InitFMOD and SetupFMODSystem;
 * Restart closes that same kit object, starts it again and rebuilds what clips, sources and
 * listeners keep in it. A queued source waits for the next Update, which starts it, steps
 * listeners and then sources, and updates the kit last. The lists hold plain pointers and own
 * nothing, so a source or listener must be taken out before it dies. Loops that call back into
 * them walk a copy, because those calls can change the lists.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioBuiltInFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioScriptHooks.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kAudioManagerFile = "Runtime/Audio/AudioManager";

// These three are shared by the whole process, not kept per manager, so they can be set before a
// manager exists. SetupFMODSystem reads them, so a running kit keeps its output until it is
// restarted.
AudioManager::OutputMode s_OutputMode = AudioManager::kOutputNoSound;
std::string s_WavPath;
AudioManager::KitFactory s_KitFactory = nullptr;

// Answers null when the kit can't be made. The result code is dropped here, which is why InitFMOD
// reports a null kit as a memory error.
AudioKit::System* CreateKit()
{
    if (s_KitFactory != nullptr)
        return s_KitFactory();
    AudioKit::System* system = nullptr;
    return AudioKit::System::create(&system) == AudioKit::kOK ? system : nullptr;
}

void LogAudioError(const std::string& message)
{
    LogMessageString(message, 0, kAudioManagerFile, 0, kLogModeError, 0);
}

// The cast to T is unchecked, so classID must name T or a class derived from it. The objects are
// gathered before the first visit, so a visit must not destroy another object of the list.
template <class T> void ForEachObject(int classID, void (*visit)(T&))
{
    // A class that was never registered has no objects to find, so a build without it skips the
    // search.
    if (Object::ClassIDToRecord(classID) == nullptr)
        return;
    dynamic_array<Object*> objects(kMemDefault);
    Object::FindObjectsOfType(classID, &objects, false);
    for (Object* object : objects)
        visit(*static_cast<T*>(object));
}

// The kit's system callback. Type 0 makes it move to driver 0 when at least one driver is left;
// other types, and an empty driver list, change nothing and answer OK.
AudioKit::Result DeviceListChanged(AudioKit::System* system, int type, void*, void*)
{
    if (type != 0)
        return AudioKit::kOK;
    int drivers = 0;
    AudioKit::Result result = system->getNumDrivers(&drivers);
    if (result != AudioKit::kOK)
        return result;
    if (drivers == 0)
        return AudioKit::kOK;
    result = system->setDriver(0);
    if (result != AudioKit::kOK)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "FMOD failed to initialize default device...(%s)",
                      AudioKit::ResultText(result));
        LogAudioError(message);
    }
    return result;
}

// The kit asks for the gain at a distance by channel, and AudioSource finds the answer from that
// channel, so each source can have its own curve.
float RolloffCallback(AudioKit::Channel channel, float distance)
{
    return AudioSource::GetRolloffGain(channel, distance);
}

AudioKit::Vector ToKit(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}
} // namespace

// No kit is made here: the group and kit pointers stay null until PostLoad. The last pull time of
// -1 marks that no pull has happened yet, which PullOutput tests with a check for negative values.
AudioManager::AudioManager(MemoryLabel label)
    : GlobalGameManager(label), m_Volume(1.0f), m_RolloffScale(1.0f), m_SpeedOfSound(347.0f),
      m_DopplerFactor(1.0f), m_DefaultSpeakerMode(2), m_DSPBufferSize(0), m_FMODSystem(nullptr),
      m_ChannelGroup_FMODMaster(nullptr), m_ChannelGroup_FX_All(nullptr), m_ChannelGroup_FX_IgnoreVolume(nullptr),
      m_ChannelGroup_Preview(nullptr), m_ActiveSpeakerMode(2), m_SpeakerModeCaps(0), m_DriverSpeakerMode(2),
      m_IsPaused(false), m_LastFMODErrorResult(AudioKit::kOK), m_ScriptBuffers(nullptr), m_OutputRate(AudioKit::kOutputRate),
      m_LastPullTime(-1.0),
      m_PullFraction(0.0)
{
}

AudioManager::~AudioManager()
{
    // ShutdownFMOD closes the kit but keeps the object for a restart, so the release is a separate
    // step and must come after it.
    ShutdownFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    m_PlayingSources.clear();
    m_PausedSources.clear();
    m_StartingSources.clear();
    m_Listeners.clear();
}

int AudioManager::GetClassID() const
{
    return CLASS_AudioManager;
}

void AudioManager::TransferWrite(BinaryWriteTransfer& transfer)
{
    // Writing, reading and remapping run through the one Transfer template, so the order of the
    // fields is the same in each direction. Reordering them there changes the stored layout.
    Transfer(transfer);
}

void AudioManager::TransferRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferRemapPPtrs(PPtrRemapTransfer& transfer)
{
    Transfer(transfer);
}

void AudioManager::TransferTypeTree(TypeTreeTransfer& transfer)
{
    TransferTypeTreeRoot(*this, transfer, GetClassStringStatic());
}

void AudioManager::SetOutputOptions(OutputMode mode, const std::string& wavPath)
{
    s_OutputMode = mode;
    s_WavPath = wavPath;
}

AudioManager::OutputMode AudioManager::GetOutputMode()
{
    return s_OutputMode;
}

void AudioManager::SetKitFactory(KitFactory factory)
{
    s_KitFactory = factory;
}

// Success leaves the stored last error as it was, so GetLastError can still show an older failure
// after later calls have worked.
bool AudioManager::CheckFMODError(AudioKit::Result code, const char* prefix)
{
    if (code == AudioKit::kOK)
        return true;
    m_LastErrorString = AudioKit::ResultText(code);
    m_LastFMODErrorResult = code;
    LogAudioError(std::string(prefix) + m_LastErrorString);
    return false;
}

// A failing step returns false at once but leaves m_FMODSystem set, so a kit pointer that isn't
// null does not prove that the kit started. The kit is created on the first call and used again by
// Restart.
bool AudioManager::InitFMOD()
{
    if (m_FMODSystem == nullptr)
    {
        m_FMODSystem = CreateKit();
        if (m_FMODSystem == nullptr)
            return CheckFMODError(AudioKit::kErrMemory, "FMOD failed to initialize ... ");
    }
    m_FMODSystem->setDebugOutput(false);
    if (!SetupFMODSystem())
        return false;
    if (!CheckFMODError(m_FMODSystem->setStreamBufferSize(64000, AudioKit::kTimeUnitRawBytes),
                        "FMOD failed to initialize ... "))
        return false;
    if (!CheckFMODError(m_FMODSystem->setCallback(&DeviceListChanged), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!CheckFMODError(m_FMODSystem->set3DRolloffCallback(&RolloffCallback),
                        "FMOD failed to setup channel callbacks ... "))
        return false;
    const char* const groups = "FMOD failed to setup channel groups ... ";
    // The order matters: the master group must be fetched before the first addGroup call on it,
    // and the chain stops at the first failure, so no later step runs on a group that wasn't made.
    if (!CheckFMODError(m_FMODSystem->createChannelGroup("MainMix", &m_ChannelGroup_FX_All), groups) ||
        !CheckFMODError(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), groups) ||
        !CheckFMODError(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_All), groups) ||
        !CheckFMODError(m_FMODSystem->createChannelGroup("IgnoreMix", &m_ChannelGroup_FX_IgnoreVolume), groups) ||
        !CheckFMODError(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), groups) ||
        !CheckFMODError(m_FMODSystem->createChannelGroup("Preview", &m_ChannelGroup_Preview), groups))
        return false;
    // ApplySettings puts the manager's volume on MainMix alone; this group stays at full volume
    // beside it under the master group.
    m_ChannelGroup_FX_IgnoreVolume->setVolume(1.0f);
    // Keeps the mode that was asked for, not the one the driver allowed. PostLoad compares the two
    // requests, so a mode lowered for a weak driver doesn't cause a restart on each load.
    m_ActiveSpeakerMode = m_DefaultSpeakerMode;
    unsigned int length = 0;
    int count = 0;
    // Read back after the start, so the sizes are the ones the kit really uses.
    m_FMODSystem->getDSPBufferSize(&length, &count);
    int rate = 0, outputs = 0, inputs = 0;
    m_FMODSystem->getSoftwareFormat(&rate, &outputs, &inputs);
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    // Sized for the wider side of the mix: with 1024 frames, 2 outputs and 6 inputs the second
    // argument is 1024 * 6 = 6144. Without the hook the pointer stays null.
    if (hooks.createBuffers != nullptr)
        m_ScriptBuffers = hooks.createBuffers(4096, length * static_cast<unsigned>(std::max(outputs, inputs)));
    return true;
}

// Chooses output, speaker mode, buffer size and rate in that order, then starts the kit with init
// as the last step. Settings changed later take effect through a Restart, which comes back through
// here.
bool AudioManager::SetupFMODSystem()
{
    // The player's choice of output; a test's kit keeps the output it was made with.
    if (s_KitFactory == nullptr)
    {
        if (s_OutputMode == kOutputWav)
        {
            m_FMODSystem->setOutput(AudioKit::kOutputWavWriter);
            m_FMODSystem->setOutputFile(s_WavPath.c_str());
        }
        else if (s_OutputMode == kOutputDevice)
        {
            m_FMODSystem->setOutput(AudioKit::kOutputAutoDetect);
            m_FMODSystem->setDeviceMode(true);
        }
        else
            m_FMODSystem->setOutput(AudioKit::kOutputNoSound);
    }
    int drivers = 0;
    if (!CheckFMODError(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    AudioKit::OutputType output = AudioKit::kOutputNoSound;
    m_FMODSystem->getOutput(&output);
    // The WAV writer needs no sound device, so it keeps its output even when no driver is found.
    if (drivers == 0 && output != AudioKit::kOutputWavWriter)
    {
        if (s_KitFactory == nullptr && s_OutputMode == kOutputDevice)
            // One console line, not an engine log entry: a machine without sound is no fault.
            ConsolePrintf("No sound device answered: audio plays on the no-sound output.\n");
        if (!CheckFMODError(m_FMODSystem->setOutput(AudioKit::kOutputNoSound),
                            "FMOD failed to initialize nosound device ... "))
            return false;
    }
    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    AudioKit::DriverCaps caps = {};
    if (!CheckFMODError(m_FMODSystem->getDriverCaps(driver, &caps), "FMOD failed to get driver capabilities ... "))
        return false;
    m_SpeakerModeCaps = static_cast<int>(caps.caps);
    m_DriverSpeakerMode = caps.speakerMode;
    // Works on a copy, so the project's setting survives a weaker driver. A default of 6 on a
    // driver whose mode is 2 gives 2, while 7 stays 7.
    int mode = m_DefaultSpeakerMode;
    // The matrix mode (7) plays on any driver; others do not go past the driver's own.
    if (m_DriverSpeakerMode < mode && mode != AudioKit::kSpeakerModeSRS5_1Matrix)
        mode = m_DriverSpeakerMode;
    // A refused mode is not fatal: it is logged and stereo is tried, and the start fails if stereo
    // is refused too.
    if (m_FMODSystem->setSpeakerMode(static_cast<AudioKit::SpeakerMode>(mode)) != AudioKit::kOK)
    {
        LogAudioError("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                      "stereo.");
        if (!CheckFMODError(m_FMODSystem->setSpeakerMode(AudioKit::kSpeakerModeStereo),
                            "FMOD failed to set speaker mode ... "))
            return false;
    }
    // A size of 0 leaves the kit's own buffer size alone. The 4 is the number of buffers, the
    // second value that getDSPBufferSize reports.
    if (m_DSPBufferSize != 0 &&
        !CheckFMODError(m_FMODSystem->setDSPBufferSize(static_cast<unsigned>(m_DSPBufferSize), 4),
                        "FMOD failed to set DSP Buffer size ... "))
        return false;
    if (!CheckFMODError(m_FMODSystem->setSoftwareFormat(m_OutputRate), "FMOD failed to set the output format ... "))
        return false;
    PlayerSettings* settings = GetPlayerSettings();
    // Without player settings the override counts as off, so the kit starts with the second value
    // of each pair below.
    const bool overrideMusic = settings != nullptr && settings->GetOverrideIPodMusic();
    uint32_t driverData[2] = {overrideMusic ? 2u : 1u, overrideMusic ? 0u : 0x100u};
    return CheckFMODError(m_FMODSystem->init(100, 0, driverData), "FMOD failed to initialize ... ");
}

// The rolloff and Doppler setters just store their values; they reach the kit the next time this
// runs, from PostLoad, SetVolume or Restart. Each part is skipped while its group or kit is
// missing.
void AudioManager::ApplySettings()
{
    if (m_ChannelGroup_FX_All != nullptr)
        m_ChannelGroup_FX_All->setVolume(m_Volume);
    if (m_FMODSystem != nullptr)
        m_FMODSystem->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::PostLoad(int mode)
{
    GlobalGameManager::PostLoad(mode);
    if (m_FMODSystem == nullptr)
    {
        InitFMOD();
        m_IsPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    // True when the loaded settings ask for another speaker mode than the running kit was started
    // with. The mode is set before init, so changing it takes a full restart. After a successful
    // first start the two are equal.
    if (m_DefaultSpeakerMode != m_ActiveSpeakerMode)
    {
        Restart();
        if (m_FMODSystem == nullptr)
            return;
    }
    ApplySettings();
}

void AudioManager::SetVolume(float volume)
{
    m_Volume = volume;
    ApplySettings();
}

namespace
{
void CleanupSource(AudioSource& source)
{
    source.Cleanup();
}

void ReleaseListenerFilters(AudioListener& listener)
{
    listener.ReleaseBuiltInFilterDSPs();
}

void ReleaseBuiltInFilter(BuiltInAudioFilter& filter)
{
    filter.ReleaseDSP();
}

void ReleaseClip(AudioClip& clip)
{
    clip.ReleaseSounds();
}

void ReloadClip(AudioClip& clip)
{
    clip.Reload();
}

void PostLoadSource(AudioSource& source)
{
    source.PostLoad(0);
}

// Script filters follow their behaviour: a disabled one is bypassed. Without the script hooks, or
// for a behaviour that is no filter, nothing happens.
void ApplyFilterBypass(Halvo::Component& component)
{
    const AudioScriptHooks& hooks = GetAudioScriptHooks();
    if (hooks.isFilterBehaviour == nullptr || hooks.getFilter == nullptr || !hooks.isFilterBehaviour(component))
        return;
    AudioCustomFilter* filter = hooks.getFilter(component, true);
    if (filter != nullptr)
        filter->SetBypass(!static_cast<Behaviour&>(component).GetEnabled());
}
} // namespace

// Tears down from the users to the kit: sources let go of their channels and filters of their
// DSPs, then groups and clip sounds are released, and close comes last. Calling it without a kit
// does nothing. The kit object itself survives for InitFMOD to start again.
void AudioManager::ShutdownFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    ForEachObject<AudioSource>(CLASS_AudioSource, &CleanupSource);
    ForEachObject<AudioListener>(CLASS_AudioListener, &ReleaseListenerFilters);
    // Closing the kit frees every DSP: a built-in filter whose source or listener has gone lets go of its own.
    ForEachObject<BuiltInAudioFilter>(CLASS_BuiltInAudioFilter, &ReleaseBuiltInFilter);
    for (AudioKit::ChannelGroup** group : {&m_ChannelGroup_Preview, &m_ChannelGroup_FX_All,
                                           &m_ChannelGroup_FX_IgnoreVolume})
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    // The master group is the kit's own: forgetting it is its release.
    m_ChannelGroup_FMODMaster = nullptr;
    ForEachObject<AudioClip>(CLASS_AudioClip, &ReleaseClip);
    m_FMODSystem->close();
    // Deleted after the close because script callbacks reach these buffers from the kit's threads;
    // freeing them earlier could pull them from under a running mix.
    delete m_ScriptBuffers;
    m_ScriptBuffers = nullptr;
}

// Clips come back before sources because sources play the clips' sounds, which the shutdown
// released. The settings go last, since the new groups and kit know nothing of the stored volume
// and 3D values. If the start fails, nothing is rebuilt.
void AudioManager::Restart()
{
    ShutdownFMOD();
    if (!InitFMOD())
        return;
    ForEachObject<AudioClip>(CLASS_AudioClip, &ReloadClip);
    if (Object::ClassIDToRecord(CLASS_MonoBehaviour) != nullptr)
        ForEachObject<Halvo::Component>(CLASS_MonoBehaviour, &ApplyFilterBypass);
    ForEachObject<AudioSource>(CLASS_AudioSource, &PostLoadSource);
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners))
        listener->ApplyFilters();
    ApplySettings();
}

int AudioManager::GetOutputSampleRate() const
{
    int rate = AudioKit::kOutputRate;
    if (m_FMODSystem != nullptr)
        m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr);
    return rate;
}

uint64_t AudioManager::GetDSPClock() const
{
    uint32_t high = 0, low = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getDSPClock(&high, &low) != AudioKit::kOK)
        return 0;
    // The kit gives its clock as two 32-bit halves: high 1 and low 5 make 4294967301.
    return (uint64_t(high) << 32) | low;
}

bool AudioManager::SetOutputSampleRate(int sampleRate)
{
    if (sampleRate < 8000 || sampleRate > 192000)
    {
        LogAudioError("The audio output rate " + std::to_string(sampleRate) + " is outside 8000 to 192000 Hz.");
        return false;
    }
    // Stored even without a running kit, so the next start picks it up in SetupFMODSystem. Both
    // ends of the range, 8000 and 192000, are accepted.
    m_OutputRate = sampleRate;
    if (m_FMODSystem != nullptr && m_FMODSystem->IsInitialized())
        Restart();
    return true;
}

void AudioManager::FixedUpdate()
{
    TraceServiceCall("AudioManager::FixedUpdate");
    if (m_FMODSystem == nullptr)
        return;
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners.rbegin(), m_Listeners.rend()))
        listener->FixedUpdate();
    // A source's step may take itself or another source out of the list. The copy keeps the loop
    // valid, and the lookup compares addresses without touching the object, so a removed source is
    // skipped.
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        if (IsPlayingSource(*source))
            source->FixedUpdate();
}

void AudioManager::Update()
{
    TraceServiceCall("AudioManager::Update");
    if (m_FMODSystem == nullptr)
        return;
    // Runs before the source loop, so a source started in this frame also gets its first Update in
    // this frame.
    StartPendingSources();
    // Most recently added first, so the first listener's attributes are the kit's.
    for (AudioListener* listener : std::vector<AudioListener*>(m_Listeners.rbegin(), m_Listeners.rend()))
        listener->Update();
    // A source's update may stop it, which takes it out of the list.
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        if (IsPlayingSource(*source))
            source->Update();
    // Last, so that the kit works with the positions and changes the listeners and sources have
    // just made.
    m_FMODSystem->update();
}

void AudioManager::StartPendingSources()
{
    if (m_FMODSystem == nullptr)
        return;
    // The clock is read once for the whole batch, so sources queued with equal delays get the same
    // start frame.
    uint32_t high = 0, low = 0;
    m_FMODSystem->getDSPClock(&high, &low);
    const uint64_t clock = (uint64_t(high) << 32) | low;
    std::vector<StartingSource> starting;
    // Emptying the member first means that a source queued again during the loop waits for the
    // next call instead of changing the list being walked.
    starting.swap(m_StartingSources);
    for (const StartingSource& entry : starting)
    {
        AudioKit::Channel channel = entry.source->GetChannel();
        // The delay is set before the pause is lifted, or the channel could sound at once. At
        // clock 100, a delay of 44100 output frames gives start frame 44200, passed as high 0 and
        // low 44200.
        if (entry.delay != 0)
        {
            // Past the end of the clock the start waits for ever instead of wrapping round.
            const uint64_t start = entry.delay > ~clock ? ~uint64_t(0) : clock + entry.delay;
            channel.setDelay(1, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start));
        }
        channel.setPaused(entry.source->IsPausedByRequest());
        AddPlayingSource(*entry.source);
    }
}

void AudioManager::AdvanceOutput(double seconds)
{
    if (m_FMODSystem == nullptr || !std::isfinite(seconds) || seconds <= 0.0)
        return;
    // At 44100 Hz a frame of 1/64 s is worth 689.0625 output frames: 689 are advanced and 0.0625
    // is kept. After 16 such frames the kept parts make one whole frame, and that call advances
    // 690.
    const double exact = std::min(seconds, kMaxPullSeconds) * GetOutputSampleRate() + m_PullFraction;
    const uint32_t frames = static_cast<uint32_t>(exact);
    // Kept so that the frames of many short frames add up to the time.
    m_PullFraction = exact - frames;
    m_FMODSystem->advance(frames);
}

void AudioManager::PullOutput(double realTime)
{
    if (!std::isfinite(realTime))
        return;
    // The first pull, or a clock that has gone back, has no usable span, so it just sets the new
    // starting point and advances nothing.
    if (m_LastPullTime < 0.0 || realTime < m_LastPullTime)
    {
        m_LastPullTime = realTime;
        return;
    }
    const double elapsed = realTime - m_LastPullTime;
    // Moved on by the full span even when AdvanceOutput cuts it. After a stall of 5 seconds one
    // second is mixed and the other four are dropped, not caught up later.
    m_LastPullTime = realTime;
    AdvanceOutput(elapsed);
}

void AudioManager::SetPause(bool pause)
{
    TraceServiceCall("AudioManager::SetPause");
    // Set before the sources are touched, so code they call already sees the new state.
    m_IsPaused = pause;
    if (pause)
    {
        for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        {
            if (source->IsPlaying())
            {
                source->Pause();
                // RemoveSource clears the source from the three lists, so it must come before the
                // push_back or it would take the new entry out again. A source whose main sound
                // isn't playing stays in the playing list and has just its one-shots paused.
                RemoveSource(*source);
                m_PausedSources.push_back(source);
            }
            source->SetOneShotsPaused(true);
        }
        return;
    }
    // The list is copied and emptied before the first Play, which may change the source lists
    // itself.
    const std::vector<AudioSource*> paused = m_PausedSources;
    m_PausedSources.clear();
    for (AudioSource* source : paused)
        source->Play(0);
    for (AudioSource* source : std::vector<AudioSource*>(m_PlayingSources))
        source->SetOneShotsPaused(false);
}

// A failure is stored as the last error but not logged, unlike in CheckFMODError. Without a kit or
// on failure the caller gets a default Channel, not an error code.
AudioKit::Channel AudioManager::PlaySound(AudioKit::Sound* sound, bool paused)
{
    AudioKit::Channel channel;
    if (m_FMODSystem == nullptr)
        return channel;
    const AudioKit::Result result = m_FMODSystem->playSound(-1, sound, paused, &channel);
    if (result != AudioKit::kOK)
    {
        m_LastErrorString = AudioKit::ResultText(result);
        m_LastFMODErrorResult = result;
        return AudioKit::Channel();
    }
    return channel;
}

// Opens a file name, or data when the mode says so, and answers null on failure with the error
// stored but not logged. The info belongs to the caller and is changed in place, so its sound type
// may differ afterwards.
AudioKit::Sound* AudioManager::CreateSound(const char* nameOrData, uint32_t mode, AudioKit::CreateSoundExInfo& info,
                                           bool useHardware)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    // Declared outside the block below because nameOrData may point into it until the last
    // createSound call.
    std::vector<uint16_t> wide;
    const uint32_t named = AudioKit::kModeOpenUser | AudioKit::kModeOpenMemory | AudioKit::kModeUnicode |
                           AudioKit::kModeOpenMemoryPoint;
    if ((mode & named) == 0 && nameOrData != nullptr)
    {
        // UTF-8 to UTF-16, ended by two 16-bit zeros.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(nameOrData);
        while (*p != 0)
        {
            uint32_t c = *p++;
            // The lead byte tells how many bytes follow, and the mask keeps its payload bits. E2
            // 82 AC has two followers: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which
            // is U+20AC.
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
            // Stops at the first byte that is no continuation byte. The closing zero is one of
            // those, so a sequence cut short can't read past the end of the string.
            for (; more > 0 && (*p & 0xC0) == 0x80; --more)
                c = (c << 6) | (*p++ & 0x3F);
            if (c >= 0x10000)
            {
                // Code points above 16 bits become a surrogate pair: U+1F600 leaves 0xF600, which
                // gives 0xD83D and 0xDE00.
                c -= 0x10000;
                wide.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
                wide.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
            }
            else
                wide.push_back(static_cast<uint16_t>(c));
        }
        wide.push_back(0);
        wide.push_back(0);
        nameOrData = reinterpret_cast<const char*>(wide.data());
        mode |= AudioKit::kModeUnicode;
    }
    // MPEG streams are first offered to the audio queue; if that format is refused, the retry
    // below goes back to the MPEG type.
    if (mode & AudioKit::kModeCreateStream)
    {
        if (info.suggestedsoundtype == AudioKit::kSoundTypeMPEG)
            info.suggestedsoundtype = AudioKit::kSoundTypeAudioQueue;
        info.audioqueuepolicy = useHardware ? 0 : 1;
    }
    AudioKit::Sound* sound = nullptr;
    AudioKit::Result result = m_FMODSystem->createSound(nameOrData, mode, &info, &sound);
    // One retry, and just for a format error; other failures, such as a missing file, go straight
    // to the error path.
    if (result == AudioKit::kErrFormat)
    {
        info.suggestedsoundtype = AudioKit::kSoundTypeMPEG;
        result = m_FMODSystem->createSound(nameOrData, mode, &info, &sound);
    }
    if (result != AudioKit::kOK)
    {
        m_LastErrorString = AudioKit::ResultText(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    sound->setMode(AudioKit::kModeLoopOff);
    return sound;
}

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                         const Vector3f& forward)
{
    if (m_FMODSystem == nullptr)
        return;
    // The kit takes forward before up, while this method takes up before forward. Swapping them
    // would compile without a word and turn the listener.
    const AudioKit::Vector p = ToKit(position), v = ToKit(velocity), f = ToKit(forward), u = ToKit(up);
    m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
}

// Mode 1 means the 3D update runs in the fixed step, 2 in the frame. Without a registered
// Rigidbody class no object can have one, so the walk up the parents is skipped.
int AudioManager::GetUpdateMode(Halvo::GameObject& gameObject)
{
    if (Object::ClassIDToRecord(CLASS_Rigidbody) == nullptr)
        return 2;
    for (Transform* t = gameObject.GetTransformPtr(); t != nullptr; t = t->GetParent())
    {
        Halvo::GameObject* owner = t->GetGameObjectPtr();
        if (owner != nullptr && owner->FindComponentDerivedFrom(CLASS_Rigidbody) != nullptr)
            return 1;
    }
    // Covers a game object without a transform, for which the loop above never runs.
    return gameObject.FindComponentDerivedFrom(CLASS_Rigidbody) != nullptr ? 1 : 2;
}

// Removing first keeps the source from being listed twice and moves it to the end. The starting
// list is left alone: StartPendingSources has already emptied it when it calls this.
void AudioManager::AddPlayingSource(AudioSource& source)
{
    m_PlayingSources.erase(std::remove(m_PlayingSources.begin(), m_PlayingSources.end(), &source),
                           m_PlayingSources.end());
    m_PausedSources.erase(std::remove(m_PausedSources.begin(), m_PausedSources.end(), &source),
                          m_PausedSources.end());
    m_PlayingSources.push_back(&source);
}

// Queuing again replaces the earlier entry, so the last delay counts. The delay is in output
// frames, counted from the clock at the next StartPendingSources and not from this call.
void AudioManager::AddStartingSource(AudioSource& source, uint64_t delay)
{
    m_PlayingSources.erase(std::remove(m_PlayingSources.begin(), m_PlayingSources.end(), &source),
                           m_PlayingSources.end());
    m_PausedSources.erase(std::remove(m_PausedSources.begin(), m_PausedSources.end(), &source),
                          m_PausedSources.end());
    m_StartingSources.erase(std::remove_if(m_StartingSources.begin(), m_StartingSources.end(),
                                           [&source](const StartingSource& entry)
                                           { return entry.source == &source; }),
                            m_StartingSources.end());
    m_StartingSources.push_back(StartingSource{&source, delay});
}

void AudioManager::RemoveSource(AudioSource& source)
{
    m_PlayingSources.erase(std::remove(m_PlayingSources.begin(), m_PlayingSources.end(), &source),
                           m_PlayingSources.end());
    m_PausedSources.erase(std::remove(m_PausedSources.begin(), m_PausedSources.end(), &source),
                          m_PausedSources.end());
    m_StartingSources.erase(std::remove_if(m_StartingSources.begin(), m_StartingSources.end(),
                                           [&source](const StartingSource& entry)
                                           { return entry.source == &source; }),
                            m_StartingSources.end());
}

bool AudioManager::IsPlayingSource(const AudioSource& source) const
{
    return std::find(m_PlayingSources.begin(), m_PlayingSources.end(), &source) != m_PlayingSources.end();
}

bool AudioManager::IsPausedSource(const AudioSource& source) const
{
    return std::find(m_PausedSources.begin(), m_PausedSources.end(), &source) != m_PausedSources.end();
}

bool AudioManager::IsStartingSource(const AudioSource& source) const
{
    for (const StartingSource& entry : m_StartingSources)
        if (entry.source == &source)
            return true;
    return false;
}

// Adding a listener again moves it to the end, which makes it the most recent one, and never lists
// it twice.
void AudioManager::AddListener(AudioListener& listener)
{
    RemoveListener(listener);
    m_Listeners.push_back(&listener);
}

void AudioManager::RemoveListener(AudioListener& listener)
{
    m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), &listener), m_Listeners.end());
}

AudioListener* AudioManager::GetFirstListener() const
{
    return m_Listeners.empty() ? nullptr : m_Listeners.back();
}

AudioManager* GetAudioManagerPtr()
{
    return GetAudioManager<AudioManager>();
}

void RegisterClass_AudioManager()
{
    // The base must be known before the class that names it as its parent.
    if (Object::ClassIDToRecord(CLASS_GlobalGameManager) == nullptr)
        RegisterClass_GlobalGameManager();
    Object::RegisterClass(CLASS_AudioManager, CLASS_GlobalGameManager, "AudioManager",
                          static_cast<int>(sizeof(AudioManager)), &ProduceObject<AudioManager>, false);
}
