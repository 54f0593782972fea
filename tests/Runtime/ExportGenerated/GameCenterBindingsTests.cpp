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
        ResetGameService();
        ResetGameCenterBridge();
        ClearPlatformMessageQueues();
        SetSystemVersion("6.0");
        m_Platform = m_Mono->GetCommonClasses().gameCenterPlatform;
        ASSERT_NE(m_Platform, nullptr);
        m_Leaderboard = mono_class_from_name(mono_class_get_image(m_Platform), kNamespace, "GcLeaderboard");
        ASSERT_NE(m_Leaderboard, nullptr);
        // A first call runs the class's static constructor; the local user it makes is dropped again.
        Static("Internal_Underage");
        ResetGameCenterBridge();
        ResetManagedState();
    }
    void TearDown() override
    {
        RunGameServiceCompletions();
        ClearPlatformMessageQueues();
        ResetGameCenterBridge();
        ResetGameService();
        SetSystemVersion("");
        ScriptBehaviourTest::TearDown();
    }
    void ResetManagedState()
    {
        // The static constructor again: every field back to its first value.
        for (const char* name : {"authenticateResult", "friendsResult", "progressResult", "scoreResult",
                                 "leaderboardResult", "resetResult"})
            SetStaticInt(name, -1);
        List()->Clear();
    }
    struct ListView
    {
        MonoObject* list;
        MonoClass* klass;
        void Clear()
        {
            MonoMethod* clear = mono_class_get_method_from_name(klass, "Clear", 0);
            MonoObject* exception = nullptr;
            mono_runtime_invoke(clear, list, nullptr, &exception);
        }
    };
    MonoClassField* Field(const char* name)
    {
        MonoClassField* field = mono_class_get_field_from_name(m_Platform, name);
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    MonoVTable* VTable() { return mono_class_vtable(mono_domain_get(), m_Platform); }
    void SetStaticInt(const char* name, int value) { mono_field_static_set_value(VTable(), Field(name), &value); }
    int StaticInt(const char* name)
    {
        int value = 0;
        mono_field_static_get_value(VTable(), Field(name), &value);
        return value;
    }
    MonoObject* StaticObject(const char* name)
    {
        MonoObject* value = nullptr;
        mono_field_static_get_value(VTable(), Field(name), &value);
        return value;
    }
    std::unique_ptr<ListView> List()
    {
        MonoObject* list = StaticObject("deliveries");
        return std::unique_ptr<ListView>(new ListView{list, mono_object_get_class(list)});
    }
    // The deliveries so far, joined by spaces.
    std::string Deliveries()
    {
        MonoObject* list = StaticObject("deliveries");
        MonoClass* klass = mono_object_get_class(list);
        MonoMethod* toArray = mono_class_get_method_from_name(klass, "ToArray", 0);
        MonoObject* exception = nullptr;
        MonoArray* array = reinterpret_cast<MonoArray*>(mono_runtime_invoke(toArray, list, nullptr, &exception));
        std::string text;
        for (uintptr_t i = 0; i < mono_array_length(array); ++i)
        {
            char* item = mono_string_to_utf8(mono_array_get(array, MonoString*, i));
            text += (i ? " " : "") + std::string(item);
            mono_free(item);
        }
        return text;
    }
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
    MonoObject* Static(const char* name, int count = 0, void** arguments = nullptr)
    {
        return Invoke(m_Platform, nullptr, name, count, arguments);
    }
    void Settle()
    {
        RunGameServiceCompletions();
        while (GetQueuedGameCenterCallbackCount() > 0)
            DispatchGameCenterCallback();
    }
    MonoArray* Strings(const std::vector<const char*>& texts)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i)
            mono_array_setref(array, i, mono_string_new(mono_domain_get(), texts[i]));
        return array;
    }
};

TEST(GameCenterCallCountTest, GroupsHoldTheirClassesCalls)
{
    EXPECT_EQ(18u, CountNatives("HalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"));
    EXPECT_EQ(4u, CountNatives("HalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::"));
    EXPECT_EQ(22u, GetGameCenterInternalCalls().count);
}

