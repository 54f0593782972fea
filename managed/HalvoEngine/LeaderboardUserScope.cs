
namespace HalvoEngine.SocialPlatforms
{
    // Passed to the game service unchanged.
    public enum LeaderboardUserScope
    {
        Global = 0,
        FriendsOnly = 1
    }
}
