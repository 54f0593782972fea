/*
 * Follows Game Center requests from script to the service and back. A managed call goes through
 * the bridge to the game service, which notes the request; RunGameServiceCompletions then produces
 * the answers on worker threads, and answers left in the queue reach the managed callbacks when
 * DispatchGameCenterCallback runs. The callbacks write to a journal that is emptied by reading it,
 * so a test compares what happened since its last look. The service configuration, the bridge and
 * the queues are global, so the fixture resets them before and after a test.
 */
#include <memory>
#include <string>
#include <vector>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/Services/GameCenterBridge.h"
#include "PlatformDependent/Linux/Services/GameService.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Scripting/InternalCallFrame.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "tests/Runtime/Mono/ScriptBehaviourFixture.h"
#include "tests/Runtime/Mono/ScriptingTestRuntime.h"

namespace
{
const char* const kNamespace = "HalvoEngine.SocialPlatforms.GameCenter";

// Searches the table of all internal calls and not one group, so it counts what is really
// registered under the prefix. A name shorter than the prefix simply does not match.
size_t CountNatives(const std::string& prefix)
{
    size_t count = 0;
    const InternalCallEntry* entries = GetAllInternalCalls(&count);
    size_t matching = 0;
    for (size_t i = 0; i < count; ++i)
        if (std::string(entries[i].name).compare(0, prefix.size(), prefix) == 0)
            ++matching;
    return matching;
}

// Adds the platform's two managed classes to the script fixture, with helpers to call them and to
// let pending answers arrive.
class GameCenterBindingTest : public ScriptBehaviourTest
{
protected:
    MonoClass* m_Platform = nullptr;
    MonoClass* m_Leaderboard = nullptr;

    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        // Textures are not among the world's classes; the bridge makes them for photos.
        if (Object::ClassIDToRecord(CLASS_Texture2D) == nullptr)
            RegisterClass_Texture2D();
        RegisterAllScriptingInternalCalls();
        // Leftovers of an earlier test are cleared before any managed call can see them.
        ResetGameService();
        ResetGameCenterBridge();
        ClearPlatformMessageQueues();
        SetSystemVersion("6.0");
        m_Platform = m_Mono->GetCommonClasses().gameCenterPlatform;
        ASSERT_NE(m_Platform, nullptr);
        // Found by name in the assembly image of the platform class, so the two always come from
        // the same assembly.
        m_Leaderboard = mono_class_from_name(mono_class_get_image(m_Platform), kNamespace, "GcLeaderboard");
        ASSERT_NE(m_Leaderboard, nullptr);
        // A first call runs the class's static constructor; the local user it makes is dropped again.
        Static("Internal_Underage");
        ResetGameCenterBridge();
        Social("ResetPlatform");
        // Reading empties the journal, so whatever the setup calls wrote does not show up in a
        // test's first comparison.
        Journal();
    }
    void TearDown() override
    {
        // Completions still pending are run first, while the bridge and service they belong to are
        // intact. They can queue callbacks, so the queues are cleared after them and not before.
        RunGameServiceCompletions();
        ClearPlatformMessageQueues();
        ResetGameCenterBridge();
        ResetGameService();
        SetSystemVersion("");
        ScriptBehaviourTest::TearDown();
    }
    // Finds the method by name and argument count, not by argument types. Arguments follow Mono's
    // convention: the address of a value, or the object itself for a reference. A managed
    // exception or a missing method fails the test here; null is also what a void method returns,
    // so callers cannot use it to spot a failure.
    MonoObject* Invoke(MonoClass* klass, MonoObject* self, const char* name, int count, void** arguments)
    {
        MonoMethod* method = mono_class_get_method_from_name(klass, name, count);
        EXPECT_NE(method, nullptr) << name;
        if (method == nullptr)
            return nullptr;
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, self, arguments, &exception);
        EXPECT_EQ(exception, nullptr) << name << ": " << ScriptingTestRuntime::ExceptionMessage(exception);
        return result;
    }
    // A static method of the platform (its internal calls and the engine's answers by name).
    MonoObject* Static(const char* name, int count = 0, void** arguments = nullptr)
    {
        return Invoke(m_Platform, nullptr, name, count, arguments);
    }
    // A fixture method: the platform as a script uses it.
    MonoObject* Social(const char* name, std::vector<void*> arguments = {})
    {
        MonoClass* calls = FixtureClass("SocialCalls");
        EXPECT_NE(calls, nullptr);
        // The arguments come in by value because the invoke call needs a writable pointer array,
        // and the copy lives until the call is over.
        return calls != nullptr ? Invoke(calls, nullptr, name, static_cast<int>(arguments.size()), arguments.data())
                                : nullptr;
    }
    // A null result reads as false, so a call that went wrong can look like a false answer; Invoke
    // has then already reported it.
    static bool Bool(MonoObject* boxed) { return boxed != nullptr && *static_cast<ScriptingBool*>(mono_object_unbox(boxed)); }
    // Null becomes "<null>", so it cannot be mistaken for an empty string. Mono allocates the
    // UTF-8 buffer for the caller, so the text is copied before mono_free gives it back.
    static std::string Text(MonoObject* text)
    {
        if (text == nullptr)
            return "<null>";
        char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
        std::string result(utf8);
        mono_free(utf8);
        return result;
    }
    MonoString* String(const char* text) { return mono_string_new(mono_domain_get(), text); }
    // Completions come first because they fill the queue. The loop asks for the count again each
    // time, so callbacks queued by other callbacks are delivered too. Completions that a callback
    // starts wait for the next call.
    void Settle()
    {
        RunGameServiceCompletions();
        while (GetQueuedGameCenterCallbackCount() > 0)
            DispatchGameCenterCallback();
    }
    // Signs the configured player in and drops what that journaled.
    void SignIn()
    {
        // The player has to be configured before the request, since the sign-in takes its name and
        // id from here. A failed assertion below marks the test as failed but returns just from
        // this helper.
        GetGameServiceConfiguration().localPlayer.alias = "Chef";
        GetGameServiceConfiguration().localPlayer.playerID = "G:1";
        Social("Authenticate");
        Settle();
        ASSERT_EQ(Journal(), "Authenticate(True)");
    }
    MonoArray* Strings(const std::vector<const char*>& texts)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), texts.size());
        // References are stored through mono_array_setref, which tells a generational collector
        // about them; a plain write could hide a new string from it.
        for (size_t i = 0; i < texts.size(); ++i)
            mono_array_setref(array, i, mono_string_new(mono_domain_get(), texts[i]));
        return array;
    }
    // Searches the log as it stands, so the result is a running total and not the number of
    // notices since the last check.
    int Notices(const std::string& part) const
    {
        int count = 0;
        for (const ScriptLogEntry& entry : Logged())
            if (entry.message.find(part) != std::string::npos)
                ++count;
        return count;
    }
};

