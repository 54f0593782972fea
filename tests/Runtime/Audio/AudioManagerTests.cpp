#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Serialize/TransferUtility.h"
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
    audio->SetPause(true);
    EXPECT_TRUE(audio->IsPaused());
    audio->SetPause(false);
    EXPECT_FALSE(audio->IsPaused());

    ServiceCallRecorder calls;
    GetAudioManagerPtr()->FixedUpdate();
    GetAudioManagerPtr()->Update();
    EXPECT_EQ(calls.Stop(), (std::vector<std::string>{"AudioManager::FixedUpdate", "AudioManager::Update"}));

    // The manager can be written to and read from a file (no fields of its own yet).
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(WriteObjectToVector(*audio, data));
    EXPECT_TRUE(ReadObjectFromVector(*audio, data));

    DestroySingleObject(audio);
    EXPECT_EQ(GetAudioManagerPtr(), nullptr);
}
} // namespace
