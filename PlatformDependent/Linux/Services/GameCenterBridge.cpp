/*
 * Carries game service requests from the script side to the service and brings the answers back. A
 * request is usually noted in the service's request record and a completion is queued; when the
 * completion runs, it reads the service configuration for the result or error. Data goes to the
 * script sink directly, while most closing callbacks are queued by name, so the script hears of
 * the end after its data was handed over. The local user, the achievement cache and the image
 * counters live in one shared state until ResetGameCenterBridge clears them. Image handles made
 * here are released once the sink has received them, except the local user's, which is kept.
 */
#include "PlatformDependent/Linux/Services/GameCenterBridge.h"

#include <atomic>
#include <map>
#include <mutex>

#include "PlatformDependent/Linux/PlatformMessageQueue.h"
#include "PlatformDependent/Linux/Services/GameService.h"
#include "PlatformDependent/Linux/SystemVersion.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Width and height of the blank images, and also of the achievement images made in
// GameCenterLoadAchievementDescriptions.
const int kBlankImageSize = 76;

// Not owned: nothing here deletes it, so the installer must keep the sink alive until it is
// replaced or set to null.
GameCenterScriptSink* s_Sink = nullptr;

// What outlasts a single request. It is reached through State(), also from queued completions,
// which therefore need not capture it.
struct BridgeState
{
    // Made by the first GetGameCenterLocalUser call and destroyed by ResetGameCenterBridge, so a
    // reference to the user must not be kept across a reset.
    std::unique_ptr<GameCenterLocalUser> localUser;
    // The achievement cache by identifier; absent until the first load or report.
    std::unique_ptr<std::map<std::string, GameServiceAchievement>> cache;
    // Guards both the cache pointer and the map behind it. It is not recursive, so a function that
    // takes it must not be called while it is held.
    std::mutex cacheLock;
    bool showDefaultBanner = false;
    // Completion counters: shared by concurrent completions, so counted atomically.
    std::atomic<int> photoCounter{0};
    // Counts finished achievement images, failed ones included, and goes back to 0 when the last
    // one of a load is done.
    std::atomic<int> imageCounter{0};
};

BridgeState& State()
{
    // Built on first use, so it does not depend on the order in which static objects of the
    // program are initialised.
    static BridgeState state;
    return state;
}

bool SystemAtLeast(const char* version)
{
    // An equal version counts as reached: system version 5.0 passes a test for "5.0".
    return CompareVersionsNumerically(GetSystemVersion(), version) >= 0;
}

GameServiceConfiguration& Service()
{
    return GetGameServiceConfiguration();
}

// Photo to texture: a handle of a new texture, blank when there is no photo.
GameCenterObjectHandle PhotoToImage(const GameServicePhoto& photo)
{
    // A failed download can still come with a photo. Then the error is logged and the photo's own
    // size is used; a blank image is made only when no photo is present.
    if (photo.error.failed)
    {
        ConsolePrintf("Failed to download image: %s\n", photo.error.localizedDescription.c_str());
        if (photo.error.code == 3)
            ConsolePrintf("The user probably does not have a profile photo set up\n");
        if (!photo.present)
            return GetGameCenterScriptSink().NewImage(kBlankImageSize, kBlankImageSize, true);
        ConsolePrintf("Using cached image\n");
    }
    else if (!photo.present)
        return GetGameCenterScriptSink().NewImage(kBlankImageSize, kBlankImageSize, true);
    return GetGameCenterScriptSink().NewImage(static_cast<int>(photo.width), static_cast<int>(photo.height), false);
}

void SetLocalUserImage(GameCenterObjectHandle image)
{
    // Releases the image held before, as the user owns exactly one handle. The user is looked up
    // here and not passed in, because it may have been made anew since the request was queued.
    GameCenterLocalUser& user = GetGameCenterLocalUser();
    if (user.image != 0)
        GetGameCenterScriptSink().ReleaseHandle(user.image);
    user.image = image;
}

void TriggerCallback(bool friends)
{
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper", kGameCenterNoArgument);
}

