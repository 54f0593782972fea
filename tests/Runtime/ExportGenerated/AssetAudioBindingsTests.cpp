/*
 * Checks the native side of the script calls for resources, text assets, device strings,
 * preferences, audio, asynchronous operations and gradients. A test builds engine objects, passes
 * their wrappers to a managed helper class through Call, and compares the answer with the engine
 * object's own state. Sound is checked by mixing output frames by hand after AudioManager::Update,
 * so timing is counted in samples and no real time passes. Releases made off the main thread are
 * checked through the queue that the main thread empties. The audio manager, preferences, device
 * profile and log are shared state, so tests reset what they change.
 */
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "PlatformDependent/Linux/Device/DeviceProfile.h"
#include "PlatformDependent/Linux/DeviceServices.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/AssetBundleCreateOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/Scripting/MainThreadReleaseQueue.h"
#include "core-math/Gradient.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
using namespace ScriptingTestRuntime;

// Takes the getter itself, so the count comes from the same table that gets registered.
size_t GroupCount(InternalCallGroup (*group)())
{
    return group().count;
}

// Searches the table of all groups by exact name, for calls whose own group is not counted in this
// test.
bool HasNative(const char* name)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0)
            return true;
    return false;
}

// Finds the function behind a call so that a test can run it directly, for example on another
// thread. An unknown name fails the test but still returns null, so callers must check before
// calling.
const void* Native(const char* name)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(entries[i].name, name) == 0)
            return entries[i].function;
    ADD_FAILURE() << "no native " << name;
    return nullptr;
}

// The asset, resource, preference, device and audio classes make 38 calls; the coroutine handle's release and
// the scriptable object's constructor belong to the script components' group. The gradient's release is
// one call of its own.
TEST(AssetAudioCallCountTest, GroupsHoldTheClassesCalls)
{
    EXPECT_EQ(13u, GroupCount(&GetAssetInternalCalls));
    EXPECT_EQ(23u, GroupCount(&GetAudioInternalCalls));
    EXPECT_EQ(1u, GroupCount(&GetGradientInternalCalls));
    EXPECT_TRUE(HasNative("HalvoEngine.Coroutine::ReleaseCoroutine"));
    EXPECT_TRUE(HasNative("HalvoEngine.ScriptableObject::Internal_CreateScriptableObject"));
    // 13 asset calls and 23 audio calls, plus the two looked up by name above, make 38. The
    // gradient's call stays outside the sum.
    EXPECT_EQ(38u, GroupCount(&GetAssetInternalCalls) + GroupCount(&GetAudioInternalCalls) + 2u);
}

// The object must be a managed string, as the cast is not checked. A null gives "<null>", so it
// cannot be mistaken for an empty string.
std::string AsText(MonoObject* object)
{
    return object != nullptr ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(object)) : "<null>";
}

