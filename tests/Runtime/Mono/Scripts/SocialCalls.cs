using System;
using System.Globalization;
using System.Reflection;
using HalvoEngine;
using HalvoEngine.SocialPlatforms;
using HalvoEngine.SocialPlatforms.GameCenter;

namespace HalvoTests
{
    // The social platform as a script uses it; every answer goes to the journal as a short text.
    public static class SocialCalls
    {
        static readonly GameCenterPlatform platform = new GameCenterPlatform();

        static string Date(DateTime date)
        {
            return date.ToString("yyyy-MM-dd HH:mm:ss", CultureInfo.InvariantCulture);
        }

        static string Profiles(IUserProfile[] profiles)
        {
            string[] parts = new string[profiles.Length];
            for (int i = 0; i < profiles.Length; ++i)
                parts[i] = profiles[i] == null ? "null" : profiles[i].id + ":" + profiles[i].userName + ":" + profiles[i].isFriend;
            return string.Join(",", parts);
        }

        // Every static field of the platform back to its first value: the cases share one scripting world.
        public static void ResetPlatform()
        {
            foreach (FieldInfo field in typeof(GameCenterPlatform).GetFields(BindingFlags.Static | BindingFlags.NonPublic))
            {
                Type type = field.FieldType;
                if (type.IsArray)
                    field.SetValue(null, Array.CreateInstance(type.GetElementType(), 0));
                else if (type.IsGenericType && !typeof(Delegate).IsAssignableFrom(type))
                {
                    // The loaders give their engine-side holders back now, not when the collector gets to them.
                    System.Collections.Generic.List<GcLeaderboard> loaders =
                        field.GetValue(null) as System.Collections.Generic.List<GcLeaderboard>;
                    if (loaders != null)
                        foreach (GcLeaderboard loader in loaders)
                            loader.Dispose();
                    field.SetValue(null, Activator.CreateInstance(type));
                }
                else
                    field.SetValue(null, null);
            }
        }

        public static void Authenticate() { platform.Authenticate(null, ok => Journal.Add("Authenticate(" + ok + ")")); }
        public static bool Authenticated() { return platform.localPlayer.authenticated; }
        public static string UserName() { return platform.localPlayer.userName; }
        public static string UserId() { return platform.localPlayer.id; }
        public static Texture2D UserImage() { return ((SocialLocalPlayer)platform.localPlayer).image; }
        public static string Friends() { return Profiles(((SocialLocalPlayer)platform.localPlayer).friends); }

        public static void LoadFriends() { platform.LoadFriends(null, ok => Journal.Add("Friends(" + ok + ")")); }
        public static void LoadUsers(string[] ids) { platform.LoadUsers(ids, users => Journal.Add("Users(" + Profiles(users) + ")")); }

        public static void LoadAchievements()
        {
            platform.LoadAchievements(achievements =>
            {
                string[] parts = new string[achievements.Length];
                for (int i = 0; i < achievements.Length; ++i)
                {
                    IAchievement a = achievements[i];
                    parts[i] = a.id + ":" + a.progress.ToString(CultureInfo.InvariantCulture) + ":" + a.completed + ":" +
                               a.hidden + ":" + Date(a.reportedDate);
                }
                Journal.Add("Achievements(" + string.Join(",", parts) + ")");
            });
        }

        public static void LoadDescriptions()
        {
            platform.LoadAchievementDescriptions(descriptions =>
            {
                string[] parts = new string[descriptions.Length];
                for (int i = 0; i < descriptions.Length; ++i)
                    parts[i] = descriptions[i] == null ? "null" : descriptions[i].id + ":" + descriptions[i].title + ":" + descriptions[i].points;
                Journal.Add("Descriptions(" + string.Join(",", parts) + ")#" + descriptions.GetHashCode());
            });
        }

        public static void ReportProgress(string id, double progress) { platform.ReportProgress(id, progress, ok => Journal.Add("Progress(" + ok + ")")); }
        public static void ReportScore(long score, string board, string tag) { platform.ReportScore(score, board, ok => Journal.Add(tag + "(" + ok + ")")); }

        public static void LoadScores(string category)
        {
            platform.LoadScores(category, scores =>
            {
                string[] parts = new string[scores.Length];
                for (int i = 0; i < scores.Length; ++i)
                {
                    SocialScore s = (SocialScore)scores[i];
                    parts[i] = s.leaderboardId + ":" + s.value + ":" + s.userId + ":" + s.rank + ":" + Date(s.date);
                }
                Journal.Add("Scores(" + string.Join(",", parts) + ")");
            });
        }

        public static void ResetAll() { GameCenterPlatform.ResetAllAchievements(ok => Journal.Add("Reset(" + ok + ")")); }
        public static void ShowBanner(bool value) { GameCenterPlatform.ShowDefaultAchievementCompletionBanner(value); }
        public static void ShowBoard(string id, int scope) { GameCenterPlatform.ShowLeaderboardUI(id, (LeaderboardTimeScope)scope); }
        public static void ShowBoards() { platform.ShowLeaderboardUI(); }
        public static void ShowAchievements() { platform.ShowAchievementsUI(); }

        public static SocialLeaderboard NewBoard(string id, string[] users)
        {
            SocialLeaderboard board = (SocialLeaderboard)platform.CreateLeaderboard();
            board.id = id;
            if (users != null)
                board.SetUserFilter(users);
            return board;
        }

        public static void LoadBoard(SocialLeaderboard board) { platform.LoadScores(board, ok => Journal.Add("Leaderboard(" + ok + ")")); }
        public static bool IsLoading(SocialLeaderboard board) { return platform.IsLoading(board); }

        public static string Board(SocialLeaderboard board)
        {
            return board.title + ":" + board.maxRange + ":" + board.scores.Length + ":" + board.localUserScore.value;
        }

        // The records' conversions, as the engine's deliveries use them.
        public static string Achievement(int date, int completed)
        {
            GcAchievementData data = new GcAchievementData();
            data.m_Identifier = "a";
            data.m_LastReportedDate = date;
            data.m_Completed = completed;
            SocialAchievement a = data.MakeAchievement();
            return a.completed + " " + Date(a.reportedDate);
        }

        public static bool FriendFlag(int isFriend)
        {
            GcUserProfileData data = new GcUserProfileData();
            data.isFriend = isFriend;
            return data.MakeProfile().isFriend;
        }

        // Stores into a two-entry list; answers which entries were filled.
        public static string StoreAt(int index)
        {
            SocialUserProfile[] profiles = new SocialUserProfile[2];
            GcUserProfileData data = new GcUserProfileData();
            data.userID = "u";
            data.StoreInto(ref profiles, index);
            return (profiles[0] != null ? "0" : "-") + (profiles[1] != null ? "1" : "-");
        }

        public static string Defaults()
        {
            SocialLeaderboard board = new SocialLeaderboard();
            SocialScore score = new SocialScore("b", 5);
            return board.range.from + "," + board.range.count + " " + (int)board.timeScope + " " + (int)board.userScope +
                   " " + board.scores.Length + " " + board.GetUserFilter().Length + " " + score.rank + " '" +
                   score.formattedValue + "' " + (new SocialUserProfile().state == ProfileState.Offline);
        }
    }
}
