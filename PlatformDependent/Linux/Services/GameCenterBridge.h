#pragma once
// The bridge between the managed social platform and the game service (GameService.h). Requests start
// service operations; results go back to the managed GameCenterPlatform class by method name, either at
// once on the thread of the completion (through the script sink, which attaches that thread to scripting)
// or through the social-callback queue (PlatformMessageQueue.h), one entry per frame.
//
// Managed objects the bridge keeps (the local player's image, a leaderboard holder's managed leaderboard)
// are held by GC handles, so the collector neither frees nor moves them under the bridge.
//
// Threading: requests on the main thread; completions on the service's worker thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A GC handle of a managed object; 0 stands for null.
typedef uint32_t GameCenterObjectHandle;

struct GcUserProfileRecord
{
    std::string userName;
    std::string userID;
    int isFriend = 0;
    GameCenterObjectHandle image = 0;
};

struct GcAchievementDescriptionRecord
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    int hidden = 0;
    int points = 0;
};

struct GcAchievementRecord
{
    std::string identifier;
    double percentCompleted = 0.0;
    int completed = 0;
    int hidden = 0;
    int lastReportedDate = 0;
};

struct GcScoreRecord
{
    std::string category;
    int64_t value = 0;
    int date = 0;
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

// What the bridge calls at once on the managed side, and how it makes and keeps managed images. Each call
// attaches the calling thread to scripting for its duration (nothing happens on the main thread).
class GameCenterScriptSink
{
public:
    virtual ~GameCenterScriptSink() {}
    virtual void CallWithInt(const char* method, int value) = 0;
    virtual void CallWithProfile(const char* method, const GcUserProfileRecord& record, int index) = 0;
    virtual void CallWithDescription(const char* method, const GcAchievementDescriptionRecord& record,
                                     int index) = 0;
    // The image is a handle the caller keeps; the sink only reads it.
    virtual void CallWithImage(const char* method, GameCenterObjectHandle image, int index) = 0;
    virtual void CallWithAchievements(const char* method, const std::vector<GcAchievementRecord>& records) = 0;
    virtual void CallWithScores(const char* method, const std::vector<GcScoreRecord>& records) = 0;
    // The leaderboard's instance methods: SetScores, SetLocalScore (when hasLocalScore), SetMaxRange, SetTitle.
    virtual void DeliverLeaderboard(GameCenterObjectHandle leaderboard, const std::vector<GcScoreRecord>& scores,
                                    bool hasLocalScore, const GcScoreRecord& localScore, uint32_t maxRange,
                                    const std::string& title) = 0;
    // A new managed texture (blank, 76 x 76, or of a photo's size) under a new handle; 0 when none could
    // be made.
    virtual GameCenterObjectHandle NewImage(int width, int height, bool blank) = 0;
    virtual void ReleaseHandle(GameCenterObjectHandle handle) = 0;
    // Called when the local user is made: the sink keeps the current script domain for attaching
    // completion threads.
    virtual void RecordScriptDomain() {}
};

// Null restores the sink that drops every call and makes no images (the scripting side installs its own).
void SetGameCenterScriptSink(GameCenterScriptSink* sink);
GameCenterScriptSink& GetGameCenterScriptSink();

struct GameCenterLocalUser
{
    bool supported = false;
    GameCenterObjectHandle image = 0;
};

GameCenterLocalUser& GetGameCenterLocalUser();
void GameCenterAuthenticate(GameCenterLocalUser& user);
bool GameCenterIsAuthenticated(GameCenterLocalUser& user);
std::string GameCenterGetUserName(GameCenterLocalUser& user);
std::string GameCenterGetUserID(GameCenterLocalUser& user);
bool GameCenterIsUnderage(GameCenterLocalUser& user);
// The stored image; without one a new blank image, which is stored (and answered again by later calls).
GameCenterObjectHandle GameCenterGetUserImage(GameCenterLocalUser& user);
void GameCenterLoadFriends(GameCenterLocalUser& user);
void GameCenterLoadUsers(const std::vector<std::string>& playerIDs);
void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const std::string& identifier, double percent);
void GameCenterReportScore(int64_t value, const std::string& category);
void GameCenterLoadScores(const std::string& category);
void GameCenterShowAchievementsUI();
// An empty category shows the default leaderboard; the time scope then is not applied.
void GameCenterShowLeaderboardUI(const std::string* category, int timeScope);
void GameCenterResetAllAchievements();
void GameCenterSetShowDefaultBanner(bool show);
bool GameCenterGetShowDefaultBanner();

// The native half of one managed leaderboard. Its state is shared with the completion of a pending load,
// so freeing the holder before that completion arrives keeps the managed leaderboard (and the state) alive
// until it has been delivered.
class GameCenterLeaderboardHolder
{
public:
    GameCenterLeaderboardHolder();
    ~GameCenterLeaderboardHolder();
    GameCenterLeaderboardHolder(const GameCenterLeaderboardHolder&) = delete;
    GameCenterLeaderboardHolder& operator=(const GameCenterLeaderboardHolder&) = delete;

    // Takes ownership of the handle (released with the holder's state).
    void SetScriptingObject(GameCenterObjectHandle leaderboard);
    void CreateLeaderboard();
    void CreateLeaderboardForPlayers(const std::vector<std::string>& playerIDs);
    bool IsLoading() const;
    void ReleaseLeaderboard();
    // Without a leaderboard (none created, or released) nothing is loaded.
    void LoadScores(const std::string& category, int rangeStart, int rangeLength, int playerScope, int timeScope);

    struct State;

private:
    std::shared_ptr<State> m_State;
};

// Number of holder states alive (tests: a freed holder's state goes once its last load has completed).
int GetLiveLeaderboardHolderStateCount();

// Forgets the local user, the cache, the counters and the banner flag, releasing held handles (tests).
void ResetGameCenterBridge();
