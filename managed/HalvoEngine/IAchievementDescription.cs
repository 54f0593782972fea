
namespace HalvoEngine.SocialPlatforms
{
    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        string achievedText { get; }
        string unachievedText { get; }
        bool hidden { get; }
        int points { get; }
    }
}
