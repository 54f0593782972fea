
namespace HalvoEngine.SocialPlatforms
{
    public interface IScore
    {
        string leaderboardId { get; set; }
        long value { get; set; }
    }
}
