using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using HalvoEngine.SocialPlatforms;

namespace HalvoEngine.SocialPlatforms.GameCenter
{
    // The managed side of the platform's game service. Each request keeps its caller's callback in the slot of
    // its kind and starts the service through an internal call; the engine later answers by calling the static
    // methods below by name, which turn the delivered records into social objects and call the kept callback.
    // A slot keeps its callback until the next request of the same kind replaces it.
    public class GameCenterPlatform : ISocialService
    {
        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<IAchievementDescription[]> s_AchievementDescriptionLoaderCallback;
        static Action<IAchievement[]> s_AchievementLoaderCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<IScore[]> s_ScoreLoaderCallback;
        static Action<bool> s_LeaderboardCallback;
        static Action<IUserProfile[]> s_UsersCallback;
        static SocialAchievementDescription[] s_AdCache = new SocialAchievementDescription[0];
        static SocialUserProfile[] s_Friends = new SocialUserProfile[0];
        static SocialUserProfile[] s_Users = new SocialUserProfile[0];
        static Action<bool> s_ResetAchievements;
        static SocialLocalPlayer m_LocalUser;
        static List<GcLeaderboard> m_GcBoards = new List<GcLeaderboard>();

        public GameCenterPlatform()
        {
        }

        public ILocalPlayer localPlayer
        {
            get { return LocalPlayer(); }
        }

        static SocialLocalPlayer LocalPlayer()
        {
            if (m_LocalUser == null)
                m_LocalUser = new SocialLocalPlayer();
            if (Internal_Authenticated() && m_LocalUser.id == SocialDefaults.UserId)
                RefreshLocalPlayer();
            return m_LocalUser;
        }

        static void RefreshLocalPlayer()
        {
            if (m_LocalUser == null)
                m_LocalUser = new SocialLocalPlayer();
            m_LocalUser.SetAuthenticated(Internal_Authenticated());
            m_LocalUser.SetUserName(Internal_UserName());
            m_LocalUser.SetUserId(Internal_UserID());
            m_LocalUser.SetUnderage(Internal_Underage());
            m_LocalUser.SetImage(Internal_UserImage());
        }

        static bool RequireAuthenticated()
        {
            if (LocalPlayer().authenticated)
                return true;
            Debug.Log("The local player is not authenticated: sign in to the game service first");
            return false;
        }

