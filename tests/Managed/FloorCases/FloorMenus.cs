using HalvoCases.Game;
using HalvoEngine;

namespace HalvoCases.Floor
{
    // Counts the toggle's notices.
    public class ToggleListener : MonoBehaviour
    {
        public int heard;

        public void OnToggleChanged(MenuToggle toggle)
        {
            ++heard;
        }
    }

    // The menus: the toggle and the menu screen's setting, the keyboard field, the menu panel's clips and
    // its opening after the first meal, the play buttons and the loader, the jukebox.
    public static class FloorMenus
    {
        const string OnText = "AN";
        const string OffText = "AUS";

        static void LoadTexts()
        {
            FloorCaseHost.AddTextResource(LocalizationManager.LanguagePath(SystemLanguage.English),
                                      GameNamesLauncher.Texts.ToggleOn + "," + OnText + "," + GameNamesLauncher.Texts.ToggleOff + "," + OffText);
            LocalizationManager.LoadTable(SystemLanguage.English);
        }

        static GameObject Part(GameObject parent, string name, Vector3 local)
        {
            var part = new GameObject(name);
            part.transform.parent = parent.transform;
            part.transform.localPosition = local;
            return part;
        }

        // A toggle at the origin over a collection holding its two backgrounds, woken at once.
        public static MenuToggle MakeToggle(string name)
        {
            GameObject holder = LauncherKit.Box(name, Vector3.zero, new Vector2(2F, 1F));
            holder.SetActive(false);
            SpriteSheet2D sheet = AnimatedSprites2DSheets.Make("Toggle sheet", GameNamesLauncher.Sprites.TogglePrefix + GameNamesLauncher.Sprites.ToggleOffSuffix,
                                                             GameNamesLauncher.Sprites.TogglePrefix + GameNamesLauncher.Sprites.ToggleOnSuffix);
            GameObject background = Part(holder, GameNamesLauncher.Children.ToggleBackground, Vector3.zero);
            background.AddComponent<MeshFilter>();
            background.AddComponent<MeshRenderer>();
            var sprite = background.AddComponent<MeshSprite2D>();
            sprite.collection = sheet;
            GameObject label = Part(holder, GameNamesLauncher.Children.ToggleLabel, Vector3.zero);
            label.AddComponent<MeshFilter>();
            label.AddComponent<MeshRenderer>();
            label.AddComponent<TextMesh2D>();
            Part(holder, GameNamesLauncher.Children.ToggleKnob, new Vector3(-0.5F, 0F, 0F));
            Part(holder, GameNamesLauncher.Children.ToggleOnPoint, new Vector3(0.5F, 0F, 0F));
            var toggle = holder.AddComponent<MenuToggle>();
            holder.SetActive(true);
            return toggle;
        }

        static ToggleListener MakeListener(MenuToggle toggle)
        {
            var listener = FloorKit.Make("Listener").AddComponent<ToggleListener>();
            toggle.AddListener(listener.gameObject);
            return listener;
        }

        [Case]
        static void TheToggleSetToItsStateDoesNothing()
        {
            LauncherKit.Clear();
            LoadTexts();
            MenuToggle toggle = MakeToggle("Toggle");
            Stepper.Step(1);
            ToggleListener listener = MakeListener(toggle);
            Check.That(toggle.initialised && !toggle.isOn, "off and ready");
            Check.Equal(OffText, toggle.label.text, "the off text");
            FloorKit.TakeLog();
            toggle.SetState(false);
            Stepper.Step(60);
            Check.Equal(0, listener.heard, "no notice");
            Check.Equal(0, FloorKit.Count(FloorKit.TakeLog(), GameNamesLauncher.Logs.ToggleChanged), "no log line");
            Check.That(toggle.knob.transform.localPosition == toggle.offPosition, "the knob did not move");
            LauncherKit.Clear();
        }

