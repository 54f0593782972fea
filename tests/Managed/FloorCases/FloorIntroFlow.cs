using HalvoEngine;

namespace HalvoCases.Floor
{
    // The floor as the title screen, and the two page buttons: a floor of three pages with its scroller,
    // its controller (no gate, so no customer comes), the host, the sound player and the intro with its
    // title group and start button. The closing clip's events are called as the clip ends.
    public static class FloorIntroFlow
    {
        sealed class Floor
        {
            public ItemDragger scroller;
            public SoundBehavior sounds;
            public FloorIntro intro;
            public GameObject start;
            public GameObject titleGroup;
            public HalvoEngine.Animation hostClips;
            public PanelOpenButton decor;
            public Transform home;
            public Transform away;
        }

        static Floor MakeFloor(bool decor)
        {
            var floor = new Floor();
            floor.sounds = FloorKit.MakeSoundPlayer(SceneClips.Clip("Music112", 30F), "Music112", "Music114");
            floor.scroller = FloorScroller.MakeFloor();
            GameObject root = floor.scroller.gameObject;
            floor.home = ExtrasKit.Child(root, GameNamesFloorExtras.Children.HomeMarker, new Vector3(1F, 3F, 0F)).transform;
            floor.away = ExtrasKit.Child(root, GameNamesFloorExtras.Children.AwayMarker, new Vector3(-1F, 15F, 0F)).transform;
            FloorController.firstVisit = false;
            root.AddComponent<FloorController>();

            GameObject host = FloorKit.Make("Host");
            host.SetActive(false);
            floor.hostClips = SceneClips.Animated(host, GameNamesFloorExtras.Clips.HostIdle, GameNamesFloorExtras.Clips.HostGreeting);
            ExtrasKit.Child(host, GameNamesFloorExtras.Children.HostFront, Vector3.zero).AddComponent<MeshRenderer>();
            ExtrasKit.Child(host, GameNamesFloorExtras.Children.HostBack, Vector3.zero).AddComponent<MeshRenderer>();
            GameObject figure = ExtrasKit.Child(host, GameNamesFloorExtras.Children.HostFigure, Vector3.zero);
            ExtrasKit.Child(figure, GameNamesFloorExtras.Children.HostPose, Vector3.zero);
            ExtrasKit.Child(figure, GameNamesFloorExtras.Children.HostSprites, Vector3.zero);
            host.AddComponent<FloorHost>();
            host.SetActive(true);

            if (decor)
            {
                GameObject button = ExtrasKit.Target("PanelOpen", null, new Vector3(3F, -4F, 0F));
                button.AddComponent<MeshRenderer>();
                floor.decor = button.AddComponent<PanelOpenButton>();
            }

            GameObject intro = FloorKit.Make(GameNames.Children.Intro);
            intro.SetActive(false);
            HalvoEngine.Animation clips = SceneClips.Animated(intro, GameNamesFloorExtras.Clips.Intro, GameNames.Clips.IntroClose);
            clips.clip = clips.GetClip(GameNamesFloorExtras.Clips.Intro);
            floor.titleGroup = ExtrasKit.Child(intro, GameNamesFloorExtras.Children.TitleGroup, new Vector3(0F, 0F, 1F));
            floor.titleGroup.AddComponent<BoxCollider>().size = new Vector3(6F, 6F, 0.2F);
            floor.start = ExtrasKit.Target(GameNamesFloorExtras.Children.StartButton, floor.titleGroup, new Vector3(0F, -1F, 0F));
            var emitter = floor.start.AddComponent("EllipsoidParticleEmitter") as ParticleEmitter;
            ParticleHost.SetEmission(emitter, 5F, 5F);
            floor.intro = intro.AddComponent<FloorIntro>();
            intro.SetActive(true);
            Stepper.Step(1);
            return floor;
        }

        static bool TitleColliders(Floor floor, bool on)
        {
            foreach (Collider each in floor.titleGroup.GetComponentsInChildren<Collider>())
                if (each.enabled != on)
                    return false;
            return true;
        }

        static string Music(Floor floor)
        {
            AudioClip clip = floor.sounds.musicSource.clip;
            return clip != null ? clip.name : "";
        }

        static Vector3 CameraAt { get { return Camera.main.transform.position; } }