// Sends the list to the script: the clear call with the count, then one profile per player, then
// the photos. From system version 5.0 each photo arrives in a completion of its own, and the last
// one triggers the callback. On older versions the profile already carries a blank image and the
// callback is triggered right after the loop.
void ProcessUsers(const std::vector<GameServicePlayer>& players, bool friends)
{
    GameCenterScriptSink& sink = GetGameCenterScriptSink();
    const int count = static_cast<int>(players.size());
    sink.CallWithInt(friends ? "ClearFriends" : "ClearUsers", count);
    const bool photos = SystemAtLeast("5.0");
    for (int i = 0; i < count; ++i)
    {
        GcUserProfileRecord record;
        record.userName = players[i].alias;
        record.userID = players[i].playerID;
        record.isFriend = friends ? 1 : 0;
        if (!photos)
            record.image = sink.NewImage(kBlankImageSize, kBlankImageSize, true);
        // The index i is the player's place in the list announced by the clear call; the photo
        // completion uses the same index to find that entry again.
        sink.CallWithProfile(friends ? "SetFriends" : "SetUser", record, i);
        if (record.image != 0)
            sink.ReleaseHandle(record.image);
        if (photos)
        {
            // Copied because the completion runs after the caller's player list may be gone.
            const GameServicePhoto photo = players[i].photo;
            QueueGameServiceCompletion([photo, i, count, friends] {
                GameCenterScriptSink& completionSink = GetGameCenterScriptSink();
                const GameCenterObjectHandle image = PhotoToImage(photo);
                completionSink.CallWithImage(friends ? "SetFriendImage" : "SetUserImage", image, i);
                if (image != 0)
                    completionSink.ReleaseHandle(image);
                // With three players the counter goes 1, 2, 3, and only the third completion
                // resets it and triggers the callback. A failed photo counts too, since
                // PhotoToImage answers with a blank image, so one failure does not hold back the
                // callback.
                if (++State().photoCounter == count)
                {
                    State().photoCounter = 0;
                    TriggerCallback(friends);
                }
            });
        }
    }
    // No photo completion will trigger the callback in these cases, so it is done here.
    if (count == 0 || !photos)
        TriggerCallback(friends);
}

// Looks the identifiers up in the service's player table and passes on those found, in the order
// asked for. Unknown identifiers are dropped, so indexes sent to the script count found players:
// asking for A, B, C with B unknown gives A index 0 and C index 1. With an empty request, an error
// or nobody found, the callback is still triggered, but no clear call is sent.
void LoadUsersWithCondition(const std::vector<std::string>& playerIDs, bool friends)
{
    if (playerIDs.empty())
    {
        TriggerCallback(friends);
        return;
    }
    QueueGameServiceCompletion([playerIDs, friends] {
        const GameServiceConfiguration& service = Service();
        std::vector<GameServicePlayer> players;
        for (const std::string& id : playerIDs)
        {
            auto it = service.players.find(id);
            if (it != service.players.end())
                players.push_back(it->second);
        }
        if (service.playersError.failed || players.empty())
        {
            ConsolePrintf("Error while loading user list\n");
            TriggerCallback(friends);
            return;
        }
        ProcessUsers(players, friends);
    });
}

GcAchievementRecord ToRecord(const GameServiceAchievement& achievement)
{
    GcAchievementRecord record;
    record.identifier = achievement.identifier;
    record.percentCompleted = achievement.percentComplete;
    record.completed = achievement.completed ? 1 : 0;
    record.hidden = achievement.hidden ? 1 : 0;
    // Goes through int32_t, so the record holds a 32-bit date whatever the width of the source.
    record.lastReportedDate = static_cast<int>(static_cast<int32_t>(achievement.lastReportedDate));
    return record;
}

GcScoreRecord ToRecord(const GameServiceScore& score)
{
    GcScoreRecord record;
    record.category = score.category;
    record.value = score.value;
    record.date = static_cast<int>(static_cast<int32_t>(score.date));
    record.formattedValue = score.formattedValue;
    record.playerID = score.playerID;
    record.rank = score.rank;
    return record;
}

// Notes the report and its banner flag in two parallel lists, so both must be appended together to
// keep the same index. The completion answers 1 for success and 0 for an error.
void SendAchievementReport(const std::string& identifier, double percent, bool banner)
{
    ConsolePrintf("Reporting achievement %s, with %f\n", identifier.c_str(), percent);
    GetGameServiceRequests().reportedAchievements.emplace_back(identifier, percent);
    GetGameServiceRequests().reportedBanners.push_back(banner);
    QueueGameServiceCompletion(
        [] { QueueGameCenterCallback("ProgressCallbackWrapper", Service().reportError.failed ? 0 : 1); });
}

