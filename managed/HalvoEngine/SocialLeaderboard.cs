
namespace HalvoEngine.SocialPlatforms
{
    public class SocialLeaderboard : ILeaderboardQuery
    {
        IScore m_PlayerScore;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserFilter;
        string m_Id;
        bool m_Loading;
        uint m_MaxRange;
        LeaderboardUserScope m_UserScope;
        Range m_Range;
        LeaderboardTimeScope m_TimeScope;

        public SocialLeaderboard()
        {
            m_Id = SocialDefaults.LeaderboardId;
            m_Title = SocialDefaults.LeaderboardId;
            m_Range = new Range(1, 10);
            m_UserScope = LeaderboardUserScope.Global;
            m_TimeScope = LeaderboardTimeScope.AllTime;
            m_Loading = false;
            m_PlayerScore = new SocialScore(SocialDefaults.LeaderboardId, 0);
            m_MaxRange = 0;
            m_Scores = new SocialScore[0];
            m_UserFilter = new string[0];
        }

        public void SetPlayerScore(IScore score) { m_PlayerScore = score; }
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        public void SetTitle(string title) { m_Title = title; }
        public string[] GetUserFilter() { return m_UserFilter; }
        public void SetUserFilter(string[] userIds) { m_UserFilter = userIds; }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public LeaderboardUserScope userScope { get { return m_UserScope; } set { m_UserScope = value; } }
        public Range range { get { return m_Range; } set { m_Range = value; } }
        public LeaderboardTimeScope timeScope { get { return m_TimeScope; } set { m_TimeScope = value; } }
        public IScore localUserScore { get { return m_PlayerScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }
        public bool loading { get { return m_Loading; } }

        public override string ToString()
        {
            return "ID: '" + m_Id + "' Title: '" + m_Title + "' Loading: '" + m_Loading + "' Range: [" + m_Range.from +
                   "," + m_Range.count + "] MaxRange: '" + m_MaxRange + "' Scores: '" + m_Scores.Length +
                   "' UserScope: '" + m_UserScope + "' TimeScope: '" + m_TimeScope + "' UserFilter: '" +
                   m_UserFilter.Length + "'";
        }
    }
}
