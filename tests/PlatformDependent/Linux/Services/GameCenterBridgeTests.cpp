/*
 * Follows Game Center requests from the bridge's functions through the simulated service to the
 * script side. A request queues a completion in the service. When it runs, it either calls the
 * script sink directly or queues a callback, and DispatchGameCenterCallback delivers one of those
 * per frame. Requests that can be answered at once, such as a repeated authentication, skip the
 * service. The sink and the dispatch hook keep separate lists, so each test can tell the direct
 * route from the queued one, and the bridge, service and queues are reset around each test.
 */
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/Services/GameCenterBridge.h"
#include "PlatformDependent/Linux/Services/GameService.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "tests/LogCapture.h"

namespace
{
// Records every call the bridge makes at once, with whether it ran off the main thread, and hands out
// numbered image handles, counting the live ones.
class RecordingSink : public GameCenterScriptSink
{
public:
    std::vector<std::string> calls;
    std::set<GameCenterObjectHandle> liveImages;
    int imagesMade = 0;
    int releasedObjects = 0;
    // Taken when the sink is constructed as a member of the fixture, on the thread that runs the
    // test. Record compares against it later.
    std::thread::id mainThread = std::this_thread::get_id();

    // Completions may run on a worker thread, so the list is guarded, and a call from a thread
    // other than the test's gets the suffix " [worker]".
    void Record(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        calls.push_back(call + (std::this_thread::get_id() == mainThread ? "" : " [worker]"));
    }
    void CallWithInt(const char* method, int value) override { Record(std::string(method) + "(" + std::to_string(value) + ")"); }
    void CallWithProfile(const char* method, const GcUserProfileRecord& record, int index) override
    {
        // "/image" appears only when the record already carries an image, which separates records
        // with a picture from those whose picture follows in a later call.
        Record(std::string(method) + "(" + record.userName + "/" + record.userID + "/" + std::to_string(record.isFriend) +
               (record.image != 0 ? "/image" : "") + ", " + std::to_string(index) + ")");
    }
    void CallWithDescription(const char* method, const GcAchievementDescriptionRecord& record, int index) override
    {
        Record(std::string(method) + "(" + record.identifier + "/" + std::to_string(record.points) + ", " +
               std::to_string(index) + ")");
    }
    void CallWithImage(const char* method, GameCenterObjectHandle image, int index) override
    {
        Record(std::string(method) + "(" + (image != 0 ? "image" : "null") + ", " + std::to_string(index) + ")");
    }
    void CallWithAchievements(const char* method, const std::vector<GcAchievementRecord>& records) override
    {
        std::ostringstream text;
        text << method << "[";
        for (const auto& record : records)
            text << record.identifier << ":" << record.percentCompleted << ":" << record.completed << ":"
                 << record.lastReportedDate << ";";
        Record(text.str() + "]");
    }
    void CallWithScores(const char* method, const std::vector<GcScoreRecord>& records) override
    {
        std::ostringstream text;
        text << method << "[";
        for (const auto& record : records)
            text << record.category << ":" << record.value << ":" << record.playerID << ":" << record.rank << ";";
        Record(text.str() + "]");
    }
    void DeliverLeaderboard(GameCenterObjectHandle leaderboard, const std::vector<GcScoreRecord>& scores,
                            bool hasLocalScore, const GcScoreRecord& localScore, uint32_t maxRange,
                            const std::string& title) override
    {
        Record("Leaderboard " + std::to_string(leaderboard) + " scores " + std::to_string(scores.size()) +
               (hasLocalScore ? " local " + std::to_string(localScore.value) : " no local") + " max " +
               std::to_string(maxRange) + " " + title);
    }
    // Handles start at 1001, so they are never 0, which stands for no image, and do not collide
    // with the leaderboard object 7 used below.
    GameCenterObjectHandle NewImage(int width, int height, bool blank) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        ++imagesMade;
        const GameCenterObjectHandle handle = 1000 + imagesMade;
        liveImages.insert(handle);
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height) + (blank ? " blank" : ""));
        return handle;
    }
    // A handle that is not a live image counts as a released object. That is how the release of a
    // leaderboard's script object is noticed.
    void ReleaseHandle(GameCenterObjectHandle handle) override
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (liveImages.erase(handle) == 0)
            ++releasedObjects;
    }
    std::vector<std::string> sizes;

