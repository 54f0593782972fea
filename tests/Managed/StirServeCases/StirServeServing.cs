using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.StirServe
{
    // The serving phase: the dropped item, the sequencer's turns, and the director over both phases.
    public static class StirServeServing
    {
        static void Near(Vector3 expected, Vector3 actual, double within, string what)
        {
            Check.Near(expected.x, actual.x, within, what + ", x");
            Check.Near(expected.y, actual.y, within, what + ", y");
        }

        [Case]
        static void ADroppedItemLetGoOutsideStaysAndOverTheZoneSettlesPoursAndGoes()
        {
            StirServeKit.Clear();
            var f = new ServeFixture();
            f.first.enabled = true;
            Stepper.Step(1);
            FloorKit.TakeLog();
            GameObject item = f.dropItem.gameObject;
            float z = item.transform.position.z;
            Vector3 centre = ServeFixture.ZoneAt;
            // Tips just outside the area in x, then in y: the item stays where it was let go.
            var outside = new[] { centre + new Vector3(1.1F, 0F, 0F), centre + new Vector3(0F, -0.8F, 0F) };
            for (int i = 0; i < outside.Length; ++i)
            {
                Vector3 at = f.PointerForTip(item, outside[i]);
                StirServeKit.Drag(item.transform.position, at);
                Near(at, item.transform.position, 0.02, "left where let go " + i);
                Check.Equal(z, item.transform.position.z, "its own z " + i);
                Check.That(item.collider.enabled && !f.dropItem.dragging, "free to be taken again " + i);
                Check.Equal(i == 0 ? 1 : 0, StirServeKit.Sounds(FloorKit.TakeLog(), 1), "the character reacts only at the first " + i);
            }
            Check.That(item.transform.parent == null && f.first.idleHeld, "handed over");

            // The tip far in front of the zone still counts: z is not tested.
            item.transform.position = new Vector3(item.transform.position.x, item.transform.position.y, -4F);
            StirServeKit.Drag(item.transform.position, f.PointerForTip(item, centre + new Vector3(0.5F, 0.3F, 0F)));
            Vector3 snap = ServeFixture.ZoneAt + ServeFixture.Snap;
            Check.Near(snap.x - ServeFixture.Tip.x, item.transform.position.x, 1e-4, "settled so the tip is on the snap point, x");
            Check.Near(snap.y - ServeFixture.Tip.y, item.transform.position.y, 1e-4, "y");
            Check.Equal(-4F, item.transform.position.z, "its own z kept");
            Check.That(!item.collider.enabled, "no more presses");
            Check.Equal(0, item.GetComponent<CompositeSpriteControl>().CurrentAnimIndex, "playing its first animation");

            GameObject copy = null;
            for (int frame = 0; frame < 80 && copy == null; ++frame)
            {
                Stepper.Step(1);
                copy = f.dropItem.copy;
            }
            Check.NotNull(copy, "the first animation's end lets a copy fall");
            if (copy == null)
                return;
            Near(f.dropItem.tip.position, copy.transform.position, 0.05, "from the tip");
            float top = copy.transform.position.y;
            Check.Equal(1, item.GetComponent<CompositeSpriteControl>().CurrentAnimIndex, "its sprite went on to animation 1");
            // Half a second, cubic-in: 28 frames in it has fallen two thirds of the 3.
            Stepper.Step(28);
            Check.That(copy != null && copy.transform.position.y < top - 1.5F, "falling");
            Stepper.Step(6);
            Check.That(copy == null, "gone after its half second");
            Check.That(f.splash.renderer.enabled, "the splash shows");
            Check.Equal(1, StirServeKit.Sounds(FloorKit.TakeLog(), 21), "with its sound");
            Check.That(item != null, "the item waits for its second animation");
            for (int frame = 0; frame < 60 && item != null; ++frame)
                Stepper.Step(1);
            Check.That(item == null, "gone when its second animation ends");
            FloorKit.Clear();
        }

        [Case]
        static void TheSequencerWakesEachCharacterOnlyWhenTheItemBeforeIsGone()
        {
            StirServeKit.Clear();
            var f = new ServeFixture();
            Stepper.Step(1);
            Check.That(!f.first.enabled && !f.second.enabled && !f.third.enabled, "all asleep");
            f.sequencer.enabled = true;
            var steps = new List<int>();
            steps.AddRange(KitchenKit.Record(() => (int)f.sequencer.step, 3));
            Check.That(f.first.enabled && !f.second.enabled && !f.third.enabled, "only the first awake");
            Check.Equal(1, StirServeKit.Sounds(FloorKit.TakeLog(), 0), "the first reacts");
            Check.That(f.sequencer.firstItem == f.dropItem && f.sequencer.secondItem == f.pouring && f.sequencer.thirdItem == f.rubbing,
                       "the items found");

            // The second item's character is still asleep: taking its item early does not break the hand-over.
            StirServeKit.Drag(f.pouring.transform.position, new Vector3(-3F, 0F, 0F));
            Check.That(f.second.idleHeld && f.pouring.transform.parent == null, "handed over by a sleeping character");

            Object.Destroy(f.dropItem.gameObject);
            FloorKit.TakeLog();
            // The frame that finds the item gone only steps on; the next wakes the second character.
            Stepper.Step(1);
            steps.Add((int)f.sequencer.step);
            Check.That(f.sequencer.IsFirstItemGone(), "gone");
            Check.Equal((int)ServingStep.WakeSecond, (int)f.sequencer.step, "seen gone");
            Check.That(!f.second.enabled, "not yet woken");
            Stepper.Step(1);
            steps.Add((int)f.sequencer.step);
            Check.That(f.second.enabled && !f.third.enabled, "the second wakes on the frame after");
            Check.Equal(1, StirServeKit.Sounds(FloorKit.TakeLog(), 0), "and reacts");

            Object.Destroy(f.pouring.gameObject);
            steps.AddRange(KitchenKit.Record(() => (int)f.sequencer.step, 4));
            Check.That(f.third.enabled, "the third wakes");
            Object.Destroy(f.rubbing.gameObject);
            var celebrating = new List<bool>();
            for (int i = 0; i < 5; ++i)
            {
                Stepper.Step(1);
                steps.Add((int)f.sequencer.step);
                celebrating.Add(f.sequencer.IsCelebrating());
            }
            Check.Equal("1,2,3,4,5,6,7", KitchenKit.Runs(steps), "the steps in turn");
            Check.Equal(1, celebrating.FindAll(c => c).Count, "celebrating for one update");
            Check.That(ParticleHost.Emits(f.celebration), "the celebration runs");
            string log = FloorKit.TakeLog();
            Check.Equal(1, StirServeKit.Sounds(log, 15), "with its sound");
            Check.Equal(1, FloorKit.Count(log, GameNamesStirServe.Logs.SequencerStep + ServingStep.Celebrate), "the step's name logged");
            FloorKit.Clear();
        }

        [Case]
        static void ADroppedItemWhoseSpriteNeverReachesItsSecondAnimationHoldsTheSequence()
        {
            StirServeKit.Clear();
            var f = new ServeFixture();
            // One animation only: nothing leads on to animation 1.
            GameObject item = f.dropItem.gameObject;
            Object.DestroyImmediate(item.GetComponent<CompositeSpriteControl>());
            KitchenKit.Sprite(item, 1, 2);
            f.sequencer.enabled = true;
            Stepper.Step(2);
            StirServeKit.Drag(item.transform.position, f.PointerForTip(item, ServeFixture.ZoneAt));
            Stepper.Step(200);
            Check.That(item != null, "never destroyed");
            Check.Equal((int)ServingStep.FirstItem, (int)f.sequencer.step, "the sequence waits");
            FloorKit.Clear();
        }

        static GameObject StageCamera(string name, Vector3 at)
        {
            GameObject holder = KitchenKit.Make(name, at);
            holder.AddComponent<Camera>().orthographic = true;
            holder.AddComponent<AudioListener>();
            return holder;
        }

        const int ServedId = 4;
        const int ServedChair = 1;

        [Case]
        static void TheDirectorShowsEachPhaseUnderItsCameraThenSavesAndLeaves()
        {
            StirServeKit.Clear();
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Cat, gameType = Game.MiniStirServe, id = ServedId, spot = -1,
                                                 chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniStirServe;
            SavedGameState.Instance.AnimalType = Animal.Cat;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;

            GameObject stir = StageCamera(GameNamesStirServe.Objects.StirCamera, new Vector3(0F, 0F, -10F));
            GameObject serve = StageCamera(GameNamesStirServe.Objects.ServeCamera, new Vector3(20F, 0F, -10F));
            var stirring = new StirFixture();
            stirring.contents.enabled = false;
            var serving = new ServeFixture();
            var director = KitchenKit.Make(GameNamesStirServe.Objects.Director, Vector3.zero).AddComponent<StirAndServeDirector>();
            director.stirCamera = stir;
            director.serveCamera = serve;

            var steps = KitchenKit.Record(() => (int)director.step, 3);
            Check.That(director.contents == stirring.contents && director.sequencer == serving.sequencer, "found");
            Check.That(stirring.contents.enabled && !serving.sequencer.enabled, "the stirring runs, the serving sleeps");
            Check.That(stir.camera.enabled && stir.GetComponent<AudioListener>().enabled, "the stirring camera and its listener on");
            Check.That(!serve.camera.enabled && !serve.GetComponent<AudioListener>().enabled, "the serving camera off");
            Check.That(InputDispatcher.RayCamera == stir.camera, "presses through the stirring camera");
            Check.Equal(1, FloorKit.Count(FloorKit.TakeLog(), GameNamesStirServe.Logs.DirectorStep + StirAndServeStep.Stirring), "its step logged");

            Object.Destroy(stirring.tool);
            steps.AddRange(KitchenKit.Record(() => (int)director.step, 4));
            Check.That(!stirring.contents.enabled && serving.sequencer.enabled, "the serving runs");
            Check.That(!stir.camera.enabled && !stir.GetComponent<AudioListener>().enabled, "the stirring camera off");
            Check.That(serve.camera.enabled && serve.GetComponent<AudioListener>().enabled, "the serving camera on");
            Check.That(InputDispatcher.RayCamera == serve.camera, "presses through the serving camera");

            serving.sequencer.step = ServingStep.Celebrate;
            steps.AddRange(KitchenKit.Record(() => (int)director.step, 3));
            Check.Null(SceneLoader.NextScene, "not yet leaving");
            steps.AddRange(KitchenKit.Record(() => (int)director.step, 190));
            Check.Null(SceneLoader.NextScene, "still 3 s");
            steps.AddRange(KitchenKit.Record(() => (int)director.step, 4));
            Check.Equal("1,2,3,4,5", KitchenKit.Runs(steps), "the director's steps");
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, document.DocumentElement.ChildNodes[2].ChildNodes.Count, "the served customer has left its chair");
            Check.Equal(1, document.DocumentElement.ChildNodes[4].ChildNodes.Count, "a plate on its chair");
            FloorKit.Clear();
        }
    }
}
