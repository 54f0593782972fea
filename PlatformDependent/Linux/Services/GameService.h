#pragma once
// The platform's game service as the Linux player has it: an in-process service whose answers tests
// configure. Every request completes asynchronously: its completion is queued and runs later. The player
// runs the oldest pending completion on the main thread before each frame (RunNextGameServiceCompletion),
// so a flow of several completions spreads over consecutive frames and its calls into scripts need no
// thread attached to the runtime. Tests may instead run every pending completion on a worker thread
// (RunGameServiceCompletions), as a platform's completions would arrive on a thread of its own; there,
// completions queued by a completion run in the same pass, in order.
//
// Threading: configure and run from the main thread; on the worker, completions read the configuration
// while the main thread waits in RunGameServiceCompletions.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct GameServiceError
{
    bool failed = false;
    // The platform's game-service error domain code.
    int code = 0;
    std::string localizedDescription;
};

struct GameServicePhoto
{
    GameServiceError error;
    bool present = true;
    float width = 32.0f;
    float height = 32.0f;
};

struct GameServicePlayer
{
    std::string alias;
    std::string playerID;
    GameServicePhoto photo;
};

struct GameServiceAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    int64_t lastReportedDate = 0; // seconds since 1970
};

struct GameServiceAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
    GameServiceError imageError;
};

struct GameServiceScore
{
    std::string category;
    int64_t value = 0;
    int64_t date = 0;
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

struct GameServiceConfiguration
{
    // Whether the local-player class exists.
    bool hasLocalPlayerClass = true;
    bool authenticated = false;
    GameServiceError authenticateError;
    GameServicePlayer localPlayer;
    bool underage = false;

    std::vector<std::string> friendIDs;
    GameServiceError friendsError;
    // Players the service knows, by id.
    std::map<std::string, GameServicePlayer> players;
    GameServiceError playersError;

    std::vector<GameServiceAchievement> achievements;
    GameServiceError achievementsError;
    std::vector<GameServiceAchievementDescription> descriptions;
    GameServiceError descriptionsError;
    GameServiceError reportError;
    GameServiceError scoreReportError;
    GameServiceError resetError;

    std::vector<GameServiceScore> scores;
    GameServiceError scoresError;
    bool hasLocalPlayerScore = false;
    GameServiceScore localPlayerScore;
    uint32_t maxRange = 0;
    std::string leaderboardTitle;
};

// What the service was asked to do, for tests.
struct GameServiceRequests
{
    std::vector<std::pair<std::string, double>> reportedAchievements;
    std::vector<bool> reportedBanners;
    std::vector<std::pair<std::string, int64_t>> reportedScores;
    int resets = 0;
    // Category, range start, range length, player scope, time scope and player ids of each score load.
    struct ScoreLoad
    {
        std::string category;
        int rangeStart;
        int rangeLength;
        int playerScope;
        int timeScope;
        std::vector<std::string> playerIDs;
    };
    std::vector<ScoreLoad> scoreLoads;
    // Category (empty: none) and time scope of each leaderboard screen.
    std::vector<std::pair<std::string, int>> leaderboardScreens;
    int achievementScreens = 0;
};

GameServiceConfiguration& GetGameServiceConfiguration();
GameServiceRequests& GetGameServiceRequests();
// Restores the defaults and forgets requests and pending completions (tests).
void ResetGameService();

// Queues a completion. Any thread.
void QueueGameServiceCompletion(std::function<void()> completion);
size_t GetPendingGameServiceCompletionCount();
// Runs every pending completion on a worker thread and waits for it; answers how many ran.
size_t RunGameServiceCompletions();
// Runs the oldest pending completion on the calling thread; false when none was pending. What it queues
// waits for the next call.
bool RunNextGameServiceCompletion();
// Forgets the pending completions without running them; what they hold goes now (the player's shutdown,
// while the scripting runtime still runs).
void DropGameServiceCompletions();
