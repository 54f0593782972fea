using System;
using System.Collections.Generic;
using System.IO;
using System.Xml;
using HalvoEngine;

namespace HalvoCases.MiniGames
{
    // The result countdown from the start button to the serving scene: the timer's text, the dish's
    // stages and steam, sounds 7, 8 and 10, the celebration, the save and the scene change, each at its
    // moment; the button works once.
    public static class OverlayCountdown
    {
        const int ServedId = 7;
        const int ServedChair = 2;

        static int Frames(float seconds)
        {
            return Mathf.RoundToInt(seconds / Stepper.step);
        }

        // A floor saved with the served customer on its chair and another one waiting.
        static void SaveFloor()
        {
            var customers = new List<GameSaveFile.SavedCustomer>
            {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = MiniGameAnimalType.Cat, id = ServedId, spot = -1, chair = ServedChair },
                new GameSaveFile.SavedCustomer { listIndex = 1, animal = MiniGameAnimalType.Dog, id = 9, spot = 1, chair = -1 },
            };
            GameSaveFile.Create().SaveDocument(GameSaveFile.BuildDocument(customers, 1, new List<int>()));
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;
        }

        [Case]
        static void TheCountdownCooksCelebratesSavesAndGoesToServing()
        {
            foreach (bool busy in new[] { false, true })
            {
                string label = busy ? "busy: " : "silent: ";
                MiniGameKit.Clear();
                SaveFloor();
                OverlayKit kit = OverlayKit.Start();
                TextMesh text = kit.timer.GetComponent<TextMesh>();
                Check.Equal("00:06", text.text, label + "the label before the start");
                kit.overlay.Show(1);
                Stepper.Step(5);
                Check.Equal(0, kit.countdown.step, label + "waiting for the button");
                Check.That(!kit.machine.Animating && !kit.button.GetComponent<SpriteControl>().Animating, label + "all still");

                SceneFinger.Down(kit.ButtonPixel);
                AudioSource effects = kit.sound.audio;
                Check.That(effects.isPlaying && effects.clip.name == "Sound7", label + "the button's sound");
                Check.That(!kit.button.collider.enabled, label + "the button's collider off");
                SceneFinger.Up(kit.ButtonPixel);
                Check.Equal(2, kit.countdown.step, label + "running the frame after the press");
                Check.That(kit.machine.Animating && kit.light.enabled, label + "the machine runs, its light on");
                Check.That(kit.button.GetComponent<SpriteControl>().Animating, label + "the button animates");
                Check.Equal(0, OverlayKit.Frame(kit.dishOne), label + "stage 0");
                Check.That(!ParticleHost.Emits(kit.steam), label + "no steam yet");

                // The timer ticks once a second; each step of the countdown comes on the frame its second is left.
                var labels = new List<string> { text.text };
                float start = Time.time;
                int stageOneSecond = -1, stageTwoSecond = -1, endSecond = -1;
                int guard = 0;
                while (kit.countdown.step < 5 && guard++ < Frames(8F))
                {
                    if (busy && !kit.sound.IsPlaying())
                        kit.sound.PlayLooped(SoundBehavior.SoundEnum.Sound15);
                    int before = kit.countdown.step;
                    Stepper.Step(1);
                    if (labels[labels.Count - 1] != text.text)
                        labels.Add(text.text);
                    if (before == 2 && kit.countdown.step == 3)
                    {
                        stageOneSecond = kit.timer.GetSeconds();
                        Check.Equal(1, OverlayKit.Frame(kit.dishOne), label + "stage 1");
                        Check.That(ParticleHost.Emits(kit.steam), label + "steam from stage 1");
                        Check.Equal(busy ? "Sound15" : "Sound8", effects.clip.name, label + "sound 8 only into silence");
                        Check.Near(2.0, Time.time - start, 0.05, label + "stage 1 two seconds after the start");
                    }
                    if (before == 3 && kit.countdown.step == 4)
                    {
                        stageTwoSecond = kit.timer.GetSeconds();
                        Check.Equal(2, OverlayKit.Frame(kit.dishOne), label + "stage 2");
                    }
                    if (kit.countdown.step == 5)
                    {
                        endSecond = kit.timer.GetSeconds();
                        Check.That(effects.isPlaying && effects.clip.name == "Sound10", label + "sound 10 at zero");
                    }
                }
                Check.Equal("00:06,00:05,00:04,00:03,00:02,00:01,00:00", string.Join(",", labels.ToArray()), label + "the label");
                Check.Equal(4, stageOneSecond, label + "stage 1 at 4 s left");
                Check.Equal(2, stageTwoSecond, label + "stage 2 at 2 s left");
                Check.Equal(0, endSecond, label + "the end at 0");

                Stepper.Step(Frames(0.45F));
                Check.That(!ParticleHost.Emits(kit.celebration), label + "no celebration before 0.5 s");
                Stepper.Step(Frames(0.1F));
                Check.That(ParticleHost.Emits(kit.celebration), label + "the celebration 0.5 s after zero");
                Check.That(!kit.machine.Animating && !kit.light.enabled, label + "the machine stops");
                Check.That(!kit.button.GetComponent<SpriteControl>().Animating, label + "the button stops");

                MiniGameKit.TakeLog();
                Stepper.Step(Frames(2.4F));
                string log = MiniGameKit.TakeLog();
                Check.Equal(0, MiniGameKit.LevelRequests(log, GameNames.Scenes.Loader), label + "no scene change before 3 s");
                Check.Equal(1, new XmlDocumentReader().SeatedCount(), label + "not saved before 3 s");
                Stepper.Step(Frames(0.2F));
                log = MiniGameKit.TakeLog();
                Check.Equal(1, MiniGameKit.LevelRequests(log, GameNames.Scenes.Loader), label + "the loader once");
                Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, label + "to the serving scene");
                var saved = new XmlDocumentReader();
                Check.Equal(0, saved.SeatedCount(), label + "the served customer left the floor");
                Check.Equal(1, saved.WaitingCount(), label + "the waiting one stays");
                Check.Equal(ServedChair.ToString(), saved.PlateIds(), label + "a plate on the served chair");
                Stepper.Step(Frames(2F));
                Check.Equal("00:00", text.text, label + "the clock stays at zero");
                Check.Equal(1, MiniGameKit.LevelRequests(log + MiniGameKit.TakeLog(), GameNames.Scenes.Loader), label + "one change only");
                MiniGameKit.Clear();
            }
        }

        // Every text a tick shows was made when the clock started: the ticks themselves allocate nothing.
        [Case]
        static void TicksShowTextsMadeAtTheStart()
        {
            MiniGameKit.Clear();
            // The texts earlier cases made are forgotten: this clock's start must make its own.
            var shown = (string[])typeof(CountdownTimer).GetField("s_Shown", System.Reflection.BindingFlags.NonPublic |
                                                                             System.Reflection.BindingFlags.Static).GetValue(null);
            Array.Clear(shown, 0, shown.Length);
            OverlayKit kit = OverlayKit.Start();
            kit.overlay.Show(0);
            Stepper.Step(2);
            var text = kit.timer.GetComponent<TextMesh>();
            Check.Equal("00:06", text.text, "the clock at the start");
            for (int left = 5; left >= 0; --left)
            {
                GC.GetAllocatedBytesForCurrentThread();
                long before = GC.GetAllocatedBytesForCurrentThread();
                kit.timer.Tick();
                long bytes = GC.GetAllocatedBytesForCurrentThread() - before;
                Check.Equal(0L, bytes, "bytes of the tick to " + left);
                Check.Equal("00:0" + left, text.text, "the clock after the tick to " + left);
            }
            MiniGameKit.Clear();
        }

        [Case]
        static void TheStartButtonWorksOnce()
        {
            MiniGameKit.Clear();
            OverlayKit kit = OverlayKit.Start();
            kit.overlay.Show(0);
            Stepper.Step(2);
            SceneFinger.Down(kit.ButtonPixel);
            SceneFinger.Up(kit.ButtonPixel);
            Stepper.Step(Frames(1.5F));
            int seconds = kit.timer.GetSeconds();
            Check.Equal(5, seconds, "one tick after a second and a half");
            kit.sound.Stop();
            SceneFinger.Down(kit.ButtonPixel);
            SceneFinger.Up(kit.ButtonPixel);
            Check.That(!kit.sound.IsPlaying(), "a second press makes no sound");
            Check.Equal(2, kit.countdown.step, "a second press does not start again");
            Stepper.Step(Frames(1F));
            Check.Equal(4, kit.timer.GetSeconds(), "the clock runs on once a second");
            MiniGameKit.Clear();
        }

        [Case]
        static void TheClockReadsMinutesAndSecondsInTwoDigits()
        {
            var rows = new[]
            {
                new { seconds = 6, text = "00:06" },
                new { seconds = 0, text = "00:00" },
                new { seconds = 59, text = "00:59" },
                new { seconds = 60, text = "01:00" },
                new { seconds = 75, text = "01:15" },
                new { seconds = 600, text = "10:00" },
                new { seconds = 6000, text = "100:00" },
                new { seconds = 599, text = "09:59" },
                new { seconds = -5, text = "00:-5" },
            };
            // Read twice: the texts made once are the texts shown again, and showing one again allocates nothing.
            for (int pass = 0; pass < 2; ++pass)
                foreach (var row in rows)
                    Check.Equal(row.text, CountdownTimer.FormatTime(row.seconds), row.seconds + " s, pass " + pass);
            GC.GetAllocatedBytesForCurrentThread();
            long before = GC.GetAllocatedBytesForCurrentThread();
            string again = CountdownTimer.FormatTime(6);
            Check.Equal(0L, GC.GetAllocatedBytesForCurrentThread() - before, "bytes of a text shown again");
            Check.Equal("00:06", again, "6 s shown again");
        }

        // The saved file as it stands.
        sealed class XmlDocumentReader
        {
            readonly XmlDocument document = new XmlDocument();

            public XmlDocumentReader()
            {
                document.Load(MiniGameKit.SavePath);
            }

            int Count(string list)
            {
                XmlNode node = document.DocumentElement.SelectSingleNode(list);
                return node != null ? node.ChildNodes.Count : -1;
            }

            public int SeatedCount() { return Count(GameNamesFoundations.SaveFile.SeatedList); }
            public int WaitingCount() { return Count(GameNamesFoundations.SaveFile.WaitingList); }

            public string PlateIds()
            {
                var ids = new List<string>();
                foreach (XmlNode plate in document.DocumentElement.SelectSingleNode(GameNamesFoundations.SaveFile.PlateList).ChildNodes)
                    ids.Add(((XmlElement)plate).GetAttribute(GameNamesFoundations.SaveFile.PlateId));
                return string.Join(",", ids.ToArray());
            }
        }
    }
}