private:
    std::mutex m_Lock;
};

// The hook is a plain function with no user data, so it reaches the running fixture's list through
// this pointer, which SetUp fills in before installing the hook.
std::vector<std::string>* s_Dispatched = nullptr;

void RecordDispatch(const char* method, int argument)
{
    // The marker for no argument is printed as "()", so it cannot be mistaken for a callback that
    // received a number.
    s_Dispatched->push_back(std::string(method) +
                            (argument == kGameCenterNoArgument ? "()" : "(" + std::to_string(argument) + ")"));
}

class GameCenterBridgeTest : public ::testing::Test
{
protected:
    RecordingSink m_Sink;
    std::vector<std::string> m_Dispatched;

    void SetUp() override
    {
        ResetGameService();
        ClearPlatformMessageQueues();
        SetGameCenterScriptSink(&m_Sink);
        s_Dispatched = &m_Dispatched;
        SetGameCenterCallbackHook(&RecordDispatch);
        // Sets the system version that the tests run under unless they choose another; several
        // paths of the bridge depend on it.
        SetSystemVersion("6.0");
    }
    void TearDown() override
    {
        // The bridge is reset while the sink is still attached. The sink and the hook are then
        // detached, because they lead to members of this fixture that are about to be destroyed.
        ResetGameCenterBridge();
        SetGameCenterScriptSink(nullptr);
        SetGameCenterCallbackHook(nullptr);
        ClearPlatformMessageQueues();
        ResetGameService();
        SetSystemVersion("");
    }
    // Runs the completions, then frames until the social-callback queue is empty.
    void Settle()
    {
        // Completions are what fill the callback queue, so they have to run before it is drained.
        RunGameServiceCompletions();
        while (GetQueuedGameCenterCallbackCount() > 0)
            DispatchGameCenterCallback();
    }
    void Authenticate()
    {
        GameCenterAuthenticate(GetGameCenterLocalUser());
        Settle();
        // Forgets the calls of the authentication itself, so a test that needs a signed-in user
        // sees only what its own requests cause.
        m_Sink.calls.clear();
        m_Dispatched.clear();
    }
};

TEST_F(GameCenterBridgeTest, WithoutTheServiceAuthenticationFailsBeforeTheCallReturns)
{
    const char* versions[] = {"4.0", "6.0"};
    for (const char* version : versions)
    {
        ResetGameCenterBridge();
        SetSystemVersion(version);
        // Each version lacks something different: 4.0 has the player class but is too old, and 6.0
        // is new enough but lacks the class. Either one is enough to count as unsupported.
        GetGameServiceConfiguration().hasLocalPlayerClass = std::string(version) != "6.0";
        GetGameServiceConfiguration().localPlayer.alias = "Chef";
        m_Sink.calls.clear();
        LogCapture log;
        GameCenterLocalUser& user = GetGameCenterLocalUser();
        GameCenterAuthenticate(user);
        // The answer goes straight to the sink on the calling thread, hence no worker suffix, and
        // no completion is left pending.
        EXPECT_EQ(m_Sink.calls, std::vector<std::string>{"AuthenticateCallbackWrapper(0)"}) << version;
        EXPECT_EQ(log.Console(), "Warning, GameCenter is not supported on this device\n") << version;
        EXPECT_EQ(GetPendingGameServiceCompletionCount(), 0u);
        EXPECT_FALSE(GameCenterIsAuthenticated(user));
        // The service does have the alias "Chef", but without support the bridge returns an empty
        // name and does not pass it on.
        EXPECT_EQ(GameCenterGetUserName(user), "");
        EXPECT_EQ(GameCenterGetUserID(user), "");
        EXPECT_FALSE(GameCenterIsUnderage(user));
    }
}

