
namespace HalvoEngine.SocialPlatforms
{
    // What a leaderboard load asks for: the board's category id, whose scores, which ranks and which period.
    public interface ILeaderboardQuery
    {
        string id { get; set; }
        LeaderboardUserScope userScope { get; set; }
        Range range { get; set; }
        LeaderboardTimeScope timeScope { get; set; }
    }
}