        [Case]
        static void TheFirstVisitLocksTheFloorUntilTheTitleCloses()
        {
            FloorKit.Clear();
            Floor floor = MakeFloor(false);
            FloorIntro intro = floor.intro;
            Check.That(!Input.multiTouchEnabled, "one finger");
            Check.That(!floor.scroller.enabled, "the scroller locked");
            Check.That(intro.animation.IsPlaying(GameNamesFloorExtras.Clips.Intro), "the intro plays");
            Check.That(intro.titleGroup == floor.titleGroup.transform && intro.startButton == floor.start.transform, "title and button found");
            Check.That(intro.homeMarker == floor.home, "the home marker found");

            ExtrasKit.Tap(floor.start);
            Check.That(intro.animation.IsPlaying(GameNames.Clips.IntroClose), "the closing clip plays");
            Check.That(TitleColliders(floor, false), "the title's colliders off");
            ExtrasKit.StepFor(0.5F);
            ExtrasKit.Tap(floor.start);
            Check.That(!FloorIntro.introDone && !floor.scroller.enabled, "still the title");
            // The 1.5 s clip ends 1.5 s after the first press: a second press did not restart it.
            ExtrasKit.StepFor(1.0F);
            Check.That(!intro.animation.isPlaying, "a second press does not restart it");

            intro.gameObject.SendMessage(GameNamesFloorExtras.Messages.EmitStartParticles);
            Check.That(ParticleHost.Count(floor.start.particleEmitter) > 0, "the start button's burst");

            // The clip's end: its events.
            intro.gameObject.SendMessage(GameNames.Messages.FinishIntro);
            intro.gameObject.SendMessage(GameNames.Messages.StartCustomers);
            Check.That(FloorIntro.introDone && floor.scroller.enabled, "released");
            Check.That(floor.titleGroup.transform.parent == null && Camera.main.transform.parent == null, "title and camera detached");
            Check.That(TitleColliders(floor, true), "the title's colliders on again");
            Check.That(floor.hostClips.IsPlaying(GameNamesFloorExtras.Clips.HostGreeting), "the host greets");
            FloorKit.Clear();
        }

        // After the intro (and on every later floor), the start button is a home button.
        [Case]
        static void LaterTheStartButtonGoesHome()
        {
            FloorKit.Clear();
            FloorIntro.introDone = true;
            Floor floor = MakeFloor(false);
            Check.That(floor.scroller.enabled && TitleColliders(floor, true), "no title lock");
            Check.That(!floor.intro.animation.isPlaying, "no intro");
            floor.sounds.PlayMusic(SoundBehavior.SecondMusic);
            float z = CameraAt.z;
            ExtrasKit.Tap(floor.start);
            Check.Equal("Music112", Music(floor), "the home music");
            Check.That(!floor.intro.animation.IsPlaying(GameNames.Clips.IntroClose), "no closing clip");
            ExtrasKit.StepFor(1.1F);
            Check.Equal(new Vector3(floor.home.position.x, floor.home.position.y, z), CameraAt, "the camera at home, its own z");
            Check.That(!ItemDragger.blocked, "the scroller free");
            FloorKit.Clear();
        }

        // The page buttons, with and without the panel's open button in the scene.
        [Case]
        static void ThePageButtonsSwitchMusicCameraAndDecor()
        {
            var rows = new[]
            {
                new { away = true, decor = true, music = "Music114", blocked = true },
                new { away = false, decor = true, music = "Music112", blocked = false },
                new { away = true, decor = false, music = "Music114", blocked = true },
                new { away = false, decor = false, music = "Music112", blocked = false },
            };
            foreach (var row in rows)
            {
                FloorKit.Clear();
                FloorIntro.introDone = true;
                Floor floor = MakeFloor(row.decor);
                GameObject button = ExtrasKit.Target(row.away ? "Away" : "Home", null, new Vector3(-3F, 4F, -2F));
                if (row.away)
                    button.AddComponent<AwayPageButton>();
                else
                    button.AddComponent<HomePageButton>();
                Stepper.Step(1);
                if (!row.away)
                    floor.sounds.PlayMusic(SoundBehavior.SecondMusic);
                if (floor.decor != null && !row.away)
                    floor.decor.HideAll();
                string name = (row.away ? "away" : "home") + (row.decor ? " with" : " without") + " the panel's button: ";
                float z = CameraAt.z;
                ExtrasKit.Tap(button);
                Check.Equal(row.music, Music(floor), name + "the music");
                ExtrasKit.StepFor(1.1F);
                Transform marker = row.away ? floor.away : floor.home;
                Check.Equal(new Vector3(marker.position.x, marker.position.y, z), CameraAt, name + "the camera at the marker");
                Check.Equal(row.blocked, ItemDragger.blocked, name + "the scroller kept blocked");
                if (floor.decor != null)
                {
                    Check.Equal(!row.away, floor.decor.renderer.enabled, name + "the panel's button shown");
                    Check.Equal(!row.away, floor.decor.collider.enabled, name + "and pressable");
                }
            }
            FloorKit.Clear();
        }
    }
}