// 18 + 4 = 22, so the group holds nothing outside these two classes. A new binding changes its
// class count and the total together.
TEST(GameCenterCallCountTest, GroupsHoldTheirClassesCalls)
{
    EXPECT_EQ(18u, CountNatives("HalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"));
    EXPECT_EQ(4u, CountNatives("HalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::"));
    EXPECT_EQ(22u, GetGameCenterInternalCalls().count);
}

TEST_F(GameCenterBindingTest, AuthenticationReachesTheManagedCallbacks)
{
    GetGameServiceConfiguration().hasLocalPlayerClass = false;
    Social("Authenticate");
    // Unsupported: answered before the call returns.
    EXPECT_EQ(Journal(), "Authenticate(False)");
    EXPECT_EQ(Text(Social("UserName")), "");

    // The refused sign-in must leave no trace, so the bridge, the platform and the configuration
    // all start over. Assigning a default configuration also undoes the missing player class set
    // above.
    ResetGameCenterBridge();
    Social("ResetPlatform");
    GetGameServiceConfiguration() = GameServiceConfiguration();
    GetGameServiceConfiguration().localPlayer.alias = "Chef";
    GetGameServiceConfiguration().localPlayer.playerID = "G:1";
    Social("Authenticate");
    // The request is only under way: the answer needs both a completion and a dispatch, and the
    // checks below show that the journal stays empty until the second of these.
    EXPECT_EQ(Journal(), "");
    // The photo becomes the user's image on the completion's worker thread.
    EXPECT_EQ(RunGameServiceCompletions(), 2u);
    EXPECT_EQ(Journal(), "");
    DispatchGameCenterCallback();
    EXPECT_EQ(Journal(), "Authenticate(True)");
    EXPECT_TRUE(Bool(Social("Authenticated")));
    EXPECT_EQ(Text(Social("UserName")), "Chef");
    EXPECT_EQ(Text(Social("UserId")), "G:1");
    // The same image (or none, where this world has no wrapper class for textures) on every call.
    MonoObject* image = Static("Internal_UserImage");
    EXPECT_EQ(Static("Internal_UserImage"), image);
    EXPECT_EQ(Social("UserImage"), image);
    if (image != nullptr)
    {
        EXPECT_STREQ(mono_class_get_name(mono_object_get_class(image)), "Texture2D");
    }

    // A second request answers at once.
    Social("Authenticate");
    EXPECT_EQ(Journal(), "Authenticate(True)");
    // Any answer but 1 is a failure.
    int two = 2;
    void* result[] = {&two};
    Static("AuthenticateCallbackWrapper", 1, result);
    EXPECT_EQ(Journal(), "Authenticate(False)");
}

