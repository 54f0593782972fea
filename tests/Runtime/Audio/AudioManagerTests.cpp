/*
 * Checks the audio manager's state, serialization, start-up and error handling without needing a
 * sound device. The first fixture works on the manager alone and never calls PostLoad(). The
 * second installs a factory for a kit that logs its start-up calls and answers driver queries from
 * a script. Both sides meet in the global script pointer, which has to be set before the manager
 * starts its kit and stay valid until the manager is destroyed. Settings are stored first and
 * PostLoad() then applies them, so a test changes a setting and calls it again to see a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/LogCapture.h"
#include "tests/ManagerTest.h"

namespace
{
class AudioManagerTest : public ManagerTest
{
protected:
    AudioManagerTest()
        : ManagerTest({{CLASS_AudioManager, &RegisterClass_AudioManager}}, ClassStage::kInitialized)
    {
    }
};

TEST_F(AudioManagerTest, PauseStateAndUpdatesThroughTheSlot)
{
    AudioManager* audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(GetAudioManagerPtr(), audio);

    EXPECT_FALSE(audio->IsPaused());
    audio->SetPause(true);
    EXPECT_TRUE(audio->IsPaused());
    // Pausing twice and resuming once must end unpaused: the pause is a plain state, not a count.
    audio->SetPause(true);
    EXPECT_TRUE(audio->IsPaused());
    audio->SetPause(false);
    EXPECT_FALSE(audio->IsPaused());

    ServiceCallRecorder calls;
    // Called through the global accessor, as the engine's loop would reach the manager, and
    // recorded in order until Stop() hands over the list.
    GetAudioManagerPtr()->FixedUpdate();
    GetAudioManagerPtr()->Update();
    EXPECT_EQ(calls.Stop(), (std::vector<std::string>{"AudioManager::FixedUpdate", "AudioManager::Update"}));

    // The six stored fields: 24 bytes after the (empty) base.
    audio->SetVolume(0.25f);
    audio->SetDefaultSpeakerMode(5);
    audio->SetDSPBufferSize(512);
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(WriteObjectToVector(*audio, data));
    EXPECT_EQ(data.size(), 24u);
    // Made without a slot, so the first manager stays the registered one and destroying it below
    // must empty the slot even though this copy exists.
    AudioManager* copy = MakeManager<AudioManager>(CLASS_AudioManager);
    EXPECT_TRUE(ReadObjectFromVector(*copy, data));
    EXPECT_EQ(copy->GetVolume(), 0.25f);
    // Roll-off and Doppler were never set, so these two show the defaults surviving the round
    // trip.
    EXPECT_EQ(copy->GetRolloffScale(), 1.0f);
    EXPECT_EQ(copy->GetDopplerFactor(), 1.0f);
    EXPECT_EQ(copy->GetDefaultSpeakerMode(), 5);
    EXPECT_EQ(copy->GetDSPBufferSize(), 512);

    DestroySingleObject(audio);
    EXPECT_EQ(GetAudioManagerPtr(), nullptr);
}

// A kit that records the start-up calls and plays a driver of the test's choosing.
struct KitScript
{
    // Zero drivers stands for a machine without any sound output.
    int drivers = 1;
    AudioKit::SpeakerMode driverMode = AudioKit::kSpeakerModeStereo;
    // Modes that setSpeakerMode() turns down with kErrInvalidParam.
    std::vector<int> refusedModes;
    // Recorded calls in order, each as the method's name followed by its arguments.
    std::vector<std::string> calls;
};
// The factory takes no arguments, so the kit finds its script here. It is set only between SetUp()
// and TearDown() of the kit tests, and the kit's overrides use it without a null check.
KitScript* g_KitScript = nullptr;

// Derives from the real kit system. Driver queries are answered from the script alone; the
// settings and init() are recorded and then passed on, so the system really initializes and can be
// asked for its mode and groups.
class RecordingKit : public AudioKit::System
{
public:
    AudioKit::Result getNumDrivers(int* count) override
    {
        g_KitScript->calls.push_back("getNumDrivers");
        *count = g_KitScript->drivers;
        return AudioKit::kOK;
    }
    // Not recorded, so the expected call lists leave it out.
    AudioKit::Result getDriverCaps(int, AudioKit::DriverCaps* caps) override
    {
        caps->caps = 0;
        caps->speakerMode = g_KitScript->driverMode;
        return AudioKit::kOK;
    }
    AudioKit::Result setSpeakerMode(AudioKit::SpeakerMode mode) override
    {
        // Recorded before the refusal check, so a refused attempt still shows in the list. The
        // base class never hears of a refused mode.
        g_KitScript->calls.push_back("setSpeakerMode " + std::to_string(mode));
        for (int refused : g_KitScript->refusedModes)
            if (refused == mode)
                return AudioKit::kErrInvalidParam;
        return AudioKit::System::setSpeakerMode(mode);
    }
    AudioKit::Result setDSPBufferSize(unsigned length, int count) override
    {
        g_KitScript->calls.push_back("setDSPBufferSize " + std::to_string(length) + " " + std::to_string(count));
        return AudioKit::System::setDSPBufferSize(length, count);
    }
    AudioKit::Result init(int channels, unsigned flags, void* data) override
    {
        AudioKit::OutputType output = AudioKit::kOutputAutoDetect;
        // Reads the output the manager chose, so the record shows that choice and not the no-sound
        // output forced just below.
        getOutput(&output);
        g_KitScript->calls.push_back("init output " + std::to_string(output));
        // No device here, whatever the script's drivers say.
        if (output != AudioKit::kOutputNoSound)
            setOutput(AudioKit::kOutputNoSound);
        return AudioKit::System::init(channels, flags, data);
    }
};

AudioKit::System* MakeRecordingKit()
{
    return new RecordingKit();
}

// Owns the script and at most one manager at a time, and keeps the recording factory installed for
// the length of a test.
class AudioManagerKitTest : public ManagerTest
{
protected:
    AudioManagerKitTest()
        : ManagerTest({{CLASS_AudioManager, &RegisterClass_AudioManager}}, ClassStage::kInitialized)
    {
    }
    // The script and factory go in before a test can make a manager, because a kit built earlier
    // would not be the recording one.
    void SetUp() override
    {
        ManagerTest::SetUp();
        g_KitScript = &m_Script;
        AudioManager::SetKitFactory(&MakeRecordingKit);
    }
    // The manager goes first, while the script its kit points to is still set. A test that
    // destroyed its manager itself must have cleared m_Audio, or it would be destroyed twice here.
    void TearDown() override
    {
        if (m_Audio != nullptr)
            DestroySingleObject(m_Audio);
        AudioManager::SetKitFactory(nullptr);
        g_KitScript = nullptr;
        ManagerTest::TearDown();
    }
    // Stores both settings before PostLoad(), so that the start-up sees them. It overwrites
    // m_Audio, so an earlier manager has to be destroyed before a second call.
    AudioManager* Start(int speakerMode, int bufferSize)
    {
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        m_Audio->SetDefaultSpeakerMode(speakerMode);
        m_Audio->SetDSPBufferSize(bufferSize);
        m_Audio->PostLoad(0);
        return m_Audio;
    }
    KitScript m_Script;
    AudioManager* m_Audio = nullptr;
};

TEST_F(AudioManagerKitTest, StartUpFollowsTheDriverAndTheStoredSettings)
{
    // requested is the stored speaker mode and started the one the kit ends up with. An error of
    // null means that nothing at all may be logged.
    const struct
    {
        const char* name;
        int drivers;
        AudioKit::SpeakerMode driverMode;
        int requested;
        std::vector<int> refused;
        int bufferSize;
        // A buffer size of 0 leaves the kit's own, so no setDSPBufferSize call is listed. With 256
        // the call comes with 4 buffers, and like the speaker mode it must precede init(), after
        // which the kit no longer accepts it.
        std::vector<std::string> calls;
        int started;
        const char* error;
    } cases[] = {
        {"no driver: the no-sound output", 0, AudioKit::kSpeakerModeStereo, 2, {}, 0,
         {"getNumDrivers", "setSpeakerMode 2", "init output 2"}, 2, nullptr},
        {"matrix mode on a stereo driver stays", 1, AudioKit::kSpeakerModeStereo, 7, {}, 0,
         {"getNumDrivers", "setSpeakerMode 7", "init output 0"}, 7, nullptr},
        {"a lower driver lowers the mode", 1, AudioKit::kSpeakerModeStereo, 5, {}, 256,
         {"getNumDrivers", "setSpeakerMode 2", "setDSPBufferSize 256 4", "init output 0"}, 2, nullptr},
        {"a refused mode falls back to stereo", 1, AudioKit::kSpeakerMode7Point1, 5, {5}, 0,
         {"getNumDrivers", "setSpeakerMode 5", "setSpeakerMode 2", "init output 0"}, 2,
         "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Assigning a fresh script clears the recorded calls and keeps the object's address, so
        // g_KitScript stays valid.
        m_Script = KitScript();
        m_Script.drivers = c.drivers;
        m_Script.driverMode = c.driverMode;
        m_Script.refusedModes = c.refused;
        LogCapture log;
        AudioManager* audio = Start(c.requested, c.bufferSize);
        ASSERT_NE(audio->GetFMODSystem(), nullptr);
        EXPECT_TRUE(audio->GetFMODSystem()->IsInitialized());
        EXPECT_EQ(m_Script.calls, c.calls);
        AudioKit::SpeakerMode mode = AudioKit::kSpeakerModeRaw;
        audio->GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.started);
        // The started mode is the requested one, so a changed setting restarts the kit.
        EXPECT_EQ(audio->GetActiveSpeakerMode(), c.requested);
        if (c.error != nullptr)
            EXPECT_EQ(log.CountMessages(c.error), 1u);
        else
            EXPECT_TRUE(log.Entries().empty()) << log.Console();
        // The group tree: MainMix and IgnoreMix under the master, Preview on its own.
        AudioKit::ChannelGroup* master = nullptr;
        audio->GetFMODSystem()->getMasterChannelGroup(&master);
        AudioKit::ChannelGroup* parent = nullptr;
        audio->GetChannelGroup_FX_All()->getParentGroup(&parent);
        EXPECT_EQ(parent, master);
        audio->GetChannelGroup_FX_IgnoreVolume()->getParentGroup(&parent);
        EXPECT_EQ(parent, master);
        // parent still holds the master group from the call before, so a null here shows that the
        // kit really wrote it.
        audio->GetChannelGroup_Preview()->getParentGroup(&parent);
        EXPECT_EQ(parent, nullptr);
        // Each case needs its own start-up, so the manager is destroyed per pass. Clearing the
        // pointer keeps TearDown() from destroying it again.
        DestroySingleObject(m_Audio);
        m_Audio = nullptr;
    }
}

TEST_F(AudioManagerKitTest, KitErrorsAreLoggedWithTheirMessageAndKept)
{
    AudioManager* audio = Start(2, 0);
    LogCapture log;
    EXPECT_TRUE(audio->CheckFMODError(AudioKit::kOK, "FMOD failed to initialize ... "));
    // The log gets the caller's text followed by the kit's message, while GetLastError() keeps the
    // message without that prefix.
    EXPECT_FALSE(audio->CheckFMODError(200, "FMOD failed to initialize ... "));
    EXPECT_EQ(log.CountMessages("FMOD failed to initialize ... Unknown error."), 1u);
    EXPECT_EQ(audio->GetLastError(), "Unknown error.");
    EXPECT_EQ(audio->GetLastErrorCode(), 200);
    // Volume and 3D settings reach the kit.
    audio->SetVolume(0.5f);
    float volume = 0.0f;
    audio->GetChannelGroup_FX_All()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    audio->SetDopplerFactor(2.0f);
    audio->SetRolloffScale(3.0f);
    audio->PostLoad(0);
    float doppler = 0, distance = 0, rolloff = 0;
    audio->GetFMODSystem()->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(doppler, 2.0f);
    // The distance factor is not among the settings changed here and stays at 1.
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 3.0f);
    // A changed speaker mode restarts the kit.
    audio->SetDefaultSpeakerMode(1);
    audio->PostLoad(0);
    EXPECT_EQ(audio->GetActiveSpeakerMode(), 1);
    // The system is fetched again after the restart instead of being held in a pointer from before
    // it.
    EXPECT_TRUE(audio->GetFMODSystem()->IsInitialized());
}
} // namespace