// Fixture with live audio and resource managers and an empty preference store. Objects made
// through its helpers are recorded and destroyed in TearDown, so tests need not clean up when an
// assertion ends them early.
class AssetAudioBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterTestClasses({&RegisterClass_NamedObject, &RegisterClass_TextAsset, &RegisterClass_AudioClip,
                             &RegisterClass_AudioSource, &RegisterClass_AudioListener,
                             &RegisterClass_AudioManager, &RegisterClass_ResourceManager});
        // The wrapper classes of the classes registered now.
        m_Manager->RebuildClassIDToScriptingClass();
        // Comes after registration, because the manager is created by its class ID.
        m_Audio = MakeManager<AudioManager>(CLASS_AudioManager, ManagerTable::kAudioManager);
        ASSERT_NE(nullptr, m_Audio);
        m_Audio->PostLoad(0);
        // The tests mix through this system directly, so without it there is nothing to run. A
        // fatal failure here keeps the test body from starting.
        ASSERT_NE(nullptr, m_Audio->GetFMODSystem());
        m_Resources = MakeManager<ResourceManager>(CLASS_ResourceManager, ManagerTable::kResourceManager);
        ASSERT_NE(nullptr, m_Resources);
        PlayerPrefs::SetStoreFile("");
        // Preferences are static and outlive a fixture. They are emptied here and again in
        // TearDown, so neither earlier nor later tests see these keys.
        PlayerPrefs::DeleteAll();
    }

    // Game objects go before the assets, so the audio sources are gone before the clips they may
    // still hold. The base fixture is torn down last, since destroying objects still needs what it
    // set up.
    void TearDown() override
    {
        for (Halvo::GameObject* gameObject : m_GameObjects)
            DestroyObjectChecked(gameObject);
        for (Object* object : m_Assets)
            DestroyObjectChecked(object);
        PlayerPrefs::DeleteAll();
        BindingTest::TearDown();
    }

    MonoObject* Call(const char* method, void** args, int count)
    {
        return CallStatic("AssetAudioCalls", method, args, count);
    }

    // A null text stays a null managed string and does not become an empty one.
    MonoString* String(const char* text) { return text != nullptr ? mono_string_new(mono_domain_get(), text) : nullptr; }

    // Makes a game object with a transform and an audio source; the trailing null ends the list of
    // components. The game object is recorded for TearDown, so the test must not destroy the
    // source itself. Returns null after a recorded failure, which callers assert on.
    AudioSource* NewSource(const char* name)
    {
        Halvo::GameObject* gameObject = CreateGameObject(name, "Transform", "AudioSource", nullptr);
        EXPECT_NE(nullptr, gameObject);
        if (gameObject == nullptr)
            return nullptr;
        m_GameObjects.push_back(gameObject);
        return gameObject->QueryComponentExactType<AudioSource>();
    }

    // T has to be the class that classID stands for, because the cast is unchecked. The asset
    // belongs to the fixture from here on.
    template <class T> T* NewAsset(int classID)
    {
        T* asset = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, CreateAndRegister));
        EXPECT_NE(nullptr, asset);
        m_Assets.push_back(asset);
        return asset;
    }

    // A one-channel script-made clip of the given frames, every sample 1.
    ScriptingObjectWrapper* ToneClip(int frames, int frequency)
    {
        int channels = 1;
        MonoBoolean stream = 0;
        // Numbers and flags are passed by address, while the string is passed as the object
        // itself.
        void* args[] = {String("tone"), &frames, &channels, &frequency, &stream};
        ScriptingObjectWrapper* clip = reinterpret_cast<ScriptingObjectWrapper*>(Call("MakeClip", args, 5));
        EXPECT_NE(nullptr, clip);
        // The pinned handle keeps the wrapper alive and in place, because the tests hold it as a
        // raw pointer that the garbage collector may not see.
        m_Pins.push_back(mono_gchandle_new(reinterpret_cast<MonoObject*>(clip), 1));
        if (AudioClip* native = WrapperToObject<AudioClip>(clip))
        {
            m_Assets.push_back(native);
            std::vector<float> ones(static_cast<size_t>(frames), 1.0f);
            // The length is given in frames. With one channel that is also the number of floats,
            // so the vector is exactly long enough.
            native->SetData(ones.data(), static_cast<uint32_t>(frames), 0);
        }
        return clip;
    }

    // Output frames mixed until the first audible one; -1 when none within the limit.
    int FramesUntilSound(int limit)
    {
        // One output frame is two floats, left and right.
        std::vector<float> frame(2);
        for (int i = 0; i < limit; ++i)
        {
            // Mixing moves playback on, so the frames counted here are used up. The index returned
            // is the number of silent frames before the sound: a source that starts at once gives
            // 0.
            m_Audio->GetFMODSystem()->mix(frame.data(), 1);
            if (frame[0] != 0.0f)
                return i;
        }
        return -1;
    }

    AudioManager* m_Audio = nullptr;
    ResourceManager* m_Resources = nullptr;
    // Owned by the fixture: TearDown destroys whatever is listed here.
    std::vector<Halvo::GameObject*> m_GameObjects;
    // Clips made by scripts are added here as well, since their engine objects would otherwise
    // outlive the test.
    std::vector<Object*> m_Assets;
};

// Resources are added under lower-case paths and asked for in mixed case. The type then decides
// what comes back: the asset itself, a component of the prefab, or null when nothing of that type
// is there.
TEST_F(AssetAudioBindingsTest, ResourcesLoadByLowerCasePathAndType)
{
    TextAsset* text = NewAsset<TextAsset>(CLASS_TextAsset);
    m_Resources->AddResource("mixed/path", text);
    Halvo::GameObject* prefab = CreateGameObject("Prefab", "Transform", "AudioSource", nullptr);
    ASSERT_NE(nullptr, prefab);
    m_GameObjects.push_back(prefab);
    m_Resources->AddResource("prefab/thing", prefab);

    // A base type is enough for a match: "Behaviour" finds the audio source. "Component" fits both
    // components of the prefab and gives the transform, while "Camera" fits none and gives null
    // rather than an error.
    const struct
    {
        const char* path;
        const char* type;
        Object* expected;
    } cases[] = {
        {"MiXeD/Path", "TextAsset", text},
        {"mixed/path", "Object", text},
        {"MIXED/PATH", "AudioClip", nullptr},
        {"Prefab/Thing", "AudioSource", prefab->QueryComponentExactType<AudioSource>()},
        {"Prefab/Thing", "Behaviour", prefab->QueryComponentExactType<AudioSource>()},
        {"Prefab/Thing", "Component", prefab->GetTransformPtr()},
        {"Prefab/Thing", "GameObject", prefab},
        {"Prefab/Thing", "Camera", nullptr},
        {"nothing/here", "Object", nullptr},
    };
    for (const auto& c : cases)
    {
        void* args[] = {String(c.path), String(c.type)};
        MonoObject* result = Call("Load", args, 2);
        EXPECT_EQ(c.expected, WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(result)))
            << c.path << " as " << c.type;
    }
    void* plain[] = {String("MIXED/path")};
    EXPECT_EQ(text, WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(Call("LoadAny", plain, 1))));

    // With a null type the helper's answer is the exception's text instead of a wrapper, which is
    // why this result is read as a string.
    void* nullType[] = {String("mixed/path"), nullptr};
    EXPECT_EQ("System.NullReferenceException: (null)", AsText(Call("Load", nullType, 2)));
}

