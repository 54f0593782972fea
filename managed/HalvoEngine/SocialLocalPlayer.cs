
namespace HalvoEngine.SocialPlatforms
{
    public class SocialLocalPlayer : SocialUserProfile, ILocalPlayer
    {
        IUserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;

        public SocialLocalPlayer()
        {
            m_Friends = new SocialUserProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public void SetFriends(IUserProfile[] friends) { m_Friends = friends; }
        public void SetAuthenticated(bool value) { m_Authenticated = value; }
        public void SetUnderage(bool value) { m_Underage = value; }

        public IUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }
    }
}
