using System.Collections.Generic;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // The scene transition's state machine, the splash and the scene-select buttons. The case host has no
    // levels: each load request is seen through the engine's log line for a level not in the build.
    public static class FloorLoader
    {
        static string Requested(string log, string scene)
        {
            return FloorKit.Count(log, "Level '" + scene + "'") > 0 ? scene : "";
        }

        static int Loads(string log, string scene)
        {
            return FloorKit.Count(log, "Level '" + scene + "'");
        }

        static SceneLoader MakeLoader(string name)
        {
            GameObject holder = FloorKit.Make(name);
            holder.SetActive(false);
            SceneClips.Animated(holder, GameNames.Clips.LoaderClose, GameNames.Clips.LoaderOpen);
            holder.AddComponent<AudioSource>();
            var loader = holder.AddComponent<SceneLoader>();
            loader.closeSound = SceneClips.Clip("close");
            loader.openSound = SceneClips.Clip("open");
            holder.SetActive(true);
            return loader;
        }

        // Frames until the loader is gone (at most 10 s), with the states it went through.
        static string RunToTheEnd(SceneLoader loader, out string log)
        {
            var states = new List<string> { loader.state.ToString() };
            log = "";
            float start = Time.time;
            while (loader != null && Time.time - start < 10F)
            {
                Check.That(!SceneLoader.IsIdle, "busy while it runs");
                Stepper.Step(1);
                log += FloorKit.TakeLog();
                string now = loader.state.ToString();
                if (states[states.Count - 1] != now)
                    states.Add(now);
            }
            return string.Join(",", states.ToArray());
        }

        [Case]
        static void ATransitionClosesLoadsAndOpens()
        {
            var rows = new[]
            {
                new { target = GameNames.Scenes.Floor, overlay = false },
                new { target = GameNames.Scenes.Parents, overlay = false },
                new { target = GameNames.GameTypes.MiniPizza, overlay = true },
                new { target = GameNames.Scenes.Serving, overlay = true },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                SceneLoader.NextScene = row.target;
                SceneLoader loader = MakeLoader("Loader");
                HalvoEngine.Animation clips = loader.animation;
                Check.That(SceneLoader.Instance == loader && !SceneLoader.IsIdle, row.target + ": the running loader");
                Check.That(clips.IsPlaying(GameNames.Clips.LoaderClose), row.target + ": closing");
                string log;
                string states = RunToTheEnd(loader, out log);
                Check.Equal("0,4,1,3,5", states, row.target + ": the states");
                Check.That(loader == null && SceneLoader.IsIdle, row.target + ": gone and idle");
                Check.Equal(1, Loads(log, GameNames.Scenes.Empty), row.target + ": the empty scene first");
                Check.Equal(1, Loads(log, row.target), row.target + ": then the target");
                Check.Equal(row.overlay ? 1 : 0, Loads(log, GameNames.Scenes.Overlay), row.target + ": the overlay");
                Check.That(log.IndexOf("Level '" + GameNames.Scenes.Empty + "'") < log.IndexOf("Level '" + row.target + "'"), row.target + ": in order");
                Check.Equal(row.target, SceneLoader.NextScene, row.target + ": the target kept");
            }
            FloorKit.Clear();
        }

        [Case]
        static void ASecondLoaderGoesAndTheLatestTargetWins()
        {
            FloorKit.Clear();
            SceneLoader.NextScene = GameNames.Scenes.Serving;
            SceneLoader first = MakeLoader("First loader");
            Stepper.Step(10);
            SceneLoader.NextScene = GameNames.Scenes.Floor;
            SceneLoader second = MakeLoader("Second loader");
            Stepper.Step(1);
            Check.That(second == null, "the second loader destroyed itself");
            Check.That(SceneLoader.Instance == first && !SceneLoader.IsIdle, "the first runs on");
            string log;
            RunToTheEnd(first, out log);
            Check.Equal(0, Loads(log, GameNames.Scenes.Serving), "the first target dropped");
            Check.Equal(1, Loads(log, GameNames.Scenes.Floor), "the latest target loaded");
            Check.Equal(0, Loads(log, GameNames.Scenes.Overlay), "the floor's rule for the overlay");
            Check.That(SceneLoader.IsIdle, "idle at the end");
            FloorKit.Clear();
        }

        [Case]
        static void TheTransitionSoundPlaysOnlyInASilentScene()
        {
            foreach (bool silent in new[] { true, false })
            {
                FloorKit.Clear();
                SoundBehavior player = FloorKit.MakeSoundPlayer(null, "Sound86", "Sound1");
                if (!silent)
                    player.PlayLooped(SoundBehavior.SoundEnum.Sound1);
                FloorKit.TakeLog();
                SceneLoader.NextScene = GameNames.Scenes.Floor;
                MakeLoader("Loader");
                Stepper.Step(1);
                string log = FloorKit.TakeLog();
                AudioSource effects = player.audio;
                Check.Equal(silent ? 1 : 0, FloorKit.Count(log, GameNamesFoundations.Logs.LoaderSilent), "silent " + silent + ": the log line");
                Check.Equal(silent ? "Sound86" : "Sound1", effects.clip.name, "silent " + silent + ": the clip");
                Check.That(effects.isPlaying, "silent " + silent + ": playing");
            }
            FloorKit.Clear();
        }

        [Case]
        static void TheSplashWaitsForItsAnimation()
        {
            FloorKit.Clear();
            GameObject holder = FloorKit.Make("Splash");
            holder.SetActive(false);
            HalvoEngine.Animation clips = SceneClips.Animated(holder, "Title");
            holder.AddComponent<SplashLoader>();
            holder.SetActive(true);
            clips.Play("Title");
            Stepper.Step(1);
            FloorKit.TakeLog();
            int frames = 0;
            while (clips.isPlaying && frames < 200)
            {
                Stepper.Step(1);
                ++frames;
                Check.Equal(0, Loads(FloorKit.TakeLog(), GameNames.Scenes.Floor), "no load while the title plays");
            }
            Check.That(frames > 50, "the title played for a while: " + frames);
            Stepper.Step(1);
            Check.That(Loads(FloorKit.TakeLog(), GameNames.Scenes.Floor) >= 1, "the floor once it has stopped");
            // Without an animation there is nothing that ends the splash: it stays, and says nothing.
            GameObject bare = FloorKit.Make("Bare splash");
            bare.AddComponent<SplashLoader>();
            Object.Destroy(holder);
            Stepper.Step(5);
            Check.Equal("", FloorKit.TakeLog(), "a splash without its animation stays quietly");
            FloorKit.Clear();
        }

        [Case]
        static void ASelectButtonLoadsOnceAndHidesItsSiblings()
        {
            FloorKit.Clear();
            FloorKit.MakeCamera();
            var buttons = new List<SceneSelectButton>();
            for (int i = 0; i < 3; ++i)
            {
                GameObject holder = FloorKit.Make("Button " + i);
                holder.transform.position = new Vector3(-2F + 2F * i, 0F, 0F);
                holder.AddComponent<BoxCollider>();
                holder.AddComponent<MeshRenderer>();
                holder.AddComponent<InputDispatcher>();
                var button = holder.AddComponent<SceneSelectButton>();
                button.sceneName = GameNames.GameTypes.Members[i];
                buttons.Add(button);
            }
            Stepper.Step(1);
            FloorKit.TakeLog();
            Vector2 at = SceneFinger.PixelOf(buttons[1].transform.position);
            for (int press = 0; press < 2; ++press)
            {
                SceneFinger.Down(at);
                SceneFinger.Up(at);
            }
            string log = FloorKit.TakeLog();
            Check.Equal(1, Loads(log, buttons[1].sceneName), "loaded once: " + log);
            Check.Equal(0, Loads(log, buttons[0].sceneName) + Loads(log, buttons[2].sceneName), "no sibling's scene");
            Check.That(buttons[1].pressed && !buttons[0].pressed, "the pressed flag");
            foreach (int i in new[] { 0, 2 })
                Check.That(!buttons[i].collider.enabled && !buttons[i].renderer.enabled, "sibling " + i + " hidden");
            Check.That(buttons[1].collider.enabled && buttons[1].renderer.enabled, "the pressed one stays");
            FloorKit.Clear();
        }
    }
}