TEST_F(AssetAudioBindingsTest, TextAssetTextStopsAtTheFirstZeroAndBytesKeepEverything)
{
    TextAsset* asset = NewAsset<TextAsset>(CLASS_TextAsset);
    // The length 5 is passed explicitly, because the zero in the middle would otherwise end the
    // text after "ab".
    asset->SetScriptText(TextAsset::ScriptString("ab\0cd", 5, STLAllocator<char>(kMemTextAsset)));
    ScriptingObjectWrapper* wrapper = Connect(*asset);
    void* args[] = {wrapper};
    EXPECT_EQ("ab", AsText(Call("Text", args, 1)));
    MonoArray* bytes = reinterpret_cast<MonoArray*>(Call("Bytes", args, 1));
    ASSERT_NE(nullptr, bytes);
    ASSERT_EQ(5u, GetScriptingArraySize(bytes));
    EXPECT_EQ(0, std::memcmp("ab\0cd", GetScriptingArrayStart<char>(bytes), 5));
    // UnboxInt reads a whole int, but a managed bool fills one byte. The mask keeps that byte and
    // drops whatever lies behind it.
    EXPECT_TRUE(UnboxInt(Call("BytesAreCopies", args, 1)) & 0xFF);

    // An asset whose text was never set gives an empty string and an array of length zero, not
    // null for either.
    TextAsset* empty = NewAsset<TextAsset>(CLASS_TextAsset);
    void* emptyArgs[] = {Connect(*empty)};
    EXPECT_EQ("", AsText(Call("Text", emptyArgs, 1)));
    bytes = reinterpret_cast<MonoArray*>(Call("Bytes", emptyArgs, 1));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0u, GetScriptingArraySize(bytes));

    // A wrapper whose object is gone reaches the native, which raises.
    void* dead[] = {MakeWrapper(EngineClass("TextAsset"), -424242, nullptr)};
    // The wrapper holds no pointer, and its instance ID belongs to no object made here. The
    // native's exception has no message, so nothing follows the colon.
    EXPECT_EQ("System.NullReferenceException: ", AsText(Call("Text", dead, 1)));
}

