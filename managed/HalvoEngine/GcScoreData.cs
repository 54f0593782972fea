using System.Runtime.InteropServices;
using HalvoEngine.SocialPlatforms;

namespace HalvoEngine.SocialPlatforms.GameCenter
{
    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public long m_Value;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;

        public SocialScore MakeScore()
        {
            return new SocialScore(m_Category, m_Value, m_PlayerID, SocialDefaults.FromSeconds(m_Date), m_FormattedValue,
                                   m_Rank);
        }
    }
}
