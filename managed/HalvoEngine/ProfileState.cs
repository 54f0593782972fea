
namespace HalvoEngine.SocialPlatforms
{
    public enum ProfileState
    {
        Online = 0,
        OnlineAndAway = 1,
        OnlineAndBusy = 2,
        Offline = 3,
        Playing = 4
    }
}
