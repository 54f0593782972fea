using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.TwoPhase
{
    // The scene's flow: the first camera at start, the button's processing with its looping sound, the
    // switch to the second camera, the deliveries and the end of the game.
    public static class TwoPhaseFlow
    {
        const int ServedId = 5;
        const int ServedChair = 1;
        // 3.0 s at 64 frames a second.
        const int ThreeSeconds = 192;

        [Case]
        static void TheStartShowsTheFirstCameraAndWakesTheCharacters()
        {
            TwoPhaseKit.Clear();
            var fixture = new TwoPhaseFixture();
            TwoPhaseKit.Steps(1);
            string log = FloorKit.TakeLog();
            Check.That(fixture.firstCamera.enabled && fixture.firstCamera.GetComponent<AudioListener>().enabled, "the first camera and its listener on");
            Check.That(!fixture.secondCamera.enabled && !fixture.secondCamera.GetComponent<AudioListener>().enabled, "the second off");
            Check.That(InputDispatcher.RayCamera == fixture.firstCamera, "presses through the first");
            Check.Equal(2, TwoPhaseKit.Sounds(log, 0), "both characters react");
            Check.Equal(6, fixture.controller.items.Length, "every carried item found");
            Check.That(fixture.controller.phaseOne == fixture.phaseOne && fixture.phaseOne.button == fixture.button, "partners found");
            Check.Equal(4, fixture.button.pieces.Length, "the button knows every piece");
            TwoPhaseFixture.CleanUp();
        }

        // Both ingredients lie near the container; one release drops them in.
        static void DropBothIngredients(TwoPhaseFixture fixture)
        {
            foreach (IngredientDropItem ingredient in fixture.ingredients)
                ingredient.transform.position = TwoPhaseFixture.ContainerAt + new Vector3(0F, 1F, -1F);
            TwoPhaseKit.TapNothing();
        }

        [Case]
        static void TheArmedButtonRunsTheProcessingWithItsSoundUntilPhaseOneEnds()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            Vector2 buttonPixel = TwoPhaseKit.Pixel(fixture.button.transform.position);
            SceneFinger.Down(buttonPixel);
            SceneFinger.Up(buttonPixel);
            Check.That(!fixture.button.running && !fixture.processing.sprite.Animating, "an unarmed button does nothing");
            Check.Equal(4, TwoPhaseKit.Named("Piece1_0").Count + TwoPhaseKit.Named("Piece1_1").Count + TwoPhaseKit.Named("Piece2_0").Count
                               + TwoPhaseKit.Named("Piece2_1").Count, "no piece destroyed");

            DropBothIngredients(fixture);
            int revealed = TwoPhaseKit.FramesUntil(() => fixture.button.armed, 200);
            Check.That(revealed > 120 && revealed <= 130, "armed 2 s after the second ingredient: frame " + revealed);
            string log = FloorKit.TakeLog();
            Check.Equal(1, TwoPhaseKit.Sounds(log, 33), "the reveal's sound");
            Check.That(fixture.reveal.animation.isPlaying, "the reveal clip plays");
            Check.That(fixture.button.sprite.Animating && fixture.button.sprite.CurrentAnimIndex == 0, "the button's idle animation");

            SceneFinger.Down(buttonPixel);
            Check.That(fixture.button.running && fixture.button.armed, "running, still armed");
            Check.That(!fixture.button.sprite.Animating, "the button's animation stopped");
            Check.Equal(1, fixture.processing.sprite.CurrentAnimIndex, "processing animation 1");
            foreach (ReleasedPiece piece in fixture.pieces)
                Check.That(piece == null, "every piece destroyed");
            SceneFinger.Up(buttonPixel);
            // A second press while it runs changes nothing.
            SceneFinger.Down(buttonPixel);
            SceneFinger.Up(buttonPixel);
            Check.Equal(1, fixture.processing.sprite.CurrentAnimIndex, "a press while running is ignored");
            FloorKit.TakeLog();

            // Sound 34 is asked for again on every frame the player is silent (it has no clip here, so every
            // frame) while processing runs, and never once phase one is done.
            var perFrame = new List<int>();
            var steps = new List<int>();
            for (int i = 0; i < 100; ++i)
            {
                TwoPhaseKit.Steps(1);
                perFrame.Add(TwoPhaseKit.Sounds(FloorKit.TakeLog(), 34));
                steps.Add(fixture.button.running ? fixture.processing.sprite.CurrentAnimIndex : -1);
            }
            int firstIdle = steps.IndexOf(-1);
            Check.That(firstIdle > 0, "phase one ends within the frames");
            Check.That(steps.IndexOf(2) > 0 && steps.IndexOf(2) < firstIdle, "animation 2 follows 1 before the end");
            for (int i = 0; i < perFrame.Count; ++i)
            {
                if (i < firstIdle)
                    Check.Equal(1, perFrame[i], "sound 34 again on running frame " + i);
                else if (i > firstIdle)
                    Check.Equal(0, perFrame[i], "no sound 34 after the end, frame " + i);
            }
            Check.That(!fixture.button.armed && !fixture.button.running, "disarmed");
            TwoPhaseKit.Steps(ThreeSeconds);
            string after = FloorKit.TakeLog();
            Check.That(!fixture.firstCamera.enabled && fixture.secondCamera.enabled, "the second camera 3 s later");
            Check.That(fixture.secondCamera.GetComponent<AudioListener>().enabled && !fixture.firstCamera.GetComponent<AudioListener>().enabled,
                       "its listener with it");
            Check.That(InputDispatcher.RayCamera == fixture.secondCamera, "presses through the second");
            Check.Equal(2, TwoPhaseKit.Sounds(after, 0), "the characters react again");
            Check.Equal(0, TwoPhaseKit.Sounds(after, 34), "silent");
            TwoPhaseFixture.CleanUp();
        }

        // With a real clip of 0.2 s: silent after a frame while processing runs, it plays again after the next;
        // once phase one is done, it stays silent.
        [Case]
        static void SoundThirtyFourRestartsWithinAFrameUntilPhaseOneEnds()
        {
            TwoPhaseKit.Clear();
            TwoPhaseKit.RealClips();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            var sound = (SoundBehavior)Object.FindObjectOfType(typeof(SoundBehavior));
            IngredientDropItem.droppedCount = 2;
            fixture.button.armed = true;
            fixture.button.OnPressBegan();
            int silentRunning = 0;
            int longestSilence = 0;
            int silence = 0;
            bool ended = false;
            int silentAfterEnd = 0;
            int playingAfterEnd = 0;
            for (int i = 0; i < 200; ++i)
            {
                TwoPhaseKit.Steps(1);
                bool playing = sound.IsPlaying();
                if (fixture.button.running)
                {
                    silence = playing ? 0 : silence + 1;
                    longestSilence = Mathf.Max(longestSilence, silence);
                    silentRunning += playing ? 0 : 1;
                    continue;
                }
                if (!ended)
                {
                    ended = true;
                    // The end's own sound 15 plays from the same source; wait for it to end.
                    TwoPhaseKit.Steps(20);
                    continue;
                }
                if (playing)
                    ++playingAfterEnd;
                else
                    ++silentAfterEnd;
            }
            Check.That(ended, "phase one ends within the frames");
            Check.That(silentRunning > 0, "the clip ran out while processing: " + silentRunning);
            Check.Equal(1, longestSilence, "never silent two frames running");
            Check.Equal(0, playingAfterEnd, "no restart once done");
            Check.That(silentAfterEnd > 0, "frames counted after the end");
            TwoPhaseFixture.CleanUp();
        }

        [Case]
        static void PhaseOneDoneCelebratesAtOnce()
        {
            TwoPhaseKit.Clear();
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            fixture.controller.PhaseOneDone();
            string log = FloorKit.TakeLog();
            Check.Equal(2, TwoPhaseKit.Sounds(log, 15), "sound 15 played and the celebration's own (it emits)");
            TwoPhaseKit.Steps(ThreeSeconds - 1);
            Check.That(fixture.firstCamera.enabled, "still phase one just before 3 s");
            TwoPhaseKit.Steps(2);
            Check.That(fixture.secondCamera.enabled, "phase two at 3 s");
            TwoPhaseFixture.CleanUp();
        }

        // The listener goes with its camera where there is one; a camera without it still switches.
        [Case]
        static void ACameraWithoutItsListenerStillSwitches()
        {
            TwoPhaseKit.Clear();
            var fixture = new TwoPhaseFixture();
            Object.DestroyImmediate(fixture.secondCamera.GetComponent<AudioListener>());
            TwoPhaseKit.Steps(1);
            FloorKit.TakeLog();
            fixture.controller.SwitchToPhaseTwo();
            TwoPhaseKit.Steps(1);
            string log = FloorKit.TakeLog();
            Check.That(!fixture.firstCamera.enabled && !fixture.firstCamera.GetComponent<AudioListener>().enabled, "the first off with its listener");
            Check.That(fixture.secondCamera.enabled && InputDispatcher.RayCamera == fixture.secondCamera, "the second on, taking the presses");
            Check.Equal(2, TwoPhaseKit.Sounds(log, 0), "the characters react");
            Check.That(!log.Contains("Exception"), "no failure logged: " + log);
            TwoPhaseFixture.CleanUp();
        }

        static XmlNode Child(XmlDocument document, int index)
        {
            return document.DocumentElement.ChildNodes[index];
        }

        static int Clones(string name)
        {
            return TwoPhaseKit.Named(name + "(Clone)").Count;
        }

        [Case]
        static void OnlyTheSixthDeliveryEndsTheGame()
        {
            TwoPhaseKit.Clear();
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Fox, gameType = Game.MiniTwoPhase, id = ServedId, spot = -1,
                                                 chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniTwoPhase;
            SavedGameState.Instance.AnimalType = Animal.Fox;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;
            TwoPhaseFixture fixture = TwoPhaseFixture.Started();
            fixture.ShowPhaseTwo();
            Vector3 finishingHome = fixture.finishing.transform.position;

            // Five delivered by hand: an effect in front of each.
            for (int i = 0; i < 5; ++i)
            {
                CarriedItem item = fixture.items[i];
                TwoPhaseKit.Drag(item.gameObject, TwoPhaseFixture.TargetAt + new Vector3(-1F + 0.5F * i, 0.5F, 0F));
                Check.Equal(i + 1, fixture.controller.delivered, "delivered " + (i + 1));
                Check.Equal(i + 1, Clones(GameNamesTwoPhase.Objects.DeliveryEffect), "an effect per delivery");
            }
            Vector3 last = fixture.items[4].transform.position;
            bool inFront = false;
            foreach (GameObject effect in TwoPhaseKit.Named(GameNamesTwoPhase.Objects.DeliveryEffect + "(Clone)"))
                inFront |= effect.transform.position == new Vector3(last.x, last.y, last.z - 1F);
            Check.That(inFront, "the last effect 1.0 in front of its item");
            // The scatter tool full makes no difference.
            fixture.tool.done = true;
            fixture.controller.PlayAllFirstClips();
            TwoPhaseKit.Steps(ThreeSeconds * 2);
            Check.Null(SceneLoader.NextScene, "five deliveries never end the scene");
            Check.That(fixture.finishing.transform.position == finishingHome, "the finishing object waits");
            FloorKit.TakeLog();

            // The sixth names no item: its effect stands at the origin, and it still ends the game.
            fixture.controller.ItemDelivered(99);
            string log = FloorKit.TakeLog();
            bool atOrigin = false;
            foreach (GameObject effect in TwoPhaseKit.Named(GameNamesTwoPhase.Objects.DeliveryEffect + "(Clone)"))
                atOrigin |= effect.transform.position == Vector3.zero;
            Check.That(atOrigin, "an unknown id's effect at the origin");
            Check.That(fixture.finishing.transform.position == TwoPhaseFixture.FinishAt, "the finishing object moved to its place");
            Check.That(fixture.helper.IsPlaying(GameNamesFoundations.Clips.SecondClip), "every second clip");
            Check.Equal(2, TwoPhaseKit.Sounds(log, 15), "sound 15 and the celebration's");
            TwoPhaseKit.Steps(ThreeSeconds - 1);
            Check.Null(SceneLoader.NextScene, "not yet");
            TwoPhaseKit.Steps(2);
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal 3 s later");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, Child(document, 2).ChildNodes.Count, "the served customer has left its chair");
            Check.Equal(1, Child(document, 4).ChildNodes.Count, "a plate on its chair");
            TwoPhaseFixture.CleanUp();
        }
    }
}