        [Case]
        static void ThePressedToggleSlidesThenChangesItsLabel()
        {
            LauncherKit.Clear();
            LoadTexts();
            MenuToggle toggle = MakeToggle("Toggle");
            Stepper.Step(1);
            ToggleListener listener = MakeListener(toggle);
            LauncherKit.Tap(Vector3.zero);
            Check.That(toggle.isOn, "on at the press");
            Check.Equal(1, listener.heard, "told at once");
            Check.Equal(OffText, toggle.label.text, "the label waits for the knob");
            Check.That(toggle.knob.transform.localPosition != toggle.onPosition, "the knob is on its way");
            Stepper.Step(48);
            Check.That(toggle.knob.transform.localPosition == toggle.onPosition, "the knob arrived after 0.7 s");
            Check.Equal(OnText, toggle.label.text, "then the on text");
            Check.That(toggle.label.color == Color.white, "in white");
            Check.Equal(toggle.background.GetSpriteIdByName(GameNamesLauncher.Sprites.TogglePrefix + GameNamesLauncher.Sprites.ToggleOnSuffix),
                        toggle.background.SpriteId, "the on background");

            // Twice quickly: two flips, two notices, and the knob back where it started.
            LauncherKit.Tap(Vector3.zero);
            LauncherKit.Tap(Vector3.zero);
            Check.That(toggle.isOn, "two flips end on");
            Check.Equal(3, listener.heard, "two more notices");
            Stepper.Step(48);
            Check.That(toggle.knob.transform.localPosition == toggle.onPosition, "the knob ends on");
            Check.Equal(OnText, toggle.label.text, "with the on text");
            LauncherKit.Clear();
        }

        [Case]
        static void TheMenuScreenKeepsTheToggleInTheSettings()
        {
            LauncherKit.Clear();
            LoadTexts();
            MenuToggle toggle = MakeToggle(GameNamesLauncher.Children.SettingToggle);
            GameObject screen = FloorKit.Make("Menu");
            screen.SetActive(false);
            LauncherKit.Animated(screen, GameNamesLauncher.Clips.MainMenuIntro);
            screen.AddComponent<MainMenuScreen>();
            screen.SetActive(true);
            Stepper.Step(1);
            Check.That(toggle.isOn, "the first setting is on by default");
            Check.That(screen.animation.isPlaying, "the intro plays with the loader idle");
            LauncherKit.Tap(Vector3.zero);
            Check.That(!toggle.isOn, "pressed off");
            Check.That(!StoredSettings.Load().FirstOption, "the setting follows");
            Check.That(PlayerPrefs.GetString(GameNamesFoundations.Settings.Key).Contains(GameNamesFoundations.Settings.FirstOption + "=False"),
                       "and is stored: " + PlayerPrefs.GetString(GameNamesFoundations.Settings.Key));
            LauncherKit.Clear();
        }

        [Case]
        static void TheKeyboardFieldOpensOneKeyboardAndFollowsIt()
        {
            LauncherKit.Clear();
            GameObject field = LauncherKit.Box("Field", Vector3.zero, new Vector2(3F, 1F));
            field.AddComponent("TextMesh");
            var typing = field.AddComponent<KeyboardTextField>();
            Stepper.Step(1);
            LauncherKit.Tap(Vector3.zero);
            TouchScreenKeyboard opened = typing.keyboard;
            Check.That(opened != null && typing.editing, "a keyboard opened");
            Check.That(TouchScreenKeyboard.visible, "the platform shows it");
            LauncherHost.TypeKeyboardText("Ada");
            Stepper.Step(1);
            Check.Equal("Ada", typing.textMesh.text, "the field shows the typing");
            Check.Equal("Ada", typing.text, "and keeps it");
            LauncherKit.Tap(Vector3.zero);
            Check.That(ReferenceEquals(opened, typing.keyboard), "pressed while it shows: the same keyboard");
            Check.Equal("Ada", typing.text, "nothing changed");
            LauncherHost.HideKeyboard();
            Stepper.Step(1);
            Check.That(!typing.editing, "the keyboard went: editing ends");
            Check.Equal("Ada", typing.text, "the text stays");
            LauncherKit.Clear();
        }

        static MenuPanel MakePanel()
        {
            GameObject holder = LauncherKit.Box(GameNamesLauncher.Children.MenuPanel, new Vector3(0F, 0F, 0F), new Vector2(4F, 4F));
            holder.SetActive(false);
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            LauncherKit.Animated(holder, GameNamesLauncher.Clips.PanelOpen, GameNamesLauncher.Clips.PanelClose);
            foreach (string name in new[] { GameNamesLauncher.Children.PanelFieldA, GameNamesLauncher.Children.PanelFieldB, GameNamesLauncher.Children.PanelFieldC })
            {
                GameObject field = Part(holder, name, Vector3.zero);
                var text = field.AddComponent("TextMesh") as TextMesh;
                text.text = "filled";
            }
            var panel = holder.AddComponent<MenuPanel>();
            holder.SetActive(true);
            return panel;
        }

