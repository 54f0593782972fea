using System.Collections.Generic;
using System.Xml;
using HalvoEngine;
using HalvoCases.Floor;
using HalvoCases.Kitchen;
using Animal = MiniGameAnimalType;
using Game = GastrovellClientBehaviour.GameType;

namespace HalvoCases.DeliverStir
{
    // The delivery phase and the director: the mover and the reacting character, the sequencer's steps, the
    // cameras, the save and the way to the meal.
    public static class DeliverStirDelivery
    {
        struct Frame
        {
            public int step;
            public bool arrived;
            public bool reacted;
            public bool pressable;
            public bool finished;
            public bool clip;
            public Vector3 mover;
            public Vector3 reactor;
        }

        static int First(List<Frame> frames, System.Predicate<Frame> test)
        {
            return frames.FindIndex(test);
        }

        [Case]
        static void TheDeliveryReactsOnceThenDeliversGoesHomeAndFinishes()
        {
            DeliverStirKit.Clear();
            var fixture = new DeliverStirKit.Delivery();
            FloorKit.TakeLog();
            var frames = new List<Frame>();
            var steps = new List<int>();
            for (int i = 0; i < 330; ++i)
            {
                Stepper.Step(1);
                frames.Add(new Frame {
                    step = (int)fixture.sequencer.step, arrived = fixture.mover.arrived, reacted = fixture.reactor.reacted,
                    pressable = fixture.reactor.collider.enabled, finished = fixture.sequencer.finished,
                    clip = fixture.reactor.animation.IsPlaying(GameNamesDeliverStir.Clips.Reaction),
                    mover = fixture.mover.transform.position, reactor = fixture.reactor.transform.position });
                steps.Add((int)fixture.sequencer.step);
            }
            string log = FloorKit.TakeLog();
            Check.That(fixture.reactor.partner == fixture.mover, "the reactor's partner is the mover beside it");
            Check.Equal("1,2,3,4", KitchenKit.Runs(steps), "the sequencer's steps");

            // The reactor's move ends after 1.0 s, the mover's after 1.5 s (64 frames a second).
            int pressable = First(frames, f => f.pressable);
            Check.Near(64, pressable, 1, "pressable at the end of the reactor's move");
            Check.Near(DeliverStirKit.Delivery.ReactorStop.x, frames[pressable].reactor.x, 1e-4, "at its stop point");
            int arrived = First(frames, f => f.arrived);
            Check.Near(96, arrived, 1, "the mover arrives after 1.5 s");
            Check.Near(DeliverStirKit.Delivery.MoverStop.x, frames[arrived].mover.x, 1e-4, "at its stop point");
            int reacted = First(frames, f => f.reacted);
            Check.Equal(arrived + 1, reacted, "the reaction on the first frame after the arrival");
            Check.Equal(1, DeliverStirKit.Sounds(log, 54), "one reaction sound");
            Check.That(reacted >= 0 && frames[reacted].clip && !frames[reacted - 1].clip, "its clip plays from the reaction on");

            // Step 2 for one frame, then 3 on the next: the celebration starts while both are on their way.
            int delivering = steps.IndexOf(2);
            Check.Equal(delivering + 1, steps.IndexOf(3), "step 3 on the next frame");
            Check.Equal(delivering + 2, steps.IndexOf(4), "step 4 on the one after");
            int celebrating = steps.IndexOf(4);
            Check.That(!frames[celebrating].arrived, "the mover is on its way back");
            Check.That(frames[celebrating].mover.x > DeliverStirKit.Delivery.MoverHome.x + 1F, "not yet home");
            Check.That(frames[celebrating].reactor.x < DeliverStirKit.Delivery.ReactorHome.x - 1F, "nor the reactor");
            Check.Equal(1, DeliverStirKit.Sounds(log, 15), "the celebration's sound");

            // Pressable only from the end of its move in to the start of its way back.
            for (int i = 0; i < frames.Count; ++i)
                if (frames[i].pressable != (i >= pressable && i < steps.IndexOf(3)))
                {
                    Check.Fail("the reactor's collider on frame " + i + ": " + frames[i].pressable);
                    break;
                }

            // The object delivered at the prefab's place, the own sprite hidden.
            GameObject delivered = GameObject.Find(GameNamesDeliverStir.Objects.Delivered + "(Clone)");
            Check.NotNull(delivered, "the delivered copy");
            FloorKit.made.Add(delivered);
            if (delivered != null)
                Check.Near(0F, Vector3.Distance(DeliverStirKit.Delivery.PrefabAt, delivered.transform.position), 1e-4, "at the prefab's place");
            Check.That(fixture.sequencer.GetComponent<SpriteControl>().IsHidden(), "its own sprite hidden");

            // Two seconds after the celebration started it is finished; the return leaves the reaction done.
            int finished = First(frames, f => f.finished);
            Check.Near(celebrating + 128, finished, 1, "finished 2 s on");
            Check.That(fixture.mover.arrived && fixture.reactor.reacted, "home again, arrived once more, still reacted");
            Check.Near(DeliverStirKit.Delivery.MoverHome.x, fixture.mover.transform.position.x, 1e-4, "the mover home");
            Check.Near(DeliverStirKit.Delivery.ReactorHome.x, fixture.reactor.transform.position.x, 1e-4, "the reactor home");
            Check.That(!fixture.reactor.collider.enabled, "and not pressable");
            foreach (string name in new[] { "AwaitingReaction", "Delivering", "Celebrating", "Done" })
                Check.Equal(1, FloorKit.Count(log, GameNamesDeliverStir.Logs.DeliveryStep + name + "\n"), "the log names step " + name);
            Check.Equal("", DeliverStirKit.Thrown(log), "nothing thrown");
            FloorKit.Clear();
        }