// The managed side answers these requests itself before sign-in, so the journal is filled without
// Settle. The calls that follow it confirm that no late second answer arrives and that no score
// load was made.
TEST_F(GameCenterBindingTest, RequestsBeforeSignInAnswerAtOnceWithANotice)
{
    Social("LoadAchievements");
    EXPECT_EQ(Journal(), "Achievements()");
    EXPECT_EQ(Notices("not authenticated"), 1);
    double half = 50.0;
    Social("ReportProgress", {String("soup"), &half});
    Social("LoadUsers", {Strings({"p1"})});
    Social("LoadBoard", {Social("NewBoard", {String("dishes"), nullptr})});
    EXPECT_EQ(Journal(), "Progress(False) Users() Leaderboard(False)");
    EXPECT_FALSE(Bool(Social("IsLoading", {Social("NewBoard", {String("dishes"), nullptr})})));
    // Nothing reached the service.
    Settle();
    EXPECT_EQ(Journal(), "");
    EXPECT_TRUE(GetGameServiceRequests().scoreLoads.empty());
    // The friends load is not guarded here; the service refuses it and the refusal reaches the callback.
    Social("LoadFriends");
    Settle();
    EXPECT_EQ(Journal(), "Friends(False)");
}

TEST_F(GameCenterBindingTest, RecordsArriveWithTheirFieldsFromAWorkerThread)
{
    SignIn();
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    service.players["p1"] = GameServicePlayer{"Ann", "p1", GameServicePhoto()};
    service.players["p2"] = GameServicePlayer{"Bob", "p2", GameServicePhoto()};
    GameServiceAchievement achievement;
    achievement.identifier = "soup";
    achievement.percentComplete = 42.5;
    // Seconds since 1970 in UTC: 1700000000 is 2023-11-14 22:13:20, the date expected in the
    // journal below.
    achievement.lastReportedDate = 1700000000;
    service.achievements = {achievement};

    Social("LoadUsers", {Strings({"p1", "p2"})});
    Social("LoadAchievements");
    Settle();
    // Users were asked for first but are journaled second. The achievements arrive while the
    // completions run, with no dispatch, as the loop below shows.
    EXPECT_EQ(Journal(), "Achievements(soup:42.5:False:False:2023-11-14 22:13:20) Users(p1:Ann:False,p2:Bob:False)");

    // Each pass runs on a new worker thread that attaches for its calls and detaches after them: more
    // passes than the attach table has entries all reach scripts.
    std::string expected;
    // Two passes more than the table has entries: if a worker did not give its entry back, the
    // last passes would find the table full and their text would be missing.
    for (int pass = 0; pass < kMaxAttachedScriptThreads + 2; ++pass)
    {
        Social("LoadAchievements");
        RunGameServiceCompletions();
        expected += std::string(pass ? " " : "") + "Achievements(soup:42.5:False:False:2023-11-14 22:13:20)";
    }
    EXPECT_EQ(Journal(), expected);

    // A null id array counts as empty: the trigger alone, which hands over the list as it stands.
    Social("LoadUsers", {nullptr});
    Settle();
    EXPECT_EQ(Journal(), "Users(p1:Ann:False,p2:Bob:False)");
}

