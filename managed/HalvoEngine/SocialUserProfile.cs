
namespace HalvoEngine.SocialPlatforms
{
    public class SocialUserProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_Id;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected ProfileState m_State;

        // The default image would be a new 32 x 32 texture; textures cannot be made from scripts here yet, so a
        // profile starts without one.
        public SocialUserProfile()
        {
            m_UserName = SocialDefaults.UserName;
            m_Id = SocialDefaults.UserId;
            m_IsFriend = false;
            m_State = ProfileState.Offline;
            m_Image = null;
        }

        public SocialUserProfile(string userName, string id, bool isFriend, ProfileState state, Texture2D image)
        {
            m_UserName = userName;
            m_Id = id;
            m_IsFriend = isFriend;
            m_State = state;
            m_Image = image;
        }

        public void SetUserName(string userName) { m_UserName = userName; }
        public void SetUserId(string id) { m_Id = id; }
        public void SetImage(Texture2D image) { m_Image = image; }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_Id; } }
        public bool isFriend { get { return m_IsFriend; } }
        public ProfileState state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }

        public override string ToString()
        {
            string s = SocialDefaults.Separator;
            return m_Id + s + m_UserName + s + m_IsFriend + s + m_State;
        }
    }
}