        static void PlayClipToItsEnd(HalvoEngine.Animation clips)
        {
            for (int i = 0; i < 200 && clips.isPlaying; ++i)
                Stepper.Step(1);
        }

        [Case]
        static void ThePanelIgnoresACloseWhileItOpens()
        {
            LauncherKit.Clear();
            MenuPanel panel = MakePanel();
            Stepper.Step(1);
            Check.That(!panel.renderer.enabled && !panel.collider.enabled, "hidden and not pressable");
            Check.Equal("", panel.fieldB.GetComponent<TextMesh>().text, "the fields emptied");
            panel.OpenIfHidden();
            Check.That(panel.renderer.enabled, "shown");
            Check.That(panel.animation.IsPlaying(GameNamesLauncher.Clips.PanelOpen), "opening");
            panel.OnPress();
            Stepper.Step(1);
            Check.That(panel.animation.IsPlaying(GameNamesLauncher.Clips.PanelOpen), "a close during the opening clip is ignored");
            Check.That(panel.renderer.enabled, "still shown");
            PlayClipToItsEnd(panel.animation);
            panel.OnOpened();
            Check.That(panel.collider.enabled && ItemDragger.blocked, "open: pressable, the pages blocked");
            Camera.main.transform.position = new Vector3(0F, 3F, -10F);
            Stepper.Step(1);
            Check.That(panel.transform.position == new Vector3(0F, 3F, -9F), "it follows the camera");
            Camera.main.transform.position = new Vector3(0F, 0F, -10F);
            Stepper.Step(1);
            LauncherKit.Tap(new Vector3(0F, 0F, -9F));
            Check.That(panel.animation.IsPlaying(GameNamesLauncher.Clips.PanelClose), "a press closes it");
            Check.That(!panel.collider.enabled, "not pressable while closing");
            PlayClipToItsEnd(panel.animation);
            panel.OnClosed();
            Check.That(!panel.renderer.enabled && !ItemDragger.blocked, "closed: hidden, the pages free");
            LauncherKit.Clear();
        }

        [Case]
        static void ThePanelOpensItselfOnceAfterTheFirstMeal()
        {
            LauncherKit.Clear();
            MenuPanel panel = MakePanel();
            Stepper.Step(5);
            Check.That(!panel.renderer.enabled, "no meal yet: hidden");
            EatingGameController.roundsPlayed = 1;
            Stepper.Step(1);
            Check.That(panel.renderer.enabled && MenuPanel.autoOpened, "after the first meal it opens");
            Check.That(panel.animation.IsPlaying(GameNamesLauncher.Clips.PanelOpen), "with its clip");
            PlayClipToItsEnd(panel.animation);
            panel.OnOpened();
            panel.OnPress();
            PlayClipToItsEnd(panel.animation);
            panel.OnClosed();
            Stepper.Step(5);
            Check.That(!panel.renderer.enabled, "closed, it stays closed");
            // The floor again, still after one meal: the run's one opening is spent.
            Object.DestroyImmediate(panel.gameObject);
            MenuPanel again = MakePanel();
            Stepper.Step(5);
            Check.That(!again.renderer.enabled, "no second opening in the run");
            EatingGameController.roundsPlayed = 2;
            MenuPanel.autoOpened = false;
            Stepper.Step(5);
            Check.That(!again.renderer.enabled, "nor after the second meal");
            LauncherKit.Clear();
        }

        static int LoaderLoads(string log)
        {
            return FloorKit.Count(log, "Level '" + GameNames.Scenes.Loader + "'");
        }

