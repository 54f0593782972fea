#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Misc/ServiceCallTrace.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
void EnsureClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterMaximumClassID(221);
    Object::RegisterClassCallbacks(CLASS_Object, &RegisterClass_Object, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GameManager, &RegisterClass_GameManager, nullptr, nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_GlobalGameManager, &RegisterClass_GlobalGameManager, nullptr,
                                   nullptr, nullptr);
    Object::RegisterClassCallbacks(CLASS_AudioManager, &RegisterClass_AudioManager, nullptr, nullptr,
                                   nullptr);
    Object::InitializeAllClasses();
    Object::CallClassInitializers();
    InitializeManagerTable();
}

std::vector<std::string> gCalls;

void Record(const char* name)
{
    gCalls.push_back(name);
}

TEST(AudioManagerTest, PauseStateAndUpdatesThroughTheSlot)
{
    EnsureClasses();
    AudioManager* audio = static_cast<AudioManager*>(
        Object::CreateByClassID(CLASS_AudioManager, 0, kMemBaseObject, CreateAndRegister));
    ASSERT_NE(audio, nullptr);
    SetManagerInTable(ManagerTable::kAudioManager, audio);
    ASSERT_EQ(GetAudioManagerPtr(), audio);

    EXPECT_FALSE(audio->IsPaused());
    audio->SetPause(true);
    EXPECT_TRUE(audio->IsPaused());
    audio->SetPause(true);
    EXPECT_TRUE(audio->IsPaused());
    audio->SetPause(false);
    EXPECT_FALSE(audio->IsPaused());

    gCalls.clear();
    SetServiceCallObserver(&Record);
    GetAudioManagerPtr()->FixedUpdate();
    GetAudioManagerPtr()->Update();
    SetServiceCallObserver(nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"AudioManager::FixedUpdate", "AudioManager::Update"}));

    // The manager can be written to and read from a file (no fields of its own yet).
    dynamic_array<uint8_t> data;
    EXPECT_TRUE(WriteObjectToVector(*audio, data));
    EXPECT_TRUE(ReadObjectFromVector(*audio, data));

    DestroySingleObject(audio);
    EXPECT_EQ(GetAudioManagerPtr(), nullptr);
}
} // namespace
