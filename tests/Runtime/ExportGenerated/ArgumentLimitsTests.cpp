// Counts, lengths, sizes and indices from scripts: a value the engine cannot hold gives the engine's error
// (a raised exception or a logged error with a null result) and allocates nothing; none ends the process.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/ClassRegistration.h"
#include "tests/Runtime/ExportGenerated/BindingTestSupport.h"

namespace
{
// Fixture for calls made from script code with sizes and indices at or past their limits. It adds
// a working audio manager to the base fixture, since most cases make clips, and Run drives one
// named case at a time.
class ArgumentLimitsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        RegisterTestClasses({&RegisterClass_NamedObject, &RegisterClass_AudioClip, &RegisterClass_AudioManager});
        // Must follow the registration above and come before script code makes a clip, so that the
        // classes just registered have their wrapper classes.
        m_Manager->RebuildClassIDToScriptingClass();
        // Clips hold their samples in the audio kit's sounds.
        m_Audio = static_cast<AudioManager*>(
            Object::CreateByClassID(CLASS_AudioManager, 0, kMemBaseObject, CreateAndRegister));
        // The manager goes into the table before PostLoad, so code that looks it up there finds
        // this one from the first call on.
        SetManagerInTable(ManagerTable::kAudioManager, m_Audio);
        m_Audio->PostLoad(0);
    }

    // Takes SetUp back in reverse: the table entry is cleared before the manager is destroyed, so
    // the table never holds a dangling pointer, and the base fixture goes last.
    void TearDown() override
    {
        SetManagerInTable(ManagerTable::kAudioManager, nullptr);
        DestroySingleObject(m_Audio);
        BindingTest::TearDown();
    }

    AudioManager* m_Audio = nullptr;

    // Runs one case by its name and returns its answer as UTF-8 text. A null answer becomes
    // "<null>", which stays distinct from the text "null" that the cases expect for a refused
    // clip.
    std::string Run(const char* name)
    {
        void* args[] = {mono_string_new(mono_domain_get(), name)};
        MonoObject* result = CallStatic("ArgumentLimitCalls", "Run", args, 1);
        return result != nullptr ? ScriptingStringToUTF8(reinterpret_cast<MonoString*>(result)) : "<null>";
    }
};

// Returns a list of its own, so the caller can destroy the clips while walking it.
dynamic_array<Object*> LiveClips()
{
    dynamic_array<Object*> clips(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_AudioClip, &clips, false);
    return clips;
}

