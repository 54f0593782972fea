using System.Runtime.InteropServices;
using HalvoEngine.SocialPlatforms;

namespace HalvoEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;

        public SocialAchievement MakeAchievement()
        {
            return new SocialAchievement(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                         SocialDefaults.FromSeconds(m_LastReportedDate));
        }
    }
}