        [Case]
        static void PlayButtonsWaitForTheLoader()
        {
            var rows = new[] { "LauncherPlayButton", "MenuPlayButton" };
            foreach (string kind in rows)
            {
                LauncherKit.Clear();
                GameObject box = LauncherKit.Box(kind, Vector3.zero, new Vector2(1F, 1F));
                MonoBehaviour button = kind == "LauncherPlayButton" ? (MonoBehaviour)box.AddComponent<LauncherPlayButton>()
                                                                     : box.AddComponent<MenuPlayButton>();
                GameObject busy = FloorKit.Make("Busy loader");
                busy.SetActive(false);
                SceneLoader.Instance = busy.AddComponent<SceneLoader>();
                SceneLoader.NextScene = "";
                Stepper.Step(1);
                FloorKit.TakeLog();
                LauncherKit.Tap(Vector3.zero);
                bool started = kind == "LauncherPlayButton" ? ((LauncherPlayButton)button).started : ((MenuPlayButton)button).started;
                Check.That(!started, kind + ": a press while the loader runs keeps started false");
                Check.Equal(0, LoaderLoads(FloorKit.TakeLog()), kind + ": no transition");
                SceneLoader.Instance = null;
                LauncherKit.Tap(Vector3.zero);
                LauncherKit.Tap(Vector3.zero);
                started = kind == "LauncherPlayButton" ? ((LauncherPlayButton)button).started : ((MenuPlayButton)button).started;
                Check.That(started, kind + ": then it starts");
                Check.Equal(GameNames.Scenes.Floor, SceneLoader.NextScene, kind + ": to the floor");
                Check.Equal(1, LoaderLoads(FloorKit.TakeLog()), kind + ": through the loader, once");
                LauncherKit.Tap(new Vector3(3F, 3F, 0F));
            }
            Check.That(Screen.autorotateToLandscapeLeft && Screen.autorotateToLandscapeRight, "the launcher lets both landscapes turn");

            // The press button goes every time, busy or not.
            LauncherKit.Clear();
            LauncherKit.Box("Press", Vector3.zero, new Vector2(1F, 1F)).AddComponent<PlayPressButton>();
            GameObject running = FloorKit.Make("Busy loader");
            running.SetActive(false);
            SceneLoader.Instance = running.AddComponent<SceneLoader>();
            Stepper.Step(1);
            FloorKit.TakeLog();
            LauncherKit.Tap(Vector3.zero);
            LauncherKit.Tap(Vector3.zero);
            Check.Equal(2, LoaderLoads(FloorKit.TakeLog()), "the press button: twice");
            LauncherKit.Clear();
        }

        [Case]
        static void TheJukeboxWakesAndStops()
        {
            LauncherKit.Clear();
            GameObject stand = FloorKit.Make("Stand");
            stand.transform.position = new Vector3(-2F, 0F, 0F);
            AnimationDefinition[] three = {
                ControlKit.Definition("A", 16F, AnimationEndAction.KeepLastFrame, 0, 1),
                ControlKit.Definition(GameNamesLauncher.Sprites.JukeboxEffectEnd, 16F, AnimationEndAction.KeepLastFrame, 1, 2),
                ControlKit.Definition("C", 16F, AnimationEndAction.KeepLastFrame, 2, 3) };
            FixtureControl display = ControlKit.Make<FixtureControl>(GameNamesLauncher.Children.JukeboxDisplay, three);
            FixtureControl effect = ControlKit.Make<FixtureControl>(GameNamesLauncher.Children.JukeboxEffect, three);
            display.transform.parent = stand.transform;
            effect.transform.parent = stand.transform;
            GameObject box = LauncherKit.Box(GameNamesLauncher.Children.Jukebox, new Vector3(-2F, 0F, 0F), new Vector2(1F, 1F), stand);
            box.transform.localPosition = Vector3.zero;
            box.SetActive(false);
            FixtureControl buttonSprite = ControlKit.Make<FixtureControl>(GameNamesLauncher.Children.JukeboxButton, three);
            buttonSprite.transform.parent = box.transform;
            buttonSprite.transform.localPosition = new Vector3(0F, 5F, 0F);
            box.AddComponent<AudioSource>();
            LauncherKit.Animated(box, GameNamesLauncher.Clips.JukeboxWake, GameNamesLauncher.Clips.JukeboxDance);
            var jukebox = box.AddComponent<Jukebox>();
            jukebox.clipA = SceneClips.Clip("a");
            jukebox.clipB = SceneClips.Clip("b");
            jukebox.clipC = SceneClips.Clip("c");
            box.SetActive(true);
            GameObject button = LauncherKit.Box("Jukebox button", new Vector3(2F, 0F, 0F), new Vector2(1F, 1F));
            button.AddComponent<JukeboxButton>();
            Stepper.Step(1);
            Check.That(jukebox.idle, "idle at start");
            Check.That(display.CurrentAnimation == display.animations[0], "the display on its first animation");

            LauncherKit.Tap(new Vector3(-2F, 0F, 0F));
            Check.That(jukebox.idle && !box.animation.isPlaying, "a press while idle does nothing");
            LauncherKit.Tap(new Vector3(2F, 0F, 0F));
            Check.That(!jukebox.idle, "the button woke it");
            Check.That(box.animation.IsPlaying(GameNamesLauncher.Clips.JukeboxWake), "with its wake clip");
            jukebox.PlayFirstClip();
            Check.Equal("a", box.audio.clip.name, "an event plays the first clip");
            Stepper.Step(20);
            Check.That(box.animation.IsPlaying(GameNamesLauncher.Clips.JukeboxDance), "the effect's end starts the dance");
            LauncherKit.Tap(new Vector3(-2F, 0F, 0F));
            Check.That(jukebox.idle, "pressed while awake: idle again");
            Check.That(!box.animation.isPlaying, "its animation stopped");
            Check.That(effect.IsHidden(), "the effect hidden");
            LauncherKit.Clear();
        }