        public void LoadUsers(string[] userIds, Action<IUserProfile[]> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(new SocialUserProfile[0]);
                return;
            }
            s_UsersCallback = callback;
            Internal_LoadUsers(userIds);
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(false);
                return;
            }
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(new SocialAchievementDescription[0]);
                return;
            }
            s_AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(new SocialAchievement[0]);
                return;
            }
            s_AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public IAchievement CreateAchievement()
        {
            return new SocialAchievement();
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(false);
                return;
            }
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(new SocialScore[0]);
                return;
            }
            s_ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        public ILeaderboardQuery CreateLeaderboard()
        {
            return new SocialLeaderboard();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        // The player argument is not used: the service signs in the device's player.
        public void Authenticate(ILocalPlayer user, Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalPlayer user, Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadScores(ILeaderboardQuery board, Action<bool> callback)
        {
            if (!RequireAuthenticated())
            {
                callback(false);
                return;
            }
            s_LeaderboardCallback = callback;
            SocialLeaderboard query = (SocialLeaderboard)board;
            GcLeaderboard loader = new GcLeaderboard(query);
            m_GcBoards.Add(loader);
            string[] userFilter = query.GetUserFilter();
            if (userFilter != null && userFilter.Length > 0)
                loader.Internal_LoadScoresWithUsers(query.id, (int)query.timeScope, userFilter);
            else
                loader.Internal_LoadScores(query.id, query.range.from, query.range.count, (int)query.userScope,
                                           (int)query.timeScope);
        }

        public bool IsLoading(ILeaderboardQuery board)
        {
            if (!RequireAuthenticated())
                return false;
            foreach (GcLeaderboard loader in m_GcBoards)
                if (loader.Contains((SocialLeaderboard)board))
                    return loader.Loading();
            return false;
        }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievements = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementCompletionBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        public static void ShowLeaderboardUI(string leaderboardID, LeaderboardTimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        // The engine's answers, by name.

        static void AuthenticateCallbackWrapper(int result)
        {
            if (s_AuthenticateCallback == null)
                return;
            RefreshLocalPlayer();
            s_AuthenticateCallback(result == 1);
        }

        // The service's refusal of a friends load before sign-in comes under this name.
        static void FriendsCallbackWrapper(int result)
        {
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearFriends(int size)
        {
            ResizeProfileArray(ref s_Friends, size);
        }

        static void SetFriends(GcUserProfileData data, int index)
        {
            data.StoreInto(ref s_Friends, index);
        }

        static void SetFriendImage(Texture2D texture, int index)
        {
            StoreProfileImage(ref s_Friends, texture, index);
        }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_Friends != null)
                LocalPlayer().SetFriends(s_Friends);
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearUsers(int size)
        {
            ResizeProfileArray(ref s_Users, size);
        }

        static void SetUser(GcUserProfileData data, int index)
        {
            data.StoreInto(ref s_Users, index);
        }

        static void SetUserImage(Texture2D texture, int index)
        {
            StoreProfileImage(ref s_Users, texture, index);
        }

        static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_Users);
        }

        static void ClearAchievementDescriptions(int size)
        {
            if (s_AdCache == null || s_AdCache.Length != size)
                s_AdCache = new SocialAchievementDescription[size];
        }

        // An index outside the cache is the engine's mistake, not the script's: a notice, nothing stored,
        // as the image delivery does, rather than an exception inside the engine's delivery.
        static void SetAchievementDescription(GcAchievementDescriptionData data, int index)
        {
            if (s_AdCache == null || index < 0 || index >= s_AdCache.Length)
            {
                Debug.Log("Achievement description " + index + " is outside the loaded list; it is dropped");
                return;
            }
            s_AdCache[index] = data.MakeDescription();
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int index)
        {
            if (s_AdCache == null || index < 0 || index >= s_AdCache.Length || s_AdCache[index] == null)
            {
                Debug.Log("Achievement description " + index + " is not in the loaded list; its image is dropped");
                return;
            }
            s_AdCache[index].SetImage(texture);
        }

        static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionLoaderCallback == null || s_AdCache == null)
                return;
            if (s_AdCache.Length == 0)
                Debug.Log("No achievement descriptions came back");
            s_AchievementDescriptionLoaderCallback(s_AdCache);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements came back");
            SocialAchievement[] achievements = new SocialAchievement[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].MakeAchievement();
            s_AchievementLoaderCallback(achievements);
        }

        static void ProgressCallbackWrapper(bool success)
        {
            if (s_ProgressCallback != null)
                s_ProgressCallback(success);
        }

        static void ScoreCallbackWrapper(bool success)
        {
            if (s_ScoreCallback != null)
                s_ScoreCallback(success);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoreLoaderCallback == null)
                return;
            SocialScore[] scores = new SocialScore[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].MakeScore();
            s_ScoreLoaderCallback(scores);
        }

        // A load has ended: loaders no longer loading leave the list and release their engine holder, so
        // the list holds only loads in flight and a finished board is the script's alone.
        static void LeaderboardCallbackWrapper(bool success)
        {
            DropFinishedLoaders();
            if (s_LeaderboardCallback != null)
                s_LeaderboardCallback(success);
        }

        static void DropFinishedLoaders()
        {
            for (int i = m_GcBoards.Count - 1; i >= 0; --i)
            {
                GcLeaderboard loader = m_GcBoards[i];
                if (loader.Loading())
                    continue;
                m_GcBoards.RemoveAt(i);
                loader.Dispose();
            }
        }

        static void TriggerResetAchievementCallback(bool success)
        {
            if (s_ResetAchievements != null)
                s_ResetAchievements(success);
        }

        static void ResizeProfileArray(ref SocialUserProfile[] profiles, int size)
        {
            if (profiles == null || profiles.Length != size)
                profiles = new SocialUserProfile[size];
        }

        static void StoreProfileImage(ref SocialUserProfile[] profiles, Texture2D texture, int index)
        {
            if (profiles != null && index >= 0 && index < profiles.Length && profiles[index] != null)
            {
                profiles[index].SetImage(texture);
                return;
            }
            Debug.Log("Failed to set the profile image: index " + index + " is outside the loaded profiles");
            Debug.Log("The image arrived for " + (profiles == null ? 0 : profiles.Length) + " profiles");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LoadUsers(string[] userIds);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
    }
}
