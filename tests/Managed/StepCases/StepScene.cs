using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.Steps
{
    // The step scene's controller: the tapping step's gravity and its end, the painting step's sound, the
    // pour, the stir, the deliveries with the first bowl heard twice, the crank and the way out.
    public static class StepScene
    {
        static readonly Vector3 StrongGravity = new Vector3(0.0f, -98.1f, 0.0f);
        static readonly Vector3 NormalGravity = new Vector3(0.0f, -9.81f, 0.0f);

        [Case]
        static void TheIntroductionWaitsInTheFirstStepWithThePanelsAndHomes()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            Check.Equal(1, scene.controller.Step, "waiting in step 1");
            Check.That(!scene.panel0.renderer.enabled && scene.panel1.renderer.enabled && !scene.panel2.renderer.enabled, "panel 1 shown");
            Check.That(scene.controller.homeA == StepSceneFixture.FirstHome && scene.controller.homeB == StepSceneFixture.SecondHome,
                       "the bowls' homes");
            Check.That(scene.controller.character == scene.character, "the character found");
            Check.That(!Screen.autorotateToLandscapeLeft && !Screen.autorotateToLandscapeRight, "the orientation stays");
            Stepper.Step(30);
            Check.Equal(1, scene.controller.Step, "nothing in the scene itself moves it on");
            StepKit.Done();
        }

        [Case]
        static void TheCrankAssemblyLeadsTheSceneOnToTheTapStep()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(1);
            StepCrankActivity activity = scene.Activity(new Vector3(0.0f, -1.0f, 0.0f));
            GameObject template = activity.crank;
            scene.Begin();
            Stepper.Step(1);
            Check.Equal(1, activity.state, "the assembly put in");
            GameObject assembly = activity.crank;
            Check.That(assembly != template && assembly.transform.parent == activity.transform, "a copy under the activity");
            // Copies of the sleeping template wake here.
            assembly.SetActive(true);
            Stepper.Step(1);
            DragRotator crank = assembly.GetComponentInChildren<DragRotator>();
            Vector2 handle = StepSceneFixture.Pixel(crank.transform.position);
            FloorKit.Down(handle);
            for (int i = 0; i < 300 && activity.state == 1; ++i)
                FloorKit.Hold(handle);
            FloorKit.Up(handle);
            Check.That(crank.done, "cranked");
            Check.Equal(2, activity.state, "the pieces sent to the marks");
            Stepper.Step(100);
            SecondMover second = Object.FindObjectOfType(typeof(SecondMover)) as SecondMover;
            FloorKit.TakeLog();
            for (int press = 0; press < 17 && second != null; ++press)
            {
                Check.Equal(1, scene.controller.Step, "still the first step at press " + press);
                Vector2 at = StepSceneFixture.Pixel(second.transform.position);
                FloorKit.Down(at);
                FloorKit.Up(at);
            }
            Stepper.Step(1);
            Check.That(activity.IsGone() && activity.IsDone(), "the assembly gone, the activity done");
            Check.Equal(1, StepKit.Sounds(FloorKit.TakeLog(), 15), "the burst");
            Check.Equal(2, scene.controller.Step, "the scene goes on to tapping");
            Check.Equal(17, GameObject.Find(GameNamesSteps.Shared.LayerReceiver).transform.GetChild(0).childCount, "the layers kept");
            Stepper.Step(1);
            Check.That(Physics.gravity == StrongGravity, "the tap step began");
            Check.Equal(1, scene.controller.ringB.Count, "its piece to tap");
            StepKit.Done();
        }

        [Case]
        static void TheTapStepUsesStrongGravityUntilASecondAfterTheLastPiece()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(2);
            scene.Begin();
            scene.Enter(2);
            Check.That(Physics.gravity == StrongGravity, "ten times gravity");
            Check.Equal(2, scene.controller.ringB.Count, "both pieces to tap");
            Check.Null(scene.root.transform.Find(GameNamesSteps.Objects.Intro), "the intro gone");
            Check.That(GameObject.Find(GameNamesSteps.Objects.TapFrame).transform.localPosition == new Vector3(0.0f, 1.0f, -0.1f),
                       "the tap frame moved in");
            Check.That(!scene.panel0.renderer.enabled && !scene.panel1.renderer.enabled && scene.panel2.renderer.enabled, "panel 2 shown");
            FloorKit.TakeLog();
            Vector2 first = StepSceneFixture.Pixel(new Vector3(-2.0f, 1.0f, 0.0f));
            FloorKit.Down(first);
            Check.Equal(1, scene.controller.ringB.Count, "one piece tapped away");
            GameObject copy = scene.controller.copies[0];
            Check.That(copy.transform.parent == null && Vector3.Distance(copy.transform.position, new Vector3(-2.0f, 1.0f, -5.0f)) < 1e-4f,
                       "its copy at the top level, 5 units nearer");
            Check.That(copy.transform.localScale == new Vector3(0.9f, 0.9f, 1.0f), "smaller");
            FloorKit.Up(first);
            Vector2 second = StepSceneFixture.Pixel(new Vector3(2.0f, 1.0f, 0.0f));
            FloorKit.Down(second);
            Check.Equal(0, scene.controller.ringB.Count, "the last piece");
            Check.Equal(2, scene.controller.Step, "the step waits for a held frame with no piece left");
            FloorKit.Hold(second);
            Check.Equal(3, scene.controller.Step, "ended on that frame");
            string log = FloorKit.TakeLog();
            Check.Equal(2, StepKit.Sounds(log, 22), "a tap sound each");
            Check.Equal(1, StepKit.Sounds(log, 15), "the burst");
            FloorKit.Up(second);
            Stepper.Step(61);
            Check.That(Physics.gravity == StrongGravity && scene.controller.Step == 3, "strong gravity for the second");
            Stepper.Step(3);
            Check.Equal(4, scene.controller.Step, "the painting step a second later");
            Check.That(Physics.gravity == NormalGravity, "normal gravity again");
            Check.That(copy == null, "the copies gone");
            StepKit.Done();
        }

        [Case]
        static void OnePieceAtMostIsTappedAFrame()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(2);
            GameObject second = GameObject.Find(GameNamesSteps.Objects.FallingPiecePrefix + 1);
            second.transform.position = new Vector3(-2.0f, 1.0f, 0.0f);
            scene.Begin();
            scene.Enter(2);
            GameObject listedSecond = scene.controller.ringB[1];
            Vector2 spot = StepSceneFixture.Pixel(new Vector3(-2.0f, 1.0f, 0.0f));
            Vector2 miss = StepSceneFixture.Pixel(new Vector3(3.0f, -4.0f, 0.0f));
            FloorKit.Down(miss);
            Check.Equal(2, scene.controller.ringB.Count, "a press on nothing changes nothing");
            FloorKit.Move(spot);
            Check.Equal(1, scene.controller.ringB.Count, "of two pieces on one spot, one a frame");
            Check.That(scene.controller.ringB[0] == listedSecond, "the first in list order went");
            FloorKit.Hold(spot);
            Check.Equal(0, scene.controller.ringB.Count, "the other on the next held frame");
            Check.Equal(2, scene.controller.Step, "the end waits for one more held frame");
            FloorKit.Up(spot);
            StepKit.Done();
        }

        [Case]
        static void WithoutPiecesTheTapStepEndsOnTheFirstHeldFrame()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            scene.Enter(2);
            Stepper.Step(5);
            Check.Equal(2, scene.controller.Step, "no press, no end");
            FloorKit.Down(StepSceneFixture.Pixel(new Vector3(4.0f, -4.0f, 0.0f)));
            Check.Equal(3, scene.controller.Step, "the first held frame ends it");
            StepKit.Done();
        }

        [Case]
        static void SoundSixtyNineRepeatsOnlyWhileThePainterPaints()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0, true);
            scene.Begin();
            scene.Enter(2);
            FloorKit.Down(StepSceneFixture.Pixel(new Vector3(4.0f, -4.0f, 0.0f)));
            FloorKit.Up(StepSceneFixture.Pixel(new Vector3(4.0f, -4.0f, 0.0f)));
            Check.Equal(0, StepKit.Sounds(FloorKit.TakeLog(), 69), "none before painting");
            Stepper.Step(70);
            Check.Equal(4, scene.controller.Step, "painting");
            Check.That(scene.pourTarget.transform.localPosition == Vector3.zero, "the pour target at the origin");
            Check.That(!scene.panel1.renderer.enabled && scene.panel0.renderer.enabled && !scene.panel2.renderer.enabled, "panel 0 shown");
            FloorKit.TakeLog();
            // The sound player here has no clips: it is always silent, so the sound is asked for every frame.
            Stepper.Step(10);
            Check.Equal(10, StepKit.Sounds(FloorKit.TakeLog(), 69), "again each time the player is silent");
            TiltPainter painter = scene.painter.GetComponent<TiltPainter>();
            painter.done = true;
            Stepper.Step(1);
            Check.Equal(5, scene.controller.Step, "on to pouring");
            Check.That(scene.painter.GetComponent<TiltPainter>() == null && scene.painter != null, "the painter component gone, its object stays");
            Check.Null(scene.root.transform.Find(GameNamesSteps.Objects.PaintCover), "the cover gone");
            FloorKit.TakeLog();
            Stepper.Step(10);
            Check.Equal(0, StepKit.Sounds(FloorKit.TakeLog(), 69), "never after");
            StepKit.Done();
        }

        [Case]
        static void ARingIsFiftyFiveFrozenPiecesAroundItsCentre()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            List<GameObject> ring = scene.controller.SpawnRing(scene.controller.piecePrefabA, GameNamesSteps.Objects.FirstBowl);
            Check.Equal(StepSceneController.RingCount, ring.Count, "55 pieces");
            bool placed = true;
            foreach (GameObject piece in ring)
            {
                Vector3 at = piece.transform.position;
                Vector3 offset = at - StepSceneFixture.FirstHome;
                placed &= piece.transform.parent == scene.firstBowl.transform;
                placed &= Mathf.Abs(at.z - (StepSceneFixture.FirstHome.z - 0.1f)) < 1e-5f;
                placed &= Mathf.Abs(offset.x) <= 2.25f + 1e-4f && Mathf.Abs(offset.y) <= 2.25f + 1e-4f;
                placed &= (int)piece.rigidbody.constraints == 126;
                float degrees = piece.transform.localRotation.eulerAngles.z;
                placed &= Mathf.Abs(degrees - Mathf.Round(degrees)) < 0.01f;
            }
            Check.That(placed, "each under the bowl, 0.1 before it, within reach, frozen, at a whole angle");
            StepKit.Done();
        }

        [Case]
        static void TheFirstBowlPoursOnlyWhenReleasedOverThePourTarget()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            scene.Enter(5);
            Check.Equal(StepSceneController.RingCount, scene.controller.ringA.Count, "a ring around the first bowl");
            Check.That(!scene.secondBowl.renderer.enabled, "the second bowl hidden");
            Check.That(scene.figure.IsPlaying(GameNamesFoundations.Clips.FirstClip), "the figure's first clip");
            Vector3 aside = new Vector3(3.0f, 2.0f, 0.0f);
            StepSceneFixture.Drag(scene.firstBowl, aside);
            Check.Equal(5, scene.controller.Step, "released off the target: still pouring");
            Check.That(Vector3.Distance(scene.firstBowl.transform.position, new Vector3(3.0f, 2.0f, -1.0f)) < 0.02f,
                       "the bowl stays where it was released, its z kept: " + scene.firstBowl.transform.position);
            FloorKit.TakeLog();
            StepSceneFixture.Drag(scene.firstBowl, new Vector3(0.3f, 0.2f, 0.0f));
            Check.Equal(6, scene.controller.Step, "poured");
            Check.That(scene.firstBowl.transform.localPosition == StepSceneFixture.FirstHome, "the bowl back home");
            bool inPot = true;
            foreach (GameObject piece in scene.controller.ringA)
            {
                inPot &= piece.transform.parent == scene.pot.transform && (int)piece.rigidbody.constraints == 56;
                inPot &= piece.transform.Find(GameNamesSteps.Objects.PiecePart1).renderer.enabled;
                inPot &= piece.transform.Find(GameNamesSteps.Objects.PiecePart2).renderer.enabled;
            }
            Check.That(inPot, "every piece in the pot, free in the screen plane, its parts shown");
            Check.That(ParticleHost.Emits(scene.pour1) && ParticleHost.Emits(scene.pour2), "both pour emitters on");
            Check.That(scene.figure.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the figure's second clip");
            Check.Equal(1, StepKit.Sounds(FloorKit.TakeLog(), 19), "the pour sound");
            Stepper.Step(66);
            Check.That(ParticleHost.Emits(scene.pour1) && !ParticleHost.Emits(scene.pour2), "a second later the second emitter stops, the first goes on");
            StepKit.Done();
        }

        [Case]
        static void StirringCountsOnlyMovesAndEndsAfterFiveSeconds()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            scene.Enter(5);
            StepSceneFixture.Drag(scene.firstBowl, new Vector3(0.3f, 0.2f, 0.0f));
            Stepper.Step(1);
            Check.Equal(6, scene.controller.Step, "stirring");
            Check.That(scene.tool.transform.parent == scene.hand.transform && scene.tool.transform.localPosition == Vector3.zero,
                       "the tool in the hand");
            Check.Near(scene.panel0.transform.position.z - 1.0f, scene.front.transform.position.z, 1e-5, "the front object before panel 0");
            Check.Equal(1, StepKit.Sounds(FloorKit.TakeLog(), 0), "the character's first reaction");
            Vector2 a = StepSceneFixture.Pixel(scene.tool.transform.position);
            FloorKit.Down(a);
            Check.That(scene.tool.transform.parent == scene.root.transform, "taken from the hand");
            Check.Near(StepSceneFixture.PotAt.z, scene.tool.transform.position.z, 1e-5, "at the pot's depth");
            Check.Equal(1, StepKit.Sounds(FloorKit.TakeLog(), 1), "the second reaction");
            for (int i = 0; i < 40; ++i)
                FloorKit.Hold(a);
            Check.Equal(0.0f, scene.controller.stirTime, "holding still adds nothing");
            Vector2 b = a + new Vector2(60.0f, 0.0f);
            int moves = 0;
            while (scene.controller.Step == 6 && moves < 400)
            {
                FloorKit.Move(moves % 2 == 0 ? b : a);
                ++moves;
            }
            Check.Equal(7, scene.controller.Step, "done stirring");
            Check.Equal(321, moves, "5 s of frames moving more than 0.2");
            Check.That(scene.tool == null, "the tool gone");
            Check.That(ParticleHost.Emits(scene.celebration), "celebrating");
            Check.Equal(1, StepKit.Sounds(FloorKit.TakeLog(), 24), "the stirring's end");
            FloorKit.Up(a);
            Stepper.Step(128);
            Check.Equal(8, scene.controller.Step, "delivering 2 s later");
            Check.That(!ParticleHost.Emits(scene.celebration), "the celebration stopped");
            StepKit.Done();
        }

        [Case]
        static void EachBowlIsDeliveredOnceAndTheSecondStartsTheCrank()
        {
            StepKit.Clear();
            var scene = new StepSceneFixture(0);
            scene.Begin();
            // Pouring subscribes the controller to the first bowl once already.
            scene.Enter(5);
            scene.Enter(8);
            Check.That(scene.secondBowl.renderer.enabled, "the second bowl shown");
            Check.That(scene.pourTarget == null, "the pour target gone");
            Check.Equal(StepSceneController.RingCount, scene.controller.ringA.Count, "a ring around the first bowl");
            Check.Equal(StepSceneController.RingCount, scene.controller.ringB.Count, "and the second");
            FloorKit.TakeLog();
            Vector3 target = new Vector3(0.0f, 2.5f, 0.0f);
            StepSceneFixture.Drag(scene.firstBowl, target);
            string log = FloorKit.TakeLog();
            Check.Equal(1, scene.controller.delivered, "delivered once though heard twice");
            Check.Equal(2, FloorKit.Count(log, GameNamesSteps.Logs.Delivered), "the log line twice");
            Check.Equal(1, StepKit.Sounds(log, 25), "one delivery sound");
            Check.Equal(0, scene.controller.ringA.Count, "its ring gone");
            Check.That(scene.firstFilling.renderer.enabled && !scene.secondFilling.renderer.enabled, "the first filling shown");
            Check.That(scene.firstBowl.transform.localPosition == StepSceneFixture.FirstHome, "the bowl home");

            // Released over the target's left side, clear of where the second bowl will be released.
            StepSceneFixture.Drag(scene.firstBowl, new Vector3(-0.8f, 2.6f, 0.0f));
            Check.Equal(1, scene.controller.delivered, "an emptied bowl is not delivered again");
            Check.That(scene.firstBowl.transform.localPosition != StepSceneFixture.FirstHome, "nor sent home");
            Check.Equal(8, scene.controller.Step, "still delivering");

            StepSceneFixture.Drag(scene.secondBowl, new Vector3(3.0f, 0.0f, 0.0f));
            Check.Equal(1, scene.controller.delivered, "released off the target: no delivery");
            StepSceneFixture.Drag(scene.secondBowl, new Vector3(0.8f, 2.5f, 0.0f));
            Check.Equal(2, scene.controller.delivered, "the second bowl delivered");
            Check.Equal(9, scene.controller.Step, "the crank on that release");
            Check.That(scene.figure.IsPlaying(GameNamesFoundations.Clips.SecondClip), "the figure's second clip");
            StepKit.Done();
        }

        const int ServedId = 4;
        const int ServedChair = 1;

        [Case]
        static void TheCrankResumesAfterAReleaseAndTheSceneSavesAndLeaves()
        {
            StepKit.ClearWithSounds(27);
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Cat, gameType = Game.MiniSteps, id = ServedId, spot = -1,
                                                 chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniSteps;
            SavedGameState.Instance.AnimalType = Animal.Cat;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;
            var scene = new StepSceneFixture(0);
            scene.Begin();
            scene.Enter(9);
            SoundBehavior sound = scene.controller.sound;
            Check.That(!sound.IsPlaying(), "the entry frame does nothing");
            Vector2 right = StepSceneFixture.Pixel(new Vector3(3.0f, 0.0f, 0.0f));
            FloorKit.Down(right);
            Check.That(Vector3.Distance(scene.crankHandle.transform.position, new Vector3(4.0f, 0.0f, 0.5f)) < 1e-3f,
                       "the handle on its circle in the finger's direction: " + scene.crankHandle.transform.position);
            Check.That(Quaternion.Angle(scene.firstFilling.transform.localRotation, scene.crankPivot.transform.localRotation) < 0.01f &&
                       Quaternion.Angle(scene.secondFilling.transform.localRotation, scene.crankPivot.transform.localRotation) < 0.01f,
                       "the fillings turn with the pivot");
            Check.That(sound.IsPlaying(), "the crank sounds");
            for (int i = 0; i < 60; ++i)
                FloorKit.Hold(right);
            FloorKit.Up(right);
            Check.That(!sound.IsPlaying(), "a release stops the sound");
            float stopped = scene.controller.crankProgress;
            Stepper.Step(20);
            Check.Equal(stopped, scene.controller.crankProgress, "no progress without the button");
            FloorKit.Down(right);
            Check.Near(stopped + 0.15f / 64.0f, scene.controller.crankProgress, 1e-6, "resumes where it stopped");
            Check.That(sound.IsPlaying(), "and sounds again");
            int held = 62;
            while (scene.controller.Step == 9 && held < 400)
            {
                FloorKit.Hold(right);
                ++held;
            }
            Check.Equal(278, held, "about 4.33 s of holding from 0.35");
            Check.Near(scene.controller.crankProgress, scene.crankPivot.renderer.material.GetFloat(GameNamesSteps.Properties.CrankProgress),
                       1e-6, "the pivot's material carries the progress");
            FloorKit.Up(right);
            Check.Equal(11, scene.controller.Step, "the finale ran");
            Check.That(ParticleHost.Emits(scene.celebration), "celebrating");
            Check.Null(SceneLoader.NextScene, "not yet leaving");
            Stepper.Step(195);
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal 3 s later");
            Check.That(Screen.autorotateToLandscapeLeft && Screen.autorotateToLandscapeRight, "the orientation free again");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, document.DocumentElement.ChildNodes[2].ChildNodes.Count, "the served customer has left its chair");
            Check.Equal(1, document.DocumentElement.ChildNodes[4].ChildNodes.Count, "a plate on its chair");
            StepKit.Done();
        }
    }
}