// The model follows the device profile, but the device name is fixed by its first read and stays
// the same for the rest of the run.
TEST_F(AssetAudioBindingsTest, DeviceStringsAndTheNameKeptForTheRun)
{
    DeviceProfile profile = GetDeviceProfile();
    profile.model = "iPad2,5";
    profile.deviceName = "First Name";
    SetDeviceProfile(profile);
    MonoArray* first = reinterpret_cast<MonoArray*>(Call("DeviceStrings", nullptr, 0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("iPad2,5", AsText(GetScriptingArrayObjectElement(first, 0)));
    // Kept for comparison instead of being checked against "First Name", because an earlier read
    // in the same process may already have fixed another name.
    const std::string name = AsText(GetScriptingArrayObjectElement(first, 1));

    profile.deviceName = "Renamed";
    SetDeviceProfile(profile);
    // Clears the cached answers, so the unchanged name below cannot be explained by a cache that
    // was simply not refreshed.
    ResetDeviceServiceCaches();
    MonoArray* second = reinterpret_cast<MonoArray*>(Call("DeviceStrings", nullptr, 0));
    EXPECT_EQ(name, AsText(GetScriptingArrayObjectElement(second, 1)));
    // The profile is global, so the changed model and name must not reach later tests.
    ResetDeviceProfile();
}

TEST_F(AssetAudioBindingsTest, PreferencesThroughTheStore)
{
    MonoArray* answers = reinterpret_cast<MonoArray*>(Call("Preferences", nullptr, 0));
    ASSERT_NE(nullptr, answers);
    const char* expected[] = {"Ada", "fallback", "2.5", "7", "not text", "True", "False", "False", ""};
    // Fatal on purpose: the loop below indexes nine elements.
    ASSERT_EQ(9u, GetScriptingArraySize(answers));
    for (uintptr_t i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], AsText(GetScriptingArrayObjectElement(answers, i))) << i;
    // Read from the engine's side after the script has run. The stored speed is there and the name
    // is gone, so both sides work on one store.
    EXPECT_EQ(2.5f, PlayerPrefs::GetFloat("speed"));
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(AssetAudioBindingsTest, VolumeClampsAndPitchIsStored)
{
    AudioSource* source = NewSource("Speaker");
    ASSERT_NE(nullptr, source);
    ScriptingObjectWrapper* wrapper = Connect(*source);
    // Values outside [0, 1] are moved to the nearer end: 1.5 reads back as 1 and -0.5 as 0. The
    // script's getter and the engine's own must agree.
    const struct
    {
        float set;
        float read;
    } volumes[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (const auto& c : volumes)
    {
        float value = c.set;
        void* args[] = {wrapper, &value};
        EXPECT_EQ(c.read, UnboxFloat(Call("SetVolume", args, 2))) << c.set;
        EXPECT_EQ(c.read, source->GetVolume());
    }
    // Pitch is stored as given, except that a clip streamed from the script keeps it in [0, 3].
    int frames = 100, channels = 1, frequency = 44100;
    MonoBoolean stream = 1;
    void* streamArgs[] = {String("streamed"), &frames, &channels, &frequency, &stream};
    MonoObject* streamed = Call("MakeClip", streamArgs, 5);
    ASSERT_NE(nullptr, streamed);
    m_Assets.push_back(WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(streamed)));
    // The same pitch of 5 is kept with no clip but becomes 3 with the streamed one, and -1 becomes
    // 0. A value already inside [0, 3], such as 1.5, is left alone.
    const struct
    {
        bool streamedClip;
        float set;
        float read;
    } pitches[] = {{false, -2.0f, -2.0f}, {false, 5.0f, 5.0f}, {true, 5.0f, 3.0f}, {true, -1.0f, 0.0f},
                   {true, 1.5f, 1.5f}};
    for (const auto& c : pitches)
    {
        void* clipArgs[] = {wrapper, c.streamedClip ? streamed : nullptr};
        // The clip has to be in place before the pitch is set, because the range depends on the
        // clip the source holds at that moment.
        Call("SwapClip", clipArgs, 2);
        float pitch = c.set;
        void* pitchArgs[] = {wrapper, &pitch};
        EXPECT_EQ(c.read, UnboxFloat(Call("SetPitch", pitchArgs, 2))) << c.streamedClip << " " << c.set;
    }
    // One managed call sets both looping and play-on-awake. Going through true and then false
    // shows that each flag can also be cleared.
    for (MonoBoolean flag : {1, 0})
    {
        void* flagArgs[] = {wrapper, &flag};
        Call("SetLoop", flagArgs, 2);
        EXPECT_EQ(flag != 0, source->GetLoop());
        EXPECT_EQ(flag != 0, source->GetPlayOnAwake());
    }
    void* dead[] = {MakeWrapper(EngineClass("AudioSource"), -424242, nullptr)};
    EXPECT_EQ("System.NullReferenceException: ", AsText(Call("AudioOnDead", dead, 1)));
}

// The delay counts samples at 44100 Hz and waits that long at the output's own rate.
TEST_F(AssetAudioBindingsTest, DelayedPlayWaitsInOutputSamples)
{
    // The wait is delay * outputRate / 44100, rounded down: 100 samples at 48000 Hz are 108.8, so
    // 108 frames. For UINT64_MAX the product does not fit in 64 bits, and the expected -1 means no
    // sound within the frames tried.
    const struct
    {
        int outputRate;
        uint64_t delay;
        int wait;
    } cases[] = {{22050, 44100, 22050}, {44100, 44100, 44100}, {48000, 100, 108}, {22050, 0, 0},
                 // The largest delays wait (for ages) instead of wrapping round to start at once.
                 {44100, UINT64_MAX, -1}, {48000, UINT64_MAX, -1}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(m_Audio->SetOutputSampleRate(c.outputRate));
        AudioSource* source = NewSource("Delayed");
        ASSERT_NE(nullptr, source);
        ScriptingObjectWrapper* wrapper = Connect(*source);
        // The clip runs for two seconds at the output's own rate, so it needs no resampling and
        // its first frame is already at full level.
        void* clipArgs[] = {wrapper, ToneClip(c.outputRate * 2, c.outputRate)};
        Call("SwapClip", clipArgs, 2);
        uint64_t delay = c.delay;
        void* args[] = {wrapper, &delay};
        Call("Play", args, 2);
        // Play only queues the start. The source counts as starting until Update gives it a
        // channel, and Update must therefore run before mixing.
        EXPECT_TRUE(m_Audio->IsStartingSource(*source));
        m_Audio->Update();
        // A source that is still waiting out its delay already counts as playing, for the engine
        // as well as for the script.
        EXPECT_TRUE(m_Audio->IsPlayingSource(*source));
        void* self[] = {wrapper};
        EXPECT_TRUE(UnboxInt(Call("IsPlaying", self, 1)) & 0xFF);
        // The limit leaves ten frames to spare. For a wait of -1 it comes to nine frames, all of
        // which must be silent.
        EXPECT_EQ(c.wait, FramesUntilSound(c.wait + 10)) << c.outputRate << " " << c.delay;
        // Stops the sound before the next case, whose silent frames would otherwise contain this
        // source.
        Call("Stop", self, 1);
        EXPECT_FALSE(UnboxInt(Call("IsPlaying", self, 1)) & 0xFF);
        EXPECT_FALSE(m_Audio->IsPlayingSource(*source));
    }
    EXPECT_TRUE(Logged().empty());
}

// A script's pitch may be anything a float holds; the mix still reads only the sound's own frames.
TEST_F(AssetAudioBindingsTest, ExtremePitchesKeepTheMixInsideTheSound)
{
    const int channels = 2;
    // A mono 2D channel in the middle of the pan law.
    const float centre = std::cos(0.785398163f);
    // Infinities, the largest float and NaN would each ruin a read position computed without
    // limits. The clip has 100 frames and 64 are mixed, so a wrong position would show up as a
    // sample other than the tone.
    for (float pitch : {INFINITY, FLT_MAX, NAN, -INFINITY})
    {
        AudioSource* source = NewSource("Pitched");
        ASSERT_NE(nullptr, source);
        ScriptingObjectWrapper* wrapper = Connect(*source);
        void* clipArgs[] = {wrapper, ToneClip(100, 44100)};
        Call("SwapClip", clipArgs, 2);
        // Looping keeps the channel alive. Without it a huge step would run past the end of the
        // clip at once, and silence would follow.
        MonoBoolean loop = 1;
        void* loopArgs[] = {wrapper, &loop};
        Call("SetLoop", loopArgs, 2);
        void* pitchArgs[] = {wrapper, &pitch};
        Call("SetPitch", pitchArgs, 2);
        void* self[] = {wrapper};
        Call("PlayNow", self, 1);
        m_Audio->Update();
        // Filled with -1, a value the tone cannot give, so a sample the mixer leaves unwritten
        // fails the check.
        std::vector<float> mixed(static_cast<size_t>(64 * channels), -1.0f);
        m_Audio->GetFMODSystem()->mix(mixed.data(), 64);
        // Every sample of the tone is 1: the looping channel plays it whatever the step.
        for (float sample : mixed)
            ASSERT_NEAR(centre, sample, 1e-5f) << pitch;
        Call("Stop", self, 1);
    }
    EXPECT_TRUE(Logged().empty());
}

// Follows one channel handle through pause, resume and clip changes. An unchanged handle means
// that playback went on; a null one means that the source was stopped.
TEST_F(AssetAudioBindingsTest, PauseResumesWhereItStoodAndClipChangesStop)
{
    AudioSource* source = NewSource("Paused");
    ASSERT_NE(nullptr, source);
    ScriptingObjectWrapper* wrapper = Connect(*source);
    ScriptingObjectWrapper* clip = ToneClip(100, 44100);
    void* clipArgs[] = {wrapper, clip};
    EXPECT_EQ(clip, reinterpret_cast<ScriptingObjectWrapper*>(Call("SwapClip", clipArgs, 2)));
    void* self[] = {wrapper};
    Call("PlayNow", self, 1);
    m_Audio->Update();
    const AudioKit::Channel channel = source->GetChannel();
    // Uses up one frame to prove that the source is audible before it is paused.
    EXPECT_EQ(0, FramesUntilSound(1));
    Call("Pause", self, 1);
    EXPECT_FALSE(UnboxInt(Call("IsPlaying", self, 1)) & 0xFF);
    // Ten silent frames while paused. The channel still exists but adds nothing to the mix.
    EXPECT_EQ(-1, FramesUntilSound(10));
    Call("PlayNow", self, 1);
    // Playing again after a pause takes up the same channel instead of starting a new one.
    EXPECT_EQ(channel, source->GetChannel());
    EXPECT_TRUE(UnboxInt(Call("IsPlaying", self, 1)) & 0xFF);

    // The same clip again changes nothing; another one (or none) stops the source.
    Call("SwapClip", clipArgs, 2);
    EXPECT_EQ(channel, source->GetChannel());
    void* noClip[] = {wrapper, nullptr};
    EXPECT_EQ(nullptr, Call("SwapClip", noClip, 2));
    // Taking the clip away gives up the channel at once, without waiting for the next Update.
    EXPECT_TRUE(source->GetChannel().IsNull());
    EXPECT_FALSE(UnboxInt(Call("IsPlaying", self, 1)) & 0xFF);
}

TEST_F(AssetAudioBindingsTest, OneShotsPlayAtOnceAndNullClipsAreSilent)
{
    AudioSource* source = NewSource("Shots");
    ASSERT_NE(nullptr, source);
    ScriptingObjectWrapper* wrapper = Connect(*source);
    ScriptingObjectWrapper* clip = ToneClip(50, 44100);
    source->SetVolume(0.5f);

    float scale = 0.5f;
    // A null clip is ignored without an error, a log entry or a channel.
    void* silent[] = {wrapper, nullptr, &scale};
    Call("PlayOneShot", silent, 3);
    // A dead source with a null clip: the clip is looked at first.
    void* neither[] = {MakeWrapper(EngineClass("AudioSource"), -424242, nullptr), nullptr, &scale};
    Call("PlayOneShot", neither, 3);
    EXPECT_EQ(0u, source->GetOneShotCount());
    // Starts at -1 so that the check for 0 passes only if the call really wrote its answer.
    int playing = -1;
    m_Audio->GetFMODSystem()->getChannelsPlaying(&playing);
    EXPECT_EQ(0, playing);
    EXPECT_TRUE(Logged().empty());

    void* shot[] = {wrapper, clip, &scale};
    // No Update is needed before the mix below, unlike after Play: a one-shot has its channel as
    // soon as the call returns.
    Call("PlayOneShot", shot, 3);
    ASSERT_EQ(1u, source->GetOneShotCount());
    float frame[2] = {};
    const float centre = std::cos(0.785398163f);
    m_Audio->GetFMODSystem()->mix(frame, 1);
    // Source volume 0.5 times scale 0.5 gives 0.25, which the pan law then multiplies by about
    // 0.707 for a centred sound.
    EXPECT_FLOAT_EQ(0.25f * centre, frame[0]);
    // Later volume changes reach the one-shot times its scale; it never loops.
    source->SetLoop(true);
    source->SetVolume(1.0f);
    m_Audio->GetFMODSystem()->mix(frame, 1);
    // The volume is now 1 and the scale is still 0.5, so the running one-shot doubles in level.
    EXPECT_FLOAT_EQ(0.5f * centre, frame[0]);
    // Two of the clip's 50 frames are already mixed, so 60 more run past its end. Had the one-shot
    // taken over the source's loop flag, it would still be playing.
    std::vector<float> rest(2 * 60);
    m_Audio->GetFMODSystem()->mix(rest.data(), 60);
    // Finished one-shots are dropped from the source's list during Update, so the count is read
    // after it.
    m_Audio->Update();
    EXPECT_EQ(0u, source->GetOneShotCount());

    // A disabled source refuses with its warning and plays nothing.
    source->SetEnabled(false);
    ClearLogged();
    Call("PlayOneShot", shot, 3);
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ("Can not play a disabled audio source", Logged()[0].message);
    EXPECT_EQ(512, Logged()[0].mode);
    // The warning names the source that refused, so the log entry leads back to the right object.
    EXPECT_EQ(source->GetInstanceID(), Logged()[0].instanceID);
    EXPECT_EQ(0u, source->GetOneShotCount());
}

TEST_F(AssetAudioBindingsTest, ClipsMadeByScripts)
{
    // The length comes in whole milliseconds: 1000 frames at 22050 Hz last 0.04535 s and read back
    // as 0.045.
    const struct
    {
        int frames, channels, frequency;
        bool stream;
        float samples, length;
    } cases[] = {
        {44100, 2, 44100, false, 44100.0f, 1.0f},
        {1000, 1, 22050, false, 1000.0f, 0.045f},
        // A stream's length is the kit's too: the samples its callback will give.
        {44100, 1, 44100, true, 44100.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        int frames = c.frames, channels = c.channels, frequency = c.frequency;
        MonoBoolean stream = c.stream;
        void* args[] = {String("made"), &frames, &channels, &frequency, &stream};
        MonoObject* clip = Call("MakeClip", args, 5);
        ASSERT_NE(nullptr, clip);
        m_Assets.push_back(WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(clip)));
        void* self[] = {clip};
        MonoArray* info = reinterpret_cast<MonoArray*>(Call("ClipInfo", self, 1));
        // The helper packs its answers into one float array: samples per channel, channels,
        // frequency and length in seconds come first, in that order.
        const float* values = GetScriptingArrayStart<float>(info);
        EXPECT_EQ(c.samples, values[0]);
        EXPECT_EQ(static_cast<float>(c.channels), values[1]);
        EXPECT_EQ(static_cast<float>(c.frequency), values[2]);
        EXPECT_FLOAT_EQ(c.length, values[3]);
        EXPECT_EQ(1.0f, values[4]);
    }
    // The missing name raises an exception with the usual message text, unlike the empty one that
    // a dead wrapper gives.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              AsText(Call("MakeClipWithoutName", nullptr, 0)));
}

// Sample access never runs past the clip or the array, whatever the script passes.
TEST_F(AssetAudioBindingsTest, ClipDataStaysInsideTheClip)
{
    int frames = 4, channels = 2, frequency = 44100;
    MonoBoolean stream = 0;
    void* makeArgs[] = {String("pair"), &frames, &channels, &frequency, &stream};
    MonoObject* clip = Call("MakeClip", makeArgs, 5);
    ASSERT_NE(nullptr, clip);
    AudioClip* native = WrapperToObject<AudioClip>(reinterpret_cast<ScriptingObjectWrapper*>(clip));
    ASSERT_NE(nullptr, native);
    m_Assets.push_back(native);

    // Six floats are three frames of this two-channel clip. The values count up from 1, so a
    // shifted or cut copy can be told from a correct one.
    MonoArray* data = CreateScriptingArray(m_Manager->GetCommonClasses().floatSingle, 6);
    for (int i = 0; i < 6; ++i)
        GetScriptingArrayStart<float>(data)[i] = static_cast<float>(i + 1);

    // Offsets count frames, not floats: offset 1 skips two floats. The expected values are the
    // whole clip after the call, so writes outside the target range would show too.
    const struct
    {
        int offset;
        const char* logged; // null: nothing logged
        int mode;
        float expected[8];
    } cases[] = {
        // Three frames at frame 1.
        {1, nullptr, 0, {0, 0, 1, 2, 3, 4, 5, 6}},
        // Two frames fit from frame 2; the third is cut with the warning.
        {2, "Data too long to fit the audioclip: pair. 1 sample(s) discarded", 512, {0, 0, 0, 0, 1, 2, 3, 4}},
        // Outside the clip: refused.
        {5, "Cannot set data on the AudioClip pair at sample 5: it holds 4 sample(s).", 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {-1, "Cannot set data on the AudioClip pair at sample -1: it holds 4 sample(s).", 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        std::vector<float> zeros(8, 0.0f);
        // All cases write to the same clip, so it is zeroed first. A refused call must then leave
        // eight zeros.
        native->SetData(zeros.data(), 4, 0);
        ClearLogged();
        int offset = c.offset;
        void* args[] = {clip, data, &offset};
        Call("SetData", args, 3);
        if (c.logged == nullptr)
            EXPECT_TRUE(Logged().empty()) << c.offset;
        else
        {
            ASSERT_EQ(1u, Logged().size()) << c.offset;
            EXPECT_EQ(c.logged, Logged()[0].message);
            EXPECT_EQ(c.mode, Logged()[0].mode);
            EXPECT_EQ(native->GetInstanceID(), Logged()[0].instanceID);
        }
        std::vector<float> stored(8);
        native->GetData(stored.data(), 4, 0);
        EXPECT_EQ(std::vector<float>(c.expected, c.expected + 8), stored) << c.offset;
    }

    // Reading: an array of 2n floats takes n frames; a read past the end is cut and the rest left alone.
    const float frames1to8[] = {1, 2, 3, 4, 5, 6, 7, 8};
    native->SetData(frames1to8, 4, 0);
    ClearLogged();
    // Asks for three frames from frame 2 of a four-frame clip, so two frames can be copied.
    int count = 6, offset = 2;
    void* getArgs[] = {clip, &count, &offset};
    MonoArray* read = reinterpret_cast<MonoArray*>(Call("GetData", getArgs, 3));
    ASSERT_NE(nullptr, read);
    const float* got = GetScriptingArrayStart<float>(read);
    // Frames 2 and 3 hold 5 to 8. The two -9 values are what the array contains wherever the call
    // copied nothing.
    EXPECT_EQ((std::vector<float>{5, 6, 7, 8, -9, -9}), std::vector<float>(got, got + 6));
    ASSERT_EQ(1u, Logged().size());
    EXPECT_EQ("Data longer than the AudioClip: pair. 2 sample(s) copied", Logged()[0].message);

    // A clip with no channels (made, never initialised) has no frames to count: refused, nothing read or
    // written.
    AudioClip* never = NewAsset<AudioClip>(CLASS_AudioClip);
    never->SetName("empty");
    ScriptingObjectWrapper* empty = Connect(*never);
    ClearLogged();
    // Offset 0 is in range for an ordinary clip, so the refusal below comes from the missing
    // channels and not from the position.
    offset = 0;
    void* setEmpty[] = {empty, data, &offset};
    Call("SetData", setEmpty, 3);
    void* getEmpty[] = {empty, &count, &offset};
    read = reinterpret_cast<MonoArray*>(Call("GetData", getEmpty, 3));
    // One entry for each call: writing and reading are refused separately, each with its own
    // message.
    ASSERT_EQ(2u, Logged().size());
    EXPECT_EQ("Cannot set data on the AudioClip empty: it has no channels.", Logged()[0].message);
    EXPECT_EQ("Cannot get data from the AudioClip empty: it has no channels.", Logged()[1].message);
    EXPECT_EQ(-9.0f, GetScriptingArrayStart<float>(read)[0]);

    // A streamed clip keeps no samples to reach.
    stream = 1;
    channels = 1;
    void* streamArgs[] = {String("stream"), &frames, &channels, &frequency, &stream};
    MonoObject* streamed = Call("MakeClip", streamArgs, 5);
    ASSERT_NE(nullptr, streamed);
    m_Assets.push_back(WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(streamed)));
    // The streamed clip is asked at offset 0, which lies inside its four frames. The refusal is
    // therefore about streaming, and it comes before any range message.
    ClearLogged();
    void* setStream[] = {streamed, data, &offset};
    Call("SetData", setStream, 3);
    void* getStream[] = {streamed, &count, &offset};
    Call("GetData", getStream, 3);
    ASSERT_EQ(2u, Logged().size());
    EXPECT_EQ("Cannot set data on streamed sample", Logged()[0].message);
    EXPECT_EQ("Cannot get data from streamed sample", Logged()[1].message);
}

// An operation that is finished from the start and answers with a fixed bundle ID. Its reference
// count comes from the base class, and the tests read it to see who still holds the object.
class CountedOperation : public AssetBundleCreateOperation
{
public:
    explicit CountedOperation(InstanceID bundle) : m_Bundle(bundle) {}
    bool IsFinished() override { return true; }
    float ReadProgress() override { return 1.0f; }
    InstanceID GetAssetBundleInstanceID() override { return m_Bundle; }

private:
    InstanceID m_Bundle;
};

// Makes a managed owner for a native object. mono_object_new runs no constructor, so the pointer
// field holds exactly what is set here. No reference is taken: the caller must already hold one
// for the owner.
MonoObject* OwnerOf(MonoClass* klass, void* native)
{
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    SetNativePointerField(managed, native);
    return managed;
}

// The managed owner holds one reference and gives it back once: at once on the main thread, or
// through the release queue from another thread.
TEST_F(AssetAudioBindingsTest, OperationsHandTheirReferenceBackOnce)
{
    TextAsset* bundle = NewAsset<TextAsset>(CLASS_TextAsset);
    CountedOperation* operation = new CountedOperation(bundle->GetInstanceID());
    // The second reference is the managed owner's. The test keeps the first, so the operation
    // survives the owner's release and its count can still be read.
    operation->Retain();
    MonoObject* request = OwnerOf(EngineClass("AssetBundleCreateRequest"), operation);
    const uint32_t pin = mono_gchandle_new(request, 1);
    void* self[] = {request};
    // The bundle is looked up by its instance ID, so a text asset can serve as one here.
    EXPECT_EQ(bundle, WrapperToObject(reinterpret_cast<ScriptingObjectWrapper*>(Call("BundleOf", self, 1))));

    void* destroy[] = {request, String("InternalDestroy")};
    // An empty answer means that the private method ran without raising anything.
    EXPECT_EQ("", AsText(Call("CallPrivate", destroy, 2)));
    EXPECT_EQ(1, operation->GetRetainCount());
    // The cleared pointer is what protects the count: the second call below finds null and raises
    // instead of releasing again.
    EXPECT_EQ(nullptr, GetNativePointerField(request));
    // A second release finds nothing to hand back.
    EXPECT_EQ("System.NullReferenceException: ", AsText(Call("CallPrivate", destroy, 2)));
    EXPECT_EQ(1, operation->GetRetainCount());
    // Drops the test's own reference, the last one.
    operation->Release();

    // Off the main thread (the finaliser's) the release waits for the main thread. A request without a
    // bundle answers null.
    CountedOperation* second = new CountedOperation(0);
    second->Retain();
    MonoObject* owner = OwnerOf(EngineClass("AssetBundleCreateRequest"), second);
    void* noBundle[] = {owner};
    EXPECT_EQ(nullptr, Call("BundleOf", noBundle, 1));
    typedef void (*Destroy)(MonoObject*);
    // The function is called directly, so that the test chooses the thread it runs on instead of
    // waiting for the garbage collector.
    Destroy native = reinterpret_cast<Destroy>(const_cast<void*>(Native("HalvoEngine.AsyncOperation::InternalDestroy")));
    ASSERT_NE(nullptr, native);
    std::thread finaliser([native, owner] { native(owner); });
    // Joined before the count is read, so the native has returned and the result does not depend
    // on timing.
    finaliser.join();
    // Still 2: the other thread has only queued the release. Running the queue on this thread then
    // takes the count to 1.
    EXPECT_EQ(2, second->GetRetainCount());
    EXPECT_EQ(1u, RunQueuedMainThreadReleases());
    EXPECT_EQ(1, second->GetRetainCount());
    second->Release();
    mono_gchandle_free(pin);

    // Finalising operations that never had an engine operation raises nothing and queues nothing.
    Call("DropEmptyOperations", nullptr, 0);
    // The owners dropped above had no operation behind them, so the queue must be as empty as the
    // previous step left it.
    EXPECT_EQ(0u, GetQueuedMainThreadReleaseCount());
}

// A gradient has no reference count, so the owner's pointer alone decides whether it is freed. It
// must be cleared as soon as Cleanup runs, even when the gradient itself is freed later.
TEST_F(AssetAudioBindingsTest, GradientCleanupClearsThePointerAndWaitsForTheMainThread)
{
    MonoObject* gradient = Call("MakeGradient", nullptr, 0);
    ASSERT_NE(nullptr, gradient);
    const uint32_t pin = mono_gchandle_new(gradient, 1);
    // Hands the new gradient to the managed object. Cleanup frees it, so the test must not.
    SetNativePointerField(gradient, new Gradient());
    void* cleanup[] = {gradient, String("Cleanup")};
    EXPECT_EQ("", AsText(Call("CallPrivate", cleanup, 2)));
    EXPECT_EQ(nullptr, GetNativePointerField(gradient));
    // The second call (a finaliser after an explicit clean-up) frees nothing twice.
    EXPECT_EQ("", AsText(Call("CallPrivate", cleanup, 2)));

    // A fresh gradient is needed for the threaded half, since the first one is already gone.
    SetNativePointerField(gradient, new Gradient());
    typedef void (*Cleanup)(MonoObject*);
    Cleanup native = reinterpret_cast<Cleanup>(const_cast<void*>(Native("HalvoEngine.Gradient::Cleanup")));
    ASSERT_NE(nullptr, native);
    std::thread finaliser([native, gradient] { native(gradient); });
    finaliser.join();
    // The pointer is cleared on the calling thread, before the queue runs, so a further call in
    // between would find nothing to free.
    EXPECT_EQ(nullptr, GetNativePointerField(gradient));
    // One entry and not two: the earlier clean-up on the main thread freed its gradient directly
    // and left nothing in the queue.
    EXPECT_EQ(1u, GetQueuedMainThreadReleaseCount());
    EXPECT_EQ(1u, RunQueuedMainThreadReleases());
    mono_gchandle_free(pin);
}
} // namespace
