using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace HalvoEngine.SocialPlatforms.GameCenter
{
    // The records the engine's game-service layer writes field by field (the engine finds the fields by name).
    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture2D m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public long m_Value;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;
    }

    // One leaderboard query's loader; the engine delivers its scores back by method name.
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        // The engine's holder of the load; zero until a load starts and after Dispose.
        IntPtr m_InternalLeaderboard;
        object m_GenericLeaderboard;

        public GcScoreData[] scores;
        public GcScoreData localScore;
        public bool hasLocalScore;
        public uint maxRange;
        public string title;

        public GcLeaderboard(object board)
        {
            m_GenericLeaderboard = board;
        }

        ~GcLeaderboard()
        {
            Dispose();
        }

        public bool Contains(object board)
        {
            return m_GenericLeaderboard == board;
        }

        public void SetScores(GcScoreData[] values) { scores = values; }
        public void SetLocalScore(GcScoreData value) { localScore = value; hasLocalScore = true; }
        public void SetMaxRange(uint value) { maxRange = value; }
        public void SetTitle(string value) { title = value; }

        public IntPtr InternalHolder { get { return m_InternalLeaderboard; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
    }

    // The managed side of the platform's game service. The engine answers requests by calling the static
    // methods below by name; each keeps what arrived for the code that asked.
    public class GameCenterPlatform
    {
        public static int authenticateResult = -1;
        public static int friendsResult = -1;
        public static GcUserProfileData[] friends = new GcUserProfileData[0];
        public static Texture2D[] friendImages = new Texture2D[0];
        public static GcUserProfileData[] users = new GcUserProfileData[0];
        public static Texture2D[] userImages = new Texture2D[0];
        public static int usersTriggered;
        public static GcAchievementDescriptionData[] descriptions = new GcAchievementDescriptionData[0];
        public static Texture2D[] descriptionImages = new Texture2D[0];
        public static int descriptionsTriggered;
        public static GcAchievementData[] achievements;
        public static int progressResult = -1;
        public static int scoreResult = -1;
        public static GcScoreData[] loadedScores;
        public static int leaderboardResult = -1;
        public static int resetResult = -1;
        // Every delivery by name, oldest first.
        public static System.Collections.Generic.List<string> deliveries = new System.Collections.Generic.List<string>();

        static void Delivered(string name, object argument)
        {
            deliveries.Add(argument == null ? name : name + "(" + argument + ")");
        }

        static void AuthenticateCallbackWrapper(int result) { authenticateResult = result; Delivered("AuthenticateCallbackWrapper", result); }
        static void FriendsCallbackWrapper(int result) { friendsResult = result; Delivered("FriendsCallbackWrapper", result); }
        static void ClearFriends(int size)
        {
            friends = new GcUserProfileData[size];
            friendImages = new Texture2D[size];
            Delivered("ClearFriends", size);
        }
        static void SetFriends(GcUserProfileData data, int index) { friends[index] = data; Delivered("SetFriends", index); }
        static void SetFriendImage(Texture2D texture, int index) { friendImages[index] = texture; Delivered("SetFriendImage", index); }
        static void TriggerFriendsCallbackWrapper(int result) { friendsResult = result; Delivered("TriggerFriendsCallbackWrapper", result); }
        static void ClearUsers(int size)
        {
            users = new GcUserProfileData[size];
            userImages = new Texture2D[size];
            Delivered("ClearUsers", size);
        }
        static void SetUser(GcUserProfileData data, int index) { users[index] = data; Delivered("SetUser", index); }
        static void SetUserImage(Texture2D texture, int index) { userImages[index] = texture; Delivered("SetUserImage", index); }
        static void TriggerUsersCallbackWrapper() { ++usersTriggered; Delivered("TriggerUsersCallbackWrapper", null); }
        static void ClearAchievementDescriptions(int size)
        {
            descriptions = new GcAchievementDescriptionData[size];
            descriptionImages = new Texture2D[size];
            Delivered("ClearAchievementDescriptions", size);
        }
        static void SetAchievementDescription(GcAchievementDescriptionData data, int index)
        {
            descriptions[index] = data;
            Delivered("SetAchievementDescription", index);
        }
        static void SetAchievementDescriptionImage(Texture2D texture, int index)
        {
            descriptionImages[index] = texture;
            Delivered("SetAchievementDescriptionImage", index);
        }
        static void TriggerAchievementDescriptionCallback() { ++descriptionsTriggered; Delivered("TriggerAchievementDescriptionCallback", null); }
        static void AchievementCallbackWrapper(GcAchievementData[] result) { achievements = result; Delivered("AchievementCallbackWrapper", result.Length); }
        static void ProgressCallbackWrapper(int result) { progressResult = result; Delivered("ProgressCallbackWrapper", result); }
        static void ScoreCallbackWrapper(int result) { scoreResult = result; Delivered("ScoreCallbackWrapper", result); }
        static void ScoreLoaderCallbackWrapper(GcScoreData[] result) { loadedScores = result; Delivered("ScoreLoaderCallbackWrapper", result.Length); }
        static void LeaderboardCallbackWrapper(int result) { leaderboardResult = result; Delivered("LeaderboardCallbackWrapper", result); }
        static void TriggerResetAchievementCallback(int result) { resetResult = result; Delivered("TriggerResetAchievementCallback", result); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }
}
