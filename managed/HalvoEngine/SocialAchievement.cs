using System;

namespace HalvoEngine.SocialPlatforms
{
    public class SocialAchievement : IAchievement
    {
        string m_Id;
        bool m_Completed;
        bool m_Hidden;
        DateTime m_ReportedDate;
        double m_Progress;

        public SocialAchievement(string id, double progress, bool completed, bool hidden, DateTime reportedDate)
        {
            m_Id = id;
            m_Progress = progress;
            m_Completed = completed;
            m_Hidden = hidden;
            m_ReportedDate = reportedDate;
        }

        public SocialAchievement(string id, double progress)
            : this(id, progress, false, false, DateTime.MinValue)
        {
        }

        public SocialAchievement()
            : this(SocialDefaults.AchievementId, 0.0)
        {
        }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public double progress { get { return m_Progress; } set { m_Progress = value; } }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime reportedDate { get { return m_ReportedDate; } }

        public override string ToString()
        {
            string s = SocialDefaults.Separator;
            return m_Id + s + m_Progress + s + m_Completed + s + m_Hidden + s + m_ReportedDate;
        }
    }
}