TEST_F(GameCenterBridgeTest, AuthenticationCompletesOnAWorkerAndIsQueued)
{
    GetGameServiceConfiguration().localPlayer.alias = "Chef";
    // The width is cut and not rounded: 48.7 becomes 48 in the size "48x32". The height is not set
    // here, so 32 is the photo's default.
    GetGameServiceConfiguration().localPlayer.photo.width = 48.7f;
    GameCenterLocalUser& user = GetGameCenterLocalUser();
    EXPECT_EQ(GameCenterGetUserName(user), "Chef");
    LogCapture log;
    GameCenterAuthenticate(user);
    EXPECT_TRUE(m_Sink.calls.empty());
    // Two completions run although one request was made: the authentication and the photo load it
    // queues. One call runs both, including the one added on the way.
    EXPECT_EQ(RunGameServiceCompletions(), 2u);
    EXPECT_EQ(log.Console(), "User authenticated (>iOS5)\n");
    EXPECT_EQ(m_Sink.sizes, std::vector<std::string>{"48x32"});
    EXPECT_NE(user.image, 0u);
    // The completions have finished, but their callback only waits in the queue; it takes a
    // frame's dispatch to deliver it.
    EXPECT_TRUE(m_Dispatched.empty());
    DispatchGameCenterCallback();
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"AuthenticateCallbackWrapper(1)"});
    EXPECT_TRUE(GameCenterIsAuthenticated(user));

    // A second request answers at once.
    GameCenterAuthenticate(user);
    EXPECT_EQ(m_Sink.calls, std::vector<std::string>{"AuthenticateCallbackWrapper(1)"});
    EXPECT_EQ(GetPendingGameServiceCompletionCount(), 0u);
}

// The player's pace: before each frame the oldest completion runs on the main thread, then the frame
// delivers one queued callback. Completions a completion queues (the photos) wait behind the ones before
// them, and nothing runs off the main thread.
TEST_F(GameCenterBridgeTest, OnTheMainThreadOneCompletionRunsPerFrame)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    service.players["p1"] = GameServicePlayer{"Ann", "p1", GameServicePhoto()};
    service.players["p2"] = GameServicePlayer{"Bob", "p2", GameServicePhoto()};
    GameCenterLocalUser& user = GetGameCenterLocalUser();
    GameCenterAuthenticate(user);
    GameCenterLoadUsers({"p1", "p2"});
    GameCenterReportScore(10, "dishes");
    std::vector<std::string> frames;
    // Frame 1 runs the authentication, which puts the user's own photo behind the player list and
    // the score already waiting. That photo therefore loads in frame 4, and only then is the
    // authentication callback delivered, after the score's callback in frame 3.
    for (int frame = 0; frame < 8; ++frame)
    {
        const bool ran = RunNextGameServiceCompletion();
        DispatchGameCenterCallback();
        std::string text = ran ? "ran" : "idle";
        // Direct calls are written before dispatched ones, which come after " -> ". Both lists are
        // cleared per frame so that each string holds one frame's work.
        for (const std::string& call : m_Sink.calls)
            text += " " + call;
        for (const std::string& callback : m_Dispatched)
            text += " -> " + callback;
        m_Sink.calls.clear();
        m_Dispatched.clear();
        frames.push_back(text);
    }
    // Loading the two players in frame 2 queues two photo loads, which run in frames 5 and 6. The
    // users trigger comes with the last photo, so the script is told once the pictures are there.
    EXPECT_EQ(frames, (std::vector<std::string>{
                          "ran",
                          "ran ClearUsers(2) SetUser(Ann/p1/0, 0) SetUser(Bob/p2/0, 1)",
                          "ran -> ScoreCallbackWrapper(1)",
                          "ran -> AuthenticateCallbackWrapper(1)",
                          "ran SetUserImage(image, 0)",
                          "ran SetUserImage(image, 1) -> TriggerUsersCallbackWrapper()",
                          "idle",
                          "idle",
                      }));
    EXPECT_TRUE(GameCenterIsAuthenticated(user));
    EXPECT_EQ(GetPendingGameServiceCompletionCount(), 0u);

    // What is still pending at shutdown is dropped unrun.
    GameCenterReportScore(11, "dishes");
    // Dropping the completion also means that its callback is never queued, so the reported score
    // gets no answer.
    DropGameServiceCompletions();
    EXPECT_FALSE(RunNextGameServiceCompletion());
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 0u);
}