// Plays the service's part by calling the platform's answer methods directly, in the order the
// bridge would need: size the list, fill its entries, then trigger the callback.
TEST_F(GameCenterBindingTest, ListsOfEqualSizeKeepTheirArrayAndImagesOutsideThemAreNoticed)
{
    SignIn();
    Social("LoadFriends");
    int two = 2, zero = 0, five = 5, one = 1;
    void* size[] = {&two};
    // Despite its name, the call leaves a list of two empty entries, as the "null,null" below
    // shows.
    Static("ClearFriends", 1, size);
    // The temporary vector lives until the end of the full statement, so its pointer is valid
    // throughout the call.
    Static("TriggerFriendsCallbackWrapper", 1, std::vector<void*>{&one}.data());
    EXPECT_EQ(Journal(), "Friends(True)");
    EXPECT_EQ(Text(Social("Friends")), "null,null");
    // The same size keeps the array the local player holds; a record overwrites its entry in place.
    Static("ClearFriends", 1, size);
    MonoClass* profileClass = m_Mono->GetCommonClasses().gcUserProfileData;
    // Creates a zeroed box of the value type and sets two fields by name. The field that is left
    // out stays null and shows as the empty part in "f1::True".
    MonoObject* record = mono_object_new(mono_domain_get(), profileClass);
    mono_field_set_value(record, mono_class_get_field_from_name(profileClass, "userID"), String("f1"));
    mono_field_set_value(record, mono_class_get_field_from_name(profileClass, "isFriend"), &one);
    // A value type is passed as the address of its contents, so the record is unboxed first; the
    // second argument is the index.
    void* store[] = {mono_object_unbox(record), &zero};
    Static("SetFriends", 2, store);
    EXPECT_EQ(Text(Social("Friends")), "f1::True,null");
    // An image for no profile: two notices, nothing stored.
    void* image[] = {nullptr, &five};
    Static("SetFriendImage", 2, image);
    EXPECT_EQ(Notices("profile"), 2);

    // An empty description list still reaches its callback, with a notice.
    Social("LoadDescriptions");
    Static("ClearAchievementDescriptions", 1, std::vector<void*>{&zero}.data());
    Static("TriggerAchievementDescriptionCallback");
    // Compares just the fixed start, which is 15 characters long; what follows the "#" is left
    // open.
    EXPECT_EQ(Journal().substr(0, 15), "Descriptions()#");
    EXPECT_EQ(Notices("No achievement descriptions"), 1);
}

