using System;

namespace HalvoEngine.SocialPlatforms
{
    // The texts the social objects start with. The default user id is also how the platform recognises a local
    // player it has not filled in yet.
    static class SocialDefaults
    {
        public const string UserId = "0";
        public const string UserName = "Guest";
        public const string AchievementId = "unknown";
        public const string LeaderboardId = "unknown";
        public const string Separator = " - ";

        // Whole seconds since the start of 1970, as the game service counts them.
        public static DateTime FromSeconds(int seconds)
        {
            return new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(seconds);
        }
    }
}