TEST_F(GameCenterBridgeTest, AuthenticationOutcomesByErrorAndSystem)
{
    struct Case
    {
        const char* version;
        bool fail;
        bool photoError;
        const char* console;
        const char* callback;
        const char* imageSize;
    };
    // An empty image size means that no image is made, as when authentication fails. With 4.3 a
    // blank 76 by 76 image is used. A failed photo load does not fail the authentication: the
    // callback still carries 1, and the blank image takes the photo's place.
    const Case cases[] = {
        {"4.3", false, false, "User authenticated\n", "AuthenticateCallbackWrapper(1)", "76x76 blank"},
        {"6.0", true, false, "Failed to authenticate local user offline\n", "AuthenticateCallbackWrapper(0)", ""},
        {"6.0", false, true,
         "User authenticated (>iOS5)\nFailed to download image: no photo\nThe user probably does not have a "
         "profile photo set up\n",
         "AuthenticateCallbackWrapper(1)", "76x76 blank"},
    };
    for (const Case& c : cases)
    {
        // Both resets come before the settings below, because resetting the service also restores
        // its configuration. An authenticated user left from the case before would be answered at
        // once and would make no image.
        ResetGameCenterBridge();
        ResetGameService();
        m_Sink.sizes.clear();
        m_Dispatched.clear();
        SetSystemVersion(c.version);
        GetGameServiceConfiguration().authenticateError.failed = c.fail;
        GetGameServiceConfiguration().authenticateError.localizedDescription = "offline";
        GameServicePhoto& photo = GetGameServiceConfiguration().localPlayer.photo;
        photo.error.failed = c.photoError;
        photo.error.code = 3;
        photo.error.localizedDescription = "no photo";
        photo.present = !c.photoError;
        LogCapture log;
        GameCenterAuthenticate(GetGameCenterLocalUser());
        Settle();
        EXPECT_EQ(log.Console(), c.console) << c.version << c.fail;
        EXPECT_EQ(m_Dispatched, std::vector<std::string>{c.callback}) << c.version << c.fail;
        EXPECT_EQ(m_Sink.sizes, c.imageSize[0] ? std::vector<std::string>{c.imageSize} : std::vector<std::string>{});
    }
}

TEST_F(GameCenterBridgeTest, QueuedCallbacksArriveOnePerFrameInOrder)
{
    GameCenterReportScore(10, "dishes");
    GameCenterResetAllAchievements();
    RunGameServiceCompletions();
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 2u);
    DispatchGameCenterCallback();
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"ScoreCallbackWrapper(1)"});
    DispatchGameCenterCallback();
    EXPECT_EQ(m_Dispatched, (std::vector<std::string>{"ScoreCallbackWrapper(1)", "TriggerResetAchievementCallback(1)"}));
    // With the queue empty a further dispatch does nothing, so calling it on each frame is fine.
    DispatchGameCenterCallback();
    EXPECT_EQ(m_Dispatched.size(), 2u);
    EXPECT_EQ(GetGameServiceRequests().reportedScores,
              (std::vector<std::pair<std::string, int64_t>>{{"dishes", 10}}));
}