        // A reacting character whose parent holds no mover fails in its update, alone.
        [Case]
        static void AReactorWithoutAMoverFailsInItsUpdateAlone()
        {
            DeliverStirKit.Clear();
            GameObject lone = KitchenKit.Pressable(GameNamesDeliverStir.Objects.Reactor, Vector3.zero, new Vector2(1F, 1F),
                                                   KitchenKit.Make("Alone", Vector3.zero));
            KitchenKit.Animated(lone, GameNamesDeliverStir.Clips.Reaction);
            var reactor = lone.AddComponent<ArrivalReactor>();
            Stepper.Step(2);
            string log = FloorKit.TakeLog();
            Check.Null(reactor.partner, "no partner");
            Check.That(log.Contains("NullReferenceException"), "a null-reference error");
            Check.That(!reactor.reacted && !lone.collider.enabled, "nothing else happened");
            FloorKit.Clear();
        }

        const int ServedId = 4;
        const int ServedChair = 1;

        [Case]
        static void TheDirectorSwitchesCamerasCelebratesThenSavesAndLeaves()
        {
            DeliverStirKit.Clear();
            var saved = new List<GameSaveFile.SavedCustomer> {
                new GameSaveFile.SavedCustomer { listIndex = 0, animal = Animal.Fox, gameType = Game.MiniDeliverStir, id = ServedId, spot = -1,
                                                 chair = ServedChair } };
            SaveFileWriter.Write(GameSaveFile.BuildDocument(saved, 0, new List<int>()), GameSaveFile.FilePath);
            SavedGameState.Instance.GameType = Game.MiniDeliverStir;
            SavedGameState.Instance.AnimalType = Animal.Fox;
            SavedGameState.Instance.CustomerId = ServedId;
            SavedGameState.Instance.ChairId = ServedChair;

            GameObject deliveryView = DeliverStirKit.Camera(GameNamesDeliverStir.Objects.DeliveryCamera, new Vector3(0F, 0F, -10F), true);
            GameObject stirView = DeliverStirKit.Camera(GameNamesDeliverStir.Objects.StirCamera, new Vector3(20F, 0F, -10F), false);
            // The delivery and the tools stand still: the cases drive their flags.
            var delivery = KitchenKit.Make(GameNamesDeliverStir.Objects.Delivery, Vector3.zero).AddComponent<DeliverySequencer>();
            delivery.enabled = false;
            var tools = KitchenKit.Make(GameNamesDeliverStir.Objects.Tools, Vector3.zero).AddComponent<ToolSequencer>();
            tools.enabled = false;
            tools.step = ToolSequencer.ToolStep.Done;
            GameObject celebrationHolder = KitchenKit.Make(GameNamesDeliverStir.Objects.Celebration, Vector3.zero);
            celebrationHolder.AddComponent("EllipsoidParticleEmitter");
            var director = KitchenKit.Make(GameNamesDeliverStir.Objects.Director, Vector3.zero).AddComponent<DeliverAndStirDirector>();
            director.deliveryCamera = deliveryView;
            director.stirCamera = stirView;
            director.celebration = celebrationHolder.AddComponent<ParticleSoundEmitter>();

            List<int> steps = KitchenKit.Record(() => (int)director.step, 20);
            Check.That(director.delivery == delivery && director.tools == tools, "both found asleep");
            Check.Equal("0", KitchenKit.Runs(steps), "waits for the delivery");
            Check.That(!tools.enabled && !stirView.camera.enabled, "the stirring phase not shown");
            FloorKit.TakeLog();

            delivery.finished = true;
            steps = KitchenKit.Record(() => (int)director.step, 2);
            Check.That(stirView.camera.enabled && stirView.GetComponent<AudioListener>().enabled, "the stirring camera and its listener on");
            Check.That(!deliveryView.camera.enabled && !deliveryView.GetComponent<AudioListener>().enabled, "the delivery's off");
            Check.That(InputDispatcher.RayCamera == stirView.camera, "presses through the stirring camera");
            Check.That(tools.enabled, "the tools run");
            steps.AddRange(KitchenKit.Record(() => (int)director.step, 3));
            Check.That(tools.done, "the tools report done");
            string log = FloorKit.TakeLog();
            Check.Equal(1, DeliverStirKit.Sounds(log, 15), "the celebration");
            Check.Equal("1,2,3", KitchenKit.Runs(steps), "the director's steps");
            Check.Equal(1, steps.FindAll(s => s == 2).Count, "step 2 for one frame");
            foreach (string name in new[] { "Stirring", "Celebrating", "Leaving" })
                Check.Equal(1, FloorKit.Count(log, GameNamesDeliverStir.Logs.DirectorStep + name + "\n"), "the log names step " + name);

            // Three seconds after step 2 it saves and leaves.
            int leaving = steps.IndexOf(3);
            Stepper.Step(190 - (steps.Count - leaving));
            Check.Null(SceneLoader.NextScene, "not yet leaving");
            Stepper.Step(4);
            Check.Equal(GameNames.Scenes.Serving, SceneLoader.NextScene, "on to the meal");
            XmlDocument document = GameSaveFile.Create().LoadDocument();
            Check.Equal(0, document.DocumentElement.ChildNodes[2].ChildNodes.Count, "the served customer has left its chair");
            Check.Equal(1, document.DocumentElement.ChildNodes[4].ChildNodes.Count, "a plate on its chair");
            FloorKit.Clear();
        }
    }
}