TEST_F(GameCenterBindingTest, AuthenticationReachesTheManagedCallbacks)
{
    GetGameServiceConfiguration().hasLocalPlayerClass = false;
    Static("Internal_Authenticate");
    // Unsupported: answered before the call returns.
    EXPECT_EQ(StaticInt("authenticateResult"), 0);
    EXPECT_EQ(mono_string_length(reinterpret_cast<MonoString*>(Static("Internal_UserName"))), 0);

    ResetGameCenterBridge();
    ResetManagedState();
    GetGameServiceConfiguration() = GameServiceConfiguration();
    GetGameServiceConfiguration().localPlayer.alias = "Chef";
    GetGameServiceConfiguration().localPlayer.playerID = "G:1";
    Static("Internal_Authenticate");
    EXPECT_EQ(StaticInt("authenticateResult"), -1);
    // The photo becomes the user's image on the completion's worker thread.
    EXPECT_EQ(RunGameServiceCompletions(), 2u);
    EXPECT_EQ(StaticInt("authenticateResult"), -1);
    DispatchGameCenterCallback();
    EXPECT_EQ(StaticInt("authenticateResult"), 1);
    EXPECT_TRUE(*static_cast<ScriptingBool*>(mono_object_unbox(Static("Internal_Authenticated"))));
    char* name = mono_string_to_utf8(reinterpret_cast<MonoString*>(Static("Internal_UserName")));
    EXPECT_STREQ(name, "Chef");
    mono_free(name);
    // The same image (or none, where this world has no wrapper class for textures) on every call.
    MonoObject* image = Static("Internal_UserImage");
    EXPECT_EQ(Static("Internal_UserImage"), image);
    if (image != nullptr)
    {
        EXPECT_STREQ(mono_class_get_name(mono_object_get_class(image)), "Texture2D");
    }

    // A second request answers at once.
    SetStaticInt("authenticateResult", -1);
    Static("Internal_Authenticate");
    EXPECT_EQ(StaticInt("authenticateResult"), 1);
}

TEST_F(GameCenterBindingTest, RecordsArriveWithTheirFieldsFromAWorkerThread)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    service.players["p1"] = GameServicePlayer{"Ann", "p1", GameServicePhoto()};
    service.players["p2"] = GameServicePlayer{"Bob", "p2", GameServicePhoto()};
    GameServiceAchievement achievement;
    achievement.identifier = "soup";
    achievement.percentComplete = 42.5;
    achievement.lastReportedDate = 1700000000;
    service.achievements = {achievement};

    void* ids[] = {Strings({"p1", "p2"})};
    Static("Internal_LoadUsers", 1, ids);
    Static("Internal_LoadAchievements");
    Settle();
    EXPECT_EQ(Deliveries(), "ClearUsers(2) SetUser(0) SetUser(1) AchievementCallbackWrapper(1) SetUserImage(0) "
                            "SetUserImage(1) TriggerUsersCallbackWrapper");

    MonoArray* users = reinterpret_cast<MonoArray*>(StaticObject("users"));
    ASSERT_EQ(mono_array_length(users), 2u);
    MonoClass* profileClass = m_Mono->GetCommonClasses().gcUserProfileData;
    const int nameOffset =
        static_cast<int>(mono_field_get_offset(mono_class_get_field_from_name(profileClass, "userName"))) -
        static_cast<int>(sizeof(MonoObject));
    const int elementSize = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(users)));
    char* second = mono_array_addr_with_size(users, elementSize, 1);
    char* bob = mono_string_to_utf8(*reinterpret_cast<MonoString**>(second + nameOffset));
    EXPECT_STREQ(bob, "Bob");
    mono_free(bob);
    EXPECT_EQ(mono_array_length(reinterpret_cast<MonoArray*>(StaticObject("userImages"))), 2u);

    MonoArray* achievements = reinterpret_cast<MonoArray*>(StaticObject("achievements"));
    ASSERT_EQ(mono_array_length(achievements), 1u);
    MonoClass* achievementClass = m_Mono->GetCommonClasses().gcAchievementData;
    char* first = mono_array_addr_with_size(
        achievements, mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(achievements))), 0);
    const int percentOffset =
        static_cast<int>(mono_field_get_offset(mono_class_get_field_from_name(achievementClass, "m_PercentCompleted"))) -
        static_cast<int>(sizeof(MonoObject));
    const int dateOffset =
        static_cast<int>(mono_field_get_offset(mono_class_get_field_from_name(achievementClass, "m_LastReportedDate"))) -
        static_cast<int>(sizeof(MonoObject));
    EXPECT_EQ(*reinterpret_cast<double*>(first + percentOffset), 42.5);
    EXPECT_EQ(*reinterpret_cast<int*>(first + dateOffset), 1700000000);

    // Each pass runs on a new worker thread that attaches for its calls and detaches after them: more
    // passes than the attach table has entries all reach scripts.
    List()->Clear();
    for (int pass = 0; pass < kMaxAttachedScriptThreads + 2; ++pass)
    {
        Static("Internal_LoadAchievements");
        RunGameServiceCompletions();
    }
    EXPECT_EQ(Deliveries(), "AchievementCallbackWrapper(1) AchievementCallbackWrapper(1) AchievementCallbackWrapper(1) "
                            "AchievementCallbackWrapper(1) AchievementCallbackWrapper(1) AchievementCallbackWrapper(1)");

    // A null id array counts as empty: the trigger alone.
    List()->Clear();
    void* none[] = {nullptr};
    Static("Internal_LoadUsers", 1, none);
    Settle();
    EXPECT_EQ(Deliveries(), "TriggerUsersCallbackWrapper");
}