TEST_F(GameCenterBridgeTest, ProgressIsReportedOnlyAboveTheCachedPercent)
{
    // The service already holds 60 percent for "soup". A report of 50 is answered with 0 and not
    // sent, while 70 is above 60 and goes out.
    GameServiceAchievement cached;
    cached.identifier = "soup";
    cached.percentComplete = 60.0;
    GetGameServiceConfiguration().achievements = {cached};
    LogCapture log;
    // The first report fills the cache first.
    GameCenterReportProgress("soup", 50.0);
    Settle();
    EXPECT_EQ(log.Console(), "Adding to cache soup - 60.000000\nLooking for soup, cache count is 1\nAlready reported soup\n");
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"ProgressCallbackWrapper(0)"});
    EXPECT_TRUE(GetGameServiceRequests().reportedAchievements.empty());

    log.Clear();
    m_Dispatched.clear();
    // The cache was filled by the first report, so the log starts with the lookup and shows no
    // second fill.
    GameCenterReportProgress("soup", 70.0);
    Settle();
    EXPECT_EQ(log.Console(), "Looking for soup, cache count is 1\nReporting achievement soup, with 70.000000\n");
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"ProgressCallbackWrapper(1)"});

    // A new identifier is cached before its report completes: the same value again is refused at once.
    GameCenterSetShowDefaultBanner(true);
    m_Dispatched.clear();
    GameCenterReportProgress("salad", 20.0);
    GameCenterReportProgress("salad", 20.0);
    // No completion has run yet, so the one queued callback is the refusal of the second report.
    // That is why the 0 arrives ahead of the 1 for the first report.
    EXPECT_EQ(GetQueuedGameCenterCallbackCount(), 1u);
    Settle();
    EXPECT_EQ(m_Dispatched, (std::vector<std::string>{"ProgressCallbackWrapper(0)", "ProgressCallbackWrapper(1)"}));
    ASSERT_EQ(GetGameServiceRequests().reportedAchievements.size(), 2u);
    EXPECT_EQ(GetGameServiceRequests().reportedAchievements[1].first, "salad");
    EXPECT_EQ(GetGameServiceRequests().reportedBanners, (std::vector<bool>{false, true}));
}

TEST_F(GameCenterBridgeTest, AFailedCacheFillStillAnswersTheReport)
{
    // Without a cache there is no percentage to compare. The log holds only the failure, so the
    // report does not reach the lookup, but the script still receives its 0.
    GetGameServiceConfiguration().achievementsError.failed = true;
    LogCapture log;
    GameCenterReportProgress("soup", 10.0);
    Settle();
    EXPECT_EQ(log.Console(), "Failed to populate achievement cache\n");
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"ProgressCallbackWrapper(0)"});
}

TEST_F(GameCenterBridgeTest, UsersAndFriendsArriveSizeRecordsImagesThenTrigger)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    service.players["p1"] = GameServicePlayer{"Ann", "p1", GameServicePhoto()};
    service.players["p2"] = GameServicePlayer{"Bob", "p2", GameServicePhoto()};
    service.friendIDs = {"p2"};

    GameCenterLoadUsers({"p1", "p2"});
    Settle();
    // The array is sized first, then filled by index, and the images follow. The user records
    // carry no image of their own, so "/image" is absent. The trigger takes the queued route and
    // therefore arrives after these direct calls.
    EXPECT_EQ(m_Sink.calls, (std::vector<std::string>{"ClearUsers(2) [worker]", "SetUser(Ann/p1/0, 0) [worker]",
                                                      "SetUser(Bob/p2/0, 1) [worker]", "SetUserImage(image, 0) [worker]",
                                                      "SetUserImage(image, 1) [worker]"}));
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"TriggerUsersCallbackWrapper()"});
    // The images handed to the calls are released again.
    EXPECT_TRUE(m_Sink.liveImages.empty());

    m_Sink.calls.clear();
    m_Dispatched.clear();
    LogCapture log;
    // Without an authenticated user the request is refused on the spot with 0, on the calling
    // thread and without asking the service.
    GameCenterLoadFriends(GetGameCenterLocalUser());
    EXPECT_EQ(m_Sink.calls, std::vector<std::string>{"FriendsCallbackWrapper(0)"});
    EXPECT_EQ(log.Console(), "Must authenticate first\n");

    Authenticate();
    // Changed only after the authentication, which ran under 6.0. Here the friend's record already
    // carries an image and no separate image call follows, unlike the users above.
    SetSystemVersion("4.3");
    GameCenterLoadFriends(GetGameCenterLocalUser());
    Settle();
    EXPECT_EQ(m_Sink.calls, (std::vector<std::string>{"ClearFriends(1) [worker]", "SetFriends(Bob/p2/1/image, 0) [worker]"}));
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"TriggerFriendsCallbackWrapper(1)"});

    // No ids, unknown ids: the trigger alone.
    m_Sink.calls.clear();
    m_Dispatched.clear();
    log.Clear();
    // Both loads end in a trigger, so the script is not left waiting. The error is logged once for
    // the two, and neither touches the user array.
    GameCenterLoadUsers({});
    GameCenterLoadUsers({"nobody"});
    Settle();
    EXPECT_TRUE(m_Sink.calls.empty());
    EXPECT_EQ(log.Console(), "Error while loading user list\n");
    EXPECT_EQ(m_Dispatched, (std::vector<std::string>{"TriggerUsersCallbackWrapper()", "TriggerUsersCallbackWrapper()"}));
}