// ru_maxrss is the highest resident size the process has reached, in kilobytes on Linux. It does
// not fall when memory is freed, so the difference of two readings shows how far a call pushed the
// peak up.
long PeakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ArgumentLimitsTest, HostileSizesGiveTheEnginesErrorAndAllocateNothing)
{
    const std::string childOutOfBounds = "HalvoEngine.HalvoException: Transform child out of bounds";
    const std::string touchOutOfBounds = "HalvoEngine.HalvoException: Index out of bounds.";
    const std::string layerRange =
        "A game object can only be in one layer. The layer needs to be in the range [0...31]";
    const std::string channels =
        "Cannot create the AudioClip b with %s channel(s): a clip has 1 to 8 channels.";
    // The cap is 2^26 samples counted over all channels: 2^25 frames of 2 channels just fit, while
    // 2^26 + 1 frames of one channel do not.
    const std::string cap = " channel(s): a clip holds at most 67108864 samples over all its channels.";
    const std::string frequency = "Hz: the frequency must be at least 1.";
    // Fills the first "%s" of a template. The text must contain one, because replace throws when
    // find comes back with npos.
    const auto with = [](std::string text, const char* value)
    { return text.replace(text.find("%s"), 2, value); };
    const struct
    {
        const char* name;
        std::string result;
        std::vector<std::string> logged; // every entry logged (all errors), in order
    } cases[] = {
        {"clip of int.MaxValue frames and -1 channels", "null", {with(channels, "-1")}},
        {"clip of 0 channels", "null", {with(channels, "0")}},
        {"clip of 9 channels", "null", {with(channels, "9")}},
        // Not cut to 16 bits (which made it one channel).
        {"clip of 65537 channels", "null", {with(channels, "65537")}},
        {"clip of 8 channels", "b 10x8 48000 Hz", {}},
        {"clip of -1 frames",
         "null",
         {"Cannot create the AudioClip b with -1 sample(s): the length cannot be negative."}},
        {"clip of 10^8 frames and 8 channels",
         "null",
         {"Cannot create the AudioClip b with 100000000 sample(s) of 8" + cap}},
        {"clip of int.MaxValue frames and 8 channels",
         "null",
         {"Cannot create the AudioClip b with 2147483647 sample(s) of 8" + cap}},
        // The cap holds for streamed clips too, which keep no samples (so these cases allocate nothing); their
        // length is the one the script's callback fills.
        {"streamed clip of 2^26 frames", "b 67108864x1 44100 Hz", {}},
        {"streamed clip of 2^26 + 1 frames",
         "null",
         {"Cannot create the AudioClip b with 67108865 sample(s) of 1" + cap}},
        {"streamed clip of 2^25 frames and 2 channels", "b 33554432x2 44100 Hz", {}},
        {"clip at 0 Hz", "null", {"Cannot create the AudioClip b at 0 " + frequency}},
        {"clip at -44100 Hz", "null", {"Cannot create the AudioClip b at -44100 " + frequency}},
        {"clip data at int.MaxValue",
         "data 10x1 44100 Hz",
         {"Cannot set data on the AudioClip data at sample 2147483647: it holds 10 sample(s).",
          "Cannot get data from the AudioClip data at sample 2147483647: it holds 10 sample(s)."}},
        {"clip data at int.MinValue",
         "data 10x1 44100 Hz",
         {"Cannot set data on the AudioClip data at sample -2147483648: it holds 10 sample(s).",
          "Cannot get data from the AudioClip data at sample -2147483648: it holds 10 sample(s)."}},
        {"child -1", childOutOfBounds, {}},
        {"child int.MaxValue", childOutOfBounds, {}},
        {"child 0", "Child", {}},
        {"touch -1", touchOutOfBounds, {}},
        {"touch int.MaxValue", touchOutOfBounds, {}},
        {"mouse buttons int.MinValue and int.MaxValue", "False False", {}},
        {"random int.MinValue to int.MaxValue", "in range", {}},
        {"random int.MaxValue to int.MinValue", "in range", {}},
        {"rect offset sums past int", "2147483647 -2147483648", {}},
        {"layer -1", "5", {layerRange}},
        {"layer 32", "5", {layerRange}},
    };
    // Each case starts from an empty log and no clips, and has to leave no clips behind for the
    // next one's count.
    for (const auto& c : cases)
    {
        ClearLogged();
        // Read right before the call, so growth from earlier cases is not charged to this one. The
        // limit of 64 MiB lies well below the 128 MiB that 2^26 samples would fill at even two
        // bytes each.
        const long peak = PeakResidentKilobytes();
        EXPECT_EQ(c.result, Run(c.name)) << c.name;
        // Nothing near what the sizes ask for was ever touched.
        EXPECT_LT(PeakResidentKilobytes() - peak, 64 * 1024) << c.name;
        // Comparing whole vectors checks the number of entries and their order as well as their
        // texts, so a case with an empty list also proves that nothing was logged.
        std::vector<std::string> logged;
        for (const LoggedEntry& entry : Logged())
        {
            logged.push_back(entry.message);
            EXPECT_EQ(kLogModeError, entry.mode) << c.name << ": " << entry.message;
        }
        EXPECT_EQ(c.logged, logged) << c.name;
        // A refused clip is destroyed again; a made one stays until it is destroyed.
        dynamic_array<Object*> clips = LiveClips();
        // rfind from position 0 matches just the start of the text. "b 10x8 48000 Hz" therefore
        // expects one live clip, while "null" and "data 10x1 44100 Hz" expect none.
        EXPECT_EQ(c.result.rfind("b ", 0) == 0 ? 1u : 0u, clips.size()) << c.name;
        for (Object* clip : clips)
            DestroySingleObject(clip);
    }
}
} // namespace