// Sends a report only if it raises the known progress. Without a cache it first queues a load of
// the service's achievements and then calls itself again, this time finding the cache. Each path
// ends in one ProgressCallbackWrapper answer: 0 from here when the load failed or nothing is
// raised, otherwise the one queued by SendAchievementReport.
void ReportProgressWithIdentifier(double percent, const std::string& identifier)
{
    BridgeState& state = State();
    std::unique_lock<std::mutex> lock(state.cacheLock);
    if (!state.cache)
    {
        // Released before queueing, since the completion takes the same lock.
        lock.unlock();
        QueueGameServiceCompletion([percent, identifier] {
            const GameServiceConfiguration& service = Service();
            if (service.achievementsError.failed)
            {
                ConsolePrintf("Failed to populate achievement cache\n");
                // Still answer, so the script's report callback is not left waiting.
                QueueGameCenterCallback("ProgressCallbackWrapper", 0);
                return;
            }
            {
                // This guard ends with its block, before the call below. That call locks the mutex
                // again and would block forever if it were still held.
                std::lock_guard<std::mutex> guard(State().cacheLock);
                State().cache.reset(new std::map<std::string, GameServiceAchievement>);
                for (const GameServiceAchievement& achievement : service.achievements)
                {
                    ConsolePrintf("Adding to cache %s - %f\n", achievement.identifier.c_str(),
                                  achievement.percentComplete);
                    (*State().cache)[achievement.identifier] = achievement;
                }
            }
            ReportProgressWithIdentifier(percent, identifier);
        });
        return;
    }
    // Valid only while the lock is held, because a load or a reset can replace the map.
    std::map<std::string, GameServiceAchievement>& cache = *state.cache;
    ConsolePrintf("Looking for %s, cache count is %d\n", identifier.c_str(), static_cast<int>(cache.size()));
    auto it = cache.find(identifier);
    bool banner = false;
    if (it != cache.end())
    {
        // With 50 cached, a report of 40 or 50 is answered 0 and one of 75 goes on; once 100 is
        // cached nothing more is sent. The negated comparison also turns away a percent that is
        // not a number.
        if (it->second.percentComplete >= 100.0 || !(it->second.percentComplete < percent))
        {
            ConsolePrintf("Already reported %s\n", identifier.c_str());
            lock.unlock();
            QueueGameCenterCallback("ProgressCallbackWrapper", 0);
            return;
        }
        it->second.percentComplete = percent;
    }
    else
    {
        // First report of an achievement the cache does not know. Only this branch can ask for the
        // banner, and only from system version 5.0 with the default banner switched on; a raise of
        // a known achievement goes out without it.
        GameServiceAchievement achievement;
        achievement.identifier = identifier;
        achievement.percentComplete = percent;
        if (SystemAtLeast("5.0"))
            banner = state.showDefaultBanner;
        cache[identifier] = achievement;
    }
    lock.unlock();
    SendAchievementReport(identifier, percent, banner);
}
} // namespace

// Shared between the holder and its pending score loads, so a completion can still use it after
// the holder is destroyed. The last owner to let go runs the destructor, which releases a handle
// that is still held.
struct GameCenterLeaderboardHolder::State
{
    GameCenterObjectHandle scriptingObject = 0;
    bool hasLeaderboard = false;
    std::vector<std::string> playerIDs;
    // Set when a load is queued and cleared in its completion; atomic because the two may be on
    // different threads.
    std::atomic<bool> loading{false};

    // Number of State objects alive, raised in the constructor and lowered in the destructor.
    // GetLiveLeaderboardHolderStateCount reads it, which shows whether states are let go.
    static std::atomic<int>& LiveCount()
    {
        static std::atomic<int> count{0};
        return count;
    }
    State() { ++LiveCount(); }
    ~State()
    {
        ReleaseScriptingObject();
        --LiveCount();
    }
    // The managed leaderboard is held only while a load is pending, so an undisposed leaderboard can
    // still be collected (its finaliser disposes the holder).
    void ReleaseScriptingObject()
    {
        if (scriptingObject != 0)
            GetGameCenterScriptSink().ReleaseHandle(scriptingObject);
        // Zeroed so that a second call, such as the destructor's after a finished load, does not
        // release the same handle twice.
        scriptingObject = 0;
    }
};