TEST_F(GameCenterBridgeTest, AchievementsAndDescriptionsFillTheirRecords)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    GameServiceAchievement done;
    done.identifier = "soup";
    done.percentComplete = 100.0;
    done.completed = true;
    done.lastReportedDate = 1700000000;
    service.achievements = {done};
    GameServiceAchievementDescription first;
    first.identifier = "soup";
    first.maximumPoints = 10;
    // A copy, so both descriptions are worth 10 points and differ only in the identifier and the
    // failing image.
    GameServiceAchievementDescription second = first;
    second.identifier = "salad";
    second.imageError.failed = true;
    service.descriptions = {first, second};

    LogCapture log;
    GameCenterLoadAchievements();
    GameCenterLoadAchievementDescriptions();
    Settle();
    // The failed image costs just its own call: "salad" still gets its record at index 1, and the
    // trigger still comes. The indices stay tied to the descriptions, not to the images that
    // succeeded.
    EXPECT_EQ(m_Sink.calls,
              (std::vector<std::string>{"AchievementCallbackWrapper[soup:100:1:1700000000;] [worker]",
                                        "ClearAchievementDescriptions(2) [worker]",
                                        "SetAchievementDescription(soup/10, 0) [worker]",
                                        "SetAchievementDescription(salad/10, 1) [worker]",
                                        "SetAchievementDescriptionImage(image, 0) [worker]"}));
    // The loaded achievements were handed directly to the sink, so only the descriptions' trigger
    // passes through the queue.
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"TriggerAchievementDescriptionCallback()"});
    EXPECT_NE(log.Console().find("Achievements loaded 1\n"), std::string::npos);
    EXPECT_NE(log.Console().find("Failed to load achievement image nr 1\n"), std::string::npos);

    // Failures: an empty array at once; the descriptions' two callbacks queued.
    m_Sink.calls.clear();
    m_Dispatched.clear();
    // The configuration is held by reference, so setting these flags affects the loads that follow
    // without another setup step.
    service.achievementsError.failed = true;
    service.descriptionsError.failed = true;
    GameCenterLoadAchievements();
    GameCenterLoadAchievementDescriptions();
    Settle();
    EXPECT_EQ(m_Sink.calls, std::vector<std::string>{"AchievementCallbackWrapper[] [worker]"});
    EXPECT_EQ(m_Dispatched, (std::vector<std::string>{"ClearAchievementDescriptions(0)",
                                                      "TriggerAchievementDescriptionCallback()"}));
}

