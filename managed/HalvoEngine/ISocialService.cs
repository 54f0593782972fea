using System;

namespace HalvoEngine.SocialPlatforms
{
    // A social platform: sign-in, friends and profiles, achievements and scores, and the platform's own screens.
    // Answers come later through the callbacks, on the thread that runs scripts.
    public interface ISocialService
    {
        ILocalPlayer localPlayer { get; }
        void LoadUsers(string[] userIds, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementId, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        IAchievement CreateAchievement();
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardId, Action<IScore[]> callback);
        ILeaderboardQuery CreateLeaderboard();
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        void Authenticate(ILocalPlayer user, Action<bool> callback);
        void LoadFriends(ILocalPlayer user, Action<bool> callback);
        void LoadScores(ILeaderboardQuery board, Action<bool> callback);
        bool IsLoading(ILeaderboardQuery board);
    }
}
