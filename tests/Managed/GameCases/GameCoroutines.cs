using System;
using Object = HalvoEngine.Object;
using System.Collections;
using HalvoCases;
using HalvoEngine;

namespace HalvoCases.Game
{
    public static class GameCoroutines
    {
        static StartupManager MakeManager(string name)
        {
            var holder = new GameObject(name);
            return holder.AddComponent<StartupManager>();
        }

        struct PictureRow
        {
            public int bytes;
            public bool ready;
            public int requests;
            public int retries;
        }

        // Answers of 2000 bytes or less are an error page: fetched again, four requests in all.
        [Case]
        static void PictureSizesAndRetries()
        {
            PictureRow[] rows =
            {
                new PictureRow {bytes = 500, ready = false, requests = 4, retries = 3},
                new PictureRow {bytes = 2000, ready = false, requests = 4, retries = 3},
                new PictureRow {bytes = 2001, ready = true, requests = 1, retries = 0},
            };
            foreach (PictureRow row in rows)
            {
                string label = row.bytes + " bytes";
                if (!Check.That(GameHost.StartServer(row.bytes), label + ": the server listens"))
                    return;
                StartupManager manager = MakeManager("Startup " + row.bytes);
                manager.bannerImageUrl = GameHost.ServerUrl("/banner.png");
                Host.StartCapture();
                manager.BeginPictureDownload();
                GameFrames.SettleDownloads(8);
                string log = Host.TakeLog();
                Host.StopCapture();
                Check.Equal(row.requests, GameHost.ServerRequests(), label + ": requests");
                Check.Equal(row.retries, manager.imageRetries, label + ": retries");
                Check.Equal(row.ready, manager.imageReady, label + ": ready");
                Check.Equal(row.ready, manager.bannerTexture != null, label + ": texture");
                Check.Equal(row.ready ? 1 : 0, manager.imageDownloads, label + ": downloads");
                Check.Equal(row.ready ? 0 : 1, GameFrames.Count(log, "after every retry"), label + ": give-up log");
                Check.Equal(row.retries, GameFrames.Count(log, "too small, asking again"), label + ": retry logs");
                Object.DestroyImmediate(manager.gameObject);
            }
        }

        [Case]
        static void ConfigurationRequestKeepsTheTextOrTheError()
        {
            Check.That(GameHost.StartServer(12), "the server listens");
            StartupManager manager = MakeManager("Startup settings");
            Host.StartCapture();
            manager.BeginRequest(GameHost.ServerUrl("/config"));
            GameFrames.SettleDownloads(2);
            Check.Equal("OK", manager.requestStatus, "status");
            Check.Equal("pppppppppppp", manager.responseText, "text");
            Check.That(manager.responseTime > 0F, "arrival time");
            Check.That(Host.TakeLog().Contains("Start-up configuration: pppppppppppp"), "the response is logged");

            // One start-up manager lives at a time: a second one beside it would remove itself.
            Object.DestroyImmediate(manager.gameObject);
            StartupManager failing = MakeManager("Startup unreachable");
            // Port 1 on the loopback refuses connections.
            failing.BeginRequest("http://127.0.0.1:1/config");
            GameFrames.SettleDownloads(2);
            Host.StopCapture();
            Check.That(failing.requestStatus.Length > 0 && failing.requestStatus != "OK",
                       "the error is the status: " + failing.requestStatus);
            Check.Equal("", failing.responseText, "no text");
            Object.DestroyImmediate(failing.gameObject);
        }

        // Every owner's coroutine: not restartable, and ended by Dispose.
        [Case]
        static void CoroutinesRefuseResetAndEndOnDispose()
        {
            StartupManager manager = MakeManager("Startup protocol");
            var link = new GameObject("Link protocol").AddComponent<AppLinkButton>();
            var timer = new GameObject("Timer protocol").AddComponent<SpriteAnimationTimer>();
            var routines = new[]
            {
                new {name = "SettingsDownloadWait", routine = manager.SettingsDownloadWait(null)},
                new {name = "ImageDownloadWait", routine = manager.ImageDownloadWait(null)},
                new {name = "OpenLinkWithFallback", routine = link.OpenLinkWithFallback()},
                new {name = "WaitForIdleThenStartLoop", routine = timer.WaitForIdleThenStartLoop()},
                new {name = "AnimationLoop", routine = timer.AnimationLoop()},
            };
            foreach (var row in routines)
            {
                IEnumerator routine = row.routine;
                Check.Throws<NotSupportedException>(() => routine.Reset(), row.name + " Reset");
                ((IDisposable)routine).Dispose();
                Check.That(!routine.MoveNext(), row.name + " ends on Dispose");
            }

            // Disposed at its yield, the link opener never reaches the web link.
            GameHost.ClearOpenedUrls();
            link.appLink = "itms-apps://store.example/eatery";
            link.webLink = "http://web.example/eatery";
            IEnumerator opener = link.OpenLinkWithFallback();
            Check.That(opener.MoveNext(), "the opener yields");
            Check.That(opener.Current is WaitForSeconds, "for a wait");
            ((IDisposable)opener).Dispose();
            Check.That(!opener.MoveNext(), "disposed");
            Check.Equal("itms-apps://store.example/eatery\n", GameHost.OpenedUrls(), "only the app link");
            Object.DestroyImmediate(manager.gameObject);
            Object.DestroyImmediate(link.gameObject);
            Object.DestroyImmediate(timer.gameObject);
        }
    }
}