TEST_F(GameCenterBindingTest, ProgressScoresAndResetAnswerThroughTheQueue)
{
    GameServiceAchievement cached;
    cached.identifier = "soup";
    cached.percentComplete = 60.0;
    GetGameServiceConfiguration().achievements = {cached};
    double fifty = 50.0;
    void* progress[] = {mono_string_new(mono_domain_get(), "soup"), &fifty};
    Static("Internal_ReportProgress", 2, progress);
    int64_t score = 5000000000LL;
    void* report[] = {&score, mono_string_new(mono_domain_get(), "dishes")};
    Static("Internal_ReportScore", 2, report);
    Static("Internal_ResetAllAchievements");
    ScriptingBool banner = 1;
    void* bannerArgument[] = {&banner};
    Static("Internal_ShowDefaultAchievementBanner", 1, bannerArgument);
    EXPECT_TRUE(GameCenterGetShowDefaultBanner());
    Settle();
    // The progress report filled the cache first, so its answer was queued first.
    EXPECT_EQ(Deliveries(), "ProgressCallbackWrapper(0) ScoreCallbackWrapper(1) TriggerResetAchievementCallback(1)");
    EXPECT_EQ(GetGameServiceRequests().reportedScores,
              (std::vector<std::pair<std::string, int64_t>>{{"dishes", 5000000000LL}}));

    int scope = 1;
    void* specific[] = {mono_string_new(mono_domain_get(), "dishes"), &scope};
    Static("Internal_ShowSpecificLeaderboardUI", 2, specific);
    Static("Internal_ShowLeaderboardUI");
    Static("Internal_ShowAchievementsUI");
    EXPECT_EQ(GetGameServiceRequests().leaderboardScreens,
              (std::vector<std::pair<std::string, int>>{{"dishes", 1}, {"", -1}}));
    EXPECT_EQ(GetGameServiceRequests().achievementScreens, 1);
}

TEST_F(GameCenterBindingTest, LeaderboardsKeepTheirHolderUntilTheLoadIsDelivered)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    GameServiceScore score;
    score.category = "dishes";
    score.value = 12;
    service.scores = {score, score};
    service.hasLocalPlayerScore = true;
    service.localPlayerScore = score;
    service.maxRange = 80;
    service.leaderboardTitle = "Dishes";

    MonoObject* board = mono_object_new(mono_domain_get(), mono_get_object_class());
    MonoObject* leaderboard = mono_object_new(mono_domain_get(), m_Leaderboard);
    void* constructor[] = {board};
    Invoke(m_Leaderboard, leaderboard, ".ctor", 1, constructor);
    EXPECT_FALSE(*static_cast<ScriptingBool*>(mono_object_unbox(Invoke(m_Leaderboard, leaderboard, "Loading", 0, nullptr))));

    int from = 1, count = 10, playerScope = 0, timeScope = 2;
    void* load[] = {mono_string_new(mono_domain_get(), "dishes"), &from, &count, &playerScope, &timeScope};
    Invoke(m_Leaderboard, leaderboard, "Internal_LoadScores", 5, load);
    // A second load frees the first holder; its pending load still completes.
    void* withUsers[] = {mono_string_new(mono_domain_get(), "dishes"), &timeScope, Strings({"p1"})};
    Invoke(m_Leaderboard, leaderboard, "Internal_LoadScoresWithUsers", 3, withUsers);
    EXPECT_TRUE(*static_cast<ScriptingBool*>(mono_object_unbox(Invoke(m_Leaderboard, leaderboard, "Loading", 0, nullptr))));
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 2);
    Invoke(m_Leaderboard, leaderboard, "Dispose", 0, nullptr);
    Invoke(m_Leaderboard, leaderboard, "Dispose", 0, nullptr);
    EXPECT_FALSE(*static_cast<ScriptingBool*>(mono_object_unbox(Invoke(m_Leaderboard, leaderboard, "Loading", 0, nullptr))));
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 2);

    Settle();
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 0);
    EXPECT_EQ(Deliveries(), "LeaderboardCallbackWrapper(1) LeaderboardCallbackWrapper(1)");
    ASSERT_EQ(GetGameServiceRequests().scoreLoads.size(), 2u);
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[1].rangeLength, 10);
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[1].playerIDs, std::vector<std::string>{"p1"});

    auto field = [&](const char* name) { return mono_class_get_field_from_name(m_Leaderboard, name); };
    MonoArray* scores = nullptr;
    mono_field_get_value(leaderboard, field("scores"), &scores);
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(mono_array_length(scores), 2u);
    uint32_t maxRange = 0;
    mono_field_get_value(leaderboard, field("maxRange"), &maxRange);
    EXPECT_EQ(maxRange, 80u);
    ScriptingBool hasLocal = 0;
    mono_field_get_value(leaderboard, field("hasLocalScore"), &hasLocal);
    EXPECT_TRUE(hasLocal);
    MonoString* title = nullptr;
    mono_field_get_value(leaderboard, field("title"), &title);
    char* text = mono_string_to_utf8(title);
    EXPECT_STREQ(text, "Dishes");
    mono_free(text);
}
} // namespace
