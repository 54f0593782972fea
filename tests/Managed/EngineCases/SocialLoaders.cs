using System;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using HalvoCases;
using HalvoEngine;
using HalvoEngine.SocialPlatforms;
using HalvoEngine.SocialPlatforms.GameCenter;

namespace HalvoCases.Engine
{
    // The social layer driven as a script drives it, over the in-process game service: leaderboard
    // loaders leave the platform when their load ends, deliveries outside a list are refused, and a
    // dropped loader's engine holder goes on the main thread.
    public static class SocialLoaders
    {
        static readonly GameCenterPlatform platform = new GameCenterPlatform();

        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.NonPublic;

        static List<GcLeaderboard> Loaders()
        {
            return (List<GcLeaderboard>)typeof(GameCenterPlatform).GetField("m_GcBoards", kStatic).GetValue(null);
        }

        // The engine calls the platform's deliveries by name.
        static void Deliver(string name, params object[] arguments)
        {
            typeof(GameCenterPlatform).GetMethod(name, kStatic).Invoke(null, arguments);
        }

        // A fresh service and platform with the player signed in.
        static bool SignIn()
        {
            foreach (GcLeaderboard loader in Loaders())
                loader.Dispose();
            Loaders().Clear();
            Host.ResetGameServices("Chef", "G:1");
            bool signedIn = false;
            platform.Authenticate(null, delegate(bool ok) { signedIn = ok; });
            Host.SettleGameService();
            return Check.That(signedIn, "the player signed in");
        }

        static SocialLeaderboard Board(string id)
        {
            var board = (SocialLeaderboard)platform.CreateLeaderboard();
            board.id = id;
            return board;
        }

        [Case]
        static void AFinishedLoadLeavesTheList()
        {
            if (!SignIn())
                return;
            SocialLeaderboard board = Board("soup");
            int answers = 0;
            bool answer = false;
            platform.LoadScores(board, delegate(bool ok) { ++answers; answer = ok; });
            Check.Equal(1, Loaders().Count, "loaders while the load runs");
            Check.That(platform.IsLoading(board), "the query loads");
            Check.Equal(1, Host.LiveLeaderboardHolders(), "holders while the load runs");
            Host.SettleGameService();
            Check.That(answers == 1 && answer, "the callback got true once");
            Check.Equal(0, Loaders().Count, "loaders after the load");
            Check.Equal(0, Host.LiveLeaderboardHolders(), "holders after the load");
            Check.That(!platform.IsLoading(board), "the finished query");
            Host.Frame();
            platform.LoadScores(Board("salad"), delegate(bool ok) { });
            Check.That(!platform.IsLoading(board), "the finished query while another loads");
            Host.SettleGameService();
        }

        [Case]
        static void AFailedLoadLeavesTheListToo()
        {
            if (!SignIn())
                return;
            Host.SetScoresFailed(true);
            bool? answer = null;
            platform.LoadScores(Board("soup"), delegate(bool ok) { answer = ok; });
            Host.SettleGameService();
            Check.Equal(false, answer, "the callback's answer");
            Check.Equal(0, Loaders().Count, "loaders after the failed load");
            Check.Equal(0, Host.LiveLeaderboardHolders(), "holders after the failed load");
        }

        [Case]
        static void ManyLoadsLeaveOnlyThoseStillLoading()
        {
            if (!SignIn())
                return;
            var boards = new List<SocialLeaderboard>();
            for (int i = 0; i < 200; ++i)
            {
                SocialLeaderboard board = Board("board " + i);
                boards.Add(board);
                platform.LoadScores(board, delegate(bool ok) { });
            }
            Check.Equal(200, Loaders().Count, "loaders while 200 loads run");
            Host.SettleGameService();
            Check.Equal(0, Loaders().Count, "loaders after 200 loads");
            Check.Equal(0, Host.LiveLeaderboardHolders(), "holders after 200 loads");

            // Two loads end, one starts before their deliveries: the first delivery drops both ended ones.
            SocialLeaderboard first = Board("first");
            SocialLeaderboard second = Board("second");
            platform.LoadScores(first, delegate(bool ok) { });
            platform.LoadScores(second, delegate(bool ok) { });
            Host.RunGameServiceCompletions();
            SocialLeaderboard third = Board("third");
            platform.LoadScores(third, delegate(bool ok) { });
            Deliver("LeaderboardCallbackWrapper", true);
            Check.Equal(1, Loaders().Count, "loaders after the first delivery");
            Check.That(Loaders().Count == 1 && Loaders()[0].Contains(third), "the one left is the load in flight");
            Check.That(platform.IsLoading(third) && !platform.IsLoading(first) && !platform.IsLoading(second),
                       "which queries load");
            Host.SettleGameService();
            Check.Equal(0, Loaders().Count, "loaders at the end");
        }

        [Case]
        static void ADescriptionOutsideTheCacheIsRefused()
        {
            if (!SignIn())
                return;
            Host.AddDescription("soup");
            IAchievementDescription[] delivered = null;
            platform.LoadAchievementDescriptions(delegate(IAchievementDescription[] d) { delivered = d; });
            Host.SettleGameService();
            if (!Check.That(delivered != null && delivered.Length == 1, "the first delivery holds one description"))
                return;
            IAchievementDescription[] cache = delivered;
            delivered = null;

            Host.StartCapture();
            var record = new GcAchievementDescriptionData();
            record.m_Identifier = "salad";
            Check.NoThrow(delegate { Deliver("SetAchievementDescription", record, cache.Length); },
                          "a record at the cache's length");
            Check.NoThrow(delegate { Deliver("SetAchievementDescription", record, -1); }, "a record at -1");
            string log = Host.TakeLog();
            Check.Equal(2, log.Split('\n').Length - 1, "one notice each: " + Check.Show(log));
            Deliver("TriggerAchievementDescriptionCallback");
            Host.StopCapture();
            Check.That(ReferenceEquals(cache, delivered), "the trigger still calls back with the cache");
            Check.Equal(1, cache.Length, "the cache's length");
            Check.Equal("soup", cache[0].id, "the cache's entry");
        }

        [Case]
        static void ADroppedLoaderIsReleasedOnTheMainThread()
        {
            if (!SignIn())
                return;
            LoadWithAnUnlistedLoader();
            Host.SettleGameService();
            Check.Equal(1, Host.LiveLeaderboardHolders(), "the undisposed loader's holder");
            Clobber();
            Host.CollectGarbage();
            GC.WaitForPendingFinalizers();
            Check.Equal(1, Host.LiveLeaderboardHolders(), "the holder after the finaliser ran");
            Check.That(Host.QueuedMainThreadReleases() >= 1, "the release waits for the main thread");
            Host.Frame();
            Check.Equal(0, Host.LiveLeaderboardHolders(), "the holder after the main thread's frame");
        }

        // A script's own loader that nobody disposes; out of line, so no stack slot of the case keeps it.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static void LoadWithAnUnlistedLoader()
        {
            var loader = new GcLeaderboard(Board("dropped"));
            loader.Internal_LoadScores("dropped", 1, 10, 0, 2);
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static int Clobber()
        {
            int sum = 0;
            for (int i = 0; i < 64; ++i)
                sum += new object().GetHashCode() & 1;
            return sum;
        }
    }
}
