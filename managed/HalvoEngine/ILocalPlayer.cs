
namespace HalvoEngine.SocialPlatforms
{
    // The player signed in on this device; its profile part comes from the class that implements it.
    public interface ILocalPlayer : IUserProfile
    {
        bool authenticated { get; }
    }
}
