using System;

namespace HalvoEngine.SocialPlatforms
{
    public class SocialScore : IScore
    {
        string m_FormattedValue;
        string m_UserId;
        string m_LeaderboardId;
        DateTime m_Date;
        int m_Rank;
        long m_Value;

        public SocialScore(string leaderboardId, long value)
            : this(leaderboardId, value, SocialDefaults.UserId, DateTime.Now, "", -1)
        {
        }

        public SocialScore(string leaderboardId, long value, string userId, DateTime date, string formattedValue,
                           int rank)
        {
            m_LeaderboardId = leaderboardId;
            m_Value = value;
            m_UserId = userId;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public string leaderboardId { get { return m_LeaderboardId; } set { m_LeaderboardId = value; } }
        public long value { get { return m_Value; } set { m_Value = value; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public string userId { get { return m_UserId; } }
        public DateTime date { get { return m_Date; } }
        public int rank { get { return m_Rank; } }

        public override string ToString()
        {
            return "Rank: '" + m_Rank + "' Value: '" + m_Value + "' Category: '" + m_LeaderboardId + "' PlayerID: '" +
                   m_UserId + "' Date: '" + m_Date + "'";
        }
    }
}