TEST_F(GameCenterBridgeTest, ScoreLoadsDeliverToTheCallerOrTheLeaderboard)
{
    GameServiceConfiguration& service = GetGameServiceConfiguration();
    GameServiceScore score;
    score.category = "dishes";
    // Larger than 2147483647, so a step that narrowed the score to 32 bits would change the text
    // expected below.
    score.value = 5000000000LL;
    score.playerID = "p1";
    score.rank = 1;
    service.scores = {score};
    service.maxRange = 40;
    service.leaderboardTitle = "Dishes";

    GameCenterLoadScores("dishes");
    Settle();
    EXPECT_EQ(m_Sink.calls, std::vector<std::string>{"ScoreLoaderCallbackWrapper[dishes:5000000000:p1:1;] [worker]"});
    ASSERT_EQ(GetGameServiceRequests().scoreLoads.size(), 1u);
    // A load without a holder names only the category; the range length and time scope recorded
    // here are what the bridge fills in.
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[0].rangeLength, 1);
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[0].timeScope, 2);

    // A holder freed before its load completes keeps its managed leaderboard until the delivery.
    m_Sink.calls.clear();
    LogCapture log;
    GameCenterLeaderboardHolder* holder = new GameCenterLeaderboardHolder;
    holder->CreateLeaderboardForPlayers({"p1", "p2"});
    // 7 is the handle by which the delivery names the leaderboard. The sink did not make it as an
    // image, so its release is counted in releasedObjects.
    holder->SetScriptingObject(7);
    EXPECT_FALSE(holder->IsLoading());
    holder->LoadScores("dishes", 1, 10, 0, 1);
    EXPECT_TRUE(holder->IsLoading());
    // The load is still pending when the holder goes away. The completion needs the holder's
    // state, so one state stays alive and object 7 is not released until the scores have been
    // delivered.
    holder->ReleaseLeaderboard();
    delete holder;
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 1);
    EXPECT_EQ(m_Sink.releasedObjects, 0);
    Settle();
    // A missing local score is logged and reported as "no local", but the load still succeeds and
    // its callback carries 1.
    EXPECT_EQ(m_Sink.calls, std::vector<std::string>{"Leaderboard 7 scores 1 no local max 40 Dishes [worker]"});
    EXPECT_NE(log.Console().find("No local player score found\n"), std::string::npos);
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"LeaderboardCallbackWrapper(1)"});
    EXPECT_EQ(GetLiveLeaderboardHolderStateCount(), 0);
    EXPECT_EQ(m_Sink.releasedObjects, 1);
    // The second recorded load is the holder's. It carries the two players given when the
    // leaderboard was created, though LoadScores was not passed them.
    EXPECT_EQ(GetGameServiceRequests().scoreLoads[1].playerIDs, (std::vector<std::string>{"p1", "p2"}));

    // A failed load answers 0 through the queue and delivers nothing to the leaderboard.
    m_Sink.calls.clear();
    m_Dispatched.clear();
    service.scoresError.failed = true;
    {
        // This holder outlives its load, so IsLoading can be checked afterwards: a failure must
        // clear it as well, or the leaderboard would seem to load forever.
        GameCenterLeaderboardHolder failing;
        failing.CreateLeaderboard();
        failing.LoadScores("dishes", 1, 10, 0, 2);
        Settle();
        EXPECT_FALSE(failing.IsLoading());
    }
    EXPECT_TRUE(m_Sink.calls.empty());
    EXPECT_EQ(m_Dispatched, std::vector<std::string>{"LeaderboardCallbackWrapper(0)"});
}

TEST_F(GameCenterBridgeTest, TheUserImageBeforeAuthenticationIsMadeOnce)
{
    GameCenterLocalUser& user = GetGameCenterLocalUser();
    // The first call makes a blank image and keeps it with the user, so the second call returns
    // the same handle and the sink has made just one.
    const GameCenterObjectHandle first = GameCenterGetUserImage(user);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(GameCenterGetUserImage(user), first);
    EXPECT_EQ(m_Sink.imagesMade, 1);
    // Authentication replaces it with the photo and releases the blank one.
    GameCenterAuthenticate(user);
    Settle();
    EXPECT_NE(GameCenterGetUserImage(user), first);
    // Two images have been made by now, the blank one and the photo. One live image means that the
    // blank one was given back when it was replaced.
    EXPECT_EQ(m_Sink.liveImages.size(), 1u);
}
} // namespace