namespace
{
// Shared by both score loads; the holder's state (or none) stays alive through the completion.
void LoadScoresOf(const GameServiceRequests::ScoreLoad& load,
                  const std::shared_ptr<GameCenterLeaderboardHolder::State>& holder)
{
    GetGameServiceRequests().scoreLoads.push_back(load);
    if (holder)
        holder->loading = true;
    // Captures the shared pointer by value, which is what keeps the state alive until the
    // completion has run. A null holder marks a plain score load, which is answered with
    // ScoreLoaderCallbackWrapper and the records, empty on an error.
    QueueGameServiceCompletion([holder] {
        const GameServiceConfiguration& service = Service();
        GameCenterScriptSink& sink = GetGameCenterScriptSink();
        std::vector<GcScoreRecord> records;
        if (service.scoresError.failed)
        {
            ConsolePrintf("Failed to load scores %s\n", service.scoresError.localizedDescription.c_str());
            if (holder)
            {
                holder->loading = false;
                holder->ReleaseScriptingObject();
                QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
            }
            else
                sink.CallWithScores("ScoreLoaderCallbackWrapper", records);
            return;
        }
        for (size_t i = 0; i < service.scores.size(); ++i)
        {
            const GameServiceScore& score = service.scores[i];
            ConsolePrintf("Nr %d: %s - %s - %lld\n", static_cast<int>(i), score.playerID.c_str(),
                          score.formattedValue.c_str(), static_cast<long long>(score.date));
            records.push_back(ToRecord(score));
        }
        if (!holder)
        {
            sink.CallWithScores("ScoreLoaderCallbackWrapper", records);
            return;
        }
        // Keeps its default values when the service has no local score; the flag passed along
        // tells the script side whether to use it.
        GcScoreRecord local;
        if (service.hasLocalPlayerScore)
            local = ToRecord(service.localPlayerScore);
        else
            ConsolePrintf("No local player score found\n");
        // Cleared before delivery, so script code that asks IsLoading from then on is told the
        // load is over.
        holder->loading = false;
        sink.DeliverLeaderboard(holder->scriptingObject, records, service.hasLocalPlayerScore, local,
                                service.maxRange, service.leaderboardTitle);
        // Only after DeliverLeaderboard, which needs the handle to reach the managed leaderboard.
        holder->ReleaseScriptingObject();
        QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
    });
}
} // namespace

void SetGameCenterScriptSink(GameCenterScriptSink* sink)
{
    s_Sink = sink;
}

namespace
{
// Stands in while no sink is installed, so callers need no null test. NewImage answers 0, which
// the callers take as no handle and do not release.
class NullScriptSink : public GameCenterScriptSink
{
public:
    void CallWithInt(const char*, int) override {}
    void CallWithProfile(const char*, const GcUserProfileRecord&, int) override {}
    void CallWithDescription(const char*, const GcAchievementDescriptionRecord&, int) override {}
    void CallWithImage(const char*, GameCenterObjectHandle, int) override {}
    void CallWithAchievements(const char*, const std::vector<GcAchievementRecord>&) override {}
    void CallWithScores(const char*, const std::vector<GcScoreRecord>&) override {}
    void DeliverLeaderboard(GameCenterObjectHandle, const std::vector<GcScoreRecord>&, bool, const GcScoreRecord&,
                            uint32_t, const std::string&) override
    {
    }
    GameCenterObjectHandle NewImage(int, int, bool) override { return 0; }
    void ReleaseHandle(GameCenterObjectHandle) override {}
};
} // namespace

GameCenterScriptSink& GetGameCenterScriptSink()
{
    static NullScriptSink nullSink;
    return s_Sink != nullptr ? *s_Sink : nullSink;
}

