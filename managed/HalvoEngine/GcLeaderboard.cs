using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using HalvoEngine.SocialPlatforms;

namespace HalvoEngine.SocialPlatforms.GameCenter
{
    // One leaderboard query's loader; the engine delivers its scores back by method name.
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        // The engine's holder of the load; zero until a load starts and after Dispose.
        IntPtr m_InternalLeaderboard;
        SocialLeaderboard m_GenericLeaderboard;

        public GcLeaderboard(SocialLeaderboard board)
        {
            m_GenericLeaderboard = board;
        }

        ~GcLeaderboard()
        {
            Dispose();
        }

        public bool Contains(SocialLeaderboard board)
        {
            return m_GenericLeaderboard == board;
        }

        public void SetScores(GcScoreData[] scoreDatas)
        {
            if (m_GenericLeaderboard == null)
                return;
            int count = scoreDatas == null ? 0 : scoreDatas.Length;
            SocialScore[] scores = new SocialScore[count];
            for (int i = 0; i < count; ++i)
                scores[i] = scoreDatas[i].MakeScore();
            m_GenericLeaderboard.SetScores(scores);
        }

        public void SetLocalScore(GcScoreData scoreData)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetPlayerScore(scoreData.MakeScore());
        }

        public void SetMaxRange(uint maxRange)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetMaxRange(maxRange);
        }

        public void SetTitle(string title)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetTitle(title);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispose();
    }
}