TEST_F(GameCenterBindingTest, ProgressScoresAndResetAnswerThroughTheQueue)
{
    SignIn();
    GameServiceAchievement cached;
    cached.identifier = "soup";
    // The service already has 60 percent for this achievement, so the report of 50 below would
    // lower it and is answered with False.
    cached.percentComplete = 60.0;
    GetGameServiceConfiguration().achievements = {cached};
    double fifty = 50.0;
    Social("ReportProgress", {String("soup"), &fifty});
    // Larger than 32 bits can hold, so a score cut to an int on its way to the service would fail
    // the comparison below.
    int64_t score = 5000000000LL;
    Social("ReportScore", {&score, String("dishes"), String("First")});
    // A second report before the first answer: both answers reach the second callback.
    Social("ReportScore", {&score, String("dishes"), String("Second")});
    Social("ResetAll");
    ScriptingBool banner = 1;
    Social("ShowBanner", {&banner});
    EXPECT_TRUE(GameCenterGetShowDefaultBanner());
    Settle();
    // The progress report filled the cache first, so its answer was queued first.
    EXPECT_EQ(Journal(), "Progress(False) Second(True) Second(True) Reset(True)");
    EXPECT_EQ(GetGameServiceRequests().reportedScores,
              (std::vector<std::pair<std::string, int64_t>>{{"dishes", 5000000000LL}, {"dishes", 5000000000LL}}));

    int scope = 1;
    Social("ShowBoard", {String("dishes"), &scope});
    Social("ShowBoards");
    Social("ShowAchievements");
    // The screen opened without a leaderboard is noted with an empty name and scope -1, which sets
    // it apart from a real scope such as the 1 passed above.
    EXPECT_EQ(GetGameServiceRequests().leaderboardScreens,
              (std::vector<std::pair<std::string, int>>{{"dishes", 1}, {"", -1}}));
    EXPECT_EQ(GetGameServiceRequests().achievementScreens, 1);
}

TEST_F(GameCenterBindingTest, LeaderboardQueriesFillTheirBoard)
{
    SignIn();
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    GameServiceScore score;
    score.category = "dishes";
    score.value = 12;
    // Two scores are served, plus the player's own score of 12. The board text read later is
    // title, range, number of scores and own score, hence "Dishes:80:2:12".
    service.scores = {score, score};
    service.hasLocalPlayerScore = true;
    service.localPlayerScore = score;
    service.maxRange = 80;
    service.leaderboardTitle = "Dishes";

    MonoObject* plain = Social("NewBoard", {String("dishes"), nullptr});
    // The handle keeps the board alive while native code holds it across managed calls. It is not
    // pinned, so the object is fetched through the handle again after those calls instead of using
    // the old pointer.
    uint32_t plainHandle = mono_gchandle_new(plain, false);
    MonoObject* withUsers = Social("NewBoard", {String("dishes"), Strings({"p1"})});
    uint32_t usersHandle = mono_gchandle_new(withUsers, false);
    EXPECT_FALSE(Bool(Social("IsLoading", {plain})));
    Social("LoadBoard", {plain});
    Social("LoadBoard", {withUsers});
    // Loading lasts from the request until the answer is delivered: true here, false again after
    // Settle.
    EXPECT_TRUE(Bool(Social("IsLoading", {mono_gchandle_get_target(plainHandle)})));
    Settle();
    EXPECT_EQ(Journal(), "Leaderboard(True) Leaderboard(True)");
    EXPECT_FALSE(Bool(Social("IsLoading", {mono_gchandle_get_target(plainHandle)})));
    // A fresh query asks for ranks 1 to 10 of everyone for all time.
    const std::vector<GameServiceRequests::ScoreLoad>& loads = GetGameServiceRequests().scoreLoads;
    // The loads are noted in request order, so index 0 is the plain board and index 1 the one with
    // user ids.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].rangeStart, 1);
    EXPECT_EQ(loads[0].rangeLength, 10);
    EXPECT_EQ(loads[0].playerScope, 0);
    EXPECT_EQ(loads[0].timeScope, 2);
    EXPECT_EQ(loads[1].playerIDs, std::vector<std::string>{"p1"});
    EXPECT_EQ(Text(Social("Board", {mono_gchandle_get_target(plainHandle)})), "Dishes:80:2:12");
    EXPECT_EQ(Text(Social("Board", {mono_gchandle_get_target(usersHandle)})), "Dishes:80:2:12");
    // A finished load's loader leaves the platform and gives its holder back (the boards stay filled).
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 0);
    Social("ResetPlatform");
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 0);
    // A strong handle keeps its board alive until it is freed, so both are given back.
    mono_gchandle_free(plainHandle);
    mono_gchandle_free(usersHandle);
}

