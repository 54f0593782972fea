
namespace HalvoEngine.SocialPlatforms
{
    // Passed to the game service unchanged.
    public enum LeaderboardTimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2
    }
}