        [Case]
        static void AnimationButtonsPlayWithoutRestarting()
        {
            LauncherKit.Clear();
            GameObject shown = LauncherKit.Box("Shown", new Vector3(-2F, 0F, 0F), new Vector2(1F, 1F));
            LauncherKit.Animated(shown, GameNamesLauncher.Clips.AnimationButton);
            shown.AddComponent<AnimationPlayButton>();
            GameObject remote = LauncherKit.Box("Remote", new Vector3(2F, 0F, 0F), new Vector2(1F, 1F));
            remote.AddComponent<RemoteAnimationButton>().target = shown;
            Stepper.Step(1);
            LauncherKit.Tap(new Vector3(2F, 0F, 0F));
            Check.That(shown.animation.isPlaying, "the remote button plays the other's animation");
            Stepper.Step(20);
            LauncherKit.Tap(new Vector3(-2F, 0F, 0F));
            LauncherKit.Tap(new Vector3(2F, 0F, 0F));
            // Its one second, counted from the first press: a restart would have it play on.
            Stepper.Step(46);
            Check.That(!shown.animation.isPlaying, "presses while it played did not restart it");
            LauncherKit.Tap(new Vector3(-2F, 0F, 0F));
            Check.That(shown.animation.isPlaying, "then a press plays it again");
            LauncherKit.Clear();
        }

        [Case]
        static void TheBannerAnimationFollowsTheFirstSetting()
        {
            foreach (bool on in new[] { true, false })
            {
                LauncherKit.Clear();
                StoredSettings.Load().FirstOption = on;
                PromoBanner banner = FloorStartup.MakeBanner();
                LauncherKit.Animated(banner.gameObject, GameNamesLauncher.Clips.BannerShow);
                Stepper.Step(1);
                banner.PlayBannerAnimation();
                Check.Equal(on, banner.animation.isPlaying, "setting " + on + ": from the start");
                banner.animation.Stop();
                banner.PlayBannerAnimationFromEnd();
                Check.Equal(on, banner.animation.isPlaying, "setting " + on + ": from the end");
            }
            LauncherKit.Clear();
        }

        [Case]
        static void TheVoicePlayerSaysTheAnimalsPhrase()
        {
            LauncherKit.Clear();
            GameObject holder = FloorKit.Make("Voice");
            holder.AddComponent<AudioSource>();
            var voice = holder.AddComponent<AnimalVoicePlayer>();
            AudioClip said = SceneClips.Clip("said");
            FloorCaseHost.AddObjectResource(GameNames.Resources.VoicePrefix + "Bear" + GameNames.Resources.VoiceSeparator + "Thanks", said);
            Stepper.Step(1);
            FloorKit.TakeLog();
            string path = GameNames.Resources.VoicePrefix + "Bear" + GameNames.Resources.VoiceSeparator + "Thanks";
            Check.That(Resources.Load(path) as AudioClip == said, "the phrase's clip is where the player looks");
            voice.PlayVoice(MiniGameAnimalType.Bear, VoicePhrase.Thanks);
            voice.PlayVoice(MiniGameAnimalType.Pig, VoicePhrase.Hello);
            string log = FloorKit.TakeLog();
            Check.Equal(1, FloorKit.Count(log, GameNamesLauncher.Logs.Voice + path), "the phrase said");
            Check.Equal(1, FloorKit.Count(log, GameNamesLauncher.Logs.Voice + GameNames.Resources.VoicePrefix + "Pig_Hello"),
                        "a missing phrase is only logged");
            Check.That(!holder.audio.isPlaying, "the source stopped, nothing looping");
            LauncherKit.Clear();
        }
    }
}