// Makes the user on the first call, which also records the script domain and decides whether the
// service is supported. This takes both the local player class and system version 4.1 or later,
// and is not worked out again until ResetGameCenterBridge drops the user.
GameCenterLocalUser& GetGameCenterLocalUser()
{
    BridgeState& state = State();
    if (!state.localUser)
    {
        state.localUser.reset(new GameCenterLocalUser);
        GetGameCenterScriptSink().RecordScriptDomain();
        state.localUser->supported = Service().hasLocalPlayerClass && SystemAtLeast("4.1");
        if (!state.localUser->supported)
            ConsolePrintf("Warning, GameCenter is not supported on this device\n");
    }
    return *state.localUser;
}

// An unsupported or already authenticated user is answered at once through the sink. Otherwise a
// completion does the work and its answer is queued. From system version 5.0 the photo takes a
// second completion, and success is reported only after the image is stored, so a script that
// reads the user image in its callback finds it there.
void GameCenterAuthenticate(GameCenterLocalUser& user)
{
    if (!user.supported)
    {
        GetGameCenterScriptSink().CallWithInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (Service().authenticated)
    {
        GetGameCenterScriptSink().CallWithInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    // Captures nothing on purpose of lifetime: the user passed in may be destroyed by a reset
    // before the completion runs, so SetLocalUserImage fetches the current one.
    QueueGameServiceCompletion([] {
        GameServiceConfiguration& service = Service();
        if (service.authenticateError.failed)
        {
            ConsolePrintf("Failed to authenticate local user %s\n",
                          service.authenticateError.localizedDescription.c_str());
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
            return;
        }
        service.authenticated = true;
        if (SystemAtLeast("5.0"))
        {
            ConsolePrintf("User authenticated (>iOS5)\n");
            const GameServicePhoto photo = service.localPlayer.photo;
            QueueGameServiceCompletion([photo] {
                SetLocalUserImage(PhotoToImage(photo));
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
            });
            return;
        }
        ConsolePrintf("User authenticated\n");
        SetLocalUserImage(GetGameCenterScriptSink().NewImage(kBlankImageSize, kBlankImageSize, true));
        QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
    });
}

bool GameCenterIsAuthenticated(GameCenterLocalUser& user)
{
    return user.supported && Service().authenticated;
}

// Depends on support alone, not on authentication; an unsupported user has an empty name.
std::string GameCenterGetUserName(GameCenterLocalUser& user)
{
    return user.supported ? Service().localPlayer.alias : std::string();
}

std::string GameCenterGetUserID(GameCenterLocalUser& user)
{
    return user.supported ? Service().localPlayer.playerID : std::string();
}

bool GameCenterIsUnderage(GameCenterLocalUser& user)
{
    return user.supported && Service().underage;
}

// The user keeps ownership of the answered handle, so the caller must not release it. It stops
// being valid when authentication stores a new image or the bridge is reset.
GameCenterObjectHandle GameCenterGetUserImage(GameCenterLocalUser& user)
{
    // A stored image is answered again, so asking before authentication makes one blank image, not one
    // per call.
    if (user.image == 0)
        user.image = GetGameCenterScriptSink().NewImage(kBlankImageSize, kBlankImageSize, true);
    return user.image;
}

void GameCenterLoadFriends(GameCenterLocalUser& user)
{
    if (!GameCenterIsAuthenticated(user))
    {
        ConsolePrintf("Must authenticate first\n");
        GetGameCenterScriptSink().CallWithInt("FriendsCallbackWrapper", 0);
        return;
    }
    // The friend identifiers are read when this completion runs, not when the call is made.
    // LoadUsersWithCondition then queues a further completion for the lookup.
    QueueGameServiceCompletion([] { LoadUsersWithCondition(Service().friendIDs, true); });
}

void GameCenterLoadUsers(const std::vector<std::string>& playerIDs)
{
    LoadUsersWithCondition(playerIDs, false);
}

// Sends the count, then each description with its index, and queues one completion per image. The
// closing trigger comes from the last image completion, or directly when loading failed or the
// list is empty, as no image would then trigger it.
void GameCenterLoadAchievementDescriptions()
{
    QueueGameServiceCompletion([] {
        const GameServiceConfiguration& service = Service();
        GameCenterScriptSink& sink = GetGameCenterScriptSink();
        if (service.descriptionsError.failed)
        {
            ConsolePrintf("Failed to load achievement descriptions %s\n",
                          service.descriptionsError.localizedDescription.c_str());
            QueueGameCenterCallback("ClearAchievementDescriptions", 0);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", kGameCenterNoArgument);
            return;
        }
        const int count = static_cast<int>(service.descriptions.size());
        sink.CallWithInt("ClearAchievementDescriptions", count);
        if (count == 0)
        {
            ConsolePrintf("Achievement description loading was successful but none were returned\n");
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback", kGameCenterNoArgument);
            return;
        }
        for (int i = 0; i < count; ++i)
        {
            const GameServiceAchievementDescription& description = service.descriptions[i];
            GcAchievementDescriptionRecord record;
            record.identifier = description.identifier;
            record.title = description.title;
            record.achievedDescription = description.achievedDescription;
            record.unachievedDescription = description.unachievedDescription;
            record.hidden = description.hidden ? 1 : 0;
            record.points = description.maximumPoints;
            sink.CallWithDescription("SetAchievementDescription", record, i);
            const GameServiceError imageError = description.imageError;
            QueueGameServiceCompletion([imageError, i, count] {
                // Counted before the error test, so a failed image also moves the load towards its
                // end. The result is kept in a local, so the test below uses this completion's own
                // number: with three images, the one that gets 3 triggers.
                const int done = ++State().imageCounter;
                if (imageError.failed)
                    ConsolePrintf("Failed to load achievement image nr %d\n", i);
                else
                {
                    GameCenterScriptSink& imageSink = GetGameCenterScriptSink();
                    const GameCenterObjectHandle image = imageSink.NewImage(kBlankImageSize, kBlankImageSize, false);
                    imageSink.CallWithImage("SetAchievementDescriptionImage", image, i);
                    if (image != 0)
                        imageSink.ReleaseHandle(image);
                }
                if (done == count)
                {
                    State().imageCounter = 0;
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", kGameCenterNoArgument);
                }
            });
        }
    });
}

// Hands the achievements to the script and fills the cache that ReportProgressWithIdentifier
// compares with, which spares a later report its own load. On an error the script gets an empty
// list and the cache stays as it was.
void GameCenterLoadAchievements()
{
    QueueGameServiceCompletion([] {
        const GameServiceConfiguration& service = Service();
        std::vector<GcAchievementRecord> records;
        if (service.achievementsError.failed)
        {
            ConsolePrintf("Failed to load achievements %s\n", service.achievementsError.localizedDescription.c_str());
            GetGameCenterScriptSink().CallWithAchievements("AchievementCallbackWrapper", records);
            return;
        }
        ConsolePrintf("Achievements loaded %d\n", static_cast<int>(service.achievements.size()));
        {
            std::lock_guard<std::mutex> guard(State().cacheLock);
            // Replaces the whole map, so entries the service did not return are gone afterwards.
            State().cache.reset(new std::map<std::string, GameServiceAchievement>);
            for (size_t i = 0; i < service.achievements.size(); ++i)
            {
                const GameServiceAchievement& achievement = service.achievements[i];
                ConsolePrintf("Nr %d: %s - %d - %lld\n", static_cast<int>(i), achievement.identifier.c_str(),
                              achievement.completed ? 1 : 0, static_cast<long long>(achievement.lastReportedDate));
                (*State().cache)[achievement.identifier] = achievement;
                records.push_back(ToRecord(achievement));
            }
        }
        // Called after the guard's block has ended: a script that reports progress from this
        // callback needs the cache lock itself.
        GetGameCenterScriptSink().CallWithAchievements("AchievementCallbackWrapper", records);
    });
}

void GameCenterReportProgress(const std::string& identifier, double percent)
{
    ReportProgressWithIdentifier(percent, identifier);
}

void GameCenterReportScore(int64_t value, const std::string& category)
{
    // The pair is stored as category first and value second, the reverse of the parameter order.
    GetGameServiceRequests().reportedScores.emplace_back(category, value);
    QueueGameServiceCompletion(
        [] { QueueGameCenterCallback("ScoreCallbackWrapper", Service().scoreReportError.failed ? 0 : 1); });
}

void GameCenterLoadScores(const std::string& category)
{
    GameServiceRequests::ScoreLoad load;
    load.category = category;
    load.rangeStart = 1;
    load.rangeLength = 1;
    load.playerScope = 0;
    load.timeScope = 2;
    // The null holder makes LoadScoresOf answer through ScoreLoaderCallbackWrapper and not through
    // a leaderboard.
    LoadScoresOf(load, nullptr);
}

void GameCenterShowAchievementsUI()
{
    ++GetGameServiceRequests().achievementScreens;
}

void GameCenterShowLeaderboardUI(const std::string* category, int timeScope)
{
    // Without a category, an empty string and -1 are noted, and the timeScope passed in is
    // ignored.
    if (category != nullptr)
        GetGameServiceRequests().leaderboardScreens.emplace_back(*category, timeScope);
    else
        GetGameServiceRequests().leaderboardScreens.emplace_back(std::string(), -1);
}

void GameCenterResetAllAchievements()
{
    ++GetGameServiceRequests().resets;
    QueueGameServiceCompletion([] {
        QueueGameCenterCallback("TriggerResetAchievementCallback", Service().resetError.failed ? 0 : 1);
    });
}

void GameCenterSetShowDefaultBanner(bool show)
{
    State().showDefaultBanner = show;
}

bool GameCenterGetShowDefaultBanner()
{
    return State().showDefaultBanner;
}

GameCenterLeaderboardHolder::GameCenterLeaderboardHolder() : m_State(std::make_shared<State>()) {}

GameCenterLeaderboardHolder::~GameCenterLeaderboardHolder() = default;

void GameCenterLeaderboardHolder::SetScriptingObject(GameCenterObjectHandle leaderboard)
{
    // The state takes over the handle and releases a different one it held. Setting the same
    // handle again must not release it, as it is about to be stored; 0 just drops the old one.
    if (m_State->scriptingObject != 0 && m_State->scriptingObject != leaderboard)
        GetGameCenterScriptSink().ReleaseHandle(m_State->scriptingObject);
    m_State->scriptingObject = leaderboard;
}

void GameCenterLeaderboardHolder::CreateLeaderboard()
{
    m_State->hasLeaderboard = true;
    // Drops identifiers left by an earlier CreateLeaderboardForPlayers, which LoadScores would
    // otherwise send again.
    m_State->playerIDs.clear();
}

void GameCenterLeaderboardHolder::CreateLeaderboardForPlayers(const std::vector<std::string>& playerIDs)
{
    m_State->hasLeaderboard = true;
    m_State->playerIDs = playerIDs;
}

bool GameCenterLeaderboardHolder::IsLoading() const
{
    return m_State->hasLeaderboard && m_State->loading;
}

void GameCenterLeaderboardHolder::ReleaseLeaderboard()
{
    // Only the flag changes: IsLoading answers false and LoadScores does nothing from here on,
    // while a load already queued still runs to its end and delivers.
    m_State->hasLeaderboard = false;
}

void GameCenterLeaderboardHolder::LoadScores(const std::string& category, int rangeStart, int rangeLength,
                                             int playerScope, int timeScope)
{
    // Without a leaderboard nothing is noted and no callback follows.
    if (!m_State->hasLeaderboard)
        return;
    GameServiceRequests::ScoreLoad load;
    load.category = category;
    load.rangeStart = rangeStart;
    load.rangeLength = rangeLength;
    load.playerScope = playerScope;
    load.timeScope = timeScope;
    load.playerIDs = m_State->playerIDs;
    LoadScoresOf(load, m_State);
}

int GetLiveLeaderboardHolderStateCount()
{
    return GameCenterLeaderboardHolder::State::LiveCount();
}

// Returns the bridge to its state before first use, apart from the installed sink. Call it while
// the sink that made the user's image is still installed, because the handle is released through
// the current sink and the null one ignores it.
void ResetGameCenterBridge()
{
    BridgeState& state = State();
    // Has to precede the reset of localUser, which holds the only copy of the handle here.
    if (state.localUser && state.localUser->image != 0)
        GetGameCenterScriptSink().ReleaseHandle(state.localUser->image);
    state.localUser.reset();
    {
        std::lock_guard<std::mutex> guard(state.cacheLock);
        state.cache.reset();
    }
    state.showDefaultBanner = false;
    // A count left over from an unfinished load would make the next load reach its total too
    // early.
    state.photoCounter = 0;
    state.imageCounter = 0;
}
