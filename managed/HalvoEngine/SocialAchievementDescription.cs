
namespace HalvoEngine.SocialPlatforms
{
    public class SocialAchievementDescription : IAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedText;
        string m_UnachievedText;
        string m_Id;
        bool m_Hidden;
        int m_Points;

        public SocialAchievementDescription(string id, string title, Texture2D image, string achievedText,
                                            string unachievedText, bool hidden, int points)
        {
            m_Id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedText = achievedText;
            m_UnachievedText = unachievedText;
            m_Hidden = hidden;
            m_Points = points;
        }

        public void SetImage(Texture2D image) { m_Image = image; }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public string title { get { return m_Title; } }
        public Texture2D image { get { return m_Image; } }
        public string achievedText { get { return m_AchievedText; } }
        public string unachievedText { get { return m_UnachievedText; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }

        public override string ToString()
        {
            string s = SocialDefaults.Separator;
            return m_Id + s + m_Title + s + m_AchievedText + s + m_UnachievedText + s + m_Points + s + m_Hidden;
        }
    }
}
