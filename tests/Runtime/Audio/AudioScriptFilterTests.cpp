// Script filters in the real scripting runtime: behaviours of a fixture assembly whose OnAudioFilterRead
// the mixer calls, over the audio kit in manual mode.

#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
const float kCentre = 0.70710677f;
const float kLevel = 0.4f;

class AudioScriptFilterTest : public ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        RegisterTestClasses({{CLASS_NamedObject, &RegisterClass_NamedObject},
                             {CLASS_AudioManager, &RegisterClass_AudioManager},
                             {CLASS_AudioListener, &RegisterClass_AudioListener},
                             {CLASS_AudioSource, &RegisterClass_AudioSource},
                             {CLASS_AudioClip, &RegisterClass_AudioClip},
                             {CLASS_AudioBehaviour, &RegisterClass_AudioBehaviour}},
                            ClassStage::kInitialized);
        m_ScriptAssemblies = {ScriptingTestRuntime::FixtureAssemblyPath("HalvoAudioTestScripts.dll")};
        ScriptBehaviourTest::SetUp();
        if (HasFatalFailure())
            return;
        // The listener and source answer "OnDidAddComponent": their handlers join the message table.
        GetMessageHandler().BuildMessageTable();
        AudioListener::InitializeClass();
        AudioSource::InitializeClass();
        BuildMessageHandlers();
        AudioManager::SetOutputOptions(AudioManager::kOutputNoSound, "");
        // After the scripting manager: the manager's script buffers are managed arrays.
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(nullptr, m_Audio);
        m_Audio->PostLoad(0);
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
        ASSERT_NE(nullptr, m_Audio->GetScriptBuffers());
        m_Audio->GetFMODSystem()->getDSPBufferSize(&m_Block, nullptr);
        ASSERT_GT(m_Block, 8u);
        Take();
    }

    void TearDown() override
    {
        if (m_Clip != nullptr)
            DestroyObjectChecked(m_Clip);
        m_Clip = nullptr;
        ScriptBehaviourTest::TearDown();
    }

    // A 2D looping source of a constant level on a game object of its own.
    AudioSource* PlayConstant()
    {
        m_Clip = static_cast<AudioClip*>(Object::CreateByClassID(CLASS_AudioClip, 0, kMemBaseObject, CreateAndRegister));
        const std::vector<float> samples(4096, kLevel);
        EXPECT_TRUE(m_Clip->InitUserSound("level", 4096, 1, 44100, false, false));
        m_Clip->SetData(samples.data(), 4096, 0);
        Halvo::GameObject* gameObject = CreateGameObject("Source", "Transform", "AudioSource", nullptr);
        AudioSource* source = gameObject->QueryComponentExactType<AudioSource>();
        source->SetClip(m_Clip);
        source->SetLoop(true);
        source->Play(0);
        m_Audio->Update();
        return source;
    }

    // A listener's game object, and the script filter added to it afterwards.
    MonoBehaviour* ListenerWithFilter(const char* className)
    {
        Halvo::GameObject* gameObject = CreateGameObject("Ear", "Transform", "AudioListener", nullptr);
        std::string error;
        return dynamic_cast<MonoBehaviour*>(
            ProduceComponent(*gameObject, CLASS_MonoBehaviour, MakeScript(className), &error));
    }

    std::vector<float> Mix(uint32_t frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        m_Audio->GetFMODSystem()->mix(out.data(), frames);
        return out;
    }

    // What the filters saw since the last call: "length/channels" per call.
    std::string Take()
    {
        MonoMethod* take = mono_class_get_method_from_name(FixtureClass("FilterRecord"), "Take", 0);
        MonoObject* exception = nullptr;
        MonoObject* text = mono_runtime_invoke(take, nullptr, nullptr, &exception);
        return text != nullptr ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(text)) : "?";
    }

    size_t CountLogged(const std::string& text) const
    {
        size_t count = 0;
        for (const ScriptLogEntry& entry : Logged())
            count += entry.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    AudioManager* m_Audio = nullptr;
    AudioClip* m_Clip = nullptr;
    unsigned m_Block = 0;
};

TEST_F(AudioScriptFilterTest, ListenerFilterGetsEachBlockAsLengthTimesChannelsAndShapesTheMix)
{
    PlayConstant();
    MonoBehaviour* behaviour = ListenerWithFilter("HalvingFilter");
    ASSERT_NE(nullptr, behaviour);
    // Joined the master group through the listener when it was added.
    ASSERT_NE(nullptr, behaviour->GetAudioCustomFilter());
    // A whole block, a short one, and a run cut into two and a half blocks.
    const std::string block = std::to_string(2 * m_Block) + "/2";
    std::vector<float> out = Mix(m_Block);
    EXPECT_EQ(block, Take());
    EXPECT_NEAR(0.5f * kCentre * kLevel, out[0], 1e-6f);
    EXPECT_NEAR(0.5f * kCentre * kLevel, out[2 * m_Block - 1], 1e-6f);
    out = Mix(7);
    EXPECT_EQ("14/2", Take());
    out = Mix(m_Block * 2 + m_Block / 2);
    EXPECT_EQ(block + " " + block + " " + std::to_string(m_Block) + "/2", Take());
    EXPECT_NEAR(0.5f * kCentre * kLevel, out.back(), 1e-6f);

    // Disabled, its DSP is bypassed: the mix as it was, and the script is not called.
    behaviour->SetEnabled(false);
    out = Mix(64);
    EXPECT_EQ("", Take());
    EXPECT_NEAR(kCentre * kLevel, out[0], 1e-6f);
    behaviour->SetEnabled(true);
    out = Mix(64);
    EXPECT_EQ("128/2", Take());
    EXPECT_NEAR(0.5f * kCentre * kLevel, out[0], 1e-6f);
}

TEST_F(AudioScriptFilterTest, AThrowingFilterIsLoggedEveryBlockAndLeavesTheMixersBuffer)
{
    PlayConstant();
    ASSERT_NE(nullptr, ListenerWithFilter("ThrowingFilter"));
    const std::vector<float> out = Mix(m_Block * 3);
    EXPECT_EQ(3u, CountLogged("the filter broke"));
    const std::string block = std::to_string(2 * m_Block) + "/2";
    EXPECT_EQ(block + " " + block + " " + block, Take());
    // The 9s the script wrote before it threw never reach the output.
    for (size_t i : {size_t(0), size_t(m_Block) * 2 + 1, out.size() - 1})
        EXPECT_NEAR(kCentre * kLevel, out[i], 1e-6f) << i;
}

TEST_F(AudioScriptFilterTest, SourceWithoutClipPlaysItsScriptFilter)
{
    Halvo::GameObject* gameObject = CreateGameObject("Source", "Transform", "AudioSource", nullptr);
    std::string error;
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(
        ProduceComponent(*gameObject, CLASS_MonoBehaviour, MakeScript("HalvingFilter"), &error));
    ASSERT_NE(nullptr, behaviour);
    AudioSource* source = gameObject->QueryComponentExactType<AudioSource>();
    source->Play(0);
    ASSERT_FALSE(source->GetChannel().IsNull());
    m_Audio->Update();
    Mix(32);
    // The filter's channel reads the wet group's input in its own block.
    const std::string seen = Take();
    EXPECT_EQ("64/2", seen);
}
} // namespace
