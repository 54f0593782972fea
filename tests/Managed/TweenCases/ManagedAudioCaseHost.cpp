// The case host with sound: the audio manager over the kit's silent output, audio sources, listeners and
// clips registered, so scripts can make clips and add sources.

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "tests/ClassRegistration.h"
#include "tests/Managed/ManagedCaseHost.h"

namespace
{
class ManagedAudioCaseHost : public ManagedCaseHost
{
protected:
    void SetUp() override
    {
        // The audio classes are handed over before the base SetUp runs, so they are known by the
        // time the managed host starts.
        RegisterTestClasses({{CLASS_AudioManager, &RegisterClass_AudioManager},
                             {CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour},
                             {CLASS_AudioListener, &RegisterClass_AudioListener},
                             {CLASS_AudioSource, &RegisterClass_AudioSource},
                             {CLASS_AudioClip, &RegisterClass_AudioClip}},
                            ClassStage::kInitialized);
        ManagedCaseHost::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be looked for here before going on.
        if (HasFatalFailure())
            return;
        GetMessageHandler().BuildMessageTable();
        BuildMessageHandlers();
        // Chosen before the manager is made, because the sound system that PostLoad is expected to
        // bring up must already use the silent output.
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(m_Audio, nullptr);
        // The test makes the manager by hand, so it also makes the load call itself.
        m_Audio->PostLoad(0);
        ASSERT_NE(m_Audio->GetFMODSystem(), nullptr);
    }

    AudioManager* m_Audio = nullptr;
};
} // namespace

TEST_F(ManagedAudioCaseHost, RunFixtureClass)
{
    RunFixtureClassOfTheEnvironment();
}