// Works on the leaderboard object directly, without signing in, and follows the native holder
// state through a replaced load, a double Dispose and the late answers.
TEST_F(GameCenterBindingTest, LeaderboardsKeepTheirHolderUntilTheLoadIsDelivered)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    GameServiceScore score;
    score.category = "dishes";
    score.value = 12;
    service.scores = {score, score};
    service.maxRange = 80;
    service.leaderboardTitle = "Dishes";

    MonoObject* board = Social("NewBoard", {String("dishes"), nullptr});
    // mono_object_new gives zeroed memory without running a constructor, so the constructor is
    // invoked by name below to tie the object to its board.
    MonoObject* leaderboard = mono_object_new(mono_domain_get(), m_Leaderboard);
    uint32_t handle = mono_gchandle_new(leaderboard, false);
    void* constructor[] = {board};
    Invoke(m_Leaderboard, leaderboard, ".ctor", 1, constructor);
    EXPECT_FALSE(Bool(Invoke(m_Leaderboard, leaderboard, "Loading", 0, nullptr)));

    int from = 1, count = 10, playerScope = 0, timeScope = 2;
    void* load[] = {String("dishes"), &from, &count, &playerScope, &timeScope};
    Invoke(m_Leaderboard, leaderboard, "Internal_LoadScores", 5, load);
    // A second load frees the first holder; its pending load still completes.
    void* withUsers[] = {String("dishes"), &timeScope, Strings({"p1"})};
    Invoke(m_Leaderboard, leaderboard, "Internal_LoadScoresWithUsers", 3, withUsers);
    EXPECT_TRUE(Bool(Invoke(m_Leaderboard, leaderboard, "Loading", 0, nullptr)));
    // Two states are alive although the object now refers to one holder: the load still pending
    // keeps the first one's state.
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 2);
    // Disposing twice must do no more than once. The count stays at 2 because both loads are still
    // pending, yet the object itself no longer reports loading.
    Invoke(m_Leaderboard, leaderboard, "Dispose", 0, nullptr);
    Invoke(m_Leaderboard, leaderboard, "Dispose", 0, nullptr);
    EXPECT_FALSE(Bool(Invoke(m_Leaderboard, leaderboard, "Loading", 0, nullptr)));
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 2);

    Settle();
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 0);
    ASSERT_EQ(GetGameServiceRequests().scoreLoads.size(), 2u);
    // No range was passed with the user ids, so the 10 is the default length.
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[1].rangeLength, 10);
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[1].playerIDs, std::vector<std::string>{"p1"});
    // No local score came back: the board keeps its own.
    void* boardArgument[] = {board};
    // Same text as in the query test, but with 0 at the end, since no local score is configured
    // here.
    EXPECT_EQ(Text(Social("Board", {boardArgument[0]})), "Dishes:80:2:0");
    mono_gchandle_free(handle);
}

TEST_F(GameCenterBindingTest, RecordsConvertAsTheServiceDeliversThem)
{
    int zero = 0, five = 5, two = 2, one = 1, minusOne = -1;
    // A date of 0 is the start of 1970, and a flag of 5 counts as true because it is not zero. The
    // friend flag below is stricter: 1 is true, 2 is not.
    EXPECT_EQ(Text(Social("Achievement", {&zero, &five})), "True 1970-01-01 00:00:00");
    EXPECT_TRUE(Bool(Social("FriendFlag", {&one})));
    EXPECT_FALSE(Bool(Social("FriendFlag", {&two})));
    // The list has two entries, shown as "-" while empty. Index 1 fills the second; -1 and 2 lie
    // just outside, change nothing and log one notice each.
    EXPECT_EQ(Text(Social("StoreAt", {&one})), "-1");
    EXPECT_EQ(Text(Social("StoreAt", {&minusOne})), "--");
    EXPECT_EQ(Text(Social("StoreAt", {&two})), "--");
    EXPECT_EQ(Notices("outside the list"), 2);
    // The text begins with 1,10, the same first rank and length that a fresh leaderboard query
    // sends to the service.
    EXPECT_EQ(Text(Social("Defaults")), "1,10 2 0 0 0 -1 '' True");
}
} // namespace
